#include "ConsoleLine.h"

#include "ConsoleNumbers.h"

bool isBlankLine(std::string_view line) {
    for (char c : line) {
        if (!isConsoleSpace(c)) {
            return false;
        }
    }
    return true;
}

std::vector<std::string> splitConsoleLine(std::string_view line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (isConsoleSpace(c) && !quoted) {
            if (inWord) {
                words.push_back(std::move(word));
                word.clear();
                inWord = false;
            }
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) {
        words.push_back(std::move(word));
    }
    return words;
}

bool isCommandLine(std::string_view line) {
    for (char c : line) {
        if (!isConsoleSpace(c)) {
            return c != '#';
        }
    }
    return false;
}
