#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

// The digits of one JSON number as they stream in, turned into the value the
// JSON library gives it, in bounded memory whatever the number's length.
//
// The library reads a number without a fraction or an exponent as a 64-bit
// integer (signed when it has a minus, else unsigned) when it fits, and every
// other one as the double nearest its decimal value; the reader then rounds
// that to float once. A double's correct rounding depends only on the first
// 767 significant digits and on whether any digit after them is not zero,
// so only that much is kept: the value is the same as from all the digits.
class JsonNumberDigits {
public:
    enum class Kind { signedInteger, unsignedInteger, floating };

    explicit JsonNumberDigits(bool negative) : negative_(negative) {}

    void integerDigit(int digit);
    void fractionDigit(int digit);
    void exponentSign(bool negative) { exponentNegative_ = negative; }
    void exponentDigit(int digit);
    // A fraction or an exponent makes the number a floating one.
    void markFloating() { floating_ = true; }

    Kind kind() const;
    // The value as float, by way of the library's integer or double; empty
    // when the double is beyond its range, which the library refuses.
    std::optional<float> value() const;

private:
    std::optional<double> nearestDouble() const;
    void keep(int digit);

    // Comfortably more than the 767 that decide a double's rounding.
    static constexpr std::size_t keptDigits = 800;

    bool negative_;
    bool floating_ = false;
    // The integer part while it fits 64 bits.
    std::uint64_t integer_ = 0;
    bool integerOverflow_ = false;
    // The significant digits kept, their count, whether a digit left out is
    // not zero, and the power of ten that the kept digits, read as an
    // integer, are to be multiplied with (before the exponent).
    char digits_[keptDigits];
    std::size_t count_ = 0;
    std::uint64_t significand_ = 0;  // the kept digits as an integer, while there are at most 19
    bool inexact_ = false;
    std::int64_t scale_ = 0;
    // The exponent, saturated far beyond any double.
    std::int64_t exponent_ = 0;
    bool exponentNegative_ = false;
};
