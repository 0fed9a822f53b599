#include "SvgWriter.h"

#include <cmath>
#include <cstdio>

std::string svgNumber(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

std::string secondsText(float value) {
    return std::isfinite(value) ? svgNumber(value, 2) + " s" : "not a number";
}

namespace {

// The length of the UTF-8 sequence a lead byte starts, 0 for no lead byte.
std::size_t sequenceLength(unsigned char lead) {
    return lead < 0x80           ? 1
           : (lead >> 5) == 0x06 ? 2
           : (lead >> 4) == 0x0E ? 3
           : (lead >> 3) == 0x1E ? 4
                                 : 0;
}

// The character of the sequence at text[i], or nothing when it is not
// well-formed UTF-8 or not a character XML allows.
bool decode(const std::string& text, std::size_t i, std::size_t length, char32_t& code) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    code = length == 1   ? lead
           : length == 2 ? lead & 0x1Fu
           : length == 3 ? lead & 0x0Fu
                         : lead & 0x07u;
    bool valid = length > 0 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
        unsigned char next = static_cast<unsigned char>(text[i + k]);
        valid = (next & 0xC0) == 0x80;
        code = (code << 6) | (next & 0x3Fu);
    }
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    return valid && code >= smallest[length] && code <= 0x10FFFF &&
           !(code >= 0xD800 && code <= 0xDFFF) && code != 0xFFFE && code != 0xFFFF &&
           (code >= 0x20 || code == '\t');
}

}  // namespace

std::string xmlText(const std::string& text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t length = sequenceLength(static_cast<unsigned char>(text[i]));
        char32_t code = 0;
        if (!decode(text, i, length, code)) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        switch (code) {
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
        spans += std::string("<tspan fill=\"#777\"") + (spans.empty() ? "" : " dx=\"22\"") + ">" +
                 xmlText(label) + "</tspan><tspan dx=\"6\" font-weight=\"bold\">" + xmlText(value) +
                 "</tspan>";
    }
    line("<text x=\"" + svgNumber(x) + "\" y=\"" + svgNumber(y) + "\" font-size=\"13\">" + spans +
         "</text>");
}

std::string SvgWriter::document(double width, double height) const {
    std::string w = svgNumber(std::ceil(width), 0);
    std::string h = svgNumber(std::ceil(height), 0);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
           w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h +
           "\" font-family=\"DejaVu Sans, Helvetica, Arial, sans-serif\">\n" + body_ + "</svg>\n";
}
