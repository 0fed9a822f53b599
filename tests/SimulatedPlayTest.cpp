/*
 * Checks the simulated replay that other tests play against. One half asks the play itself where
 * the ball and the cars are at a given second: ballInPlay gives the play as such, ballAt and carAt
 * the poses the game shows. The other half goes through a running game and the wrappers, which
 * must give the same poses at the replay's clock. Ball, cars and their handles can be absent, so
 * the tests also cover empty poses, null handles and the faults recorded when a call goes through
 * one.
 */
#include <cmath>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bakkesmod/wrappers/Engine/UnrealStringWrapper.h"
#include "bakkesmod/wrappers/GameEvent/ReplayWrapper.h"
#include "bakkesmod/wrappers/GameObject/BallWrapper.h"
#include "bakkesmod/wrappers/GameObject/CarWrapper.h"
#include "bakkesmod/wrappers/GameObject/PriWrapper.h"
#include "bakkesmod/wrappers/GameWrapper.h"
#include "bakkesmod/wrappers/ReplayServerWrapper.h"
#include "bakkesmod/wrappers/arraywrapper.h"
#include "hostsim/Game.h"

// The simulated replay's play: the ball and the cars, their paths between
// the replay's ticks, and the wrappers a plug-in reaches them through.
namespace {

using hostsim::ActorPose;
using hostsim::SimulatedPlay;

double distance(const Vector& a, const Vector& b) {
    double dx = a.X - b.X, dy = a.Y - b.Y, dz = a.Z - b.Z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

TEST(SimulatedPlayTest, TicksHoldThePlayAndTheGameMovesStraightBetweenThem) {
    SimulatedPlay play(30.0);
    // At 30 ticks a second, tick 45 is 1.5 s. There the shown pose must equal the stored one
    // exactly, with nothing left over from blending.
    for (int tick : {0, 31, 45, 100, 150, 160}) {
        SCOPED_TRACE(tick);
        double at = tick / 30.0;
        std::optional<ActorPose> stored = play.ballInPlay(at);
        std::optional<ActorPose> shown = play.ballAt(at);
        ASSERT_TRUE(stored && shown);
        EXPECT_EQ(shown->location.X, stored->location.X);
        EXPECT_EQ(shown->location.Y, stored->location.Y);
        EXPECT_EQ(shown->location.Z, stored->location.Z);
        // Half-way to the next tick, half-way between the two poses.
        std::optional<ActorPose> next = play.ballAt((tick + 1) / 30.0);
        // For tick 45 this is 45.5 / 30, about 1.517 s, midway between the poses at 1.5 s and
        // 1.533 s. The tolerance below leaves room for float rounding.
        std::optional<ActorPose> half = play.ballAt((tick + 0.5) / 30.0);
        ASSERT_TRUE(next && half);
        EXPECT_NEAR(half->location.Y, (stored->location.Y + next->location.Y) / 2.0, 1e-3);
        EXPECT_NEAR(half->location.Z, (stored->location.Z + next->location.Z) / 2.0, 1e-3);
    }
}

TEST(SimulatedPlayTest, TheBallBouncesAndIsShotIntoTheOrangeGoal) {
    SimulatedPlay play(30.0);
    int bounces = 0;
    // Starting as if on the floor keeps a ball that is already down at the first tick from
    // counting as a bounce.
    bool wasOnFloor = true;
    std::optional<double> goalAt;
    // Ticks 31 to 209 run from about 1.03 s to 6.97 s, and the ball must be on the field at each
    // of them.
    for (int tick = 31; tick < 210; ++tick) {
        double t = tick / 30.0;
        std::optional<ActorPose> ball = play.ballInPlay(t);
        ASSERT_TRUE(ball) << t;
        // Z is the ball's centre, which lies one radius up when the ball rests; 5 more units allow
        // for ticks that miss the exact moment of contact.
        bool onFloor = ball->location.Z < SimulatedPlay::ballRadius + 5.0f;
        // Only the step from air to floor counts, so several ticks near the floor in a row make
        // one bounce. Contacts from 4 s on belong to the shot.
        if (onFloor && !wasOnFloor && t < 4.0) {
            ++bounces;
        }
        wasOnFloor = onFloor;
        // Only the first tick past the line is examined; later ones find goalAt already set.
        if (!goalAt && ball->location.Y > 5120.0f) {
            goalAt = t;
            // Between the posts and under the crossbar.
            EXPECT_LT(std::fabs(ball->location.X), 892.0f);
            EXPECT_LT(ball->location.Z, 642.0f);
        }
    }
    EXPECT_GE(bounces, 2) << "bounces before the shot";
    ASSERT_TRUE(goalAt);
    EXPECT_GT(*goalAt, 4.0);
    EXPECT_LT(*goalAt, 5.5);
    EXPECT_FALSE(play.ballInPlay(7.5)) << "exploded in the goal";
    EXPECT_TRUE(play.ballAt(SimulatedPlay::period + 0.5)) << "back for the next kickoff";
}

TEST(SimulatedPlayTest, EveryActorMovesContinuouslyWhileOnTheField) {
    // At 144 frames a second nothing on the field moves further in one frame
    // than the fastest ball (6000 game units a second) would.
    SimulatedPlay play(30.0);
    const double frame = 1.0 / 144.0;
    // 6000 / 144 is about 41.7 units for one frame.
    const double farthest = 6000.0 * frame;
    // Takes any callable that gives a pose for a time, so one loop serves the ball and each car. A
    // failed assertion inside leaves only this lambda, and the remaining actors are still
    // followed.
    auto follow = [&](const char* actor, auto poseAt) {
        SCOPED_TRACE(actor);
        std::optional<ActorPose> previous;
        // 2880 frames at 144 a second cover 20 seconds.
        for (int n = 0; n < 2 * 144 * 10; ++n) {
            std::optional<ActorPose> pose = poseAt(n * frame);
            // A step is measured only between two frames that both have a pose. Leaving the field
            // empties previous, so the jump from a demolition to the respawn is not taken for
            // movement.
            if (pose && previous) {
                ASSERT_LE(distance(pose->location, previous->location), farthest) << n * frame;
            }
            previous = pose;
        }
    };
    follow("ball", [&](double t) { return play.ballAt(t); });
    for (std::size_t car = 0; car < SimulatedPlay::carCount; ++car) {
        follow(play.player(car).name.c_str(), [&](double t) { return play.carAt(car, t); });
    }
}

// The gap includes its start but not its end: car 3 is gone at exactly 3.0 s and back at exactly
// 4.5 s.
TEST(SimulatedPlayTest, ADemolishedCarIsOffTheFieldUntilItRespawns) {
    SimulatedPlay play(30.0);
    EXPECT_EQ(play.player(3).name, "Ridge");
    EXPECT_TRUE(play.carAt(3, 2.9));
    EXPECT_FALSE(play.carAt(3, 3.0));
    EXPECT_FALSE(play.carAt(3, 4.4));
    std::optional<ActorPose> back = play.carAt(3, 4.5);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->location.Y, 4608.0f) << "at its own goal";
    for (std::size_t car = 0; car < SimulatedPlay::carCount; ++car) {
        EXPECT_FALSE(play.carAt(car, 9.75)) << "every car leaves before the next kickoff";
    }
}

TEST(SimulatedPlayTest, WrappersGiveThePlayWhereTheReplayClockIs) {
    hostsim::Game game({144.0, 30.0});
    game.startReplay(3.5);
    game.renderFrames(10);
    GameWrapper& wrapper = *game.gameWrapper();
    ReplayServerWrapper replay = wrapper.GetGameEventAsReplay();
    BallWrapper ball = replay.GetBall();
    ASSERT_FALSE(ball.IsNull());
    // The rendered frames have moved the clock on from 3.5 s, so the expected pose is taken at the
    // clock's present value.
    std::optional<ActorPose> expected = game.play().ballAt(game.playClock());
    ASSERT_TRUE(expected);
    EXPECT_EQ(ball.GetLocation().Y, expected->location.Y);
    EXPECT_EQ(ball.GetRotation().Roll, expected->rotation.Roll);

    ArrayWrapper<CarWrapper> cars = replay.GetCars();
    ASSERT_FALSE(cars.IsNull());
    ASSERT_EQ(cars.Count(), 3) << "Ridge is demolished at 3.5 s";
    std::vector<std::string> names;
    std::vector<int> teams;
    for (int i = 0; i < cars.Count(); ++i) {
        CarWrapper car = cars.Get(i);
        ASSERT_FALSE(car.IsNull());
        PriWrapper player = car.GetPRI();
        ASSERT_FALSE(player.IsNull());
        UnrealStringWrapper name = player.GetPlayerName();
        ASSERT_FALSE(name.IsNull());
        names.push_back(name.ToString());
        teams.push_back(player.GetTeamNum());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Marlowe", "Quill", "Tamsin"}));
    EXPECT_EQ(teams, (std::vector<int>{0, 0, 1}));
    CarWrapper tamsin = cars.Get(2);
    // Index 2 means the same car in the list and in the play only because the absent car, 3, is
    // the last one. A car missing from the middle would shift those after it.
    EXPECT_EQ(tamsin.GetLocation().X, game.play().carAt(2, game.playClock())->location.X);

    ReplayWrapper file = replay.GetReplay();
    ASSERT_FALSE(file.IsNull());
    EXPECT_EQ(file.GetId().ToString(), "7C1D59A84E2B4F03A6D9E2C5B81F0A47");
    EXPECT_EQ(file.GetReplayName().ToString(), "Kickoff goal");
    EXPECT_EQ(file.GetMapName(), "Stadium_P");
    EXPECT_EQ(file.GetRecordFPS(), 30.0f);
    // An empty record shows that none of these calls went through a null or outdated handle.
    EXPECT_EQ(game.faults(), std::vector<std::string>{});
}

TEST(SimulatedPlayTest, ThePlaysHandlesComeNullAsTheGameHandsThemOut) {
    hostsim::Game game;
    game.startReplay(8.0);  // after the explosion: no ball
    game.renderFrame();
    // The same replay handle is used before and after the seek below: it answers for the moment of
    // the call, not for the moment it was fetched.
    ReplayServerWrapper replay = game.gameWrapper()->GetGameEventAsReplay();
    EXPECT_TRUE(replay.GetBall().IsNull()) << "no ball between the goal and the kickoff";
    game.seekReplay(2.0);
    game.renderFrame();
    EXPECT_FALSE(replay.GetBall().IsNull());
    struct Case {
        hostsim::Handle handle;
        const char* guards;
        // Fetches its handle anew on each call, since a null is given at the moment of handing
        // out.
        std::function<bool()> isNull;
    };
    const Case cases[] = {
        {hostsim::Handle::Ball, "the ball", [&] { return replay.GetBall().IsNull(); }},
        {hostsim::Handle::Cars, "the list of cars", [&] { return replay.GetCars().IsNull(); }},
        {hostsim::Handle::Car, "a car in the list",
         [&] { return replay.GetCars().Get(0).IsNull(); }},
        {hostsim::Handle::Player, "a car's player",
         [&] { return replay.GetCars().Get(0).GetPRI().IsNull(); }},
        {hostsim::Handle::PlayerName, "a player's name",
         [&] { return replay.GetCars().Get(0).GetPRI().GetPlayerName().IsNull(); }},
        {hostsim::Handle::ReplayFile, "the replay's file",
         [&] { return replay.GetReplay().IsNull(); }},
    };
    // Each case runs the full round: a real handle first, a null one for a single frame, then a
    // real one again once that frame has been rendered. The first check matters because a handle
    // that was null all along would pass the second.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        EXPECT_FALSE(c.isNull());
        game.handOutNull(c.handle, 1);
        EXPECT_TRUE(c.isNull());
        game.renderFrame();
        EXPECT_FALSE(c.isNull()) << "for the frames asked, then no longer";
    }
    // IsNull may be asked of a null handle without leaving a fault.
    EXPECT_EQ(game.faults(), std::vector<std::string>{});
}

// Faults are left in the game's record, not passed on to fail the test.
class QuietFaults {
public:
    // The handler is shared by the whole process, so the earlier one is kept and put back by the
    // destructor, also when an assertion ends the test early.
    QuietFaults() : previous_(hostsim::setFaultHandler([](const std::string&) {})) {}
    ~QuietFaults() { hostsim::setFaultHandler(previous_); }

private:
    hostsim::FaultHandler previous_;
};

TEST(SimulatedPlayTest, CallsThroughTheirNullHandlesAreFaults) {
    struct Case {
        const char* fault;
        std::function<void(ReplayServerWrapper&)> call;
    };
    // The text names the class the method belongs to, which can be a base of the handle's own:
    // GetPRI on a CarWrapper reports VehicleWrapper. Calls through a null handle still return,
    // with zero, an empty string or another null handle, and the lambdas check most of these
    // values.
    const Case cases[] = {
        {"GetLocation called through a null ActorWrapper",
         [](ReplayServerWrapper& r) { EXPECT_EQ(r.GetBall().GetLocation().X, 0.0f); }},
        {"GetRotation called through a null ActorWrapper",
         [](ReplayServerWrapper& r) { EXPECT_EQ(r.GetBall().GetRotation().Roll, 0); }},
        {"Count called through a null ArrayWrapper",
         [](ReplayServerWrapper& r) { EXPECT_EQ(r.GetCars().Count(), 0); }},
        {"Get called through a null ArrayWrapper",
         [](ReplayServerWrapper& r) { EXPECT_TRUE(r.GetCars().Get(0).IsNull()); }},
        {"GetPRI called through a null VehicleWrapper",
         [](ReplayServerWrapper& r) { r.GetCars().Get(0).GetPRI(); }},
        {"GetTeamNum called through a null PlayerReplicationInfoWrapper",
         [](ReplayServerWrapper& r) { r.GetCars().Get(1).GetPRI().GetTeamNum(); }},
        {"ToString called through a null UnrealStringWrapper",
         [](ReplayServerWrapper& r) {
             EXPECT_EQ(r.GetCars().Get(1).GetPRI().GetPlayerName().ToString(), "");
         }},
        {"GetRecordFPS called through a null ReplayWrapper",
         [](ReplayServerWrapper& r) { EXPECT_EQ(r.GetReplay().GetRecordFPS(), 0.0f); }},
        {"GetMapName called through a null ReplayWrapper",
         [](ReplayServerWrapper& r) { EXPECT_EQ(r.GetReplay().GetMapName(), ""); }},
    };
    QuietFaults quiet;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // A new game for each case, so its record of faults starts empty.
        hostsim::Game game;
        game.startReplay(2.0);
        game.renderFrame();
        for (hostsim::Handle handle :
             {hostsim::Handle::Ball, hostsim::Handle::Cars, hostsim::Handle::ReplayFile}) {
            game.handOutNull(handle, 1);
        }
        ReplayServerWrapper replay = game.gameWrapper()->GetGameEventAsReplay();
        // The fault's text decides which link of the chain is null. Cases that need a car get the
        // list back here, as 0 frames ends the null at once. For "GetPRI called through a null
        // VehicleWrapper" the list is then real and only the car is null. With the list still
        // null, the call on the list would fault first and the record would not match.
        if (std::string(c.fault).find("Array") == std::string::npos) {
            game.handOutNull(hostsim::Handle::Cars, 0);
        }
        if (std::string(c.fault).find("Vehicle") != std::string::npos) {
            game.handOutNull(hostsim::Handle::Car, 1);
        }
        if (std::string(c.fault).find("PlayerReplication") != std::string::npos) {
            game.handOutNull(hostsim::Handle::Player, 1);
        }
        if (std::string(c.fault).find("UnrealString") != std::string::npos) {
            game.handOutNull(hostsim::Handle::PlayerName, 1);
        }
        c.call(replay);
        // Comparing the whole record also shows that the call left exactly one fault.
        EXPECT_EQ(game.faults(), std::vector<std::string>{c.fault});
    }
}

TEST(SimulatedPlayTest, AHandleToACarThatLeftIsAFault) {
    // Declared before the game, so the quiet handler stays in place until the game has been
    // destroyed.
    QuietFaults quiet;
    hostsim::Game game;
    game.startReplay(2.9);
    game.renderFrame();
    ReplayServerWrapper replay = game.gameWrapper()->GetGameEventAsReplay();
    ArrayWrapper<CarWrapper> cars = replay.GetCars();
    CarWrapper ridge = cars.Get(3);
    // 3.5 s lies in the time Ridge is off the field, from 3.0 s to 4.5 s.
    game.seekReplay(3.5);
    game.renderFrame();
    // The handle is not null, but the car it stands for has left, which gives a fault of its own
    // kind.
    ridge.GetLocation();
    EXPECT_EQ(game.faults(), std::vector<std::string>{
                                 "GetLocation called through a handle to no ball or car on the "
                                 "field"});
    // The list was fetched while it held four cars, yet it answers for the present field of three,
    // so index 3 is now past its end. Only the newest fault is compared, because the record still
    // holds the one above.
    cars.Get(3);
    EXPECT_EQ(game.faults().back(), "Get called with index 3 of 3 cars");
}

}  // namespace
