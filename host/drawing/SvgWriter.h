#pragma once

#include <initializer_list>
#include <string>
#include <utility>

// Fixed-point text for a coordinate: a tenth of a pixel is plenty, and keeps
// the file small.
std::string svgNumber(double value, int decimals = 1);

// Seconds with two decimals ("1.25 s"); what a float clock shows, NaN included.
std::string secondsText(float value);

// Text for XML character data and attributes. Bytes that are not UTF-8, and
// characters XML forbids, become U+FFFD so that the document stays well-formed
// whatever a file name holds.
std::string xmlText(const std::string& text);

// The styles of both pictures' headers: the title, and the sentence that
// tells what the session showed.
constexpr const char* titleStyle = "font-size=\"18\" font-weight=\"bold\"";
constexpr const char* noteStyle = "font-size=\"13\" fill=\"#444\"";

// The body of an SVG document, one element a line.
class SvgWriter {
public:
    void line(const std::string& text);
    void text(double x, double y, const std::string& content, const std::string& attributes = "");
    // Label and value pairs on one line: "file orbit.json   scale 100.0".
    void labelled(double x, double y,
                  std::initializer_list<std::pair<std::string, std::string>> pairs);
    // The whole document around the body.
    std::string document(double width, double height) const;

private:
    std::string body_;
};
