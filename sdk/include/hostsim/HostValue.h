#pragma once

#include "bakkesmod/plugin/bakkesmodsdk.h"

namespace hostsim {

// Marks, for its lifetime, the stand-in making a value that the real host
// makes on its own side of the module: the text a call returns (the
// camera's state). The real host makes such values, and a record behind
// each wrapper it hands out, with its own allocations; a program that counts
// the plug-in's own allocations leaves these out.
class BAKKESMOD_PLUGIN_IMPORT HostValueMaking {
public:
    HostValueMaking();
    ~HostValueMaking();
    HostValueMaking(const HostValueMaking&) = delete;
    HostValueMaking& operator=(const HostValueMaking&) = delete;
};

// Whether the calling thread is inside one.
BAKKESMOD_PLUGIN_IMPORT bool makingHostValue();

}  // namespace hostsim
