#pragma once

#include <optional>
#include <string_view>

// The numbers the host programs take on their command lines and at the host's
// own console: the whole text is one finite decimal number ("1.5", "-2e3");
// no sign '+', no space, no "inf" or "nan", no trailing characters.
std::optional<double> strictDouble(std::string_view text);

// The same text read as a float, rounded once from its digits; a number that
// rounds beyond the float range is refused.
std::optional<float> strictFloat(std::string_view text);
