// Actor sounds: the lists of the ground surface under the actor (or the default entry), the track events and
// collisions that play them, footsteps that never repeat, and names the sound packs do not know.
#include "Objects/CActorSoundsComponent.h"

#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentActorSounds.h"
#include "Sound/CSoundManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Knows the one-letter names "a" to "z" as ids 0 to 25 and records what plays.
class PlayedSounds : public CSoundManager {
public:
    // Accepts exactly one lower-case letter, so "c" gives 2, while "Unknown" and "12" give -1, the
    // answer the test of unknown names relies on.
    int32_t GetSoundId(const std::string& name) const override {
        return name.size() == 1 && name[0] >= 'a' && name[0] <= 'z' ? name[0] - 'a' : -1;
    }
    int64_t PlaySound3D(int32_t soundId, const vantor::core::vector3df& position, int /*loop*/,
                        int /*flags*/) override {
        // Turns the id back into its letter, the inverse of GetSoundId: id 15 is recorded as "p".
        played.push_back(std::string(1, static_cast<char>('a' + soundId)));
        where = position;
        return CSoundManager::kNoEmitter;
    }
    // Joins the letters in playing order and empties the record, so each expectation sees only
    // what played since the previous call. An empty string means that nothing played.
    std::string Take() {
        std::string all;
        for (const std::string& name : played) {
            all += name;
        }
        played.clear();
        return all;
    }
    std::vector<std::string> played;
    vantor::core::vector3df where;
};

template <class C> std::vector<C> List(std::initializer_list<const char*> names) {
    std::vector<C> list;
    for (const char* name : names) {
        list.push_back(C{name});
    }
    return list;
}

// An entry whose seven lists hold one sound each, named by consecutive letters from the first.
CContainerStepsSounds Entry(int32_t surface, char first) {
    // Entry(0, 'a') gives walk "a", run "b", jump "c", land "d", roll "e", fall "f" and rush "g".
    // The first letter may be at most 't', since 't' + 6 is 'z', the last name PlayedSounds knows.
    const std::string n[7] = {std::string(1, first),     std::string(1, first + 1), std::string(1, first + 2),
                              std::string(1, first + 3), std::string(1, first + 4), std::string(1, first + 5),
                              std::string(1, first + 6)};
    CContainerStepsSounds entry;
    entry.key = surface;
    entry.walk = List<CContainerWalk>({n[0].c_str()});
    entry.run = List<CContainerRun>({n[1].c_str()});
    entry.jump = List<CContainerJump_>({n[2].c_str()});
    entry.land = List<CContainerLand>({n[3].c_str()});
    entry.roll = List<CContainerRoll>({n[4].c_str()});
    entry.fall = List<CContainerFall>({n[5].c_str()});
    entry.rush = List<CContainerRush>({n[6].c_str()});
    return entry;
}

class CActorSoundsComponentTest : public ::testing::Test {
protected:
    // Fill the record before calling this, as Init runs here. A second call adds another component
    // to the same object and points `sounds` at it, so Track then drives the new one.
    CActorSoundsComponent& Make() {
        sounds = new CActorSoundsComponent(&object);
        sounds->SetData(&record);
        object.AddComponent(sounds);
        sounds->Init();
        return *sounds;
    }
    void Track(int32_t id, int32_t value) {
        int32_t block[3] = {id, value, 0};
        sounds->OnMessage(CActorSoundsComponent::kMessageTrackEvent, block);
    }

    // Members are destroyed in reverse order, so the object goes before the record whose address
    // its component was given, and before the sound manager, level and event manager.
    GlobalEventManager global;
    CLevel level;
    PlayedSounds sound;
    CComponentActorSounds record;
    CGameObject object{1};
    CActorSoundsComponent* sounds = nullptr;
};

TEST_F(CActorSoundsComponentTest, TriggersPlayTheirListAtTheActor) {
    record.soundSets = {Entry(0, 'a')};
    Make();
    object.SetPosition({3.0f, 0.0f, 0.0f});
    object.SetGroundSurface(0);
    // Event 37 walks for 0 or less and runs above 0; event 44 jumps for any nonzero value here and
    // lands for 0. Events 43 and 71 play the roll and rush lists, and the ids 36, 38 and 0 play
    // nothing.
    const struct {
        int32_t id;
        int32_t value;
        const char* played;
    } cases[] = {
        {37, 0, "a"}, {37, -3, "a"}, {37, 1, "b"}, {37, 2, "b"}, {44, 1, "c"}, {44, -1, "c"},
        {44, 0, "d"}, {43, 0, "e"},  {71, 5, "g"}, {36, 0, ""},  {38, 1, ""},  {0, 0, ""},
    };
    for (const auto& c : cases) {
        Track(c.id, c.value);
        EXPECT_EQ(sound.Take(), c.played) << c.id << " " << c.value;
    }
    sounds->OnMessage(17, nullptr); // other messages are not track events
    sounds->OnCollisionBegin(&object);
    // Nothing was taken since message 17, so a sound from it would show up here beside the "f" of
    // the fall list.
    EXPECT_EQ(sound.Take(), "f");
    EXPECT_EQ(sound.where, vantor::core::vector3df(3.0f, 0.0f, 0.0f));
}

TEST_F(CActorSoundsComponentTest, TheSurfaceUnderTheActorChoosesTheEntryElseSurfaceOneElseTheFirst) {
    record.soundSets = {Entry(5, 'a'), Entry(1, 'h'), Entry(7, 'o')};
    CActorSoundsComponent& component = Make();
    // The default entry is a position in the list, not a surface: the entry for surface 1 happens
    // to stand at index 1. Without such an entry, as in the second half, it is index 0.
    EXPECT_EQ(component.GetDefaultEntry(), 1);
    const struct {
        int32_t surface;
        const char* walk;
    } cases[] = {{5, "a"}, {1, "h"}, {7, "o"}, {9, "h"}, {-1, "h"}};
    for (const auto& c : cases) {
        object.SetGroundSurface(c.surface);
        component.Update(16);
        Track(37, 0);
        EXPECT_EQ(sound.Take(), c.walk) << c.surface;
    }
    // The message itself reads the surface first.
    object.SetGroundSurface(7);
    Track(37, 0);
    EXPECT_EQ(sound.Take(), "o");

    record.soundSets = {Entry(5, 'a'), Entry(6, 'h')};
    CActorSoundsComponent& second = Make();
    EXPECT_EQ(second.GetDefaultEntry(), 0);
    object.SetGroundSurface(9);
    Track(37, 0);
    EXPECT_EQ(sound.Take(), "a");
}

TEST_F(CActorSoundsComponentTest, FootstepsNeverRepeatASoundOfTheirList) {
    CContainerStepsSounds entry = Entry(0, 'a');
    entry.walk = List<CContainerWalk>({"p", "q"});
    entry.run = List<CContainerRun>({"r", "s", "t"});
    record.soundSets = {entry};
    Make();
    object.SetGroundSurface(0);
    // Value 0 plays the walk list and 1 the run list. With only two walk sounds, never repeating
    // means strict alternation.
    for (const int32_t value : {0, 1}) {
        CActorSoundsComponent::SeedRandomStream(static_cast<uint32_t>(value) + 11u);
        sounds->OnNodesChanged();
        for (int i = 0; i < 40; ++i) {
            Track(37, value);
        }
        const std::string played = sound.Take();
        // Without this check the loop below would also pass if nothing had played.
        ASSERT_EQ(played.size(), 40u);
        for (size_t i = 1; i < played.size(); ++i) {
            EXPECT_NE(played[i], played[i - 1]) << played;
        }
    }
}

TEST_F(CActorSoundsComponentTest, UnknownNamesAreDroppedAndAnEmptiedListIsSilent) {
    CContainerStepsSounds entry = Entry(0, 'a');
    entry.walk = List<CContainerWalk>({"Unknown", "b", "12"});
    entry.roll = List<CContainerRoll>({"nothing"});
    record.soundSets = {entry};
    CActorSoundsComponent& component = Make();
    ASSERT_EQ(component.GetStepsSounds().size(), 1u);
    // Only "b" has an id, 1, so the two unknown names leave no gap or -1 in the list.
    EXPECT_EQ(component.GetStepsSounds()[0].sounds[CActorSoundsComponent::LIST_WALK], std::vector<int32_t>{1});
    object.SetGroundSurface(0);
    Track(37, 0);
    Track(43, 0);
    EXPECT_EQ(sound.Take(), "b");
}

// The record has no sound sets, so there is not even a first entry to fall back on.
TEST_F(CActorSoundsComponentTest, WithoutEntriesNothingPlays) {
    Make();
    Track(37, 0);
    sounds->OnCollisionBegin(&object);
    EXPECT_EQ(sound.Take(), "");
}

} // namespace
