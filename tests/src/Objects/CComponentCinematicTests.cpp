// The cinematic record read from fixed bytes: every setting and track field in stream order, and
// records that are cut short or carry counts the stream cannot hold.
#include "Data/CDataStream.h"
#include "Objects/ComponentFactory.h"
#include "Objects/Records/CComponentCinematic.h"
#include "Objects/Records/RegisterComponentRecords.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

namespace {

// Record types are registered in a table shared by the whole test program, so each test starts
// from an empty table and leaves an empty one behind.
class CComponentCinematicTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears first as well, so that registrations left by another test cannot mix with these.
        ClearComponentRegistrations();
        RegisterComponentRecords();
    }
    void TearDown() override { ClearComponentRegistrations(); }
};

// Takes ints so that values above 127, such as 0xB8, can stand in a braced list without a
// narrowing error; the cast keeps the low eight bits. Appending one character at a time also lets
// the string hold zero bytes, which a C string literal would cut at.
std::string CinematicBytes(std::initializer_list<int> values) {
    std::string bytes;
    for (const int value : values) {
        bytes += static_cast<char>(value);
    }
    return bytes;
}

// A plain stream (strings inline: a byte count, then one 32-bit little-endian word per character) of a
// cinematic with one element in every list, followed by a byte that is not part of it.
const std::string kCinematic = CinematicBytes({
    0,    0,    0x0B, 0xB8,                                      // duration 3000
    1,                                                           // loop
    0x3F, 0,    0,    0,                                         // speed 0.5
    0,    2,    0,    7,                                         // no auto start, no cut-scene, own camera, skippable
    0,    0,    0,    4,    'k',  0,    0,    0,                 // skip script "k"
    1,                                                           // restore the field of view
    0,    0,    0,    1,                                         // one game track:
    0,    0,    0,    7,                                         //   value 7
    0,    0,    0,    1,    0,    0,    0,    1,    0,    0,    0, 2, 0, 0, 0, 3, 0, 0, 0, 4, //   one event: 1 2 3 4
    0,    0,    0,    1,                                         // one sound track:
    0,    0,    0,    1,    0,    0,    0,    5,    0,    0,    0, 6, //   one event: 5, 6,
    0,    0,    0,    4,    's',  0,    0,    0,    1,           //   "s", on
    0,    0,    0,    1,                                         // one script track:
    0,    0,    0,    1,    0,    0,    0,    100,  0,    0,    0, 9, //   one event at 100, 9,
    0,    0,    0,    4,    'e',  0,    0,    0,                 //   "e"
    0,    0,    0,    1,                                         // one camera track:
    0,    0,    0,    4,    'c',  0,    0,    0,                 //   "c"
    0,    0,    0,    1,    0,    0,    0,    200,  0,    0,    0, 0, //   one key at 200:
    0x3F, 0x80, 0,    0,    0x40, 0,    0,    0,    0x40, 0x40, 0, 0, //   position (1, 2, 3)
    0,    0,    0,    0,    0,    0,    0,    0,    0xBF, 0x80, 0, 0, //   target (0, 0, -1)
    0,    0,    0,    1,                                         // one animated object:
    0,    0,    0,    42,                                        //   object 42
    0,    0,    0,    1,    0,    0,    0,    4,    'a',  0,    0, 0, //   one clip "a",
    0,    0,    0,    10,   0x40, 0,    0,    0,                 //   offset 10, speed 2,
    0,    0,    0,    0,    0,    0,    0x01, 0xF4,              //   from 0 to 500
    0,    0,    0,    0,                                         //   no position track
    0,    0,    0,    1,    0,    0,    0,    4,    'r',  0,    0, 0, //   one rotation track "r":
    0,    0,    0,    1,    0,    0,    0,    4,    'x',  0,    0, 0, //   one key "x",
    0,    0,    0,    0,    0x42, 0xB4, 0,    0,    0,    0,    0, 0, //   (0, 90, 0)
    0,    0,    0x03, 0xE8, 0,    0,    0,    3,                 //   at 1000, 3
    0,    0,    0,    0,                                         //   no scale track
    0,    0,    0,    1,    0,    0,    0,    1,                 //   one script track, one event:
    0,    0,    0x01, 0x2C, 0,    0,    0,    0,                 //   at 300, 0,
    0,    0,    0,    4,    'f',  0,    0,    0,                 //   "f"
    0,    0,    0,    1,    0,    0,    0,    1,                 //   one sound track, one event:
    0,    0,    0,    0,    0,    0,    0,    1,    0,    0,    0, 2, //   "", 1, 2,
    0,    0,    0,    4,    'o',  0,    0,    0,    0,           //   "o", off
    0x55,                                                        // not part of the record
});

TEST_F(CComponentCinematicTest, ReadsSettingsAndEveryTrackInStreamOrder) {
    // Leaves out the trailing 0x55, giving the length of the record proper.
    const int size = static_cast<int>(kCinematic.size()) - 1;
    // The stream is given the trailing byte too. A reader that takes one byte too many would then
    // not overrun but end at the wrong position, which the position check below catches.
    CDataStream stream(const_cast<char*>(kCinematic.data()), static_cast<int>(kCinematic.size()), false);
    // Goes through the factory by type id, so the test covers the registration as well as the
    // reading. The caller owns the result.
    const std::unique_ptr<IComponentData> data(CreateComponentData(65, stream));
    const auto* cinematic = ComponentDataCast<CComponentCinematic>(data.get());
    ASSERT_NE(cinematic, nullptr);
    // Guards the hand-written table: the offsets used by the other tests hold only while the
    // record is 288 bytes long.
    EXPECT_EQ(size, 288);
    EXPECT_EQ(stream.GetPosition(), size);
    EXPECT_FALSE(stream.HasOverrun());

    // Numbers are stored high byte first: 0x0BB8 is 11 * 256 + 184 = 3000.
    EXPECT_EQ(cinematic->duration, 3000);
    EXPECT_TRUE(cinematic->loop);
    EXPECT_EQ(cinematic->speed, 0.5f);
    EXPECT_FALSE(cinematic->autoStart);
    // Stored as 2, and skippable as 7: a flag is true for a nonzero byte, not just for 1.
    EXPECT_TRUE(cinematic->noCutscene);
    EXPECT_FALSE(cinematic->usePlayerCamera);
    EXPECT_TRUE(cinematic->skippable);
    // The count in front of a string is in bytes, so a single character has a count of 4.
    EXPECT_EQ(cinematic->skipScript, "k");
    EXPECT_TRUE(cinematic->restoreFov);

    ASSERT_EQ(cinematic->gameTracks.size(), 1u);
    EXPECT_EQ(cinematic->gameTracks[0].kept, 7);
    ASSERT_EQ(cinematic->gameTracks[0].events.size(), 1u);
    // Checking the first and the last of the four words is enough to notice a skipped or doubled
    // one between them, as the last would then not be 4.
    EXPECT_EQ(cinematic->gameTracks[0].events[0].kept0, 1);
    EXPECT_EQ(cinematic->gameTracks[0].events[0].kept3, 4);

    ASSERT_EQ(cinematic->soundTracks.size(), 1u);
    ASSERT_EQ(cinematic->soundTracks[0].events.size(), 1u);
    const CContainerTrackCinematicSoundEvent& sound = cinematic->soundTracks[0].events[0];
    EXPECT_EQ(sound.kept0, 5);
    EXPECT_EQ(sound.kept1, 6);
    EXPECT_EQ(sound.keptName, "s");
    EXPECT_TRUE(sound.keptFlag);

    ASSERT_EQ(cinematic->scriptTracks.size(), 1u);
    ASSERT_EQ(cinematic->scriptTracks[0].events.size(), 1u);
    EXPECT_EQ(cinematic->scriptTracks[0].events[0].time, 100);
    EXPECT_EQ(cinematic->scriptTracks[0].events[0].kept, 9);
    EXPECT_EQ(cinematic->scriptTracks[0].events[0].text, "e");

    ASSERT_EQ(cinematic->cameraTracks.size(), 1u);
    EXPECT_EQ(cinematic->cameraTracks[0].kept, "c");
    ASSERT_EQ(cinematic->cameraTracks[0].events.size(), 1u);
    const CContainerTrackCinematicCameraEvent& key = cinematic->cameraTracks[0].events[0];
    EXPECT_EQ(key.time, 200);
    EXPECT_EQ(key.positionX, 1.0f);
    EXPECT_EQ(key.positionY, 2.0f);
    EXPECT_EQ(key.positionZ, 3.0f);
    EXPECT_EQ(key.targetX, 0.0f);
    // 0xBF800000 is -1 as a 32-bit float, and it is the last word of the camera key, so a slip
    // earlier in the key would show here.
    EXPECT_EQ(key.targetZ, -1.0f);

    ASSERT_EQ(cinematic->objects.size(), 1u);
    const CContainerTracksAnimatedObject& object = cinematic->objects[0];
    EXPECT_EQ(object.objectId, 42);
    ASSERT_EQ(object.animations.size(), 1u);
    EXPECT_EQ(object.animations[0].clip, "a");
    EXPECT_EQ(object.animations[0].offset, 10);
    EXPECT_EQ(object.animations[0].clipSpeed, 2.0f);
    EXPECT_EQ(object.animations[0].start, 0);
    EXPECT_EQ(object.animations[0].end, 500);
    // An empty list takes up just its four count bytes, and the rotation list follows directly.
    // The scale list further on works the same way.
    EXPECT_TRUE(object.positionTracks.empty());
    ASSERT_EQ(object.rotationTracks.size(), 1u);
    EXPECT_EQ(object.rotationTracks[0].kept, "r");
    ASSERT_EQ(object.rotationTracks[0].events.size(), 1u);
    const CContainerTrackRotEvent& turn = object.rotationTracks[0].events[0];
    EXPECT_EQ(turn.kept, "x");
    EXPECT_EQ(turn.x, 0.0f);
    // 0x42B40000 is 90 as a 32-bit float.
    EXPECT_EQ(turn.y, 90.0f);
    EXPECT_EQ(turn.z, 0.0f);
    EXPECT_EQ(turn.time, 1000);
    EXPECT_EQ(turn.keptInt, 3);
    EXPECT_TRUE(object.scaleTracks.empty());
    ASSERT_EQ(object.scriptTracks.size(), 1u);
    ASSERT_EQ(object.scriptTracks[0].events.size(), 1u);
    EXPECT_EQ(object.scriptTracks[0].events[0].time, 300);
    EXPECT_EQ(object.scriptTracks[0].events[0].text, "f");
    ASSERT_EQ(object.soundTracks.size(), 1u);
    ASSERT_EQ(object.soundTracks[0].events.size(), 1u);
    const CContainerTrackAnimatedSoundEvent& objectSound = object.soundTracks[0].events[0];
    EXPECT_TRUE(objectSound.kept0.empty());
    EXPECT_EQ(objectSound.kept1, 1);
    EXPECT_EQ(objectSound.kept2, 2);
    EXPECT_EQ(objectSound.kept3, "o");
    EXPECT_FALSE(objectSound.kept4);

    // Written back, the record gives the same bytes, its flags as 1.
    std::string written = kCinematic.substr(0, static_cast<size_t>(size));
    // Bytes 10 and 12 are the flags stored as 2 and 7. Reading keeps only whether they are set, so
    // writing gives 1 for both; the other flags are 0 or 1 already.
    written[10] = 1;
    written[12] = 1;
    CDataStream out(64);
    cinematic->Write(out);
    // The length is passed explicitly because the data is full of zero bytes.
    EXPECT_EQ(std::string(out.GetData(), static_cast<size_t>(out.GetSize())), written);
}

TEST_F(CComponentCinematicTest, SettingsOnlyWhenEveryCountIsZero) {
    // The settings end after 22 bytes: duration 4, loop 1, speed 4, four flags, the skip script 8
    // and the field of view flag 1.
    std::string bytes = kCinematic.substr(0, 22);
    // One zero count for each of the game, sound, script, camera and object lists, so the record
    // ends at 22 + 5 * 4 = 42.
    for (int list = 0; list < 5; ++list) {
        bytes += CinematicBytes({0, 0, 0, 0});
    }
    CDataStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
    CComponentCinematic cinematic;
    cinematic.Read(stream);
    EXPECT_FALSE(stream.HasOverrun());
    EXPECT_EQ(stream.GetPosition(), 42);
    EXPECT_EQ(cinematic.duration, 3000);
    EXPECT_TRUE(cinematic.restoreFov);
    EXPECT_TRUE(cinematic.gameTracks.empty());
    EXPECT_TRUE(cinematic.objects.empty());
}

TEST_F(CComponentCinematicTest, ACutRecordOverrunsAtEveryLength) {
    const int size = static_cast<int>(kCinematic.size()) - 1;
    // Tries every cut from an empty stream up to one byte short of the full record, so each field
    // is cut at each of its bytes at some point.
    for (int length = 0; length < size; ++length) {
        SCOPED_TRACE(length);
        // The buffer still holds the whole record and only the length given here is short, so a
        // read past the end would find plausible data; the overrun flag is what must report it.
        CDataStream stream(const_cast<char*>(kCinematic.data()), length, false);
        CComponentCinematic cinematic;
        cinematic.Read(stream);
        EXPECT_TRUE(stream.HasOverrun());
        // A failed read must not push the position past the end of the stream.
        EXPECT_LE(stream.GetPosition(), length);
    }
}

TEST_F(CComponentCinematicTest, CountsTheBytesLeftCannotHoldAreRefused) {
    // Offsets of the counts in the fixed record: the five track lists, the animated object's clip list
    // and its rotation track's key list.
    for (const size_t offset : {22u, 50u, 75u, 99u, 147u, 155u, 199u}) {
        // A negative count, one that is too large for the 289 bytes even at one byte per element,
        // and the largest int, where multiplying by an element size would overflow.
        for (const int count : {-1, 1000, 0x7FFFFFFF}) {
            SCOPED_TRACE(::testing::Message() << "offset " << offset << " count " << count);
            std::string bytes = kCinematic;
            // Makes sure that the offset really points at a count of 1. If the table above is
            // edited and the offsets go stale, the test stops here instead of damaging some other
            // field.
            ASSERT_EQ(bytes.substr(offset, 4), CinematicBytes({0, 0, 0, 1}));
            // Writes the count high byte first, as the stream stores it: 1000 becomes 0, 0, 3,
            // 0xE8.
            bytes[offset] = static_cast<char>((count >> 24) & 0xFF);
            bytes[offset + 1] = static_cast<char>((count >> 16) & 0xFF);
            bytes[offset + 2] = static_cast<char>((count >> 8) & 0xFF);
            bytes[offset + 3] = static_cast<char>(count & 0xFF);
            // The stream has its full length here, so the changed count is the only thing that can
            // cause the overrun.
            CDataStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
            CComponentCinematic cinematic;
            cinematic.Read(stream);
            EXPECT_TRUE(stream.HasOverrun());
        }
    }
}

} // namespace
