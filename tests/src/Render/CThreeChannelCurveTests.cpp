// The three-channel curve (its record, evaluation at and past its ends) and the game's version text.
#include "Render/CThreeChannelCurve.h"

#include "Data/CDataStream.h"
#include "Render/GameVersion.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Writes curve records into a data stream, rewinds it, loads a curve and evaluates it between, on
// and beyond its keys. Each channel is stored as a key count followed by pairs of position and
// value. The other tests cover default, resized, released and overlong curves, and the length that
// the version text reports.
TEST(CThreeChannelCurveTest, ChannelsInterpolateAndHoldTheirEndValues) {
    // Channel 0: keys 0 and 1 with values 2 and 4; channel 1: one key; channel 2: a repeated key.
    CDataStream record(128);
    record.WriteInt(2);
    for (const float value : {0.0f, 2.0f, 1.0f, 4.0f}) {
        record.WriteFloat(value);
    }
    record.WriteInt(1);
    record.WriteFloat(0.5f);
    record.WriteFloat(7.0f);
    record.WriteInt(3);
    for (const float value : {0.0f, 1.0f, 0.5f, 2.0f, 0.5f, 3.0f}) {
        record.WriteFloat(value);
    }
    // The write position after the last pair is the record's size, so the check after Load proves
    // that the three channels consume all of it and nothing more.
    const int size = record.GetSize();
    record.SetPosition(0);
    CThreeChannelCurve curve;
    curve.Load(record);
    EXPECT_EQ(record.GetPosition(), size);
    const struct {
        float x;
        float channel0;
        float channel2;
    } cases[] = {{-1.0f, 2.0f, 1.0f}, {0.0f, 2.0f, 1.0f}, {0.5f, 3.0f, 3.0f},
                 {1.0f, 4.0f, 3.0f},  {5.0f, 4.0f, 3.0f}, {0.25f, 2.5f, 1.5f}};
    // At 0.25, channel 0 gives 2 + 0.25 * 2 = 2.5 and channel 2, halfway between its keys at 0 and
    // 0.5, gives 1.5. At the repeated key 0.5 the later value, 3, wins over 2.
    for (const auto& c : cases) {
        float out[3] = {};
        curve.Evaluate(c.x, &out[0], &out[1], &out[2]);
        EXPECT_EQ(out[0], c.channel0) << c.x;
        EXPECT_EQ(out[1], 7.0f) << c.x;
        EXPECT_EQ(out[2], c.channel2) << c.x;
    }
    float untouched = -9.0f;
    float second = 0.0f;
    curve.Evaluate(0.5f, nullptr, &second);
    EXPECT_EQ(second, 7.0f);
    EXPECT_EQ(untouched, -9.0f);
}

TEST(CThreeChannelCurveTest, DefaultResizeReleaseAndDamagedCounts) {
    CThreeChannelCurve curve;
    float out = -1.0f;
    curve.Evaluate(3.0f, &out);
    EXPECT_EQ(out, 0.0f) << "the default is one key at 0 with value 0";
    curve.GetChannel(1).keyCount = 3;
    // Resize takes the channel's index and brings its key storage up to the keyCount set just
    // before; channel 0 keeps its single key.
    curve.Resize(1);
    EXPECT_EQ(curve.GetChannel(1).keys.size(), 3u);
    EXPECT_EQ(curve.GetChannel(0).keys.size(), 1u);
    curve.Release();
    curve.Evaluate(3.0f, &out);
    EXPECT_EQ(out, 0.0f);
    EXPECT_EQ(curve.GetChannel(2).keyCount, 0);

    CDataStream huge(16);
    // The count claims over a billion keys while a single float follows, so loading has to give up
    // on the count instead of reserving room for it.
    huge.WriteInt(0x40000000);
    huge.WriteFloat(1.0f);
    huge.SetPosition(0);
    curve.Load(huge);
    EXPECT_TRUE(huge.HasOverrun());
    EXPECT_EQ(curve.GetChannel(0).keyCount, 0) << "a count past the data reads as none";
}

TEST(GameVersionTest, TheTextIsWrittenOnlyWhenItFits) {
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    // The result counts the terminating zero: "1.0.0c" has six characters, so 7 is returned and a
    // size of 6 is one too small.
    EXPECT_EQ(GetGameVersionString(buffer, 6), 7u);
    EXPECT_EQ(buffer[0], 'x') << "nothing written to a short buffer";
    EXPECT_EQ(GetGameVersionString(buffer, 7), 7u);
    EXPECT_STREQ(buffer, "1.0.0c");
    EXPECT_EQ(GetGameVersionString(nullptr, 0), 7u);
}

} // namespace
