#include "CheckText.h"

#include <cstdio>

#include "ConsoleFormat.h"

std::string exactText(float value) {
    return consoleFloat(value);
}

std::string roundedText(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6g", value);
    return buffer;
}

std::string keyName(std::size_t index) {
    return "key " + std::to_string(index);
}

std::string syntaxErrorText(const SyntaxError& error) {
    return formatConsoleLine("line {}, column {}: {}", error.line, error.column,
                             QuotedText{error.what});
}
