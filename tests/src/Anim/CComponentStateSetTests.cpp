// The state table's record: every track kind in stream order, pinned bytes of the sound and effect events, lists
// resized by a second read and counts that the bytes left cannot hold.
#include "Objects/Records/CComponentStateSet.h"

#include "Data/CDataStream.h"
#include "Objects/ComponentFactory.h"
#include "Objects/Records/RegisterComponentRecords.h"

#include "tools/objects/SampleComponentRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// Pieces of an expected stream: numbers big-endian; a string without a dictionary is its byte count, then each
// character as a 4-byte wide character of the machine's order.
std::string Int(int32_t value) {
    // Shifting the unsigned value keeps negative numbers well defined: -1 becomes four 0xFF bytes,
    // and 0x10000000 becomes 10 00 00 00.
    const auto u = static_cast<uint32_t>(value);
    return {static_cast<char>(u >> 24), static_cast<char>(u >> 16), static_cast<char>(u >> 8), static_cast<char>(u)};
}
// Copies the bit pattern instead of converting the number, then orders it like an integer: 1.5f is
// 0x3FC00000, so the bytes are 3F C0 00 00.
std::string Float(float value) {
    int32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return Int(bits);
}
std::string Byte(uint8_t value) {
    return std::string(1, static_cast<char>(value));
}
std::string Text(const std::string& text) {
    // The count is in bytes, not characters: "shot" gives 16 followed by 16 bytes, and an empty
    // text gives just the count 0.
    std::string bytes = Int(static_cast<int32_t>(4 * text.size()));
    for (const char c : text) {
        // Going through unsigned char keeps a character above 127 from being sign-extended into a
        // negative wide value.
        const auto wide = static_cast<wchar_t>(static_cast<unsigned char>(c));
        bytes.append(reinterpret_cast<const char*>(&wide), sizeof(wide));
    }
    return bytes;
}

// Writes one record or nested part with no header or dictionary, so its strings stand inline as
// Text builds them. The explicit length matters because the stream holds zero bytes, which would
// otherwise end the string early.
template <class T> std::string Bytes(const T& value) {
    CDataStream writer(64);
    record::Write(writer, value);
    return std::string(writer.GetData(), static_cast<size_t>(writer.GetSize()));
}

// A table with one state whose one variant has a track of every kind, and a trigger.
CComponentStateSet EveryTrackKind() {
    CComponentStateSet table;
    table.defaultState = 1;
    table.stateTreeFile = "soldier_states.xml";
    // State 0 stays at its defaults with empty lists, while state 1 is filled below; a round trip
    // therefore meets both an empty and a full state.
    table.states.resize(2);
    CContainerState& state = table.states[1];
    state.name = "Fire";
    state.index = 11;
    state.loop = true;
    state.repeatMin = 1;
    state.repeatMax = 3;
    state.endMode = 2;
    state.nextState = 0;
    state.value = 4;
    state.variantChoice = 1;
    state.playFlags = 0x21;
    state.mask = 0x80;
    state.animations.resize(1);
    CContainerStateAnimation& variant = state.animations[0];
    variant.clip = "fire";
    variant.speed = 1.5f;
    variant.gameEventTracks.push_back({"game", "track", {{"shot", 100, 101, 1, 7}}});
    CContainerTrackEvent_ sound;
    sound.name = "bang";
    sound.start = 100;
    sound.end = 101;
    sound.play = true;
    sound.chance = 100;
    sound.fadeMs = 250;
    sound.node = "muzzle";
    // Two sounds, so that a test can check the second entry and not merely that the list is not
    // empty.
    sound.sounds = {{"shot"}, {"shot2"}};
    variant.soundTracks.push_back({"sound", "track", {sound}});
    CContainerTrackEvent__ script;
    script.name = "hook";
    script.start = 300;
    script.end = 301;
    script.source = "function f() end";
    // A negative key checks that the sign survives the trip through the stream.
    script.key = -1;
    variant.scriptTracks.push_back({"script", "track", {script}});
    CContainerTrackEffectEvent effect;
    effect.start = 100;
    effect.end = 400;
    effect.effect = "flash";
    effect.values = {1.0f, 2.0f, 3.0f};
    effect.levelEffect = true;
    // An effect track is built from its event list alone, without the two leading strings that the
    // other track kinds take.
    variant.effectTracks.push_back({{effect}});
    CContainerTrigger trigger;
    trigger.values = {1, 2, 3, 4, 5};
    trigger.flag = true;
    trigger.name = "t";
    state.triggers.push_back(trigger);
    return table;
}

TEST(CComponentStateSetTest, RecordWithEveryTrackKindRoundTripsThroughTheDataFactory) {
    ClearComponentRegistrations();
    RegisterComponentRecords();
    const CComponentStateSet table = EveryTrackKind();
    CDataStream writer(256);
    writer.WriteHeader(false);
    table.Write(writer);
    writer.WriteDictionary();
    CDataStream reader(writer.GetData(), writer.GetSize(), false);
    reader.ReadHeader();
    const std::unique_ptr<IComponentData> read(CreateComponentData(COMPONENT_STATE_SET, reader));
    ASSERT_NE(read, nullptr);
    // Compares the whole record; the checks after the cast look at deeply nested entries directly,
    // so they do not depend on RecordsEqual.
    EXPECT_TRUE(RecordsEqual(*read, table));
    const auto* states = ComponentDataCast<CComponentStateSet>(read.get());
    ASSERT_NE(states, nullptr);
    EXPECT_EQ(states->states[1].animations[0].soundTracks[0].events[0].sounds[1].name, "shot2");
    EXPECT_EQ(states->states[1].animations[0].effectTracks[0].events[0].effect, "flash");
    EXPECT_TRUE(states->states[0].animations.empty());
    ClearComponentRegistrations();
}

TEST(CComponentStateSetTest, StateFieldsComeInStreamOrder) {
    // Works on a copy of the filled state and empties both lists, so the expected bytes need only
    // the state's own fields and two zero counts.
    CContainerState state = EveryTrackKind().states[1];
    state.animations.clear();
    state.triggers.clear();
    // The last two zeros are the counts of the animations and triggers; the zero after Int(2) is
    // nextState.
    const std::string expected = Text("Fire") + Int(11) + Byte(1) + Int(1) + Int(3) + Int(2) + Int(0) + Int(4) +
                                 Int(1) + Int(0x21) + Int(0x80) + Int(0) + Int(0);
    EXPECT_EQ(Bytes(state), expected);
}

TEST(CComponentStateSetTest, SoundAndEffectEventsArePinnedByBytes) {
    CContainerTrackEvent_ sound;
    sound.name = "s";
    sound.start = 100;
    sound.end = 200;
    sound.play = true;
    sound.chance = 50;
    // The byte fields between the true ones keep their defaults and are expected as 0, so the
    // pattern 1, 0, chance, 1, 0, 1 reveals a flag written in the wrong place.
    sound.stopOnLeave = true;
    sound.flag3D = true;
    sound.value = 1.5f;
    sound.fadeMs = 300;
    sound.node = "n";
    sound.sounds = {{"x"}};
    EXPECT_EQ(Bytes(sound), Text("s") + Int(100) + Int(200) + Byte(1) + Byte(0) + Int(50) + Byte(1) + Byte(0) +
                                Byte(1) + Float(1.5f) + Int(300) + Text("n") + Int(1) + Text("x"));

    CContainerTrackEffectEvent effect;
    effect.start = 10;
    effect.end = 20;
    effect.effect = "e";
    effect.values = {1.0f, 2.0f, 3.0f};
    effect.flag1 = true;
    effect.value = 4.0f;
    effect.levelEffect = true;
    // The empty text after "e" is a second string field that the event leaves unset; it still
    // takes its four count bytes.
    EXPECT_EQ(Bytes(effect), Int(10) + Int(20) + Text("e") + Text("") + Float(1.0f) + Float(2.0f) + Float(3.0f) +
                                 Byte(1) + Float(4.0f) + Byte(0) + Byte(1));

    CContainerTrackEvent__ script;
    script.name = "h";
    script.start = 5;
    script.end = 6;
    script.source = "f";
    script.key = 9;
    EXPECT_EQ(Bytes(script), Text("h") + Int(5) + Int(6) + Text("f") + Int(9));
}

TEST(CComponentStateSetTest, SecondReadResizesEveryList) {
    const CComponentStateSet big = EveryTrackKind();
    CComponentStateSet small;
    small.states.resize(1);
    small.states[0].animations.resize(1);
    small.states[0].animations[0].clip = "idle";
    // The target starts as a full copy, so anything the second read fails to replace would remain
    // visible.
    CComponentStateSet target = big;
    std::string bytes = Bytes(small);
    CDataStream reader(bytes.data(), static_cast<int>(bytes.size()), false);
    target.Read(reader);
    EXPECT_FALSE(reader.HasOverrun());
    // The list of states shrinks from 2 to 1, while the animations of state 0 grow from none to 1,
    // so one read covers both directions.
    ASSERT_EQ(target.states.size(), 1u);
    ASSERT_EQ(target.states[0].animations.size(), 1u);
    const CContainerStateAnimation& variant = target.states[0].animations[0];
    EXPECT_EQ(variant.clip, "idle");
    EXPECT_TRUE(variant.gameEventTracks.empty());
    EXPECT_TRUE(variant.soundTracks.empty());
    EXPECT_TRUE(variant.scriptTracks.empty());
    EXPECT_TRUE(variant.effectTracks.empty());
    EXPECT_TRUE(target.states[0].triggers.empty());
    // The old file name must give way to the empty one; an empty string in the stream overwrites
    // and is not skipped.
    EXPECT_TRUE(target.stateTreeFile.empty());
}

TEST(CComponentStateSetTest, CountsBeyondTheBytesLeftGiveEmptyLists) {
    // A default state, then a state count far past what the stream holds.
    std::string bytes = Int(0) + Int(0x10000000) + Text("x");
    // Starts from a filled table, so an empty state list at the end must come from the read.
    CComponentStateSet table = EveryTrackKind();
    CDataStream reader(bytes.data(), static_cast<int>(bytes.size()), false);
    table.Read(reader);
    // Only the 8 bytes of Text("x") follow the count of 0x10000000, so the read has to flag the
    // overrun and leave the list empty instead of sizing it by that count.
    EXPECT_TRUE(reader.HasOverrun());
    EXPECT_TRUE(table.states.empty());
}

} // namespace
