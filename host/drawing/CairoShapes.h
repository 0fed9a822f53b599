#pragma once

#include <cairo.h>

#include "FrameShapes.h"

// Draws the shapes with cairo, as SvgShapes.h writes them for a viewer: the
// picture's pixels are the context's units. Text is set in DejaVu Sans, the
// first face the SVG documents name. Only in builds with cairo.
void drawShapes(cairo_t* context, const FrameShapes& frame);
// The shapes alone, over a picture that is its ground already.
void drawShapesOverGround(cairo_t* context, const FrameShapes& frame);

// The box that the ink of a text fills where drawShapes sets it, as cairo
// measures the glyphs' outlines: x from left to right, y from top to bottom.
struct TextInk {
    double left, top, right, bottom;
};
TextInk textInk(cairo_t* context, const TextShape& text);
