/*
 * Paints a FrameShapes picture on a cairo context and measures the ink of its text. drawShapes
 * fills the ground, then hands over to drawShapesOverGround, where forEach passes the shapes in
 * order to ShapeDrawer. Drawing and measuring share chooseFace and textStart, so a measured box
 * matches the text as drawn. Each entry point saves and restores the context's state, but cairo
 * keeps the path outside that state, so the drawing functions clear it themselves.
 */
#include "CairoShapes.h"

#include <numbers>

namespace {

void setColour(cairo_t* cr, Rgb colour, double opacity = 1.0) {
    cairo_set_source_rgba(cr, colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0,
                          opacity);
}

void chooseFace(cairo_t* cr) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
}

// Where a text's baseline begins, in the context's face at the text's size.
double textStart(cairo_t* cr, const TextShape& text) {
    if (text.anchor == TextAnchor::start) {
        return text.at.x;
    }
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.content.c_str(), &extents);
    // Half the advance is taken off for a middle anchor: at.x 100 with an advance of 40 starts at
    // 80.
    return text.at.x - extents.x_advance / 2.0;
}

struct ShapeDrawer {
    cairo_t* cr;

    void operator()(const LinesShape& lines) const {
        if (lines.ends.size() < 2) {
            return;
        }
        // Ends are taken in pairs, so an odd last one is ignored. All lines join one path and are
        // stroked once, so a translucent shape does not darken where its lines cross.
        for (std::size_t i = 0; i + 1 < lines.ends.size(); i += 2) {
            cairo_move_to(cr, lines.ends[i].x, lines.ends[i].y);
            cairo_line_to(cr, lines.ends[i + 1].x, lines.ends[i + 1].y);
        }
        cairo_set_line_cap(cr,
                           lines.cap == LineCap::butt ? CAIRO_LINE_CAP_BUTT : CAIRO_LINE_CAP_ROUND);
        // A count of 0 turns dashing off, which also clears the dash of an earlier shape.
        cairo_set_dash(cr, lines.dash, lines.dash[0] > 0.0 ? 2 : 0, 0.0);
        cairo_set_line_width(cr, lines.width);
        setColour(cr, lines.colour, lines.opacity);
        cairo_stroke(cr);
    }

    void operator()(const DiscShape& disc) const {
        // Without a new sub-path, cairo_arc would join any current point to the circle with a
        // line.
        cairo_new_sub_path(cr);
        cairo_arc(cr, disc.centre.x, disc.centre.y, disc.radius, 0.0, 2.0 * std::numbers::pi);
        setColour(cr, disc.colour);
        cairo_fill(cr);
    }

    void operator()(const TextShape& text) const {
        cairo_set_font_size(cr, text.size);
        cairo_move_to(cr, textStart(cr, text), text.at.y);
        setColour(cr, text.colour);
        cairo_show_text(cr, text.content.c_str());
        // cairo_show_text leaves a current point after the text; it is dropped so that no later
        // path starts from it.
        cairo_new_path(cr);
    }
};

}  // namespace

void drawShapes(cairo_t* cr, const FrameShapes& frame) {
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, 0.0, 0.0, frame.width, frame.height);
    setColour(cr, frame.ground);
    cairo_fill(cr);
    cairo_restore(cr);
    drawShapesOverGround(cr, frame);
}

void drawShapesOverGround(cairo_t* cr, const FrameShapes& frame) {
    cairo_save(cr);
    cairo_new_path(cr);
    chooseFace(cr);
    ShapeDrawer drawer{cr};
    frame.forEach(drawer);
    cairo_restore(cr);
}

TextInk textInk(cairo_t* cr, const TextShape& text) {
    cairo_save(cr);
    chooseFace(cr);
    cairo_set_font_size(cr, text.size);
    const double x = textStart(cr, text);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.content.c_str(), &extents);
    cairo_restore(cr);
    // Bearings run from the text's origin to the ink's top left corner, y down: a baseline at 50
    // with y_bearing -9 and height 11 gives top 41, bottom 52.
    return {x + extents.x_bearing, text.at.y + extents.y_bearing,
            x + extents.x_bearing + extents.width, text.at.y + extents.y_bearing + extents.height};
}
