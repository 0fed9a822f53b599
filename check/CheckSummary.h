#pragma once

#include <string>
#include <vector>

#include "CheckFindings.h"
#include "KeyTimes.h"

// The summary of a file's keys: their times, the extent of their locations
// (in game units too when a scale was given) and their fields of view, as
// lines to append to a report.
void appendSummary(std::string& report, const std::vector<CameraFrame>& frames,
                   const KeyTimes& times, const CheckSettings& settings);

// The warnings, a few of each kind, and their count.
void appendFindings(std::string& report, const CheckFindings& findings);
