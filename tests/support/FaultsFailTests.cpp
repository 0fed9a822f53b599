// Linked into the test program only: a call the game would crash on (see
// hostsim::Game::fault) fails the test that made it, and the program goes on
// with the next test instead of aborting.
#include <string>

#include <gtest/gtest.h>

#include "hostsim/Game.h"

namespace {

void failTheRunningTest(const std::string& fault) {
    ADD_FAILURE() << "the game would crash here: " << fault;
}

class FaultsFailTests : public testing::Environment {
public:
    void SetUp() override { previous_ = hostsim::setFaultHandler(&failTheRunningTest); }
    void TearDown() override { hostsim::setFaultHandler(previous_); }

private:
    hostsim::FaultHandler previous_ = nullptr;
};

[[maybe_unused]] testing::Environment* const faultsFailTests =
    testing::AddGlobalTestEnvironment(new FaultsFailTests);

}  // namespace
