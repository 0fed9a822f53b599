/*
 * Words legend values for display; the seconds unit is added only to a known start time.
 */
#include "PictureLegend.h"

std::string orUnknown(const std::string& value) {
    return value.empty() ? "unknown" : value;
}

std::string startTimeText(const PictureLegend& legend) {
    return legend.startTime.empty() ? orUnknown(legend.startTime) : legend.startTime + " s";
}
