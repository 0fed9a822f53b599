/*
 * Writes a FrameShapes picture as SVG elements, moved by left and top so that it can sit anywhere
 * in a larger document. writeShapes puts down the clip path, if an id is given, and the ground,
 * then forEach passes the shapes in order to ShapeWriter. The writer opens a group when a line or
 * disc needs one and keeps it open for those that follow, so the document's order stays the
 * drawing order. Its finish must come after the last shape to close a group still open.
 */
#include "SvgShapes.h"

#include <cstdio>

std::string svgColour(Rgb colour) {
    // Exactly "#", six hex digits and the terminator: each channel is one byte, so 255, 128, 0
    // gives "#ff8000".
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
    return text;
}

namespace {

class ShapeWriter {
public:
    ShapeWriter(SvgWriter& svg, double left, double top, const std::string& clipId)
        : svg_(svg), left_(left), top_(top), clipId_(clipId) {}

    void operator()(const LinesShape& lines) {
        if (lines.ends.size() < 2) {
            return;
        }
        // Comes after the check for too few ends, so that an empty shape does not open a group.
        clipped();
        std::string d;
        for (std::size_t i = 0; i + 1 < lines.ends.size(); i += 2) {
            // Each pair becomes a move and a line in one path element, so the opacity applies to
            // the stroke as a whole, as in the cairo drawing.
            d += "M" + x(lines.ends[i]) + " " + y(lines.ends[i]) + "L" + x(lines.ends[i + 1]) +
                 " " + y(lines.ends[i + 1]);
        }
        std::string element = "<path";
        if (lines.svgClass != nullptr) {
            element += std::string(" class=\"") + lines.svgClass + "\"";
        }
        element += " d=\"" + d + "\" stroke=\"" + svgColour(lines.colour) + "\" stroke-width=\"" +
                   svgNumber(lines.width, 2) + "\"";
        if (lines.opacity != 1.0) {
            element += " stroke-opacity=\"" + svgNumber(lines.opacity, 2) + "\"";
        }
        // Round caps are inherited from the group, so only butt has to be written.
        if (lines.cap == LineCap::butt) {
            element += " stroke-linecap=\"butt\"";
        }
        if (lines.dash[0] > 0.0) {
            element += " stroke-dasharray=\"" + svgNumber(lines.dash[0], 2) + " " +
                       svgNumber(lines.dash[1], 2) + "\"";
        }
        svg_.line(element + "/>");
    }

    void operator()(const DiscShape& disc) {
        clipped();
        svg_.line("<circle cx=\"" + x(disc.centre) + "\" cy=\"" + y(disc.centre) + "\" r=\"" +
                  svgNumber(disc.radius, 2) + "\" fill=\"" + svgColour(disc.colour) +
                  "\" stroke=\"none\"/>");
    }

    void operator()(const TextShape& text) {
        // With a clip id the group is closed first, so text may run past the picture's edge.
        // Without one the text can stay inside an open group, since it names its own fill over the
        // group's "none".
        if (!clipId_.empty()) {
            unclipped();
        }
        // Spaces in a row are kept, as cairo keeps them, not run into one.
        const bool spaces = text.content.find("  ") != std::string::npos;
        svg_.text(left_ + text.at.x, top_ + text.at.y, text.content,
                  std::string(spaces ? "xml:space=\"preserve\" " : "") +
                      (text.anchor == TextAnchor::middle ? "text-anchor=\"middle\" " : "") +
                      "font-size=\"" + svgNumber(text.size, 1) + "\" fill=\"" +
                      svgColour(text.colour) + "\"");
    }

    void finish() { unclipped(); }

private:
    std::string x(FramePoint p) const { return svgNumber(left_ + p.x); }
    std::string y(FramePoint p) const { return svgNumber(top_ + p.y); }

    // Shapes other than text go into a group clipped to the picture.
    void clipped() {
        // Opened on demand, so lines and discs in a row share one group, and a picture of text
        // alone has none.
        if (!inGroup_) {
            svg_.line("<g" + (clipId_.empty() ? "" : " clip-path=\"url(#" + clipId_ + ")\"") +
                      " fill=\"none\" stroke-linecap=\"round\">");
            inGroup_ = true;
        }
    }
    void unclipped() {
        if (inGroup_) {
            svg_.line("</g>");
            inGroup_ = false;
        }
    }

    SvgWriter& svg_;
    double left_, top_;
    // Held by reference: the string must outlive the writer, as writeShapes's parameter does.
    const std::string& clipId_;
    bool inGroup_ = false;
};

}  // namespace

void writeShapes(SvgWriter& svg, const FrameShapes& frame, double left, double top,
                 const std::string& clipId) {
    if (!clipId.empty()) {
        svg.line("<clipPath id=\"" + clipId + "\"><rect x=\"" + svgNumber(left) + "\" y=\"" +
                 svgNumber(top) + "\" width=\"" + svgNumber(frame.width) + "\" height=\"" +
                 svgNumber(frame.height) + "\"/></clipPath>");
    }
    // Written before any group, so the ground lies under every shape and keeps its own fill.
    svg.line("<rect x=\"" + svgNumber(left) + "\" y=\"" + svgNumber(top) + "\" width=\"" +
             svgNumber(frame.width) + "\" height=\"" + svgNumber(frame.height) + "\" fill=\"" +
             svgColour(frame.ground) + "\"/>");
    ShapeWriter writer(svg, left, top, clipId);
    frame.forEach(writer);
    writer.finish();
}
