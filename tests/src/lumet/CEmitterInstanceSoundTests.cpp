// Emitter sounds: chosen and started when the emission (re)starts, moved with the node, paused, resumed and
// stopped through the sound manager.
#include <cmath>
#include "lumet/CEmitterInstance.h"

#include "Sound/CSoundManager.h"

#include "tests/src/lumet/EmitterTestScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using lumet::CEmitterInstance;
using vantor::Ptr;
using vantor::core::vector3df;

// A sound manager that knows "fire" (id 1) and "crackle" (id 2), logs what emitters ask and plays each sound
// until it is stopped or ended by the test.
class RecordingSounds : public CSoundManager {
public:
    // -1 stands for a name without a sound.
    int32_t GetSoundId(const std::string& name) const override {
        return name == "fire" ? 1 : name == "crackle" ? 2 : -1;
    }
    // One flag and one serial model a single sound at a time: a new start makes the earlier handle
    // stale, so IsSoundPlaying answers false for it.
    int64_t PlaySound3D(int32_t soundId, const vector3df& position, int loop, int fadeIn) override {
        log.push_back("play " + std::to_string(soundId) + " loop " + std::to_string(loop) + " fade " +
                      std::to_string(fadeIn));
        lastPosition = position;
        playing = true;
        // Counting up before the return makes the first handle 1, which the "#1" in a later stop
        // entry relies on.
        ++serial;
        return serial;
    }
    bool IsSoundPlaying(int32_t /*soundId*/, int64_t emitter) const override { return playing && emitter == serial; }
    // Moves are left out of the log, so the tests can count its entries however often a node
    // updates its sound.
    void SetSoundPosition(int32_t /*soundId*/, int64_t /*emitter*/, const vector3df& position) override {
        lastPosition = position;
    }
    void StopSound(int32_t soundId, int64_t emitter, int fadeMs) override {
        log.push_back("stop " + std::to_string(soundId) + " #" + std::to_string(emitter) + " fade " +
                      std::to_string(fadeMs));
        playing = false;
    }
    // The playing flag stays set, so a paused sound does not look like one that has ended.
    void PauseSound(int32_t soundId, int64_t /*emitter*/, int fadeMs) override {
        log.push_back("pause " + std::to_string(soundId) + " fade " + std::to_string(fadeMs));
    }
    void ResumeSound(int32_t soundId, int64_t /*emitter*/, float fadeSeconds) override {
        // The fade arrives in seconds here but in milliseconds elsewhere. Rounding keeps the log
        // in one unit: 0.25 s becomes 250.
        const int fadeMs = static_cast<int>(std::lround(fadeSeconds * 1000.0f));
        log.push_back("resume " + std::to_string(soundId) + " fade " + std::to_string(fadeMs));
    }

    std::vector<std::string> log;
    vector3df lastPosition;
    // Public so that a test can clear it and let a sound end without a stop request.
    bool playing = false;
    int32_t serial = 0;
};

class EmitterSoundTest : public ::testing::Test {
protected:
    // Both entries differ in name alone, so whichever one the node picks, a test sees the same
    // settings and just another id.
    Ptr<CEmitterInstance> WithSounds(bool loop) {
        const Ptr<CEmitterInstance> node = world.Add({1.0f, 2.0f, 3.0f});
        node->AddSound({"fire", loop, 10, 0, 250});
        node->AddSound({"crackle", loop, 10, 0, 250});
        return node;
    }

    // Declared before the world so that it is destroyed after it: emitters stop their sounds when
    // they go and still need the manager then.
    RecordingSounds sounds;
    vesk::test::EmitterScene world;
};

TEST_F(EmitterSoundTest, EntriesTakeTheirIdsAndNothingPlaysBeforeTheFirstRestart) {
    const Ptr<CEmitterInstance> node = WithSounds(true);
    // An entry with an unknown name is kept in the list and marked by its id of -1.
    node->AddSound({"unknown"});
    ASSERT_EQ(node->GetSounds().size(), 3u);
    EXPECT_EQ(node->GetSounds()[1].soundId, 2);
    EXPECT_EQ(node->GetSounds()[2].soundId, -1);
    EXPECT_TRUE(sounds.log.empty());
    // A fixed seed makes the random choice among the three entries the same on each run.
    lumet::SeedEmitterRand(7);
    node->Restart(false);
    ASSERT_EQ(sounds.log.size(), 1u);
    const lumet::EISound& chosen = node->GetSounds()[static_cast<size_t>(node->GetCurrentSound())];
    // The expected text is built from the entry the node chose, so the check does not depend on
    // which of the known sounds it was.
    EXPECT_EQ(sounds.log[0], "play " + std::to_string(chosen.soundId) + " loop " + (chosen.loop ? "1" : "0") +
                                 " fade " + std::to_string(chosen.fadeIn));
    EXPECT_EQ(sounds.lastPosition, vector3df(1.0f, 2.0f, 3.0f));
    // A restart without reset while it plays starts nothing more.
    node->Restart(false);
    EXPECT_EQ(sounds.log.size(), 1u);
}

TEST_F(EmitterSoundTest, APlayingSoundFollowsPausesAndStopsWithItsNode) {
    const Ptr<CEmitterInstance> node = WithSounds(true);
    node->Restart(false);
    node->setPosition({5.0f, 0.0f, 0.0f});
    node->setVisible(false); // followed while hidden too
    node->onAnimate(33.0f);
    EXPECT_EQ(sounds.lastPosition, vector3df(5.0f, 0.0f, 0.0f));
    node->setVisible(true);

    // Read before the reset below, because that restart chooses anew and the stop entry must name
    // the old sound.
    const int32_t id = node->GetSounds()[static_cast<size_t>(node->GetCurrentSound())].soundId;
    node->SetPaused(true);
    node->SetPaused(false);
    // The start, the pause and the resume. Following the node added no entry.
    ASSERT_EQ(sounds.log.size(), 3u);
    EXPECT_EQ(sounds.log[1], "pause " + std::to_string(id) + " fade 0");
    EXPECT_EQ(sounds.log[2], "resume " + std::to_string(id) + " fade 0");

    // Restart with reset stops it at once, then starts a new choice.
    node->Restart(true);
    ASSERT_EQ(sounds.log.size(), 5u);
    EXPECT_EQ(sounds.log[3], "stop " + std::to_string(id) + " #1 fade 0");
    // The new choice may be either entry, so just the kind of request is compared.
    EXPECT_EQ(sounds.log[4].substr(0, 4), "play");
    // The second start has handed out handle 2, and the node must have replaced the stale 1 with
    // it.
    EXPECT_EQ(node->GetSoundEmitter(), 2);
}

TEST_F(EmitterSoundTest, AnEndedSoundIsForgottenAndTheNextCycleStartsAnother) {
    const Ptr<CEmitterInstance> node = WithSounds(false);
    node->SetDurationMin(100);
    node->SetDurationMax(100);
    node->SetRepeatDelayMin(100);
    node->SetRepeatDelayMax(100);
    // The restart comes after the bounds are set, so that the cycle under test draws its duration
    // from them.
    node->Restart(true);
    sounds.playing = false; // the one-shot sound ends by itself
    // The node finds out that the sound has ended when it is animated, and then drops its choice
    // to -1.
    node->onAnimate(50.0f);
    EXPECT_EQ(node->GetCurrentSound(), -1);
    // With the frame above this makes 350 ms: enough for 100 ms of emission, the 100 ms pause and
    // one restart, but short of the 400 ms or more a second repeat would take.
    for (int i = 0; i < 6; ++i) {
        node->onAnimate(50.0f);
    }
    std::vector<std::string> plays;
    for (const std::string& entry : sounds.log) {
        // Other requests may stand between the starts, so the plays are picked out before
        // counting.
        if (entry.substr(0, 4) == "play") {
            plays.push_back(entry);
        }
    }
    EXPECT_EQ(plays.size(), 2u); // the start and the repeat
}

TEST_F(EmitterSoundTest, DestroyingAnEmitterStopsItsSound) {
    Ptr<CEmitterInstance> node = WithSounds(true);
    node->Restart(false);
    node->remove();
    // remove takes the node out of the scene and this lets go of the test's own reference. The log
    // is read after both, when the emitter is gone.
    node = nullptr;
    ASSERT_EQ(sounds.log.size(), 2u);
    EXPECT_EQ(sounds.log[1].substr(0, 4), "stop");
}

} // namespace
