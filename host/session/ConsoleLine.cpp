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

namespace {

// Walks the words of a line, calling onByte(c) for each byte of a word and
// onEnd() after each word.
template <typename OnByte, typename OnEnd>
void walkWords(std::string_view line, OnByte onByte, OnEnd onEnd) {
    bool inWord = false;
    bool quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (isConsoleSpace(c) && !quoted) {
            if (inWord) {
                onEnd();
                inWord = false;
            }
        } else {
            onByte(c);
            inWord = true;
        }
    }
    if (inWord) {
        onEnd();
    }
}

}  // namespace

std::vector<std::string> splitConsoleLine(std::string_view line) {
    // First the words' sizes, then the words made at those sizes: no word
    // grows by reallocation, and neither does the list.
    std::vector<std::size_t> sizes;
    std::size_t size = 0;
    walkWords(
        line, [&size](char) { ++size; },
        [&] {
            sizes.push_back(size);
            size = 0;
        });
    std::vector<std::string> words;
    words.reserve(sizes.size());
    std::string word;
    walkWords(
        line,
        [&](char c) {
            if (word.empty()) {
                word.reserve(sizes[words.size()]);
            }
            word += c;
        },
        [&] {
            words.push_back(std::move(word));
            word = std::string();
        });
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
