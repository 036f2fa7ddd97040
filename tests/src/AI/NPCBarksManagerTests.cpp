// The bark manager: groups by speaker kind, the two channels' rests, the barks' own intervals, sounds that
// never repeat while there is another, and the speaker it picks when none is given.
#include "AI/NPCBarksManager.h"
#include "Events/GameEvents.h"
#include "GameThread/GameTime.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Objects/Records/CComponentNPCBarksManager.h"
#include "Script/CScriptManager.h"
#include "Sound/CSoundManager.h"

#include "AITestWorld.h"

#include "platform/app/RunLoopClock.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace tests {
namespace {

using vantor::core::vector3df;

// Knows "s0" to "s9"; every sound lasts a second.
class BarkSoundRecorder : public CSoundManager {
public:
    int32_t GetSoundId(const std::string& name) const override {
        return name.size() == 2 && name[0] == 's' && name[1] >= '0' && name[1] <= '9' ? name[1] - '0' : -1;
    }
    int64_t PlaySound3D(int32_t soundId, const vector3df& position, int /*loop*/, int /*flags*/) override {
        played.push_back(soundId);
        where.push_back(position);
        return CSoundManager::kNoEmitter;
    }
    int32_t GetSoundDuration(int32_t /*soundId*/) override { return 1000; }
    std::vector<int32_t> played;
    std::vector<vector3df> where;
};

constexpr int32_t kSoldier = 80;
constexpr int32_t kOfficer = 81;
enum : int32_t { BARK_SPOTTED = 1, BARK_GRENADE = 8, BARK_SILENT = 9, BARK_UNLISTED = 5 };

CContainerEvent BarkEvent(int32_t id, float interval, std::initializer_list<const char*> sounds) {
    CContainerEvent event;
    event.value1 = id;
    event.value2 = interval;
    for (const char* sound : sounds) {
        CContainerSound__________ entry;
        entry.sound = sound;
        event.sounds.push_back(entry);
    }
    return event;
}

// Event barks rest 0.5 s after their sound, script barks 0.2 s. Soldiers: "spotted" (s1 or s2, resting 2 s),
// "grenade" (s3) and a bark whose only sound is unknown; officers: "spotted" (s4).
CComponentNPCBarksManager BarkData() {
    CComponentNPCBarksManager data;
    data.interval1 = 0.5f;
    data.interval2 = 0.2f;
    CContainerGroup soldiers;
    soldiers.npcTypes = {{kSoldier}};
    soldiers.events = {BarkEvent(BARK_GRENADE, 0.0f, {"s3"}), BarkEvent(BARK_SPOTTED, 2.0f, {"s1", "s2"}),
                       BarkEvent(BARK_SILENT, 0.0f, {"unknown"})};
    CContainerGroup officers;
    officers.npcTypes = {{kOfficer}};
    officers.events = {BarkEvent(BARK_SPOTTED, 0.0f, {"s4"})};
    data.groups = {soldiers, officers};
    return data;
}

class NPCBarksTest : public AIWorldTest {
protected:
    void SetUp() override {
        AIWorldTest::SetUp();
        platform::app::RunLoopClock::useVirtualTime(100.0);
        ResetTimeMs();
        GetTimeMs();
        data = BarkData();
        barks.Load(&data);
        global.Update();
    }
    void TearDown() override {
        platform::app::RunLoopClock::useSystemTime();
        ResetTimeMs();
        AIWorldTest::TearDown();
    }
    static void Advance(int32_t ms) { platform::app::RunLoopClock::advance(ms / 1000.0); }
    // An active enemy of the kind at the position, aware of the player or not.
    CGameObject& Speaker(int32_t kind, const vector3df& position, bool onPlayer = true) {
        CGameObject& object = MakeObject(kind);
        object.SetPosition(position);
        Healthy(object);
        AddComponent(object, COMPONENT_AWARENESS, nullptr);
        object.Init(nullptr);
        object.SetActive(true);
        if (onPlayer) {
            Awareness(object).BecomeAware(player);
        }
        ai->AddActiveEnemy(&object);
        return object;
    }

    BarkSoundRecorder sound;
    CComponentNPCBarksManager data;
    NPCBarksManager barks;
};

TEST_F(NPCBarksTest, EachChannelRestsForTheSoundAndItsPauseAndDropsWhatComesMeanwhile) {
    CGameObject& soldier = Speaker(kSoldier, {0.0f, 5.0f, 0.0f});
    EvBark event;
    event.kind = BARK_GRENADE;
    event.source = &soldier;
    global.SendEvent(event);
    ASSERT_EQ(sound.played, (std::vector<int32_t>{3}));
    EXPECT_EQ(barks.GetNextBarkTime(NPCBarksManager::CHANNEL_EVENT), GetTimeMs() + 1500);

    Advance(1400);
    global.SendEvent(event);
    EXPECT_EQ(sound.played.size(), 1u) << "the event channel still rests: dropped";
    EXPECT_TRUE(barks.PlayScriptBark(BARK_GRENADE, &soldier)) << "the script channel does not";
    Advance(100);
    barks.SetAiBarksOff(true);
    global.SendEvent(event);
    EXPECT_EQ(sound.played.size(), 2u) << "event barks are off";
    Advance(1100);
    EXPECT_TRUE(barks.PlayScriptBark(BARK_GRENADE, &soldier)) << "scripts bark while event barks are off";
    barks.SetAiBarksOff(false);
    global.SendEvent(event);
    EXPECT_EQ(sound.played.size(), 3u) << "the bark itself rests a second after each play, on any channel";
    Advance(1000);
    global.SendEvent(event);
    EXPECT_EQ(sound.played, (std::vector<int32_t>{3, 3, 3, 3}));
    // The sound comes from the speaker's head.
    EXPECT_EQ(sound.where[0], soldier.GetPosition() + vector3df(0.0f, 0.0f, soldier.GetCollisionHeight()));
}

TEST_F(NPCBarksTest, ABarkRestsForItsIntervalAndNeverRepeatsItsLastSoundWhileThereIsAnother) {
    CGameObject& soldier = Speaker(kSoldier, {0.0f, 5.0f, 0.0f});
    ASSERT_TRUE(barks.PlayScriptBark(BARK_SPOTTED, &soldier));
    Advance(2000);
    EXPECT_FALSE(barks.PlayScriptBark(BARK_SPOTTED, &soldier)) << "the bark rests 1 s of sound and 2 s more";
    Advance(1000);
    for (int i = 0; i < 7; ++i) {
        ASSERT_TRUE(barks.PlayScriptBark(BARK_SPOTTED, &soldier)) << i;
        Advance(3000);
    }
    for (size_t i = 1; i < sound.played.size(); ++i) {
        EXPECT_NE(sound.played[i], sound.played[i - 1]) << i;
    }
    // One sound plays every time.
    CGameObject& officer = Speaker(kOfficer, {0.0f, 6.0f, 0.0f});
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(barks.PlayScriptBark(BARK_SPOTTED, &officer)) << i;
        EXPECT_EQ(sound.played.back(), 4);
        Advance(1300);
    }
}

TEST_F(NPCBarksTest, NothingPlaysForABarkOrKindTheTablesLackOrABarkWithoutSounds) {
    CGameObject& soldier = Speaker(kSoldier, {0.0f, 5.0f, 0.0f});
    CGameObject& stranger = Speaker(99, {0.0f, 4.0f, 0.0f});
    EXPECT_FALSE(barks.PlayScriptBark(BARK_UNLISTED, &soldier));
    EXPECT_FALSE(barks.PlayScriptBark(BARK_SILENT, &soldier)) << "its only sound is unknown";
    EXPECT_FALSE(barks.PlayScriptBark(BARK_SPOTTED, &stranger));
    EXPECT_FALSE(barks.PlayBark(BARK_SPOTTED, &soldier, 2)) << "no such channel";
    EXPECT_TRUE(sound.played.empty());
    EXPECT_EQ(barks.GetNextBarkTime(NPCBarksManager::CHANNEL_SCRIPT), 0) << "a dropped bark leaves no rest";

    // The level's start-up reloads the manager there is, from the level's library, which has no bark data.
    EXPECT_EQ(NPCBarksManager::CreateForLevel(), &barks);
    EXPECT_FALSE(barks.PlayScriptBark(BARK_GRENADE, &soldier)) << "without data no bark is known";
}

// Without a speaker the nearest living, active enemy on the player whose kind has the bark speaks, also for
// "PlayNPCBark" with a negative id; a positive id names the speaker.
TEST_F(NPCBarksTest, WithoutASpeakerTheNearestEnemyOnThePlayerThatMaySayItSpeaks) {
    player->SetPosition({0.0f, 0.0f, 0.0f});
    CGameObject& far = Speaker(kSoldier, {0.0f, 5.0f, 0.0f});
    Speaker(kSoldier, {0.0f, 3.0f, 0.0f}, false);
    CGameObject& officer = Speaker(kOfficer, {0.0f, 2.0f, 0.0f});
    Kill(Speaker(kSoldier, {0.0f, 1.0f, 0.0f}));
    Speaker(kSoldier, {0.0f, 1.5f, 0.0f}).SetActive(false);
    EXPECT_EQ(barks.FindSpeaker(BARK_GRENADE), &far);
    EXPECT_EQ(barks.FindSpeaker(BARK_SPOTTED), &officer);
    EXPECT_EQ(barks.FindSpeaker(BARK_UNLISTED), nullptr);

    CScriptManager* host = CScriptManager::GetInstance();
    ASSERT_NE(host, nullptr);
    // The speaker named by id is found in the active zones.
    CZone& zone = *new CZone;
    level.GetZoneManager()->AddZone(&zone);
    zone.AddActiveRef();
    far.SetId(11);
    far.SetZone(&zone);
    level.PreUpdate();
    const std::string text = "PlayNPCBark(8, -1) PlayNPCBark(1, 77) PlayNPCBark(1, 11)";
    ASSERT_EQ(host->LoadChunk(text.data(), text.size(), "test", true), 0);
    ASSERT_EQ(sound.played.size(), 1u) << "a speaker id without an object, then the channel rests";
    EXPECT_EQ(sound.played[0], 3);
    EXPECT_EQ(sound.where[0].Y, 5.0f);
    Advance(1300);
    const std::string second = "DisableAiNPCBarks() PlayNPCBark(1, 11)";
    ASSERT_EQ(host->LoadChunk(second.data(), second.size(), "test", true), 0);
    EXPECT_TRUE(barks.AreAiBarksOff());
    ASSERT_EQ(sound.played.size(), 2u);
    EXPECT_EQ(sound.where[1].Y, 5.0f) << "the named speaker";
    const std::string third = "EnableAiNPCBarks()";
    ASSERT_EQ(host->LoadChunk(third.data(), third.size(), "test", true), 0);
    EXPECT_FALSE(barks.AreAiBarksOff());
}

} // namespace
} // namespace tests
