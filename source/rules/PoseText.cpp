/*
 * Both functions fix only labels and order; formatConsoleLine writes the numbers, so poses match
 * other console lines.
 */
#include "PoseText.h"

#include "ConsoleFormat.h"

std::string locationText(posemath::Vector location) {
    return formatConsoleLine("X={}, Y={}, Z={}", location.X, location.Y, location.Z);
}

std::string rotationText(posemath::Rotator rotation) {
    return formatConsoleLine("Pitch={}, Yaw={}, Roll={}", rotation.Pitch, rotation.Yaw,
                             rotation.Roll);
}
