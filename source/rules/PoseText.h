#pragma once

#include <string>

#include "math/PoseValues.h"

// How the console writes a location and a rotation, in the plug-in's report
// and wherever a program quotes a pose: "X=1.0, Y=2.0, Z=3.0" with each float
// as the console shows it, "Pitch=0, Yaw=16384, Roll=0" in rotator units.
std::string locationText(posemath::Vector location);
std::string rotationText(posemath::Rotator rotation);
