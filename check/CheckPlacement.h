#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "CameraFrame.h"
#include "CheckFindings.h"

// The keys that put the camera below the standard arena's floor or outside
// its room, at the scale and rotation asked about: one finding for each run
// of such keys in reading order, naming the keys and the farthest distance.
// Each run is handed to found as it ends, by its kind and first key, with
// what makes its text, so that only the findings kept are written.
using PlacementFound = std::function<void(CheckFinding::Kind kind, std::size_t firstKey,
                                          const std::function<CheckFinding()>& describe)>;
void findPlacementProblems(const std::vector<CameraFrame>& frames, const CheckSettings& settings,
                           const PlacementFound& found);
