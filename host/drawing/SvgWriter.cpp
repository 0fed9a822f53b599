/*
 * Builds an SVG document as text. Elements are appended to the body one a line, in painting order,
 * and the header goes around them only when the document is asked for, so the page size may be
 * settled after the drawing. Text content, labels and values are escaped on the way in; attribute
 * strings and whole lines are written as they come, so callers escape what they put there.
 */
#include "SvgWriter.h"

#include <cmath>
#include <cstdio>

#include "Utf8.h"

std::string svgNumber(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

std::string secondsText(float value) {
    return std::isfinite(value) ? svgNumber(value, 2) + " s" : "not a number";
}

namespace {

// Whether XML allows the character: no control character but the tab, and
// neither of the two noncharacters U+FFFE and U+FFFF.
bool allowedInXml(char32_t code) {
    return (code >= 0x20 || code == '\t') && code != 0xFFFE && code != 0xFFFF;
}

}  // namespace

std::string xmlText(const std::string& text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        Utf8Character character = utf8CharacterAt(text, i);
        if (character.length == 0 || !allowedInXml(character.code)) {
            out += "\xEF\xBF\xBD";
            // One byte is passed over, not more, so that reading resumes right after a stray byte
            // and a good character there is kept.
            ++i;
            continue;
        }
        std::size_t length = character.length;
        switch (character.code) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                // Copies the source bytes, so a character of several bytes stays whole.
                out.append(text, i, length);
        }
        i += length;
    }
    return out;
}

void SvgWriter::line(const std::string& text) {
    body_ += text;
    body_ += '\n';
}

void SvgWriter::text(double x, double y, const std::string& content,
                     const std::string& attributes) {
    line("<text x=\"" + svgNumber(x) + "\" y=\"" + svgNumber(y) + "\"" +
         (attributes.empty() ? "" : " " + attributes) + ">" + xmlText(content) + "</text>");
}

void SvgWriter::labelled(double x, double y,
                         std::initializer_list<std::pair<std::string, std::string>> pairs) {
    std::string spans;
    for (const auto& [label, value] : pairs) {
        // Every pair but the first is set 22 pixels off the one before it; spans is still empty
        // only for the first.
        spans += std::string("<tspan fill=\"#777\"") + (spans.empty() ? "" : " dx=\"22\"") + ">" +
                 xmlText(label) + "</tspan><tspan dx=\"6\" font-weight=\"bold\">" + xmlText(value) +
                 "</tspan>";
    }
    line("<text x=\"" + svgNumber(x) + "\" y=\"" + svgNumber(y) + "\" font-size=\"13\">" + spans +
         "</text>");
}

std::string SvgWriter::document(double width, double height) const {
    // Rounded up so that a fraction of a pixel is not cut off: 640.2 gives 641. The viewBox takes
    // the same numbers, which keeps one unit to a pixel.
    std::string w = svgNumber(std::ceil(width), 0);
    std::string h = svgNumber(std::ceil(height), 0);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
           w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h +
           "\" font-family=\"DejaVu Sans, Helvetica, Arial, sans-serif\">\n" + body_ + "</svg>\n";
}
