// Sound emitters: the sound drawn at Init, the range (inclusive), pause and resume as the player leaves and
// returns, paralysis, death and the unloading of the scene node, through a sound manager that records calls.
#include <cmath>
#include "Objects/CSoundEmitterComponent.h"

#include "Events/GameEvents.h"
#include "Math/GameRandom.h"
#include "Objects/Records/CComponentSoundEmitter.h"
#include "Player/CHealthComponent.h"

#include "tests/src/Objects/ComponentWorldFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vantor::core::vector3df;

// Knows "a", "b" and "c" as ids 0, 1 and 2; logs every emitter call and keeps whether the emitter plays.
class SoundLog : public CSoundManager {
public:
    // Any other name, the empty one included, gives -1. The size test comes first so that name[0]
    // is only read when there is a character.
    int32_t GetSoundId(const std::string& name) const override {
        return name.size() == 1 && name[0] >= 'a' && name[0] <= 'c' ? name[0] - 'a' : -1;
    }
    // The position is cut to a whole number to keep the log text simple, and the returned 7 is a
    // fixed handle that the other methods ignore.
    int64_t PlaySound3D(int32_t soundId, const vector3df& position, int loop, int /*flags*/) override {
        calls.push_back("play " + std::to_string(soundId) + " loop " + std::to_string(loop) + " at " +
                        std::to_string(static_cast<int>(position.X)));
        playing = true;
        return 7;
    }
    // One flag serves all emitters, so a test that makes several must leave it in a fitting state
    // for the next.
    bool IsSoundPlaying(int32_t /*soundId*/, int64_t /*emitter*/) const override { return playing; }
    void PauseSound(int32_t /*soundId*/, int64_t /*emitter*/, int fadeMs) override {
        calls.push_back("pause " + std::to_string(fadeMs));
        playing = false;
    }
    void ResumeSound(int32_t /*soundId*/, int64_t /*emitter*/, float fadeSeconds) override {
        // Resume takes its fade in seconds while pause and stop take milliseconds. The log
        // converts to milliseconds, and rounding keeps a float error from turning 300 into 299.
        const int fadeMs = static_cast<int>(std::lround(fadeSeconds * 1000.0f));
        calls.push_back("resume " + std::to_string(fadeMs));
        playing = true;
    }
    void StopSound(int32_t /*soundId*/, int64_t /*emitter*/, int fadeMs) override {
        calls.push_back("stop " + std::to_string(fadeMs));
        playing = false;
    }
    void SetSoundVelocity(int32_t /*soundId*/, int64_t /*emitter*/, const vector3df& value) override {
        // Velocity is stored apart from the call list, so that the checks for an empty log are not
        // upset by velocity updates.
        velocity = value;
    }
    // Hands over the calls made since the last Take and leaves the log empty, so each check sees
    // just its own steps. The playing flag is left alone.
    std::vector<std::string> Take() {
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }

    std::vector<std::string> calls;
    bool playing = false;
    vector3df velocity;
};

class CSoundEmitterComponentTest : public tests::ComponentWorldTest {
protected:
    void SetUp() override {
        // The base set-up comes first; the player made after it is the one Frame moves through the
        // level.
        ComponentWorldTest::SetUp();
        CGameObject& player = MakeObject(15);
        MakePlayer(player);
    }
    // Builds a looping emitter on object 12 and brings it to the point where a Frame can start it:
    // record, health, emitter, Init, then the node load. The default sound "b" has id 1, which is
    // why the logs say "play 1".
    CSoundEmitterComponent* MakeEmitter(std::vector<const char*> sounds = {"b"}, bool pauseWhenParalyzed = true) {
        CComponentSoundEmitter& record = Keep(CComponentSoundEmitter{});
        for (const char* name : sounds) {
            record.sounds.emplace_back(name);
        }
        record.loop = true;
        record.pauseWhenParalyzed = pauseWhenParalyzed;
        record.range = 10.0f;
        // The two fades differ so that the log shows which one was used: 300 for resuming, 200 for
        // pausing and stopping.
        record.resumeFadeMs = 300;
        record.fadeOutMs = 200;
        object = &MakeObject(4);
        object->SetId(12);
        object->SetActive(true);
        // The health behaviour comes first: the emitter joins its death listeners when made.
        health = new CHealthComponent(object);
        object->AddComponent(health);
        auto* emitter = AddComponent<CSoundEmitterComponent>(*object, CSoundEmitterComponent::kTypeId, &record);
        object->Init(nullptr);
        emitter->OnSceneNodeLoaded();
        Subscribe(*object);
        return emitter;
    }
    // The player at x, then one 100 ms frame of the emitter.
    void Frame(CSoundEmitterComponent& emitter, float playerX) {
        // The emitter is logged at x 0 unless a test moves it, so playerX doubles as the distance
        // held against the range of 10.
        level.GetPlayer()->SetPosition({playerX, 0.0f, 0.0f});
        emitter.Update(100);
    }

    SoundLog sound;
    CGameObject* object = nullptr;
    CHealthComponent* health = nullptr;
};

TEST_F(CSoundEmitterComponentTest, InitDrawsOneOfTheSoundsWithTheSharedGenerator) {
    SetRandomSeed(1234);
    const int expected = RandomInt(3);
    // Seeding again puts the generator back where the reference draw began, so Init must draw the
    // same number. The drawn index equals the sound id because "a", "b" and "c" are listed in id
    // order.
    SetRandomSeed(1234);
    CSoundEmitterComponent* emitter = MakeEmitter({"a", "b", "c"});
    EXPECT_EQ(emitter->GetSoundId(), expected);
    EXPECT_NE(GetRandomSeed(), 1234u) << "the draw stepped the shared seed";
}

TEST_F(CSoundEmitterComponentTest, LeavingPausesAndReturningResumesWithTheResumeFade) {
    CSoundEmitterComponent* emitter = MakeEmitter();
    Frame(*emitter, 11.0f);
    EXPECT_TRUE(sound.Take().empty()) << "out of range: nothing starts";
    Frame(*emitter, 10.0f); // exactly at Range counts as inside
    EXPECT_EQ(sound.Take(), std::vector<std::string>{"play 1 loop 1 at 0"});
    Frame(*emitter, 5.0f);
    EXPECT_TRUE(sound.Take().empty());
    Frame(*emitter, 20.0f);
    EXPECT_EQ(sound.Take(), std::vector<std::string>{"pause 200"});
    Frame(*emitter, 20.0f);
    EXPECT_TRUE(sound.Take().empty()) << "a paused emitter is not paused again";
    Frame(*emitter, 3.0f);
    EXPECT_EQ(sound.Take(), std::vector<std::string>{"resume 300"});

    // A one-shot sound that ended is asked to resume the same way.
    sound.playing = false;
    Frame(*emitter, 20.0f);
    Frame(*emitter, 3.0f);
    EXPECT_EQ(sound.Take(), std::vector<std::string>{"resume 300"});
}

TEST_F(CSoundEmitterComponentTest, TheEmitterFollowsItsObjectsVelocity) {
    CSoundEmitterComponent* emitter = MakeEmitter();
    // The old position must be stored before the move, as the velocity comes from the difference:
    // 1 unit over 0.1 s gives 10.
    object->StorePreviousPosition();
    object->SetPosition({1.0f, 0.0f, 0.0f});
    Frame(*emitter, 0.0f);
    EXPECT_FLOAT_EQ(sound.velocity.X, 10.0f) << "1 unit in 100 ms";
}

TEST_F(CSoundEmitterComponentTest, ParalysisPausesOnlyWhenTheDataAsksAndOnlyForItsOwner) {
    for (const bool pauseWhenParalyzed : {true, false}) {
        CSoundEmitterComponent* emitter = MakeEmitter({"a"}, pauseWhenParalyzed);
        Frame(*emitter, 0.0f);
        // Discards the play entry, leaving the log to the reactions to the events.
        sound.Take();
        global.PostEvent(EvParalyze(99));
        global.PostEvent(EvParalyze(12));
        global.PostEvent(EvUnParalyze(12));
        // The posted events are handled in this update, after all three are queued, with paralysis
        // of object 12 ahead of its release.
        global.Update();
        const std::vector<std::string> expected =
            pauseWhenParalyzed ? std::vector<std::string>{"pause 200", "resume 300"} : std::vector<std::string>{};
        EXPECT_EQ(sound.Take(), expected) << pauseWhenParalyzed;
        // Ends this round's sound and throws away the resulting stop entry, so the second round
        // begins with an empty log and nothing playing.
        emitter->OnSceneNodeUnloaded();
        sound.Take();
    }
}

TEST_F(CSoundEmitterComponentTest, SilentWithoutSoundsAndForGoodAfterDeath) {
    CSoundEmitterComponent* silent = MakeEmitter({});
    Frame(*silent, 0.0f);
    EXPECT_EQ(silent->GetSoundId(), -1);
    EXPECT_TRUE(sound.Take().empty());

    CSoundEmitterComponent* emitter = MakeEmitter();
    Frame(*emitter, 0.0f);
    EXPECT_TRUE(health->GetDeathListeners().HasType(CSoundEmitterComponent::kTypeId));
    emitter->OnMessage(CHealthComponent::kMessageDied, nullptr);
    // The player crosses the range border several times after the death. An emitter that could
    // still react would add pause, resume or play entries to the two expected below.
    for (const float x : {20.0f, 0.0f, 20.0f, 0.0f}) {
        Frame(*emitter, x);
    }
    EXPECT_EQ(sound.Take(), (std::vector<std::string>{"play 1 loop 1 at 0", "stop 200"}));

    // Unloading the node stops it too; loading it again lets it start anew.
    emitter->OnSceneNodeLoaded();
    // The load above came without an unload before it and still lifted the silence of death. The
    // sound begins with a new play, not a resume.
    Frame(*emitter, 0.0f);
    emitter->OnSceneNodeUnloaded();
    EXPECT_EQ(sound.Take(), (std::vector<std::string>{"play 1 loop 1 at 0", "stop 200"}));
}

} // namespace
