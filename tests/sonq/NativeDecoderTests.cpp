/*
 * Builds small interactive music files in memory and checks what the native decoder plays from
 * them, sample by sample where the outcome is exact. An SqnFile is turned into bytes by the
 * writer, opened through SoundFile with the native factory, and read from a cursor whose Decode
 * calls drive the sequencer. State requests take effect in a later Decode, so the order of
 * requests and calls is part of each expectation. Log output gathers in the fixture's lines, which
 * a test clears before the step whose messages it counts. The last test walks at random over the
 * valid files and checks only the cursor's contract.
 */
#include "SonqSoundFile.h"
#include "SonqTestSupport.h"

#include "sonq/src/DecoderMSWav.h"
#include "sonq/src/DecoderNative.h"
#include "tools/sound/SqnExamples.h"
#include "tools/sound/SqnWriter.h"
#include "tools/sound/WavWriter.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using sonq_test::SoundFile;
using tools::SqnFile;

using NativeDecoderTest = sonq_test::SonqEngineTest;

constexpr int kFrameBytes = 2; // mono 16-bit

// A segment whose sample at frame f is base + f, so that the output tells which frame of which segment played.
tools::SqnSegment RampSegment(int base, int frames, std::vector<int32_t> cues = {}) {
    // The highest sample used by these tests is 5399, so the cast loses nothing, and the bases lie
    // far enough apart that a segment's samples do not run into another's range within one test.
    std::vector<int16_t> samples;
    for (int f = 0; f < frames; ++f) {
        samples.push_back(static_cast<int16_t>(base + f));
    }
    return {tools::SampleBytes(samples), frames, std::move(cues)};
}

// A flat level makes the output count the tracks that sound: at level 1000, a sample of 3000 means
// three tracks at full gain.
tools::SqnSegment ConstantSegment(int value, int frames, std::vector<int32_t> cues = {}) {
    return {tools::SampleBytes(std::vector<int16_t>(static_cast<size_t>(frames), static_cast<int16_t>(value))), frames,
            std::move(cues)};
}

// Two states, each with a playlist of one endless sequential group of one entry; the rule from one to the
// other is given.
SqnFile TwoStates(tools::SqnSegment first, tools::SqnSegment second, tools::SqnRule rule, int enterAtCue0 = 0) {
    SqnFile file;
    file.segments = {std::move(first), std::move(second)};
    file.states = {{0, "calm"}, {1, "combat"}};
    // The records run by the state left, then by the state entered: 0 to 0, 0 to 1, 1 to 0, 1 to
    // 1. A rule of -1 means that there is none, so both real changes share rule 0 and a state has
    // no change to itself.
    file.transitions = {{0, -1}, {0, 0}, {1, 0}, {1, -1}};
    file.rules = {rule};
    file.playlists = {{0, -1}, {0, -1}};
    file.groups = {{0, 0, 0, -1, -1}, {1, 0, 0, -1, -1}};
    // An entry names its group first and its segment third, so state 0 plays segment 0 and state 1
    // plays segment 1. Only the second entry takes the caller's choice of starting at cue 0.
    file.entries = {{0, 0, 0, 0}, {1, 0, 1, enterAtCue0}};
    return file;
}

// Asks in whole calls, so the result can be longer than requested: 300 frames in calls of 64 take
// five calls and give 320. It stops early at a call that returns nothing, and a short call adds
// just the samples it wrote. One sample counts as one frame, which holds for mono files only.
std::vector<int16_t> DecodeFrames(sonq::DecoderCursorInterface& cursor, int frames, int framesPerCall) {
    std::vector<int16_t> samples;
    std::vector<int16_t> block(static_cast<size_t>(framesPerCall));
    while (static_cast<int>(samples.size()) < frames) {
        const int bytes = cursor.Decode(block.data(), framesPerCall * kFrameBytes);
        if (bytes <= 0) {
            break;
        }
        samples.insert(samples.end(), block.begin(), block.begin() + bytes / kFrameBytes);
    }
    return samples;
}

// The cast is not checked at run time, so the cursor must come from a sound opened with the native
// factory.
sonq::DecoderNativeCursor& Native(sonq::DecoderCursorInterface& cursor) {
    return static_cast<sonq::DecoderNativeCursor&>(cursor);
}

TEST(SqnWriterTest, TheHeaderAndTheFormatChunkHaveTheirBytes) {
    SqnFile file;
    file.sampleRate = 22050;
    file.segments = {RampSegment(0, 2)};
    file.states = {{0, "a"}};
    file.playlists = {{0, 1}};
    file.groups = {{0, 0, 0, 1, -1}};
    file.entries = {{0, 0, 0}};
    const std::string bytes = tools::SqnBytes(file);
    // Afmt 8 + 12, Segm 8 + 4 + 24, Stat 8 + 4 + 32, Plst 8 + 4 + 8, Grps 8 + 4 + 24, Grpe 8 + 4 + 32:
    // 200 bytes of chunks from offset 24, 8 unread bytes, the data at 232.
    const std::string expected = std::string("SnqN\x10\0\0\0", 8) + std::string(12, '\0') +
                                 std::string("\xe8\0\0\0", 4) +
                                 std::string("Afmt\x0c\0\0\0\x01\0\x01\0\x22\x56\0\0\x02\0\0\0", 20) +
                                 std::string("Segm\x1c\0\0\0\x01\0\0\0\0\0\0\0\x04\0\0\0\x02\0\0\0", 24);
    // Compares the first 68 bytes: the 24-byte header, the whole Afmt chunk, and Segm up to the
    // data offset 0, data size 4 and frame count 2 of its segment. Numbers are little-endian: e8
    // is the data offset 232, and 22 56 is the rate 22050. The string lengths are explicit because
    // a literal with zero bytes would otherwise end at the first one.
    EXPECT_EQ(bytes.substr(0, expected.size()), expected);
    ASSERT_EQ(bytes.size(), 232u + 4u);
    // The data is the two-frame ramp, samples 0 and 1 of two bytes each.
    EXPECT_EQ(bytes.substr(232), std::string("\0\0\x01\0", 4));
}

TEST_F(NativeDecoderTest, CueListsGetTheirStartEntryExitAndEnd) {
    SqnFile file = TwoStates(RampSegment(0, 100), RampSegment(0, 50, {20}), {});
    // No entry plays these two segments, yet they get cue lists as well. In a finished list the
    // second cue is the entry and the last but one the exit. A file that gives no cue gets 0 and
    // the last frame for them; one that gives a single cue has it used as the entry, as with 20
    // above.
    file.segments.push_back(RampSegment(0, 80, {10, 30, 60}));
    file.segments.push_back(RampSegment(0, 40, {5, 9}));
    SoundFile sound(tools::SqnBytes(file), &sonq::NativeDecoderFactory);
    ASSERT_EQ(sound.NewCursor().channels, 1);
    const auto& cues = static_cast<sonq::DecoderNative&>(sound.Decoder()).Tables().cues;
    EXPECT_THAT(cues, ::testing::ElementsAre(std::vector<int32_t>{0, 0, 99, 99}, std::vector<int32_t>{0, 20, 49, 49},
                                             std::vector<int32_t>{0, 10, 30, 60, 79},
                                             std::vector<int32_t>{0, 5, 9, 39}));
    EXPECT_EQ(sound.Decoder().GetDecoderType(), 4);
    EXPECT_EQ(sound.Decoder().GetFormat(), nullptr);
}

// One entry of loop count 3 over a 100-frame segment with cues 10 and 80: the first pass from cue 0 or
// cue 1 to the exit cue, two more from cue 1, then the tail when it plays one; then the music ends.
TEST_F(NativeDecoderTest, AnEntryLoopsFromItsEntryCueAndPlaysItsTailOnTheLastPass) {
    struct Case {
        int enterAtCue0;
        int playTail;
    };
    for (const Case& c : {Case{1, 1}, Case{0, 1}, Case{1, 0}}) {
        SCOPED_TRACE(testing::Message() << "enter at cue 0 " << c.enterAtCue0 << ", tail " << c.playTail);
        SqnFile file;
        file.segments = {RampSegment(1000, 100, {10, 80})};
        file.states = {{0, "only"}};
        file.playlists = {{0, 1}};
        file.groups = {{0, 0, 0, 1, -1}};
        file.entries = {{0, 0, 0, c.enterAtCue0, c.playTail, 3}};
        SoundFile sound(tools::SqnBytes(file), &sonq::NativeDecoderFactory);
        sonq::DecoderCursorInterface& cursor = sound.NewCursor();
        std::vector<int16_t> expected;
        // The upper bound is included because the frame at the exit cue is still played: 10 to 80
        // adds 71 frames, and the next pass begins right after it.
        const auto play = [&expected](int from, int to) {
            for (int f = from; f <= to; ++f) {
                expected.push_back(static_cast<int16_t>(1000 + f));
            }
        };
        play(c.enterAtCue0 ? 0 : 10, 80);
        play(10, 80);
        play(10, 80);
        if (c.playTail) {
            play(81, 99);
        }
        // The three cases give 242, 232 and 223 frames. No pass ends on a multiple of 37, so each
        // loop and each end falls inside a call. Asking for 1000 frames makes the helper go on
        // until a call returns nothing.
        EXPECT_EQ(DecodeFrames(cursor, 1000, 37), expected);
        EXPECT_FALSE(cursor.HasData());
    }
}

TEST_F(NativeDecoderTest, AnExitCueChangeStartsTheNewSegmentAtTheCueMinusItsPickupInsideTheBlock) {
    // Sync type 6 holds the change back until the exit cue of the playing segment, and entering at
    // cue 0 brings in the frames ahead of the new segment's entry cue as a pickup.
    tools::SqnRule rule;
    rule.syncType = 6;
    rule.enterAtCue0 = 1;
    SoundFile sound(tools::SqnBytes(TwoStates(RampSegment(1000, 200), RampSegment(5000, 100, {30, 90}), rule)),
                    &sonq::NativeDecoderFactory);
    sonq::DecoderCursorInterface& cursor = sound.NewCursor();
    // The request comes after frame 63, long before the change is due. The 300 frames asked for
    // next arrive as 320, so the output holds 384.
    std::vector<int16_t> output = DecodeFrames(cursor, 64, 64);
    cursor.SetInteractiveMusicState("combat");
    const std::vector<int16_t> rest = DecodeFrames(cursor, 300, 64);
    output.insert(output.end(), rest.begin(), rest.end());
    ASSERT_GE(output.size(), 300u);
    // The exit cue of the calm segment is its last frame, 199; the combat segment's pickup is 30 frames, so
    // it starts at 169, in the third block, with silence before it in its part of the mix. Its exit cue 90
    // comes at 259; the next pass starts at its entry cue.
    for (int t = 0; t < 300; ++t) {
        // Both tracks sound at full level from 169 to 199, so their samples simply add: frame 180
        // is 1180 + 5011 = 6191. The pickup places the combat segment's entry cue, its frame 30,
        // exactly on frame 199.
        const int calm = t <= 199 ? 1000 + t : 0;
        const int combat = t >= 260 ? 5000 + 30 + (t - 260) : t >= 169 ? 5000 + (t - 169) : 0;
        ASSERT_EQ(output[static_cast<size_t>(t)], calm + combat) << "frame " << t;
    }
}

TEST_F(NativeDecoderTest, AKeepPositionChangeContinuesTheNewLayerAtTheSameFrame) {
    tools::SqnRule rule;
    // Mode 1 carries the position over instead of starting the new segment at its beginning: the
    // frame after 1099 is 5100, not 5000. Both segments have 400 frames, so the position exists in
    // each.
    rule.mode = 1;
    SoundFile sound(tools::SqnBytes(TwoStates(RampSegment(1000, 400), RampSegment(5000, 400), rule)),
                    &sonq::NativeDecoderFactory);
    sonq::DecoderCursorInterface& cursor = sound.NewCursor();
    std::vector<int16_t> output = DecodeFrames(cursor, 100, 50);
    cursor.SetInteractiveMusicState("combat");
    const std::vector<int16_t> rest = DecodeFrames(cursor, 100, 50);
    output.insert(output.end(), rest.begin(), rest.end());
    ASSERT_EQ(output.size(), 200u);
    for (int t = 0; t < 200; ++t) {
        ASSERT_EQ(output[static_cast<size_t>(t)], (t < 100 ? 1000 : 5000) + t) << "frame " << t;
    }
}

// Every entry plays its tail and enters at cue 0 with a 10-frame pickup before an exit cue at 30: a new
// start every 20 frames, so a third start finds two tracks sounding and fades the oldest within its block.
TEST_F(NativeDecoderTest, AThirdOverlappingStartFadesTheOldestWithinTheBlockAndLoudTracksSaturate) {
    for (const int level : {1000, 20000}) {
        SCOPED_TRACE(level);
        SqnFile file;
        file.segments = {ConstantSegment(level, 100, {10, 30})};
        file.states = {{0, "only"}};
        file.playlists = {{0, -1}};
        file.groups = {{0, 0, 0, -1, -1}};
        file.entries = {{0, 0, 0, 1, 1, 1}};
        SoundFile sound(tools::SqnBytes(file), &sonq::NativeDecoderFactory);
        auto& cursor = Native(sound.NewCursor());
        // Blocks of 16 frames are shorter than the 20 frames between starts, so a block holds at
        // most one new start.
        std::vector<int16_t> block(16);
        int largest = 0;
        for (int call = 0; call < 20; ++call) {
            ASSERT_EQ(cursor.Decode(block.data(), 32), 32);
            // The samples are positive, so a sum that wrapped would show as a negative one: two
            // tracks at 20000 make 40000, which as int16_t would be -25536.
            for (const int16_t sample : block) {
                ASSERT_GT(sample, 0) << "a sum wrapped";
                largest = std::max<int>(largest, sample);
            }
            // The oldest track never outlives the block it was demoted in.
            EXPECT_EQ(cursor.SubDecoder()->Track(sonq::kRoleOldest).state, sonq::kTrackFree);
            // By the end of a block the fade has brought the sum back to about two tracks, 2000
            // plus at most 125. Level 20000 cannot show this, since two tracks already reach the
            // limit of 32767.
            if (level == 1000) {
                EXPECT_LE(block.back(), 2 * level + level / 8) << "call " << call;
            }
        }
        EXPECT_EQ(largest, level == 1000 ? 3000 : 32767);
    }
}

// Three states; calm goes to combat and combat to victory at once; calm to victory has no rule.
SqnFile ThreeStates() {
    SqnFile file;
    file.segments = {RampSegment(1000, 300), RampSegment(2000, 300), RampSegment(3000, 300)};
    file.states = {{0, "calm"}, {1, "combat"}, {2, "victory"}};
    // Three records for each state left, in the order calm, combat, victory. The third record,
    // calm to victory, carries -1, and so does each state to itself. The remaining five changes
    // share one rule of default values.
    file.transitions = {{0, -1}, {0, 0}, {0, -1}, {1, 0}, {1, -1}, {1, 0}, {2, 0}, {2, 0}, {2, -1}};
    file.rules = {{}};
    file.playlists = {{0, -1}, {0, -1}, {0, -1}};
    file.groups = {{0, 0, 0, -1, -1}, {1, 0, 0, -1, -1}, {2, 0, 0, -1, -1}};
    file.entries = {{0, 0, 0}, {1, 0, 1}, {2, 0, 2}};
    return file;
}

TEST_F(NativeDecoderTest, RequestsApplyInOrderOnePerDecodeAndUnknownOrRulelessOnesAreIgnored) {
    SoundFile sound(tools::SqnBytes(ThreeStates()), &sonq::NativeDecoderFactory);
    auto& cursor = Native(sound.NewCursor());
    std::vector<int16_t> block(10);
    // Each call plays ten frames, so the first sample of the block tells both which segment plays
    // and how far it has come.
    const auto stateAfterDecode = [&]() {
        cursor.Decode(block.data(), 20);
        return cursor.SubDecoder()->CurrentState();
    };
    EXPECT_EQ(stateAfterDecode(), 0);
    // The refused request leaves the music where it was: the next block goes on at frame 10 of the
    // calm segment.
    cursor.SetInteractiveMusicState("victory"); // calm to victory has no rule
    EXPECT_EQ(stateAfterDecode(), 0);
    EXPECT_EQ(block[0], 1010);
    cursor.SetInteractiveMusicState("combat");
    // Both requests are made before any decoding, but one Decode applies just the first. Victory
    // is judged from combat, where it has a rule, and not from calm, where it would be dropped.
    cursor.SetInteractiveMusicState("victory");
    EXPECT_EQ(stateAfterDecode(), 1);
    EXPECT_EQ(block[0], 2000);
    EXPECT_EQ(stateAfterDecode(), 2);
    EXPECT_EQ(block[0], 3000);
    // An unknown name and a null pointer are both ignored, and the victory segment goes on from
    // frame 10.
    cursor.SetInteractiveMusicState("no such state");
    cursor.SetInteractiveMusicState(nullptr);
    EXPECT_EQ(stateAfterDecode(), 2);
    EXPECT_EQ(block[0], 3010);
    cursor.SetLoop(true);
    // Seek reports success but does not move the music, and looping does not restart it: the next
    // block begins at frame 20, right where the last one ended.
    EXPECT_EQ(cursor.Seek(5), 0);
    EXPECT_EQ(stateAfterDecode(), 2);
    EXPECT_EQ(block[0], 3020);
}

TEST_F(NativeDecoderTest, RewindableBytesNeverReachBeforeTheLastChangeAndARewindRestoresItsSnapshot) {
    // Rewinds of the bytes since the newer snapshot (taken when the first state started), of less, and a
    // second rewind after decoding again: each time the same frames come again.
    struct Case {
        std::vector<int> rewinds;
    };
    for (const Case& c : {Case{{512}}, Case{{384}}, Case{{256, 128}}}) {
        SoundFile sound(tools::SqnBytes(ThreeStates()), &sonq::NativeDecoderFactory);
        auto& cursor = Native(sound.NewCursor());
        // One call of 64 frames and three more make 256 frames, or 512 bytes, all of them still
        // rewindable.
        std::vector<int16_t> decoded = DecodeFrames(cursor, 64, 64);
        const std::vector<int16_t> later = DecodeFrames(cursor, 192, 64); // calls 2 to 4
        decoded.insert(decoded.end(), later.begin(), later.end());
        EXPECT_EQ(cursor.GetRewindableBytes(), 512);
        for (const int back : c.rewinds) {
            SCOPED_TRACE(back);
            ASSERT_LE(back, cursor.GetRewindableBytes());
            cursor.Rewind(back);
            const std::vector<int16_t> again = DecodeFrames(cursor, back / kFrameBytes, 64);
            // Decoding again ends at the same frame as before, so the end of the first recording
            // stays the right reference for the second rewind too. The rewinds are multiples of
            // 128 bytes, which keeps the helper from returning extra frames.
            EXPECT_EQ(again, std::vector<int16_t>(decoded.end() - back / kFrameBytes, decoded.end()));
        }
        lines.clear();
        // One MiB is far more than the 512 bytes decoded, so the rewind passes the oldest snapshot
        // and must report it in a single line.
        cursor.Rewind(1 << 20);
        EXPECT_THAT(lines, ::testing::ElementsAre(::testing::HasSubstr(
                               "Trying to rewind native decoder before oldest snapshot")));
    }

    SoundFile sound(tools::SqnBytes(ThreeStates()), &sonq::NativeDecoderFactory);
    auto& cursor = Native(sound.NewCursor());
    std::vector<int16_t> block(64);
    DecodeFrames(cursor, 640, 64);
    EXPECT_EQ(cursor.GetRewindableBytes(), 1280);
    cursor.SetInteractiveMusicState("combat");
    // The change takes a snapshot of its own: what was decoded in the new state can all be taken back (and
    // played again the same), nothing from before it.
    int sinceChange = 0;
    std::vector<int16_t> combat;
    for (int call = 0; call < 300; ++call) {
        sinceChange += cursor.Decode(block.data(), 128);
        // The whole block is appended whatever Decode returned. This relies on full calls, which
        // the endless playlist gives; after a short call the block would still hold older samples.
        combat.insert(combat.end(), block.begin(), block.end());
        const int rewindable = cursor.GetRewindableBytes();
        // For the first three calls the reach equals what was decoded since the change. Later it
        // may be shorter, so only the upper bound is tested: it must not extend into the calm
        // state.
        if (call < 3) {
            ASSERT_EQ(rewindable, sinceChange) << "call " << call;
        }
        ASSERT_LE(rewindable, sinceChange) << "call " << call;
    }
    const int back = cursor.GetRewindableBytes();
    ASSERT_GT(back, 0);
    cursor.Rewind(back);
    // The two sides have the same length only if the reach is a whole number of 128-byte calls,
    // because the helper rounds up to full blocks of 64 frames.
    EXPECT_EQ(DecodeFrames(cursor, back / kFrameBytes, 64),
              std::vector<int16_t>(combat.end() - back / kFrameBytes, combat.end()));
}

TEST_F(NativeDecoderTest, DamagedFilesAreRefusedWithOneLine) {
    const SqnFile good = ThreeStates();
    // The bytes are made by a function so that each file is built inside the loop, under its own
    // trace name. The line count is what opening the file may log: a foreign file is turned away
    // silently, a damaged native one with one line.
    struct Case {
        const char* name;
        std::function<std::string()> bytes;
        size_t lineCount;
    };
    // Swaps the body of one chunk and leaves the others and the audio data as they are in the good
    // file, so the refusal can be put down to that chunk. A tag that matches no chunk would change
    // nothing.
    const auto withChunk = [&good](const char* tag, std::string body) {
        std::vector<tools::SqnChunk> chunks = tools::SqnChunks(good);
        for (tools::SqnChunk& chunk : chunks) {
            if (chunk.tag == tag) {
                chunk.body = std::move(body);
            }
        }
        return tools::SqnBytes(chunks, tools::SqnAudioData(good));
    };
    // Each change works on a fresh copy, so no case inherits the damage of another.
    const auto withFile = [&good](const std::function<void(SqnFile&)>& change) {
        SqnFile file = good;
        change(file);
        return tools::SqnBytes(file);
    };
    const Case cases[] = {
        {"not native", [] { return std::string("RIFF") + std::string(60, '\0'); }, 0},
        {"count 0", [&] { return withChunk("Plst", tools::SqnTable(0, "")); }, 1},
        {"28-byte state record", [&] { return withChunk("Stat", tools::SqnTable(1, std::string(28, '\0'))); }, 1},
        {"state name without its end", [&] { return withChunk("Stat", tools::SqnTable(1, std::string(32, 'x'))); }, 1},
        {"entry of segment 99 of 3", [&] { return withFile([](SqnFile& f) { f.entries[1].segment = 99; }); }, 1},
        {"transition from state 9 of 2",
         [&] {
             return withFile([](SqnFile& f) {
                 f.states.pop_back();
                 f.transitions = {{9, 0}};
             });
         },
         1},
        {"300 coefficient pairs",
         [&] {
             return withFile([](SqnFile& f) {
                 f.msSamplesPerBlock = 10;
                 f.msPairs.assign(300, {256, 0});
             });
         },
         1},
        {"data offset 10", [&] { return tools::SqnBytes(tools::SqnChunks(good), tools::SqnAudioData(good), 10); }, 1},
        {"data offset past the file",
         [&] { return tools::SqnBytes(tools::SqnChunks(good), tools::SqnAudioData(good), 1 << 20); },
         1},
        {"chunk past the chunk area",
         [&] {
             // The header takes 24 bytes and the tag four more, so byte 28 is the lowest byte of
             // the first chunk's size.
             std::string bytes = tools::SqnBytes(good);
             bytes[28] = '\x7f'; // the size of "Afmt"
             return bytes;
         },
         1},
        {"segment past the data",
         [&] { return withFile([](SqnFile& f) { f.segments[2].frames = 301; }); }, 1},
        {"cue past its segment", [&] { return withFile([](SqnFile& f) { f.segments[0].cues = {300}; }); }, 1},
        {"playlist out of range", [&] { return withFile([](SqnFile& f) { f.states[1].playlist = 3; }); }, 1},
        {"rule out of range", [&] { return withFile([](SqnFile& f) { f.transitions[1].rule = 4; }); }, 1},
        {"group out of range", [&] { return withFile([](SqnFile& f) { f.entries[0].group = 2; }); }, 1},
        {"random weights summing past 2^31",
         [&] {
             // 0x7fffffff plus the new entry's weight of 1 is 2^31, one more than a signed 32-bit
             // sum can hold. The entry is inserted right behind the first so that the entries of
             // group 0 stay together.
             return withFile([](SqnFile& f) {
                 f.groups[0].random = 1;
                 f.entries[0].weight = 0x7fffffff;
                 f.entries.insert(f.entries.begin() + 1, {0, 0, 1, 0, 0, 1, 1});
             });
         },
         1},
        {"random group without weight",
         [&] {
             // With a total weight of 0 a random pick has nothing to choose from.
             return withFile([](SqnFile& f) {
                 f.groups[0].random = 1;
                 f.entries[0].weight = 0;
             });
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lines.clear();
        SoundFile sound(c.bytes(), &sonq::NativeDecoderFactory);
        sonq::DecoderCursorInterface& cursor = sound.NewCursor();
        // A refused file still hands out a cursor, but one with zero channels and no data.
        EXPECT_EQ(cursor.channels, 0);
        EXPECT_FALSE(cursor.HasData());
        EXPECT_EQ(lines.size(), c.lineCount) << (lines.empty() ? "" : lines[0]);
        std::vector<int16_t> block(8);
        // Cleared a second time so that the line logged by Decode is checked apart from the one
        // logged on opening.
        lines.clear();
        EXPECT_EQ(cursor.Decode(block.data(), 16), 0);
        EXPECT_THAT(lines, ::testing::ElementsAre(::testing::HasSubstr("Not Sonq native subdecoder, cannot decode")));
    }
}

// Rule times and rates far beyond any segment: the sequencer holds its frame counts to 32 bits and plays on.
TEST_F(NativeDecoderTest, HugeRuleTimesAndSampleRatesPlayWithinTheCursorsContract) {
    // Only the cursor's contract is checked, not the samples. NaN is a case apart from the two
    // huge values because it compares false with every bound, and the rows also vary the sync
    // type.
    struct Case {
        const char* name;
        uint32_t sampleRate;
        tools::SqnRule rule;
    };
    const Case cases[] = {
        {"rule time -1.1e18", 8000, {0, 0, 0, 0, -1.1e18f, 1.1e18f, -1.1e18f, -1.1e18f}},
        {"rule time 1.1e18", 8000, {0, 6, 1, 1, 1.1e18f, 1.1e18f, 1.1e18f, 1.1e18f}},
        {"rule time nan", 8000, {0, 4, 0, 0, NAN, NAN, NAN, NAN}},
        {"rate 2,147,484", 2147484, {0, 0, 0, 0, 0.5f, 0.5f, 0.5f, 0.5f}},
        {"rate 2^31 - 1", 0x7fffffff, {0, 5, 0, 1, 1.0f, 2.0f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SqnFile file = TwoStates(RampSegment(1000, 200, {20, 150}), RampSegment(5000, 100, {30, 90}), c.rule);
        file.sampleRate = c.sampleRate;
        SoundFile sound(tools::SqnBytes(file), &sonq::NativeDecoderFactory);
        auto& cursor = Native(sound.NewCursor());
        ASSERT_EQ(cursor.channels, 1);
        std::vector<int16_t> block(64);
        for (int call = 0; call < 12; ++call) {
            // A request before each of the twelve calls, combat on the even ones and calm on the
            // odd ones, keeps sending the sequencer back to the rule and its extreme times.
            cursor.SetInteractiveMusicState(call % 2 == 0 ? "combat" : "calm");
            const int got = cursor.Decode(block.data(), 128);
            ASSERT_TRUE(got >= 0 && got <= 128 && got % kFrameBytes == 0) << got;
        }
        EXPECT_GT(cursor.GetRewindableBytes(), 0);
    }
}

TEST_F(NativeDecoderTest, AnUnknownFormatTagMakesNoSequencer) {
    SqnFile file = ThreeStates();
    // In the numbering of WAV files 3 is floating-point PCM. The file itself is well formed, so
    // the one line logged speaks of the missing subdecoder and not of damage.
    file.formatTag = 3;
    SoundFile sound(tools::SqnBytes(file), &sonq::NativeDecoderFactory);
    EXPECT_EQ(sound.NewCursor().channels, 0);
    EXPECT_THAT(lines, ::testing::ElementsAre(::testing::HasSubstr("Could not initialize Sonq native subdecoder")));
}

// The ADPCM sequencers decode the same blocks as the WAV decoder's block routines: a looped segment of
// several blocks plays its frames again from its entry cue.
TEST_F(NativeDecoderTest, AdpcmSegmentsLoopThroughTheirBlocks) {
    const std::vector<int16_t> sine = tools::SineWave(300, 1, 8000, 440.0, 8000.0);
    struct Case {
        uint16_t formatTag;
        std::string data;
        int16_t samplesPerBlock;
    };
    // A mono block of 64 bytes holds 121 frames in IMA ADPCM and 116 in MS ADPCM, so 300 frames
    // need three blocks. The entry cue 150 lies inside the second one, at its frame 29 or 34, and
    // looping back means decoding that block again and skipping into it.
    const Case cases[] = {{17, tools::EncodeImaAdpcm(sine, 1, 64), 0}, {2, tools::EncodeMsAdpcm(sine, 1, 64), 116}};
    // The reference is the same sine wrapped as a WAV file. It has to come out as exactly 300
    // samples, so the padding that fills the last ADPCM block must not be played.
    const auto wavDecoded = [&sine](uint16_t formatTag) {
        SoundFile wav(formatTag == 17 ? tools::ImaAdpcmWav(sine, 1, 8000, 64) : tools::MsAdpcmWav(sine, 1, 8000, 64),
                      &sonq::WavDecoderFactory);
        return sonq_test::DecodeSamples(wav.NewCursor(), 128);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formatTag);
        SqnFile file;
        file.formatTag = c.formatTag;
        file.blockAlign = 64;
        if (c.formatTag == 2) {
            file.msSamplesPerBlock = c.samplesPerBlock;
            file.msPairs = tools::MsAdpcmStandardPairs();
        }
        file.segments = {{c.data, 300, {150}}};
        file.states = {{0, "only"}};
        file.playlists = {{0, 1}};
        file.groups = {{0, 0, 0, 1, -1}};
        // Starts at cue 0, plays no tail and runs twice: 300 frames, then the 150 from the entry
        // cue on, 450 in all.
        file.entries = {{0, 0, 0, 1, 0, 2}};
        SoundFile sound(tools::SqnBytes(file), &sonq::NativeDecoderFactory);
        sonq::DecoderCursorInterface& cursor = sound.NewCursor();
        ASSERT_EQ(cursor.channels, 1);
        const std::vector<int16_t> output = DecodeFrames(cursor, 1000, 50);
        // Exit cue 299 (the end): frames 0..299, then 150..299.
        ASSERT_EQ(output.size(), 450u);
        const std::vector<int16_t> firstPass(output.begin(), output.begin() + 300);
        EXPECT_EQ(std::vector<int16_t>(output.begin() + 300, output.end()),
                  std::vector<int16_t>(firstPass.begin() + 150, firstPass.end()));
        EXPECT_EQ(firstPass, wavDecoded(c.formatTag));
    }
}

// Every valid music file of these tests, of the decoder's fuzz seeds and of the sample bundle.
std::vector<std::pair<std::string, SqnFile>> ValidMusicFiles() {
    std::vector<std::pair<std::string, SqnFile>> files;
    for (const uint16_t formatTag : {1, 17, 2}) {
        files.emplace_back("three-state example " + std::to_string(formatTag), tools::SqnThreeStateExample(formatTag));
    }
    files.emplace_back("sample states", tools::SqnTwoToneStates(22050, 11025, 330.0, 550.0, 12000.0));
    files.emplace_back("three states", ThreeStates());
    files.emplace_back("cue lists", TwoStates(RampSegment(0, 100), RampSegment(0, 50, {20}), {}));
    tools::SqnRule exitCue;
    exitCue.syncType = 6;
    exitCue.enterAtCue0 = 1;
    files.emplace_back("exit cue", TwoStates(RampSegment(1000, 200), RampSegment(5000, 100, {30, 90}), exitCue, 1));
    tools::SqnRule keepPosition;
    keepPosition.mode = 1;
    files.emplace_back("keep position", TwoStates(RampSegment(1000, 400), RampSegment(5000, 400), keepPosition));
    // Fades out longer than the segments, so that a main track ends while the one before still fades.
    const tools::SqnRule longFades{0, 4, 0, 1, 0.002f, 0.001f, 0.05f, 0.001f};
    SqnFile fading = TwoStates(RampSegment(1000, 40, {5, 30}), RampSegment(5000, 30, {10}), longFades);
    // A count of 1 in place of -1 lets each playlist run out, so the music can end during a walk
    // instead of going round for good.
    fading.playlists = {{0, 1}, {0, 1}};
    fading.groups = {{0, 0, 0, 1, -1}, {1, 0, 0, 1, -1}};
    files.emplace_back("long fades", fading);
    SqnFile loops;
    loops.segments = {RampSegment(1000, 100, {10, 80})};
    loops.states = {{0, "only"}};
    loops.playlists = {{0, 1}};
    loops.groups = {{0, 0, 0, 1, -1}};
    loops.entries = {{0, 0, 0, 1, 1, 3}};
    files.emplace_back("loops", loops);
    SqnFile overlapping;
    overlapping.segments = {ConstantSegment(20000, 100, {10, 30})};
    overlapping.states = {{0, "only"}};
    overlapping.playlists = {{0, -1}};
    overlapping.groups = {{0, 0, 0, -1, -1}};
    overlapping.entries = {{0, 0, 0, 1, 1, 1}};
    files.emplace_back("overlapping", overlapping);
    const std::vector<int16_t> sine = tools::SineWave(300, 1, 8000, 440.0, 8000.0);
    for (const uint16_t formatTag : {17, 2}) {
        SqnFile adpcm;
        adpcm.formatTag = formatTag;
        adpcm.blockAlign = 64;
        if (formatTag == 2) {
            adpcm.msSamplesPerBlock = 116;
            adpcm.msPairs = tools::MsAdpcmStandardPairs();
        }
        const std::string data = formatTag == 17 ? tools::EncodeImaAdpcm(sine, 1, 64) : tools::EncodeMsAdpcm(sine, 1, 64);
        adpcm.segments = {{data, 300, {150}}};
        adpcm.states = {{0, "only"}};
        adpcm.playlists = {{0, 1}};
        adpcm.groups = {{0, 0, 0, 1, -1}};
        adpcm.entries = {{0, 0, 0, 1, 0, 2}};
        files.emplace_back("adpcm loop " + std::to_string(formatTag), adpcm);
    }
    return files;
}

// How many seeded walks each file gets: a few here, more by hand (VESK_SQN_WALKS=1000).
int WalksPerFile() {
    // The variable counts only when it reads as a number above zero. Unset, zero, negative or
    // plain text, for which atoi gives 0, all fall back to 25 walks.
    const char* asked = std::getenv("VESK_SQN_WALKS");
    return asked != nullptr && std::atoi(asked) > 0 ? std::atoi(asked) : 25;
}

// A seeded walk does what the engine may do in any order: decode blocks of any size (also after the music
// ended), request states, take back what it has not played and start over. Every call keeps the cursor's
// contract and no track names a segment the file does not have.
TEST_F(NativeDecoderTest, SeededStateWalksOverEveryValidFileKeepTheCursorsContract) {
    const int walks = WalksPerFile();
    for (const auto& [name, file] : ValidMusicFiles()) {
        SoundFile sound(tools::SqnBytes(file), &sonq::NativeDecoderFactory);
        auto& cursor = Native(sound.NewCursor());
        ASSERT_GT(cursor.channels, 0) << name;
        const int frameBytes = cursor.FrameBytes();
        // The list begins with a name no file has, so the walks also make requests that must be
        // ignored.
        std::vector<std::string> states{"no such state"};
        for (const tools::SqnState& state : file.states) {
            states.push_back(state.name);
        }
        std::vector<uint8_t> buffer(4096);
        for (int walk = 0; walk < walks; ++walk) {
            SCOPED_TRACE(testing::Message() << name << ", walk " << walk);
            // The walk number is the seed, and the choices use the raw generator with a remainder,
            // whose results the C++ standard fixes. A failure named in the trace can therefore be
            // repeated. The cursor is shared by all walks of a file, which is why it is reset
            // before each.
            std::mt19937 random(static_cast<uint32_t>(walk));
            cursor.Reset();
            lines.clear();
            for (int step = 0; step < 80; ++step) {
                const uint32_t action = random() % 10;
                if (action < 6) {
                    // The size is rounded down to whole frames and can be 0, in which case Decode
                    // must return 0 too.
                    const int asked = static_cast<int>(random() % buffer.size()) / frameBytes * frameBytes;
                    const int got = cursor.Decode(buffer.data(), asked);
                    ASSERT_TRUE(got >= 0 && got <= asked && got % frameBytes == 0) << got << " of " << asked;
                } else if (action < 8) {
                    cursor.SetInteractiveMusicState(states[random() % states.size()].c_str());
                } else if (action < 9) {
                    const int rewindable = cursor.GetRewindableBytes();
                    ASSERT_GE(rewindable, 0);
                    // Adding 1 avoids a remainder by zero and lets the full reach be chosen: with
                    // 512 bytes of two-byte frames the result is 0 to 256 frames. The check before
                    // it matters because a negative reach would turn into a huge unsigned number
                    // here.
                    cursor.Rewind(static_cast<int>(random() % (rewindable / frameBytes + 1)) * frameBytes);
                } else if (random() % 4 == 0) {
                    cursor.Reset();
                }
                // Tested after every step, even one that did nothing. A silent track may hold a
                // negative segment number, a sounding one may not.
                for (const int role : {sonq::kRoleMain, sonq::kRolePrevious, sonq::kRoleOldest}) {
                    const sonq::NativeTrack& track = cursor.SubDecoder()->Track(role);
                    ASSERT_LT(track.segment, static_cast<int32_t>(file.segments.size())) << "role " << role;
                    ASSERT_TRUE(!track.IsSounding() || track.segment >= 0) << "role " << role;
                }
            }
            // Each rewind stayed within the reach the cursor had just reported, so passing the
            // oldest snapshot would mean that the reported reach was too large.
            EXPECT_THAT(lines, ::testing::Not(::testing::Contains(::testing::HasSubstr("before oldest snapshot"))));
        }
    }
}

} // namespace
