#pragma once

#include <string>

#include "FrameShapes.h"
#include "SvgWriter.h"

// "#rrggbb".
std::string svgColour(Rgb colour);

// Writes the shapes into the document with the picture's top left corner at
// (left, top), clipped to the picture by a clip path of that id (none for an
// empty id); text alone runs on past the edge where it is longer, as a
// narrow picture's sentence may.
void writeShapes(SvgWriter& svg, const FrameShapes& frame, double left, double top,
                 const std::string& clipId);
