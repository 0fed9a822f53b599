#include "StrictNumber.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace {

template <typename Number>
std::optional<Number> strictNumber(std::string_view text) {
    Number value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<double> strictDouble(std::string_view text) {
    return strictNumber<double>(text);
}

std::optional<float> strictFloat(std::string_view text) {
    return strictNumber<float>(text);
}
