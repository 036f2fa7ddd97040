/*
 * Checks that an object's saved record can be written to a byte stream and read back, and how
 * reading copes with records that do not match the object. A test fills a CDataStream, either
 * through SaveState or by hand with WriteHeader and WriteEntry, rewinds it to 0 and hands it to
 * LoadState on a freshly built object. The return value, the component states, the active flag and
 * the final stream position then show what the reader did. The rewind matters because writing and
 * reading share one position.
 */
#include "Objects/CGameObject.h"

#include "Data/CDataStream.h"
#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Objects/Records/CComponentBase.h"
#include "Player/CHealthComponent.h"
#include "TestComponent.h"
#include "tests/vantor/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace {

using vantor::core::vector3df;

// The helpers write the same layout SaveState produces for a plain object, so a test can build
// records that SaveState would not. The fixture's event manager is declared before the level, so
// it is constructed first and destroyed last; objects local to a test are gone before either.
class CGameObjectSaveStateTest : public ::testing::Test {
protected:
    // An object with one test component per type id, each holding the given state.
    std::unique_ptr<CGameObject> MakeObject(std::initializer_list<int32_t> typeIds, int firstState = 0) {
        // States count up from firstState in the order of the type ids: MakeObject({50, 51}, 10)
        // gives component 50 the state 10 and component 51 the state 11. The object deletes its
        // components, so the raw pointers must not be freed by a test.
        auto object = std::make_unique<CGameObject>(1);
        int state = firstState;
        for (int32_t typeId : typeIds) {
            auto* component = new TestComponent(object.get(), typeId);
            component->state = state++;
            object->AddComponent(component);
        }
        return object;
    }

    // The index is the order in which components were added, not the type id. The cast is
    // unchecked, so the component at that index must be a TestComponent and the index must be in
    // range.
    static TestComponent* Component(const CGameObject& object, size_t index) {
        return static_cast<TestComponent*>(object.GetComponents()[index]);
    }

    // Hand-written entries: type id, block {state}.
    static void WriteEntry(CDataStream& stream, int32_t typeId, int32_t state) {
        // One entry takes 11 bytes: 4 for the type id, 2 for the block length, 4 for the state and
        // 1 for the end byte. EndBlock must follow the payload, as it closes what BeginBlock
        // opened.
        stream.WriteInt(typeId);
        stream.BeginBlock();
        stream.WriteInt(state);
        stream.EndBlock();
    }

    // A plain record header: active byte and component count.
    static void WriteHeader(CDataStream& stream, bool active, int count) {
        // The count is written as given and not compared with the entries that follow, which lets
        // a test announce entries that are not there. This header suits objects that do not save
        // their transform; for the others, transform and zone id follow the active byte directly.
        stream.WriteByte(active ? 1 : 0);
        stream.WriteUShort(static_cast<unsigned short>(count));
    }

    GlobalEventManager global;
    CLevel level;
};

// The loading object is built with the states 0 and 1, so finding 10 and 11 afterwards shows that
// they came from the record. It also starts inactive, so its active flag must have come from there
// too. Ending exactly at the stream's size proves that the reader consumed the whole record.
TEST_F(CGameObjectSaveStateTest, RecordRoundTripsComponentStatesAndTheActiveFlag) {
    auto saved = MakeObject({50, 51}, 10);
    saved->SetActive(true);
    CDataStream stream(64);
    saved->SaveState(stream);
    // active, count, then two entries of 4 + (2 + 4 + 1) bytes.
    EXPECT_EQ(stream.GetSize(), 1 + 2 + 2 * 11);

    auto loaded = MakeObject({50, 51});
    stream.SetPosition(0);
    EXPECT_TRUE(loaded->LoadState(stream));
    EXPECT_EQ(Component(*loaded, 0)->state, 10);
    EXPECT_EQ(Component(*loaded, 1)->state, 11);
    EXPECT_TRUE(loaded->IsActive());
    EXPECT_EQ(stream.GetPosition(), stream.GetSize());
}

// The entries come in the order 99, 52, 50, 51 while the object holds 50, 51, 52. Matching
// therefore has to go by type id, and an entry without a component must not shift the ones after
// it. Component 50 ends with 3 and component 51 with 4, the values written beside their ids.
TEST_F(CGameObjectSaveStateTest, UnknownTypesAreSkippedAndOutOfOrderEntriesMatchedFromTheEnd) {
    CDataStream stream(64);
    WriteHeader(stream, false, 4);
    WriteEntry(stream, 99, 1); // no such component: skipped whole
    WriteEntry(stream, 52, 2); // not at the cursor: found from the end
    WriteEntry(stream, 50, 3); // behind the cursor now: found from the end as well
    WriteEntry(stream, 51, 4);
    auto object = MakeObject({50, 51, 52});
    stream.SetPosition(0);
    EXPECT_TRUE(object->LoadState(stream));
    EXPECT_EQ(Component(*object, 0)->state, 3);
    EXPECT_EQ(Component(*object, 1)->state, 4);
    EXPECT_EQ(Component(*object, 2)->state, 2);
}

// The block length decides where the next entry starts, not the amount a component consumed. The
// first block holds 8 bytes of which the component takes 4; if reading went on from there, the 6
// would be taken for the next type id.
TEST_F(CGameObjectSaveStateTest, ReadingEndsAtEachBlockEndWhateverTheComponentRead) {
    CDataStream stream(64);
    WriteHeader(stream, false, 2);
    stream.WriteInt(50);
    stream.BeginBlock();
    stream.WriteInt(5);
    stream.WriteInt(6); // more than the component reads
    stream.EndBlock();
    WriteEntry(stream, 51, 7);
    auto object = MakeObject({50, 51});
    // This is the last block of the record, so the extra read would run beyond the end of the
    // stream's data as well. The position must still finish at the stream's size.
    Component(*object, 1)->readExtra = 3; // reads past its own block
    stream.SetPosition(0);
    EXPECT_TRUE(object->LoadState(stream));
    EXPECT_EQ(Component(*object, 0)->state, 5);
    EXPECT_EQ(Component(*object, 1)->state, 7);
    EXPECT_EQ(stream.GetPosition(), stream.GetSize());
}

// A component whose reader claims more than its block reads zeros past its end, never the next block's
// bytes; the line names it, and the entries after it load as saved.
TEST_F(CGameObjectSaveStateTest, AComponentReadsNothingOutsideItsOwnBlock) {
    CDataStream stream(64);
    WriteHeader(stream, false, 2);
    WriteEntry(stream, 50, 5);
    WriteEntry(stream, 51, 7);
    auto object = MakeObject({50, 51});
    Component(*object, 0)->readExtra = 8; // its block holds 4 bytes; the end byte and the next entry follow
    stream.SetPosition(0);
    // The sink captures log lines while it is in scope, and it is created right before LoadState
    // so that the count below concerns that call.
    vantor::testing::ScopedCapturingLogSink log;
    EXPECT_TRUE(object->LoadState(stream));
    EXPECT_EQ(Component(*object, 0)->state, 5);
    EXPECT_EQ(Component(*object, 0)->extraRead, std::vector<uint8_t>(8, 0));
    EXPECT_EQ(Component(*object, 1)->state, 7);
    // Exactly one line is expected: component 50 claimed 8 bytes too many, while component 51
    // stayed within its block and must cause no message.
    ASSERT_EQ(log->messages.size(), 1u);
    EXPECT_EQ(log->messages[0].text, "Save state: component 50 of object " + std::to_string(object->GetId()) +
                                         " read past its block of 4 bytes");
    EXPECT_EQ(stream.GetPosition(), stream.GetSize());
}

// A failed load must return false, leave the position within the data and leave the object
// inactive. The last point matters because four of the five records carry an active byte of 1: the
// flag may take effect only once the entries have been read successfully.
TEST_F(CGameObjectSaveStateTest, MalformedRecordsFailWithoutReadingPastTheData) {
    struct Case {
        const char* name;
        std::function<void(CDataStream&)> write;
    };
    const Case cases[] = {
        {"empty", [](CDataStream&) {}},
        {"count without entries", [](CDataStream& s) { WriteHeader(s, true, 3); }},
        {"block longer than the data",
         [](CDataStream& s) {
             // The length is written by hand instead of through BeginBlock, because EndBlock would
             // fill in the true one. Here the block claims 1000 bytes and only 4 follow.
             WriteHeader(s, true, 1);
             s.WriteInt(50);
             s.WriteUShort(1000);
             s.WriteInt(1);
         }},
        {"wrong end byte",
         [](CDataStream& s) {
             WriteHeader(s, true, 1);
             s.WriteInt(50);
             // The length of 4 is right and the payload is complete, so the closing byte alone
             // makes this record invalid.
             s.WriteUShort(4);
             s.WriteInt(1);
             s.WriteByte(0x56);
         }},
        {"unknown type with a block past the end",
         [](CDataStream& s) {
             WriteHeader(s, true, 1);
             // Skipping an unknown type also depends on its length. No byte follows a claimed
             // length of 65535, so the skip itself has to fail instead of moving the position past
             // the end.
             s.WriteInt(99);
             s.WriteUShort(0xFFFF);
         }},
    };
    for (const Case& c : cases) {
        CDataStream stream(64);
        c.write(stream);
        auto object = MakeObject({50});
        stream.SetPosition(0);
        EXPECT_FALSE(object->LoadState(stream)) << c.name;
        EXPECT_LE(stream.GetPosition(), stream.GetSize()) << c.name;
        EXPECT_FALSE(object->IsActive()) << c.name;
    }
}

TEST_F(CGameObjectSaveStateTest, DeadObjectIsNotReactivatedButALivingOneTakesTheSavedFlag) {
    // The record says active and has no entries, so the health set beforehand is still in place
    // when the flag is applied. With health 0 the object stays inactive, with 50 it becomes
    // active.
    for (float health : {0.0f, 50.0f}) {
        CDataStream stream(64);
        WriteHeader(stream, true, 0);
        CGameObject object(1);
        auto* component = new CHealthComponent(&object);
        component->SetHealth(health);
        object.AddComponent(component);
        stream.SetPosition(0);
        EXPECT_TRUE(object.LoadState(stream));
        EXPECT_EQ(object.IsActive(), health > 0.0f) << health;
    }
}

// The first byte is not simply the active flag for a player: the object is inactive here and the
// byte is still 1. A reader of saved data cannot conclude from it that the player was active.
TEST_F(CGameObjectSaveStateTest, PlayerRecordStartsWithOneWhateverItsActiveFlag) {
    auto player = MakeObject({COMPONENT_PLAYER});
    ASSERT_FALSE(player->IsActive());
    CDataStream stream(64);
    player->SaveState(stream);
    EXPECT_EQ(stream.GetData()[0], 1);
}

TEST_F(CGameObjectSaveStateTest, TransformAndZoneTravelWhenTheObjectSavesThem) {
    CZone& zone = *new CZone;
    zone.SetId(8);
    // Loading turns a saved zone id back into a zone pointer, so the zone must be registered with
    // the level under its id, 8, before LoadState runs.
    level.GetZoneManager()->AddZone(&zone); // the level's from now on
    auto* record = new CComponentBase;
    record->id = 12;
    record->savesTransform = true;

    auto saved = MakeObject({50});
    saved->ApplyBaseRecord(record, true);
    saved->SetPositionKeepZone({1, 2, 3});
    saved->SetRotation(0, 0, 45);
    saved->SetZone(&zone);
    CDataStream withZone(64);
    saved->SaveState(withZone);

    saved->SetZone(nullptr);
    CDataStream withoutZone(64);
    saved->SaveState(withoutZone);
    // Skips the active byte and the transform, two vectors of three 4-byte floats each, to land on
    // the zone id.
    withoutZone.SetPosition(1 + 24);
    EXPECT_EQ(withoutZone.ReadInt(), -1); // no zone has the id -1

    auto loaded = MakeObject({50});
    // Each object takes ownership of the record it is given, so the second one needs its own copy;
    // sharing the pointer would delete the same record twice.
    loaded->ApplyBaseRecord(new CComponentBase(*record), true);
    withZone.SetPosition(0);
    EXPECT_TRUE(loaded->LoadState(withZone));
    EXPECT_EQ(loaded->GetPosition(), vector3df(1, 2, 3));
    EXPECT_EQ(loaded->GetRotation(), vector3df(0, 0, 45));
    EXPECT_EQ(loaded->GetZone(), &zone);

    // The object still has the zone from the first load. Reading -1 must clear it, not leave the
    // old zone in place.
    withoutZone.SetPosition(0);
    EXPECT_TRUE(loaded->LoadState(withoutZone));
    EXPECT_EQ(loaded->GetZone(), nullptr);
}

} // namespace
