#include "hostsim/HostValue.h"

namespace hostsim {

namespace {

thread_local int making = 0;

}  // namespace

HostValueMaking::HostValueMaking() {
    ++making;
}

HostValueMaking::~HostValueMaking() {
    --making;
}

bool makingHostValue() {
    return making > 0;
}

}  // namespace hostsim
