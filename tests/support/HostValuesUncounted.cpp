// Linked into the test program only: what the stand-in makes on the real
// host's side (the texts its calls return) is left out of the allocations a
// test counts, as the real host's own allocations would be.
#include "hostsim/HostValue.h"
#include "support/AllocationCounter.h"

namespace {

[[maybe_unused]] const bool hostValuesUncounted = [] {
    AllocationCounter::leaveOut(&hostsim::makingHostValue);
    return true;
}();

}  // namespace
