#include "JsonNumber.h"

#include <charconv>
#include <limits>
#include <system_error>

namespace {

// Far beyond any double either way: 10^400 overflows, 10^-400 is zero.
constexpr std::int64_t beyondEveryDouble = 400;
constexpr std::int64_t exponentCap = 1'000'000'000'000'000;

}  // namespace

void JsonNumberDigits::keep(int digit) {
    if (count_ < keptDigits) {
        if (count_ < 19) {
            significand_ = significand_ * 10 + static_cast<std::uint64_t>(digit);
        }
        digits_[count_++] = static_cast<char>('0' + digit);
    } else {
        inexact_ = inexact_ || digit != 0;
    }
}

void JsonNumberDigits::integerDigit(int digit) {
    if (!integerOverflow_) {
        // 18446744073709551615 is the last that fits.
        constexpr std::uint64_t tenth = std::numeric_limits<std::uint64_t>::max() / 10;
        if (integer_ > tenth || (integer_ == tenth && digit > 5)) {
            integerOverflow_ = true;
        } else {
            integer_ = integer_ * 10 + static_cast<std::uint64_t>(digit);
        }
    }
    if (count_ == 0 && digit == 0) {
        return;  // a leading zero
    }
    if (count_ == keptDigits) {
        ++scale_;  // an integer digit left out still counts a power of ten
    }
    keep(digit);
}

void JsonNumberDigits::fractionDigit(int digit) {
    if (count_ == 0 && digit == 0) {
        --scale_;
        return;
    }
    if (count_ < keptDigits) {
        --scale_;
    }
    keep(digit);
}

void JsonNumberDigits::exponentDigit(int digit) {
    exponent_ = exponent_ >= exponentCap ? exponent_ : exponent_ * 10 + digit;
}

JsonNumberDigits::Kind JsonNumberDigits::kind() const {
    if (!floating_ && !integerOverflow_) {
        if (!negative_) {
            return Kind::unsignedInteger;
        }
        if (integer_ <= std::uint64_t{1} << 63) {
            return Kind::signedInteger;
        }
    }
    return Kind::floating;
}

std::optional<double> JsonNumberDigits::nearestDouble() const {
    double zero = negative_ ? -0.0 : 0.0;
    if (count_ == 0) {
        return zero;
    }
    std::int64_t power = scale_ + (exponentNegative_ ? -exponent_ : exponent_);
    // Clinger's fast path: a significand below 2^53 and a power of ten that
    // a double holds exactly make one correctly rounded operation, the
    // value strtod gives. (The build keeps each operation in double.)
    static constexpr double exactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (count_ <= 15 && !inexact_ && power >= -22 && power <= 22) {
        double significand = static_cast<double>(significand_);
        double value =
            power >= 0 ? significand * exactPowers[power] : significand / exactPowers[-power];
        return negative_ ? -value : value;
    }
    // The digits as an integer, a nonzero digit after them for those left
    // out, then the power: "-12345e-3".
    char text[keptDigits + 32];
    std::size_t length = 0;
    if (negative_) {
        text[length++] = '-';
    }
    for (std::size_t i = 0; i < count_; ++i) {
        text[length++] = digits_[i];
    }
    if (inexact_) {
        text[length++] = '1';
        --power;
    }
    std::int64_t leading = power + static_cast<std::int64_t>(length) - 1 - (negative_ ? 1 : 0);
    if (leading > beyondEveryDouble) {
        return std::nullopt;
    }
    if (leading < -beyondEveryDouble) {
        return zero;
    }
    text[length++] = 'e';
    length = static_cast<std::size_t>(std::to_chars(text + length, text + sizeof text, power).ptr -
                                      text);
    double value = 0.0;
    auto [end, ec] = std::from_chars(text, text + length, value);
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone beyond the double's range: a
        // huge number overflows, a tiny one is zero, as strtod has it.
        if (leading >= 0) {
            return std::nullopt;
        }
        return zero;
    }
    return value;
}

std::optional<float> JsonNumberDigits::value() const {
    switch (kind()) {
        case Kind::unsignedInteger:
            return static_cast<float>(integer_);
        case Kind::signedInteger:
            // -(2^63) is the lowest int64; 0 - 0 gives the integer 0, not -0.0.
            return integer_ == std::uint64_t{1} << 63
                       ? static_cast<float>(std::numeric_limits<std::int64_t>::min())
                       : static_cast<float>(-static_cast<std::int64_t>(integer_));
        case Kind::floating:
            break;
    }
    std::optional<double> nearest = nearestDouble();
    if (!nearest) {
        return std::nullopt;
    }
    return static_cast<float>(*nearest);
}
