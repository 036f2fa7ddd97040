// The level's fog: timed changes, the zone fog blended through near portals, the lock, the random breathing,
// the shader parameters and the 108-byte checkpoint record.
#include "Level/CFogController.h"

#include "Data/CDataStream.h"
#include "GameThread/GameThreadState.h"
#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Level/CZonePortal.h"
#include "Objects/CGameObject.h"

#include "tests/support/MemoryFileDevice.h"

#include "vantor/video/CGlobalMaterialParameterManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

using vantor::core::vector3df;
using vantor::video::SColor;

// A 2 x 2 opening in the plane x = px between two zones; its lower edge runs along z = -1.
void PlaceOpening(CZonePortal& portal, float px, CZone* a, CZone* b) {
    const vector3df corners[4] = {{px, 1, 1}, {px, -1, 1}, {px, -1, -1}, {px, 1, -1}};
    portal.SetCorners(corners);
    portal.SetZones(a, b);
    a->AddPortal(&portal);
    b->AddPortal(&portal);
}

float Lerp(float from, float to, float share) {
    return from + (to - from) * share;
}

class CFogControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto player = std::make_unique<CGameObject>(1);
        playerObject = player.get();
        level.SetPlayer(std::move(player));
    }
    void TearDown() override { playerObject->SetZone(nullptr); }

    // The player stands in the zone at the point.
    void Stand(CZone* zone, const vector3df& at) {
        playerObject->SetPositionKeepZone(at);
        playerObject->SetZone(zone);
    }
    void Run(int milliseconds, int step = 10) {
        for (int t = 0; t < milliseconds; t += step) {
            fog.Update(step);
        }
    }

    CLevel level;
    CFogController& fog = *level.GetFogController();
    CGameObject* playerObject = nullptr;
};

// A negative or zero duration completes at the next update; 1000 ms runs its elapsed time from 1 to 1001.
TEST_F(CFogControllerTest, TimedChangesReachTheirTargetsOnTime) {
    struct Case {
        int32_t duration;
        int afterMs;
        float expected;
    };
    const Case cases[] = {{-1, 1, 40.0f}, {0, 1, 40.0f}, {1000, 500, 10.0f + 30.0f * 501.0f / 1001.0f},
                          {1000, 999, 10.0f + 30.0f * 1000.0f / 1001.0f}, {1000, 1000, 40.0f}};
    for (const Case& c : cases) {
        fog.Reset();
        fog.SetNear(10.0f, -1);
        fog.Update(1);
        fog.SetNear(40.0f, c.duration);
        Run(c.afterMs, 1);
        EXPECT_NEAR(fog.GetCurrent().fogNear, c.expected, 1e-3f) << c.duration << " after " << c.afterMs;
    }
}

// A second change during a transition starts from the previous target, not from what is shown: the fog jumps.
TEST_F(CFogControllerTest, ASecondChangeStartsFromThePreviousTarget) {
    fog.Reset();
    fog.SetNear(0.0f, -1);
    fog.Update(1);
    fog.SetNear(100.0f, 1000);
    Run(500);
    EXPECT_NEAR(fog.GetCurrent().fogNear, 50.0f, 0.1f);
    fog.SetNear(20.0f, 1000);
    EXPECT_EQ(fog.GetPrevious().fogNear, 100.0f);
    fog.Update(0);
    EXPECT_NEAR(fog.GetCurrent().fogNear, 100.0f - 80.0f / 1001.0f, 1e-3f);
}

// Without a player zone the targets stay as set. The player 5 units from a portal between zones with near 10
// and 30 gets 10 + 20 x (1 - 0.625) = 17.5; of two near portals the first in the zone's list decides; the
// zone's own fog applies when none is near.
TEST_F(CFogControllerTest, TheZoneFogBlendsThroughTheFirstNearPortal) {
    fog.Reset();
    fog.SetNear(3.0f, -1);
    fog.Update(1);
    EXPECT_EQ(fog.GetTarget().fogNear, 3.0f);

    CZone own;
    CZone beyond;
    CZone third;
    own.SetFogNear(10.0f);
    beyond.SetFogNear(30.0f);
    third.SetFogNear(90.0f);
    CZonePortal first;
    CZonePortal second;
    PlaceOpening(first, 5.0f, &own, &beyond);
    PlaceOpening(second, 2.0f, &own, &third);
    struct Case {
        const char* name;
        vector3df at;
        float nearTarget;
    };
    const Case cases[] = {
        {"5 units from the first", {0, 0, 0}, 17.5f},
        // 1 from the second, 4 from the first: the first still decides (w = 0.5 + 0.5 x 16 / 100).
        {"the first in list order wins", {1, 0, 0}, 10.0f + 20.0f * (1.0f - 0.58f)},
        {"no portal near", {-20, 0, 0}, 10.0f},
    };
    for (const Case& c : cases) {
        Stand(&own, c.at);
        fog.Update(1);
        EXPECT_NEAR(fog.GetTarget().fogNear, c.nearTarget, 1e-4f) << c.name;
    }
}

// Colour, near and far set through the controller become the player zone's override; a negative far does
// not. The density is replaced by the zone's unless the fog is locked.
TEST_F(CFogControllerTest, ChangesBecomeTheZonesFogAndTheLockKeepsTheDensity) {
    CZone zone;
    zone.SetFogNear(10.0f);
    zone.SetFogFar(80.0f);
    Stand(&zone, {0, 0, 0});
    fog.Reset();
    fog.SetColor(SColor(10, 20, 30, 40), -1);
    fog.SetFar(-5.0f, -1);
    fog.SetDensity(0.5f, -1);
    EXPECT_EQ(fog.GetTarget().fogFar, -5.0f);
    fog.Update(1);
    EXPECT_EQ(fog.GetTarget().color, SColor(10, 20, 30, 40));
    EXPECT_EQ(fog.GetTarget().fogFar, 80.0f);
    EXPECT_EQ(fog.GetTarget().density, 0.0f);

    fog.SetLock(true);
    fog.SetDensity(0.5f, 100);
    Run(100);
    EXPECT_NEAR(fog.GetCurrent().density, 0.5f, 1e-5f);
    fog.SetLock(false);
    fog.Update(1);
    EXPECT_EQ(fog.GetTarget().density, 0.0f);
}

// The level's frame moves the fog.
TEST_F(CFogControllerTest, TheLevelFrameUpdatesTheFog) {
    fog.Reset();
    fog.SetFar(123.0f, -1);
    level.Update(16);
    EXPECT_EQ(fog.GetCurrent().fogFar, 123.0f);
}

// Colour channels and floats blend alike; the colour weight is clamped, channels are cut towards zero.
TEST(CFogControllerBlend, BlendFogMixesEveryQuantity) {
    CFogController::SFog a{SColor(0, 100, 255, 10), 1.0f, 10.0f, 100.0f};
    CFogController::SFog b{SColor(255, 0, 0, 255), 0.0f, 30.0f, 300.0f};
    const CFogController::SFog half = CFogController::BlendFog(a, b, 0.5f);
    EXPECT_EQ(half.color, SColor(127, 50, 127, 132));
    EXPECT_EQ(half.fogNear, 20.0f);
    EXPECT_EQ(half.density, 0.5f);
    const CFogController::SFog beyond = CFogController::BlendFog(a, b, 1.5f);
    EXPECT_EQ(beyond.color, a.color);
    EXPECT_EQ(beyond.fogFar, 0.0f);
}

// The breathing: shares clamp to 0 to 100 %; a cycle is five draws; the offset rises over one cycle length
// and falls back over another; stopping keeps the cycle, starting again draws a new one (direction +1) and
// keeps the cycle time.
TEST_F(CFogControllerTest, TheAnimationBreathesInTriangles) {
    fog.Reset();
    fog.SetNearFar(100.0f, 200.0f, -1);
    fog.Update(1);
    CFogController::SetRandomSeed(7);
    fog.StartAnimation(0, 250, -20, 400, 400);
    fog.Update(0);
    EXPECT_EQ(fog.GetCycleLength(), 400.0f);
    EXPECT_EQ(fog.GetCycleDirection(), 1.0f);
    const float swing = fog.GetNearSwing();
    // The near share is clamped to 100 %: the swing is at most the near distance itself.
    EXPECT_LE(swing, 100.0f);
    EXPECT_GE(swing, 0.0f);
    const float sign = fog.GetCycleSign();
    fog.Update(200);
    fog.Update(0);
    EXPECT_NEAR(fog.GetCurrent().fogNear, 100.0f + sign * swing * 0.5f, 1e-3f);
    EXPECT_EQ(fog.GetCurrent().fogFar, 200.0f);
    fog.Update(300);
    EXPECT_EQ(fog.GetCycleTime(), 400.0f);
    EXPECT_EQ(fog.GetCycleDirection(), -1.0f);

    fog.StopAnimation();
    fog.Update(10);
    EXPECT_EQ(fog.GetCurrent().fogNear, 100.0f);
    EXPECT_EQ(fog.GetCycleTime(), 400.0f);
    // The new cycle of 100 ms keeps the old time, which the first advance cuts to the new length.
    fog.StartAnimation(0, 10, 0, 100, 100);
    EXPECT_EQ(fog.GetCycleTime(), 400.0f);
    fog.Update(1);
    EXPECT_EQ(fog.GetCycleLength(), 100.0f);
    EXPECT_EQ(fog.GetCycleTime(), 100.0f);
    EXPECT_EQ(fog.GetCycleDirection(), -1.0f);
}

// The same seed draws the same cycles.
TEST(CFogControllerRandom, TheSeedDecidesTheDraws) {
    CFogController::SetRandomSeed(42);
    const int32_t first = CFogController::NextRandom();
    const int32_t second = CFogController::NextRandom();
    CFogController::SetRandomSeed(42);
    EXPECT_EQ(CFogController::NextRandom(), first);
    EXPECT_EQ(CFogController::NextRandom(), second);
    EXPECT_GE(first, 0);
    EXPECT_LT(first, 32768);
}

// A cycle of no length and near equal to far stay finite, and the shader parameters carry colour, density
// and (near, far, 1 / (far - near)).
TEST_F(CFogControllerTest, ShaderParametersStayFinite) {
    const vantor::Ptr<tests::NullDriverDevice> device(new tests::NullDriverDevice);
    SetEngineDevice(device);
    const vantor::video::IVideoDriver* driver = device->getVideoDriver();
    vantor::video::CGlobalMaterialParameterManager& parameters = *driver->getGlobalMaterialParameterManager();
    const uint16_t first = driver->getFirstFogId();
    ASSERT_NE(first, vantor::video::CGlobalMaterialParameterManager::kNoId);

    fog.Reset();
    fog.SetNearFar(10.0f, 60.0f, -1);
    fog.SetColor(SColor(1, 2, 3, 4), -1);
    fog.SetDensity(0.25f, -1);
    fog.Update(1);
    vector3df range;
    float density = 0.0f;
    ASSERT_TRUE(parameters.getParameterVector3(first + 2, 0, range));
    ASSERT_TRUE(parameters.getParameterFloat(first + 1, 0, density));
    EXPECT_EQ(range, vector3df(10.0f, 60.0f, 0.02f));
    EXPECT_EQ(density, 0.25f);

    fog.SetNearFar(50.0f, 50.0f, -1);
    fog.StartAnimation(10, 10, 10, 0, 0);
    for (int i = 0; i < 3; ++i) {
        fog.Update(16);
    }
    ASSERT_TRUE(parameters.getParameterVector3(first + 2, 0, range));
    EXPECT_EQ(range.Z, 0.0f);
    EXPECT_TRUE(std::isfinite(fog.GetCurrent().fogNear));
    EXPECT_TRUE(std::isfinite(fog.GetCurrent().density));
    SetEngineDevice(nullptr);
}

// The record's bytes: colour as alpha, red, green, blue; near and far; the timers; the animation; the lock.
TEST_F(CFogControllerTest, TheCheckpointRecordHasItsFixedLayout) {
    fog.Reset();
    fog.SetColor(SColor(0x11, 0x22, 0x33, 0x44), -1);
    fog.SetNearFar(2.0f, 8.0f, -1);
    fog.Update(1);
    fog.SetNear(4.0f, 99);
    fog.SetLock(true);
    CDataStream stream(128);
    EXPECT_TRUE(fog.SaveState(stream));
    const std::string bytes(stream.GetData(), static_cast<size_t>(stream.GetSize()));
    ASSERT_EQ(bytes.size(), 108u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x44\x11\x22\x33", 4));
    EXPECT_EQ(bytes.substr(4, 8), std::string("\x40\x00\x00\x00\x41\x00\x00\x00", 8)); // 2.0, 8.0
    EXPECT_EQ(bytes.substr(16, 4), std::string("\x3F\x80\x00\x00", 4));                // near elapsed 1.0
    EXPECT_EQ(bytes.substr(32, 4), std::string("\x42\xC8\x00\x00", 4));                // near duration 100.0
    EXPECT_EQ(bytes[44], 0);
    EXPECT_EQ(bytes[65], 0);
    EXPECT_EQ(bytes[107], 1);
}

// Saved in the middle of a transition and loaded into a fresh controller, the saved values become the targets
// and the transition goes on with the saved timers (from the loading controller's old targets). A record cut
// short fails with the stream marked, and changes nothing.
TEST_F(CFogControllerTest, ALoadContinuesTheSavedTransition) {
    fog.Reset();
    fog.SetNear(0.0f, -1);
    fog.Update(1);
    fog.SetNear(100.0f, 999);
    Run(400);
    CDataStream stream(128);
    fog.SaveState(stream);
    const std::string bytes(stream.GetData(), static_cast<size_t>(stream.GetSize()));

    CFogController loaded(&level);
    loaded.Reset();
    std::string copy = bytes;
    CDataStream in(copy.data(), static_cast<int>(copy.size()), false);
    ASSERT_TRUE(loaded.LoadState(in));
    EXPECT_FALSE(in.HasOverrun());
    const float saved = fog.GetCurrent().fogNear;
    EXPECT_NEAR(saved, 100.0f * 401.0f / 1000.0f, 1e-3f);
    EXPECT_EQ(loaded.GetTarget().fogNear, saved);
    loaded.Update(0);
    EXPECT_NEAR(loaded.GetCurrent().fogNear, Lerp(CLevel::kDefaultFogNear, saved, 0.401f), 1e-3f);
    loaded.Update(599);
    EXPECT_EQ(loaded.GetCurrent().fogNear, saved);

    CFogController cut(&level);
    CDataStream shortStream(copy.data(), 107, false);
    EXPECT_FALSE(cut.LoadState(shortStream));
    EXPECT_TRUE(shortStream.HasOverrun());
    EXPECT_EQ(cut.GetTarget().fogNear, 0.0f);
}

} // namespace
