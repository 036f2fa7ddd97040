// Positions, angles and unit vectors as the session's messages carry them, and the timed position histories
// that received samples go into.
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/PlayerPositionHistory.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <vector>

namespace {

using vantor::core::aabbox3df;
using vantor::core::vector3df;

// The angle is scaled by 256 / 360, cut towards zero and then wrapped to a byte: -90 gives -64 and
// so 192, and -450 gives -320, also 192. Cutting before wrapping is why -0.5 becomes 0 and not
// 255. NaN is sent as 0.
TEST(WireEncodingTest, AnglesBecomeOneByteOfAFullTurn) {
    const struct {
        float degrees;
        uint8_t byte;
    } cases[] = {{-90.0f, 192}, {359.9f, 255}, {720.0f, 0},    {0.0f, 0},
                 {90.0f, 64},   {-0.5f, 0},    {-450.0f, 192}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(GameMpManager::AngleToByte(c.degrees), c.byte) << c.degrees;
    }
    EXPECT_FLOAT_EQ(GameMpManager::ByteToDegrees(192), 270.0f);
}

// Steps are (component + 1) * 32767.5 cut to a whole number, so 0 gives 32767. Finite values
// outside the range are clamped, but infinity is sent like a zero component instead of as the top
// step.
TEST(WireEncodingTest, UnitVectorComponentsSpanSixteenBits) {
    const struct {
        float component;
        uint16_t steps;
    } cases[] = {{-1.0f, 0},    {0.0f, 32767}, {1.0f, 65535},
                 {2.0f, 65535}, {-3.0f, 0},    {std::numeric_limits<float>::infinity(), 32767}};
    for (const auto& c : cases) {
        EXPECT_EQ(GameMpManager::QuantizeUnitComponent(c.component), c.steps) << c.component;
    }
}

TEST(WireEncodingTest, PositionsTravelAsStepsOverTheWorldBoxClampedAtItsEdges) {
    GameMpManager session;
    // The Y side is 65535 long, so one step is one unit there and 1234.5 becomes 1234. X spans 20:
    // 0.001 lies 10.001 from the edge, which is 32770.8 steps, cut to 32770.
    session.SetWorldBox(aabbox3df(vector3df(-10.0f, 0.0f, 100.0f), vector3df(10.0f, 65535.0f, 200.0f)));
    const struct {
        vector3df position;
        std::array<uint16_t, 3> steps;
    } cases[] = {
        {{-10.0f, 0.0f, 100.0f}, {0, 0, 0}},
        {{10.0f, 65535.0f, 200.0f}, {65535, 65535, 65535}},
        {{0.0f, 1234.5f, 150.0f}, {32767, 1234, 32767}},
        {{-11.0f, 70000.0f, 1.0e30f}, {0, 65535, 65535}},
        {{1.0e-3f, -1.0f, -1.0e30f}, {32770, 0, 0}},
    };
    for (const auto& c : cases) {
        std::array<uint16_t, 3> steps{};
        session.QuantizePosition(c.position, steps.data());
        EXPECT_EQ(steps, c.steps) << c.position.X << " " << c.position.Y << " " << c.position.Z;
    }
    const std::array<uint16_t, 3> top{65535, 65535, 65535};
    const vector3df corner = session.DequantizePosition(top.data());
    EXPECT_NEAR(corner.X, 10.0f, 1.0e-4f);
    EXPECT_NEAR(corner.Y, 65535.0f, 1.0e-2f);
    EXPECT_NEAR(corner.Z, 200.0f, 1.0e-3f);

    // A box without extent carries nothing and never divides.
    session.SetWorldBox(aabbox3df(vector3df(5.0f, 5.0f, 5.0f), vector3df(5.0f, 5.0f, 5.0f)));
    // Starts at 1 so that the zeros expected below show that the steps were written.
    std::array<uint16_t, 3> steps{1, 1, 1};
    session.QuantizePosition({7.0f, 3.0f, 5.0f}, steps.data());
    EXPECT_EQ(steps, (std::array<uint16_t, 3>{0, 0, 0}));
    EXPECT_EQ(session.DequantizePosition(top.data()), vector3df(5.0f, 5.0f, 5.0f));
}

std::vector<int32_t> Times(const PlayerPositionHistory& history) {
    std::vector<int32_t> times;
    for (int i = 0; i < history.GetCount(); ++i) {
        times.push_back(history.GetRecord(i).time);
    }
    return times;
}

// x repeats the time, so a test can tell whether a sample's position moved along with its time.
PlayerPosition At(int32_t time) {
    return {static_cast<float>(time), 0.0f, 0.0f, time};
}

TEST(WireEncodingTest, ReceivedSamplesGoIntoTimeOrderAndTheOldestMakesRoom) {
    PlayerPositionHistory history;
    for (int32_t time : {100, 300, 200, 50, 300, 250}) {
        GameMpManager::AddReceivedPositionSample(At(time), history);
    }
    EXPECT_EQ(Times(history), (std::vector<int32_t>{50, 100, 200, 250, 300})) << "the repeated 300 was dropped";
    // The result is the index where the sample went, here behind 50 and 100; -1 means that its
    // time was already present.
    EXPECT_EQ(GameMpManager::InsertPositionSample(history, At(150)), 2);
    EXPECT_EQ(GameMpManager::InsertPositionSample(history, At(10)), 0);
    EXPECT_EQ(GameMpManager::InsertPositionSample(history, At(250)), -1);
    EXPECT_EQ(history.GetRecord(2).x, 100.0f) << "the samples moved with their times";

    PlayerPositionHistory full;
    // Adds times 10 to 640, one sample more than fits.
    for (int32_t i = 1; i <= PlayerPositionHistory::kCapacity + 1; ++i) {
        GameMpManager::AddReceivedPositionSample(At(i * 10), full);
    }
    ASSERT_EQ(full.GetCount(), 63);
    EXPECT_EQ(full.GetRecord(0).time, 20) << "the 64th sample pushed the oldest out";
    // Dropping 20 leaves 30 at index 0 and 210 at index 18, so 215 lands at 19. The returned index
    // already counts the removal.
    EXPECT_EQ(GameMpManager::InsertPositionSample(full, At(215)), 19);
    EXPECT_EQ(full.GetCount(), 63);
    EXPECT_EQ(full.GetRecord(0).time, 30);
    EXPECT_EQ(full.GetRecord(19).time, 215);
    EXPECT_EQ(full.GetRecord(62).time, 640);
}

} // namespace
