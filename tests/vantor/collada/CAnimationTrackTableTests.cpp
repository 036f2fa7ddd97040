// The tracks of a loaded database as the key code reads them: the records' bytes, and the checks that
// keep a track whose keys do not fit its class from ever being evaluated.
#include "vantor/collada/CAnimationTrackTable.h"

#include "vantor/collada/CResFile.h"
#include "vantor/collada/animation_track/ApplierMixins.h"
#include "vantor/collada/animation_track/CFloatEx.h"
#include "vantor/collada/animation_track/CVirtualEx.h"

#include "tests/vantor/collada/AnimationFixture.h"
#include "tools/bdae/CBdaeWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vantor::collada;
using tests::AnimationOf;
using tests::SamplerKeys;
using tests::TrackOf;
using tools::CBdaeWriter;
using tools::EKeyStorage;
using tools::FloatBytes;

// Builds databases both from raw bytes and from track descriptions, loads them, and checks the
// decoded records, the class each track receives and the values it evaluates to. One sampler byte
// string serves two tests, one reading it and one looking for it in the writer's output, so reader
// and writer are held to the same layout. The tests of bad input alter tracks or key buffers and
// expect a null class or null key buffers plus a log entry, while loading itself goes on. The
// closing test evaluates each generated track with and without a key hint and requires identical
// results.
std::string Bytes(std::initializer_list<uint8_t> bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// A sampler as the format lays it out: interpolate 1, 16-bit frames (3), an unread word, time buffer 0,
// floats (6) of one component, value buffer 1 from byte 4 with a stride of 4.
const std::string kSamplerBytes =
    Bytes({1, 0, 0, 0, 3, 0, 0, 0, 0xEF, 0xBE, 0xAD, 0xDE, 0, 0, 0, 0, 6, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 4, 0, 4, 0});

class CAnimationTrackTableTest : public tests::AnimationTest {};

// Follows one track from raw bytes to a value: a sampler and a channel form the track, a segment
// supplies its key buffers, and ValueAt interpolates between the two keys.
TEST_F(CAnimationTrackTableTest, ReadsSamplersAndKeyBuffersLaidOutByHand) {
    CBdaeWriter writer;
    const auto tracks = writer.addTable<SAnimation>(1);
    const auto sampler = writer.addTable<SAnimationSampler>(1);
    // Raw bytes are written here instead of named fields, so a field declared at the wrong offset
    // shows up in the checks below.
    writer.setRaw(sampler[0], 0, kSamplerBytes);
    const auto channel = writer.addTable<SChannel>(1);
    // The type is stored in the channel, not in the sampler; the loaded record joins the two,
    // which the channelType check confirms.
    writer.set(channel[0], SChannel::kind, 40);
    writer.set(tracks[0], SAnimation::samplers, sampler);
    writer.set(tracks[0], SAnimation::channels, channel);
    writer.set(writer.root(), SResRoot::tracks, tracks);
    // Key buffers: the count, then {size, pointer} per buffer. Frames 0 and 3; values 1 and 3 after 4
    // bytes of padding.
    const auto keyBuffers = writer.add<SKeyBuffers>();
    const auto entries = writer.addTable<SKeyBufferEntry>(2);
    writer.setRaw(keyBuffers, 0, Bytes({2, 0, 0, 0}));
    writer.setRaw(entries[0], 0, Bytes({4, 0, 0, 0}));
    // Twelve bytes are 4 of padding and two 4-byte floats. With offset 4 and stride 4 the last key
    // ends exactly at the buffer's end.
    writer.setRaw(entries[1], 0, Bytes({12, 0, 0, 0}));
    writer.set(entries[0], SKeyBufferEntry::data, writer.addBytes(Bytes({0, 0, 3, 0})));
    // The padding is not zero, so a reader that ignored the value offset would return a visibly
    // wrong number.
    writer.set(entries[1], SKeyBufferEntry::data,
               writer.addBytes(Bytes({9, 9, 9, 9, 0, 0, 0x80, 0x3F, 0, 0, 0x40, 0x40})));
    const auto segmentTable = writer.add<SAnimationSegmentTable>();
    const auto segments = writer.addTable<SAnimationSegment>(1);
    writer.set(segments[0], SAnimationSegment::end, 1000);
    // Key buffers hang on the segment and not on the track; the sampler only holds indices into
    // them.
    writer.set(segments[0], SAnimationSegment::keyBuffers, keyBuffers);
    writer.set(segmentTable, SAnimationSegmentTable::segments, segments);
    writer.set(writer.root(), SResRoot::segments, segmentTable);
    WriteData("hand.bdae", writer.write());

    const CColladaDatabase database("hand.bdae");
    const STrackRecord* track = database.getTrackRecord(0);
    // The test has to stop here on null, since the lines below read through the pointer.
    ASSERT_NE(track, nullptr);
    ASSERT_EQ(track->samplerCount, 1);
    const STrackSampler& keys = track->samplers[0];
    EXPECT_EQ(keys.interpolate, 1);
    EXPECT_EQ(keys.timeEncoding, kFrameTimes16);
    EXPECT_EQ(keys.timeBuffer, 0);
    EXPECT_EQ(keys.elementKind, 6);
    EXPECT_EQ(keys.componentCount, 1);
    EXPECT_EQ(keys.valueBuffer, 1);
    EXPECT_EQ(keys.valueOffset, 4);
    EXPECT_EQ(keys.valueStride, 4);
    EXPECT_EQ(keys.channelType, 40);
    EXPECT_EQ(track->trackClass, &animation_track::CFloatEx::getInstance());
    const SKeyBufferTable* table = Context(database, 0).keyBuffers;
    ASSERT_EQ(table->count, 2u);
    EXPECT_EQ(table->buffers[1].size, 12u);
    // Frame 3 is 100 ms: halfway at 50 ms.
    EXPECT_FLOAT_EQ(ValueAt<float>(database, 0, 50.0f), 2.0f);
}

// The reverse of the test above: the same sampler is described through the tools, and its bytes
// must appear in the file they write.
TEST_F(CAnimationTrackTableTest, TheWriterLaysSamplersOutAsTheFormatSays) {
    tools::SSamplerDescription keys = SamplerKeys(40, {0, 3}, {1, 3}, 1, EKeyStorage::Float, kFrameTimes16);
    // Matches the 4 in the hand-made bytes, where the values start behind the padding.
    keys.valueOffset = 4;
    const std::string file = tools::WriteAnimationDatabase(AnimationOf({TrackOf("emitter", keys)}));
    std::string expected = kSamplerBytes;
    expected.replace(8, 4, 4, '\0'); // the unread word is written 0
    // The whole file is searched because the sampler's position in it is not part of what is
    // tested.
    EXPECT_NE(file.find(expected), std::string::npos);
}

// A track of one float per key over 0 and 100 ms.
tools::STrackDescription FloatTrack() {
    return TrackOf("emitter", SamplerKeys(40, {0, 100}, {1, 2}));
}

// All the cases go into one database as tracks. A skipped track keeps its record and its index and
// merely has no class, so case i is still track i.
TEST_F(CAnimationTrackTableTest, TracksWhoseKeysDoNotFitTheirClassAreSkippedAndLogged) {
    struct SCase {
        const char* what;
        tools::STrackDescription track;
        bool kept;
    };
    std::vector<SCase> cases;
    // Takes the track by value, so the callers can go on changing theirs for the next case. Cases
    // count as refused unless they say otherwise.
    const auto add = [&](const char* what, tools::STrackDescription track, bool kept = false) {
        cases.push_back({what, std::move(track), kept});
    };
    tools::STrackDescription track = FloatTrack();
    add("a float track that fits", track, true);
    // Two floats fill 8 bytes, so an offset of 8 starts exactly at the end and leaves nothing to
    // read.
    track.samplers[0].valueOffset = 8;
    add("a value offset past its buffer", track);
    track = FloatTrack();
    // With a stride of 8 the second key would start at byte 8, where the buffer already ends.
    track.samplers[0].valueStride = 8;
    add("a stride that takes the last key past its buffer", track);
    track = FloatTrack();
    // 99 has to stay above the number of key buffers in the whole database, at roughly two per
    // track.
    track.samplers[0].timeBuffer = 99;
    add("a time buffer index outside the key buffers", track);
    track = FloatTrack();
    track.samplers[0].valueBuffer = 99;
    add("a value buffer index outside the key buffers", track);
    // This case must remain at index 5. Each track before it uses two buffers, so its times are
    // buffer 5 * 2 = 10, which the next case names outright; a case inserted earlier would shift
    // that number.
    track = TrackOf("emitter", SamplerKeys(40, {0, 3, 6}, {1, 2, 3}, 1, EKeyStorage::Float, kFrameTimes8));
    add("three 8-bit frames (track 5: buffers 10 and 11)", track, true);
    track.samplers[0].timeEncoding = kFrameTimes16;
    // Points at the previous track's three bytes, which are not a whole number of 16-bit frames.
    track.samplers[0].timeBuffer = 10;
    add("16-bit frames over three bytes", track);
    add("an empty time buffer", TrackOf("emitter", SamplerKeys(40, {}, {})));
    track = FloatTrack();
    track.samplers[0].components = 5;
    add("five components", track);
    track = FloatTrack();
    track.samplers[0].elementKind = 3;
    add("element kind 3", track);

    tools::STrackDescription position =
        TrackOf("hero", SamplerKeys(1, {0, 100}, {1, 2, 3, 4, 5, 6}, 3, EKeyStorage::Short));
    position.quantization = 1;
    // Short values need both a scale and an offset per component to become positions. The next
    // case clears only the offsets and is refused for it.
    position.scales = {1, 1, 1};
    position.offsets = {0, 0, 0};
    add("short positions with their scales and offsets", position, true);
    position.offsets.clear();
    add("short positions without offsets", position);
    // A type 3 track drives one component of the position, so the others need a default value, and
    // none is given here.
    add("a position Y without a default value", TrackOf("hero", SamplerKeys(3, {0, 100}, {1, 2})));
    tools::STrackDescription spin = TrackOf("hero", SamplerKeys(7, {0, 100}, {0, 1}));
    spin.targetInfo = true;
    add("an angle whose target info names no axis", spin);
    tools::STrackDescription parameter = TrackOf("skin", SamplerKeys(114, {0, 100}, {1, 2}));
    parameter.parameter = "tint";
    parameter.targetInfo = true;
    // Mask 4 is bit 2, so the keys drive the last of three components and the default supplies the
    // first two.
    parameter.componentMask = 4;
    parameter.componentCount = 3;
    parameter.defaultValue = FloatBytes({1, 2, 3});
    // Taken before the case is added, so it is the index that case is about to get.
    const auto parameterIndex = static_cast<int32_t>(cases.size());
    add("component 2 of a float[3] parameter with its default", parameter, true);

    tools::STrackDescription texture = TrackOf("skin", SamplerKeys(115, {0, 100, 200}, {0, 1, 2}));
    // One value stands against the first channel's three times, so the later keys would find no
    // value in this channel.
    texture.samplers.push_back(SamplerKeys(118, {0}, {1}));
    texture.parameter = "texture0";
    texture.targetInfo = true;
    // A full default is given so that the short second channel remains the reason for the refusal.
    texture.defaultValue = FloatBytes({0, 0, 0, 1, 1});
    add("a texture channel with fewer values than the first channel's keys", texture);
    // Six bytes at three per colour make two colours, while three times would need nine bytes.
    add("light colours of two keys over three times",
        TrackOf("lamp", SamplerKeys(19, {0, 100, 200}, {1, 2, 3, 4, 5, 6}, 3, EKeyStorage::Byte)));

    std::vector<tools::STrackDescription> tracks;
    int32_t skipped = 0;
    for (const SCase& c : cases) {
        tracks.push_back(c.track);
        skipped += c.kept ? 0 : 1;
    }
    const CColladaDatabase database = LoadAnimation(AnimationOf(tracks));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto index = static_cast<int32_t>(i);
        EXPECT_EQ(database.getFile()->getTrackClass(index) != nullptr, cases[i].kept) << cases[i].what;
        // Record and file must agree for kept and refused tracks alike; for the latter both are
        // null.
        EXPECT_EQ(database.getTrackRecord(index)->trackClass, database.getFile()->getTrackClass(index));
    }
    // One entry per refused track, so neither a silent refusal nor a repeated message passes.
    EXPECT_EQ(CountLogged("is skipped"), skipped);
    EXPECT_TRUE(Logged("database animation.bdae: animation track 1 \"emitter-40\" is skipped: key values run past "
                       "their buffer",
                       vantor::ELL_ERROR));
    using Component2 = animation_track::CVirtualEx<animation_track::CApplyValueEx<
        float[3],
        animation_track::CMixin<
            float, 3, animation_track::SMaterialSetParam<animation_track::SAnimationTypes<float[3], float[3]>>, 2>>>;
    // Having some class is not enough: mask 4 must lead to the class for component 2, compared by
    // the address of its single instance.
    EXPECT_EQ(database.getFile()->getTrackClass(parameterIndex), &Component2::getInstance());
}

// Loading must survive the damage: the database opens, and just the affected segment is left
// without keys.
TEST_F(CAnimationTrackTableTest, DamagedKeyBuffersLeaveTheirSegmentWithoutKeys) {
    // A second segment whose one key buffer claims more bytes than the file holds.
    CBdaeWriter writer;
    const auto keyBuffers = writer.add<SKeyBuffers>();
    const auto entries = writer.addTable<SKeyBufferEntry>(1);
    writer.set(keyBuffers, SKeyBuffers::count, 1u);
    // The claimed size is the largest positive 32-bit integer, against the four bytes stored
    // below.
    writer.set(entries[0], SKeyBufferEntry::size, 0x7FFFFFFFu);
    writer.set(entries[0], SKeyBufferEntry::data, writer.addBytes("abcd"));
    const auto table = writer.add<SAnimationSegmentTable>();
    const auto segments = writer.addTable<SAnimationSegment>(2);
    writer.set(segments[0], SAnimationSegment::end, 10000);
    writer.set(segments[1], SAnimationSegment::start, 10000);
    writer.set(segments[1], SAnimationSegment::end, 20000);
    // Only the second segment gets key buffers; the first leaves the field unset, which is a valid
    // state and not damage.
    writer.set(segments[1], SAnimationSegment::keyBuffers, keyBuffers);
    writer.set(table, SAnimationSegmentTable::segments, segments);
    writer.set(writer.root(), SResRoot::segments, table);
    WriteData("damaged.bdae", writer.write());

    const CColladaDatabase database("damaged.bdae");
    // 15000 lies in the second segment, which runs from 10000 to 20000.
    EXPECT_EQ(database.getKeyBuffers(database.findAnimationSegment(15000)), nullptr);
    // The first segment has no data at all: no keys, and nothing to complain of.
    EXPECT_EQ(database.getKeyBuffers(database.findAnimationSegment(0)), nullptr);
    EXPECT_TRUE(Logged("database damaged.bdae: key buffers of animation segment 1 are damaged: a buffer runs past "
                       "its block",
                       vantor::ELL_ERROR));
    // A single entry shows that the empty first segment is not reported and that asking for the
    // damaged keys does not log again.
    EXPECT_EQ(CountLogged("damaged"), 1);
}

} // namespace

namespace {

using namespace vantor::collada;

class AnimationOfEveryTrackTest : public tests::AnimationTest {};

// The three rounds cover millisecond times, 8-bit frames and 16-bit frames, the last with keys
// shared between tracks.
TEST_F(AnimationOfEveryTrackTest, EveryTrackInEveryTimeEncodingGetsAClassAndEvaluatesAtAnyTime) {
    struct SCase {
        int32_t timeEncoding;
        bool sharedKeys;
    };
    for (const SCase c : {SCase{kMillisecondTimes, false}, SCase{kFrameTimes8, false}, SCase{kFrameTimes16, true}}) {
        SCOPED_TRACE(::testing::Message() << "time encoding " << c.timeEncoding << ", shared " << c.sharedKeys);
        // Each round writes a file of its own name, so a later round cannot be given an earlier
        // round's database.
        const std::string name = "every-" + std::to_string(c.timeEncoding) + ".bdae";
        const CColladaDatabase database =
            LoadAnimation(tools::AnimationOfEveryTrack(c.timeEncoding, c.sharedKeys), name.c_str());
        EXPECT_EQ(database.getAnimationData().get(SAnimationData::sharedKeys), c.sharedKeys ? 1 : 0);
        const int32_t count = database.getRoot().get(SResRoot::tracks).size();
        // Guards the loop below, which would pass without checking anything if the list were
        // empty.
        ASSERT_GT(count, 60);
        for (int32_t i = 0; i < count; ++i) {
            const CAnimationTrackEx& trackClass = ClassOf(database, i);
            uint8_t previous[20] = {};
            for (const float time : {-10.0f, 0.0f, 250.0f, 500.0f, 999.0f, 2000.0f}) {
                // Both buffers start zeroed, so bytes that a smaller value does not write still
                // compare equal over the full 20.
                alignas(16) uint8_t value[20] = {};
                alignas(16) uint8_t hinted[20] = {};
                // The hint restarts at 0 for each time, so a late time such as 2000 is also looked
                // up from a hint that is far off.
                int32_t hint = 0;
                trackClass.getValue(Context(database, i, time), time, value, true);
                trackClass.getValueHinted(Context(database, i, time), time, hinted, hint, true);
                // Compared bit for bit and without tolerance: the hint may change how the key is
                // found, not the result.
                EXPECT_EQ(std::memcmp(value, hinted, sizeof(value)), 0) << "track " << i << " at " << time;
                // The values move from key to key.
                if (time == 500.0f) {
                    // At this point previous holds the value at 250, so a track stuck on one value
                    // between 250 and 500 fails.
                    EXPECT_NE(std::memcmp(value, previous, sizeof(value)), 0) << "track " << i;
                }
                std::memcpy(previous, value, sizeof(value));
            }
        }
        // Checked in each round, so a track refused under one time encoding is reported with that
        // encoding in the trace.
        EXPECT_EQ(CountLogged("is skipped"), 0);
    }
}

} // namespace
