// The key search of animation tracks in the three time encodings, its cache, and the hinted search,
// on databases written and loaded at test time.
#include "vantor/collada/findKey.h"

#include "vantor/collada/CAnimationTrackEx.h"

#include "tests/vantor/collada/AnimationFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using namespace vantor::collada;
using tests::AnimationOf;
using tests::SamplerKeys;
using tests::TrackOf;

constexpr int32_t kFloatTrack = 40; // one float per key: key k holds 10 k
constexpr int32_t kUnknownEncoding = 2;

struct SSearchCase {
    int32_t encoding;
    std::vector<int32_t> times;
    float timeMs;
    int32_t key;
    bool interpolate;
    float fraction = 0.0f;
    bool step = false;
};

tools::STrackDescription TenPerKey(const SSearchCase& c) {
    std::vector<float> values;
    for (std::size_t k = 0; k < c.times.size(); ++k) {
        values.push_back(10.0f * static_cast<float>(k));
    }
    tools::SSamplerDescription keys =
        SamplerKeys(kFloatTrack, c.times, values, 1, tools::EKeyStorage::Float, c.encoding);
    keys.interpolate = !c.step;
    return TrackOf("emitter", keys);
}

class TrackKeySearchTest : public tests::AnimationTest {};

TEST_F(TrackKeySearchTest, FindsTheKeyAtOrBeforeTheTimeAndWhetherToInterpolate) {
    constexpr int32_t kFrames8 = kFrameTimes8;
    constexpr int32_t kFrames16 = kFrameTimes16;
    constexpr int32_t kMs = kMillisecondTimes;
    const std::vector<SSearchCase> cases = {
        // One key: its value at every time.
        {kMs, {100}, -50.0f, 0, false},
        {kMs, {100}, 100.0f, 0, false},
        {kMs, {100}, 5000.0f, 0, false},
        {kFrames8, {3}, 1000.0f, 0, false},
        {kFrames16, {300}, 20000.0f, 0, false},
        // On a key to the whole millisecond: no interpolation.
        {kMs, {0, 100, 200}, 100.5f, 1, false},
        {kMs, {0, 100, 200}, 150.0f, 1, true, 0.5f},
        {kFrames16, {0, 3, 6}, 100.7f, 1, false},
        // Keys sharing a time: the last of them, interpolating on from it.
        {kMs, {0, 100, 100, 200}, 100.0f, 2, false},
        {kMs, {0, 100, 100, 200}, 150.0f, 2, true, 0.5f},
        // Frames 0 and 3 are 0 and 100 ms.
        {kFrames8, {0, 3}, 50.0f, 0, true, 0.5f},
        {kFrames8, {0, 3}, 100.0f, 1, false},
        // Frame 30 is 999.99994 ms, so 999 whole milliseconds: a fraction past 1 moves to the next key.
        {kFrames8, {0, 30}, 500.0f, 0, true, 500.0f / 999.0f},
        {kFrames16, {0, 30}, 500.0f, 0, true, 500.0f / 999.0f},
        {kFrames8, {0, 30}, 998.5f, 0, true, 998.5f / 999.0f},
        {kFrames8, {0, 30}, 999.0f, 1, false},
        {kFrames8, {0, 30}, 999.99f, 1, false},
        // Before the first key: key 0.
        {kMs, {100, 200}, 50.0f, 0, false},
        {kFrames16, {3, 6}, 10.0f, 0, false},
        // Millisecond keys are signed: below 0 a time is on a key only within that key's millisecond, and
        // interpolation runs on through 0 without a jump between 0 and 1 ms.
        {kMs, {-200, -100}, -150.0f, 0, true, 0.5f},
        {kMs, {-200, -100}, -100.5f, 0, true, 0.995f},
        {kMs, {-200, -100}, -100.0f, 1, false},
        {kMs, {-200, -100}, -199.5f, 0, false},
        {kMs, {-200, -100}, -198.0f, 0, true, 0.02f},
        {kMs, {-100, 100}, 0.5f, 0, true, 100.5f / 200.0f},
        {kMs, {-100, 100}, 1.0f, 0, true, 101.0f / 200.0f},
        {kMs, {-100, 100}, -0.5f, 0, true, 99.5f / 200.0f},
        // An unknown encoding finds nothing: key 0.
        {kUnknownEncoding, {0, 100}, 50.0f, 0, false},
        {kUnknownEncoding, {0, 100}, 150.0f, 0, false},
        // A step sampler never interpolates.
        {kMs, {0, 100}, 50.0f, 0, false, 0.0f, true},
    };
    std::vector<tools::STrackDescription> tracks;
    for (const SSearchCase& c : cases) {
        tracks.push_back(TenPerKey(c));
    }
    const CColladaDatabase database = LoadAnimation(AnimationOf(tracks));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const SSearchCase& c = cases[i];
        SCOPED_TRACE(::testing::Message() << "case " << i << ": encoding " << c.encoding << " at " << c.timeMs);
        const auto index = static_cast<int32_t>(i);
        const STrackContext context = Context(database, index);
        const SKeyBuffer& times = context.keyBuffers->buffers[context.track->samplers[0].timeBuffer];
        int32_t key = 0;
        float fraction = 0.0f;
        EXPECT_EQ(findKey(context, 0, times, c.timeMs, key, fraction), c.interpolate);
        EXPECT_EQ(key, c.key);
        if (c.interpolate) {
            EXPECT_FLOAT_EQ(fraction, c.fraction);
        }
        const float keyValue = 10.0f * static_cast<float>(c.key);
        EXPECT_FLOAT_EQ(ValueAt<float>(database, index, c.timeMs),
                        c.interpolate ? keyValue + c.fraction * 10.0f : keyValue);
        // The caller may rule interpolation out: the key at or before the time.
        EXPECT_FLOAT_EQ(ValueAt<float>(database, index, c.timeMs, false), keyValue);
    }
}

TEST_F(TrackKeySearchTest, TheCacheAnswersASecondSearchAtTheSameTime) {
    const CColladaDatabase database =
        LoadAnimation(AnimationOf({TrackOf("a", SamplerKeys(kFloatTrack, {0, 100}, {0, 10}))}));
    const STrackContext context = Context(database, 0);
    // The same track over key times ten times as far apart.
    std::vector<SKeyBuffer> moved(context.keyBuffers->buffers, context.keyBuffers->buffers + context.keyBuffers->count);
    const int32_t timeBuffer = context.track->samplers[0].timeBuffer;
    const int32_t laterTimes[] = {0, 1000};
    moved[static_cast<std::size_t>(timeBuffer)] = {reinterpret_cast<const uint8_t*>(laterTimes), sizeof(laterTimes)};
    const SKeyBufferTable movedTable{moved.data(), static_cast<uint32_t>(moved.size())};
    const STrackContext movedContext{context.track, &movedTable, &cache};

    int32_t key = 0;
    float fraction = 0.0f;
    cache.enabled = 1;
    ASSERT_TRUE(findKey(context, 0, context.keyBuffers->buffers[timeBuffer], 50.0f, key, fraction));
    EXPECT_FLOAT_EQ(fraction, 0.5f);
    // The same time again: the cache answers, the (moved) keys are not searched.
    EXPECT_TRUE(findKey(movedContext, 0, moved[static_cast<std::size_t>(timeBuffer)], 50.0f, key, fraction));
    EXPECT_FLOAT_EQ(fraction, 0.5f);
    // Another time is searched, and cached.
    EXPECT_TRUE(findKey(movedContext, 0, moved[static_cast<std::size_t>(timeBuffer)], 60.0f, key, fraction));
    EXPECT_FLOAT_EQ(fraction, 0.06f);
    EXPECT_EQ(cache.time, 60.0f);
    // Without the cache every call searches.
    cache.enabled = 0;
    EXPECT_TRUE(findKey(context, 0, context.keyBuffers->buffers[timeBuffer], 60.0f, key, fraction));
    EXPECT_FLOAT_EQ(fraction, 0.6f);
}

TEST_F(TrackKeySearchTest, ACachedKeyOfALongerTrackIsNotUsedOnAShorterOne) {
    const CColladaDatabase database = LoadAnimation(AnimationOf({
        TrackOf("long", SamplerKeys(kFloatTrack, {0, 100, 200, 300, 400, 500, 600, 700, 800, 900},
                                    {0, 10, 20, 30, 40, 50, 60, 70, 80, 90})),
        TrackOf("short", SamplerKeys(kFloatTrack, {0, 100}, {0, 10})),
    }));
    cache.enabled = 1;
    EXPECT_FLOAT_EQ(ValueAt<float>(database, 0, 850.0f), 85.0f);
    EXPECT_EQ(cache.key, 8);
    // One cache shared by tracks whose keys differ: the short track's own last key.
    EXPECT_FLOAT_EQ(ValueAt<float>(database, 1, 850.0f), 10.0f);
}

TEST_F(TrackKeySearchTest, TheHintedSearchFindsWhatTheSearchFindsFromAnyHint) {
    const std::vector<SSearchCase> tracks = {
        {kMillisecondTimes, {0, 40, 40, 90, 300, 301, 302, 900, 1000, 1000, 1500}, 0, 0, false},
        {kMillisecondTimes, {-900, -301, -300, -40, -40, 0, 40}, 0, 0, false},
        {kFrameTimes8, {0, 1, 2, 5, 9, 10, 30, 31, 200, 255}, 0, 0, false},
        {kFrameTimes16, {2, 3, 100, 101, 1000, 2000}, 0, 0, false},
        {kFrameTimes16, {7}, 0, 0, false},
    };
    std::vector<tools::STrackDescription> descriptions;
    for (const SSearchCase& c : tracks) {
        descriptions.push_back(TenPerKey(c));
    }
    const CColladaDatabase database = LoadAnimation(AnimationOf(descriptions));
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const auto index = static_cast<int32_t>(i);
        const STrackContext context = Context(database, index);
        const SKeyBuffer& times = context.keyBuffers->buffers[context.track->samplers[0].timeBuffer];
        const auto keyCount = static_cast<int32_t>(tracks[i].times.size());
        const float scale = tracks[i].encoding == kMillisecondTimes ? 1.0f : kMillisecondsPerFrame;
        std::vector<float> samples;
        const float first = std::min(-50.0f, static_cast<float>(tracks[i].times.front()) * scale - 50.0f);
        for (float t = first; t < static_cast<float>(tracks[i].times.back()) * scale + 100.0f; t += 7.3f) {
            samples.push_back(t);
        }
        for (const int32_t time : tracks[i].times) {
            const float ms = static_cast<float>(time) * scale;
            samples.insert(samples.end(), {ms, ms - 0.5f, ms + 0.5f});
        }
        for (const float t : samples) {
            int32_t key = 0;
            float fraction = -1.0f;
            const bool interpolate = findKey(context, 0, times, t, key, fraction);
            for (int32_t hint = -3; hint < keyCount + 3; ++hint) {
                int32_t hintedKey = hint;
                float hintedFraction = -1.0f;
                ASSERT_EQ(findKeyHinted(context, 0, times, t, hintedKey, hintedFraction), interpolate)
                    << "track " << i << " at " << t << " from " << hint;
                ASSERT_EQ(hintedKey, key) << "track " << i << " at " << t << " from " << hint;
                if (interpolate) {
                    ASSERT_EQ(hintedFraction, fraction) << "track " << i << " at " << t << " from " << hint;
                }
            }
        }
    }
    // The hinted evaluation writes the key it used back into the hint.
    int32_t hint = 9;
    float value = 0.0f;
    ClassOf(database, 0).getValueHinted(Context(database, 0), 320.0f, &value, hint, true);
    EXPECT_EQ(hint, 6);
    EXPECT_FLOAT_EQ(value, 60.0f + 10.0f * 18.0f / 598.0f);
}

TEST_F(TrackKeySearchTest, AnUnknownEncodingGivesKeyZeroWhateverTheHint) {
    const CColladaDatabase database = LoadAnimation(AnimationOf({TrackOf(
        "a", SamplerKeys(kFloatTrack, {0, 100, 200}, {0, 10, 20}, 1, tools::EKeyStorage::Float, kUnknownEncoding))}));
    int32_t hint = 7;
    float value = -1.0f;
    ClassOf(database, 0).getValueHinted(Context(database, 0), 150.0f, &value, hint, true);
    EXPECT_EQ(hint, 0);
    EXPECT_EQ(value, 0.0f);
}

} // namespace
