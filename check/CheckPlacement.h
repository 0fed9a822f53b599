#pragma once

#include <vector>

#include "CameraFrame.h"
#include "CheckFindings.h"

// The keys that put the camera below the standard arena's floor or outside
// its room, at the scale and rotation asked about: one finding for each run
// of such keys in reading order, naming the keys and the farthest distance.
std::vector<CheckFinding> findPlacementProblems(const std::vector<CameraFrame>& frames,
                                                const CheckSettings& settings);
