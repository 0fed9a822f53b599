#pragma once

#include "SharedValues.h"

// The rates the project's programs assume of the game unless told otherwise:
// the frames it renders per second, which the checker holds key spacing to
// and the host program renders at, and the replay's own tick rate, the steps
// in which the replay time it reports moves. The Blender add-on exports keys
// at the same render rate.
inline constexpr double defaultRenderFps = sharedvalues::renderFps;
inline constexpr double defaultReplayHz = sharedvalues::recordFps;
