/*
 * Each function checks the number of words before it reads one, and answers nothing when the count
 * does not fit. The first word is the command itself, so one argument means two words.
 */
#include "PlacementRules.h"

#include "ConsoleNumbers.h"

std::optional<float> scaleFromWords(const std::vector<std::string>& words) {
    if (words.size() != 2) {
        return std::nullopt;
    }
    return parseConsoleReal(words[1]);
}

std::optional<posemath::Rotator> rotationFromWords(const std::vector<std::string>& words) {
    if (words.size() != 4) {
        return std::nullopt;
    }
    // Only a wrong count gives nothing: the three parsed values are taken as they come.
    return posemath::Rotator{parseConsoleInteger(words[1]), parseConsoleInteger(words[2]),
                             parseConsoleInteger(words[3])};
}

std::optional<float> startTimeFromWords(const std::vector<std::string>& words,
                                        float animationTime) {
    if (words.size() == 1) {
        return animationTime;
    }
    if (words.size() == 2) {
        return parseConsoleReal(words[1]);
    }
    return std::nullopt;
}

std::optional<std::string> loadNameFromWords(const std::vector<std::string>& words) {
    if (words.size() != 2) {
        return std::nullopt;
    }
    return words[1];
}
