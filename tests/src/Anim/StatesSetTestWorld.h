/*
 * Lets a test describe states, clips and events in a few lines, run them on a real game object and
 * compare what happened with plain records. Rows come from State and get their events from
 * AddGameEvents and AddSoundEvents; Table collects them, and Make writes the clip database, adds
 * the components and activates the object. Step then drives the updates, while StateListener and
 * RecordingSoundManager keep messages and sound calls in the order they arrive. Rows, events and
 * filters must be complete before Make, which reads them once while building the object.
 */
#pragma once

// An animated object with a state set, as weapons and actors have them: the animation component plays clips of
// a database written at test time, the state set switches its states, and a listener records what the two tell.
#include <cmath>
#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Math/GameRandom.h"
#include "Objects/Records/CComponentStateSet.h"
#include "Render/CEffectsManager.h"
#include "Render/CVeskSceneManager.h"
#include "Sound/CSoundManager.h"

#include "tests/src/Anim/AnimatedObjectData.h"
#include "tests/src/Objects/ComponentWorldFixture.h"
#include "tools/render/EffectLibraryWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tests {

// A sound manager that knows a few names and records what it is asked; an emitter plays until stopped or paused.
class RecordingSoundManager : public CSoundManager {
public:
    // One recorded call. For "play" the field fadeMs holds the loop argument instead of a fade
    // time; for "stop", "pause" and "resume" it is in milliseconds.
    struct SCall {
        std::string what;
        int32_t soundId;
        int32_t emitter;
        int fadeMs;
    };

    int32_t GetSoundId(const std::string& name) const override {
        const auto found = ids.find(name);
        return found != ids.end() ? found->second : -1;
    }
    // Emitters are numbered 1, 2, 3 and so on in the order of the plays. positions grows only
    // here, so positions[i] belongs to the play that got emitter i + 1, not to calls[i].
    int64_t PlaySound3D(int32_t soundId, const vantor::core::vector3df& position, int loop, int /*flags*/) override {
        const int32_t emitter = ++m_emitters;
        playing.insert(emitter);
        calls.push_back({"play", soundId, emitter, loop});
        positions.push_back(position);
        return emitter;
    }
    bool IsSoundPlaying(int32_t /*soundId*/, int64_t emitter) const override {
        return playing.count(static_cast<int32_t>(emitter)) != 0;
    }
    // The call is recorded even when the emitter is not playing, since erasing a missing key does
    // nothing. A test can therefore notice a needless second stop.
    void StopSound(int32_t soundId, int64_t emitter, int fadeMs) override {
        playing.erase(static_cast<int32_t>(emitter));
        calls.push_back({"stop", soundId, static_cast<int32_t>(emitter), fadeMs});
    }
    void PauseSound(int32_t soundId, int64_t emitter, int fadeMs) override {
        playing.erase(static_cast<int32_t>(emitter));
        calls.push_back({"pause", soundId, static_cast<int32_t>(emitter), fadeMs});
    }
    void ResumeSound(int32_t soundId, int64_t emitter, float fadeSeconds) override {
        // The fade arrives in seconds here but in milliseconds in the other calls, so it is
        // converted before it is stored: 0.25 becomes 250. Rounding keeps a product just below a
        // whole number from losing a millisecond.
        const int fadeMs = static_cast<int>(std::lround(fadeSeconds * 1000.0f));
        playing.insert(static_cast<int32_t>(emitter));
        calls.push_back({"resume", soundId, static_cast<int32_t>(emitter), fadeMs});
    }
    int Count(const std::string& what) const {
        int count = 0;
        for (const SCall& call : calls) {
            count += call.what == what ? 1 : 0;
        }
        return count;
    }

    std::map<std::string, int32_t> ids{{"shot", 7}, {"shell", 8}, {"click", 9}};
    std::set<int32_t> playing;
    std::vector<SCall> calls;
    std::vector<vantor::core::vector3df> positions;

private:
    // Counts up only, so the number of a stopped emitter is not given out again and 0 is never an
    // emitter.
    int32_t m_emitters = 0;
};

// Records the messages of the state set and the animation: 9 as {id, value, layer}, 17 and 0.
class StateListener : public IComponent {
public:
    // What a, b and c mean depends on the message: id, value and layer for a track event, the
    // layer alone for a state end, clip and layer for an ended clip. Unused fields are 0, so whole
    // records can be compared with ==.
    struct SMessage {
        int message;
        int32_t a;
        int32_t b;
        int32_t c;
        bool operator==(const SMessage& other) const {
            return message == other.message && a == other.a && b == other.b && c == other.c;
        }
    };

    explicit StateListener(CGameObject* owner) : IComponent(owner) {}
    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return 60; }
    // The message number decides which type parameter is cast to, so each branch must match what
    // the sender passes. Other messages return early and reach neither the list nor react.
    void OnMessage(int message, void* parameter) override {
        if (message == CStatesSetComponent::kMessageTrackEvent) {
            const auto* event = static_cast<const CStatesSetComponent::STrackEvent*>(parameter);
            messages.push_back({message, event->id, event->value, event->layer});
        } else if (message == CStatesSetComponent::kMessageStateEnd) {
            messages.push_back({message, static_cast<const CStatesSetComponent::SStateEnd*>(parameter)->layer, 0, 0});
        } else if (message == CAnimationComponent::kMessageClipEnded) {
            const auto* end = static_cast<const SClipEndInfo*>(parameter);
            messages.push_back({message, end->clip, end->layer, 0});
        } else {
            return;
        }
        // The message is already stored when react runs, so a callback that counts messages
        // includes the current one. Messages caused by the callback are stored after it.
        if (react) {
            react(messages.back());
        }
    }
    // Without the second argument, messages are counted whatever their a is; -1000 serves as the
    // mark for that. Count(9, 5) counts only the track events with id 5.
    int Count(int message, int32_t a = -1000) const {
        int count = 0;
        for (const SMessage& m : messages) {
            count += m.message == message && (a == -1000 || m.a == a) ? 1 : 0;
        }
        return count;
    }

    std::vector<SMessage> messages;
    std::function<void(const SMessage&)> react;
};

// A state of the table: its name, clip variants (name and speed) and the rest at their simple values.
inline CContainerState State(const char* name, std::vector<std::pair<const char*, float>> variants, bool loop = false,
                             int32_t next = -1) {
    CContainerState state;
    state.name = name;
    state.loop = loop;
    state.nextState = next;
    state.repeatMin = 1;
    // Variants keep the order of the list, so the variant index of AddGameEvents is the position
    // in it.
    for (const auto& [clip, speed] : variants) {
        CContainerStateAnimation variant;
        variant.clip = clip;
        variant.speed = speed;
        state.animations.push_back(variant);
    }
    return state;
}

// Without an end the event lasts one millisecond: GameEvent(100, 5, 1) runs from 100 to 101, while
// a fourth argument of 300 is kept as the end.
inline CContainerTrackEvent GameEvent(int32_t start, int32_t id, int32_t value, int32_t end = -1) {
    CContainerTrackEvent event;
    event.start = start;
    event.end = end < 0 ? start + 1 : end;
    event.id = id;
    event.value = value;
    return event;
}

// Each call appends a new track, so two calls give two tracks and not one longer one. The variant
// must already exist, as the index is not checked.
inline void AddGameEvents(CContainerState& state, std::vector<CContainerTrackEvent> events, size_t variant = 0) {
    CContainerTracks_GameEvent track;
    track.events = std::move(events);
    state.animations[variant].gameEventTracks.push_back(track);
}

inline CContainerTrackEvent_ SoundEvent(int32_t start, std::vector<const char*> names, bool play = true) {
    CContainerTrackEvent_ event;
    event.start = start;
    event.end = start + 1;
    event.play = play;
    event.chance = 100;
    event.fadeMs = 250;
    for (const char* name : names) {
        event.sounds.push_back({name});
    }
    return event;
}

// The track goes to the first variant, so the state needs at least one clip.
inline void AddSoundEvents(CContainerState& state, std::vector<CContainerTrackEvent_> events) {
    CContainerTracks_Sound track;
    track.events = std::move(events);
    state.animations[0].soundTracks.push_back(track);
}

class StatesSetWorldTest : public ComponentWorldTest {
protected:
    void SetUp() override {
        ComponentWorldTest::SetUp();
        // Both random sources are seeded afresh for each test, so random picks do not depend on
        // which tests ran before.
        SetRandomSeed(20261215u);
        CStatesSetComponent::SeedSoundPicks(1u);
        SetSceneManager(&sceneManager);
        const std::string library = tools::WriteEffectLibraryWithEmitters({"flash", "smoke"});
        // A failed assertion leaves SetUp at once, so the pools are not set up without a loaded
        // library.
        ASSERT_TRUE(effectsManager.LoadLibrary(reinterpret_cast<const uint8_t*>(library.data()), library.size()));
        level.InitEffectPools();
    }
    void TearDown() override {
        // The objects go first, while the pools and the scene manager still exist. The global
        // scene manager is reset because it points at a member that ends with the fixture.
        objects.clear();
        level.DestroyPools();
        SetSceneManager(nullptr);
        ComponentWorldTest::TearDown();
    }

    // An object whose animation plays the clips (each from 0 ms to its length) and whose state set has the table.
    CStatesSetComponent& Make(const CComponentStateSet& table,
                              const std::vector<std::pair<const char*, int32_t>>& clips = Clips(),
                              const std::string& treeText = "") {
        std::vector<SClipBounds> bounds;
        for (const auto& [name, length] : clips) {
            bounds.push_back({name, 0, length});
        }
        // The counter gives each object its own files, so a second Make in one test does not
        // overwrite the data of the first.
        const std::string file = "states" + std::to_string(++m_files) + ".bdae";
        WriteData(file, tools::WriteAnimationDatabase(ClipAnimation(bounds)));
        CComponentAnimated data = AnimatedData(file);
        data.filters = animationFilters;
        if (!treeText.empty()) {
            WriteData(file + ".xml", treeText);
            data.treeFile = (file + ".xml").c_str();
        }
        object = &MakeObject();
        // data ends with this function and the component is given a pointer, so the pointer is
        // taken from the result of Keep.
        animation = AddComponent<CAnimationComponent>(*object, COMPONENT_ANIMATED, &Keep(data));
        states = AddComponent<CStatesSetComponent>(*object, COMPONENT_STATE_SET, &Keep(table));
        listener = new StateListener(object);
        object->AddComponent(listener);
        // Listeners are registered before Init and SetActive, so messages sent during the start
        // are recorded too.
        states->GetTrackEventListeners().Add(listener);
        states->GetStateEndListeners().Add(listener);
        animation->AddEndListener(listener);
        object->Init(nullptr);
        object->SetActive(true);
        return *states;
    }
    // Make, with the table's state-tree file written from the text.
    CStatesSetComponent& MakeWithStateTree(CComponentStateSet table,
                                           const std::vector<std::pair<const char*, int32_t>>& clips,
                                           const std::string& treeText, const std::string& stateTreeText) {
        // table is a copy, so the caller's table keeps its own stateTreeFile. The counter moves
        // here and again in Make: the first object gets statetree1.xml and states2.bdae.
        const std::string name = "statetree" + std::to_string(++m_files) + ".xml";
        WriteData(name, stateTreeText);
        table.stateTreeFile = name.c_str();
        return Make(table, clips, treeText);
    }
    static CComponentStateSet Table(std::vector<CContainerState> rows, int32_t defaultState = 0) {
        CComponentStateSet table;
        table.defaultState = defaultState;
        table.states = std::move(rows);
        return table;
    }
    // Frames of the given length, as the level runs the object.
    void Step(int elapsedMs, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            object->Update(elapsedMs);
        }
    }
    int Clip(const char* name) const { return animation->FindClip(name); }

    // The clips and their lengths in ms.
    static std::vector<std::pair<const char*, int32_t>> Clips() {
        return {{"idle", 1000}, {"fire", 500}, {"reload", 800}, {"a", 300}, {"b", 300}, {"c", 300}};
    }

    // The mixer filters of the animation data of the objects Make builds.
    std::vector<CContainerFilter> animationFilters;
    CVeskSceneManager sceneManager{nullptr, nullptr, nullptr};
    CEffectsManager effectsManager;
    RecordingSoundManager sound;
    // These point to the parts of the object built last. A test with two objects must save the
    // first pointers before the second Make; Step and Clip follow the last object too.
    CGameObject* object = nullptr;
    CAnimationComponent* animation = nullptr;
    CStatesSetComponent* states = nullptr;
    StateListener* listener = nullptr;

private:
    int m_files = 0;
};

} // namespace tests
