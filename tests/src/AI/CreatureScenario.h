#pragma once

// The walking creatures' life in a level, frame by frame at 33 ms with a fixed seed: the player stands far off while
// the creature patrols, comes within sight so that it closes in, steps back 10 along its heading so that it leaps,
// and kills it with one blow of damage. The creature moves by its own walk and run from start to end: only the player
// is placed by hand. The log of its changes, and of where it stands after each step, is the same in every run.
#include "Math/GameRandom.h"
#include "Objects/CGameObject.h"
#include "Player/TDamageInfo.h"

#include "tests/src/AI/SpiderTestWorld.h"

#include "vantor/core/vector3d.h"

#include <functional>
#include <string>
#include <vector>

namespace tests {

// How long each step of the scenario lasts (frames), the kind of the killing blow, and what else happens in the level
// (each before the frame of its number, counted from the start).
struct SCreatureScenario {
    struct SEvent {
        int frame = 0;
        std::function<void()> action;
    };
    int patrolFrames = 0;
    int closeInFrames = 0;
    int leapFrames = 0;
    int dyingFrames = 40;
    int32_t deathKind = 0;
    std::vector<SEvent> events;
};

// What a scenario left: its log (ending "dead" or "alive") and where the creature stood after patrolling and after
// closing in.
struct SCreatureScenarioResult {
    std::vector<std::string> lines;
    vantor::core::vector3df patrolled;
    vantor::core::vector3df closedIn;

    std::string Joined() const {
        std::string all;
        for (const std::string& line : lines) {
            all += line + "\n";
        }
        return all;
    }
    bool Has(const std::string& text) const { return Joined().find(text) != std::string::npos; }
};

// Plays the scenario on the creature that make() places at the origin (the player then stands at (0, 80)); rowOf
// names the row its action layer plays. The caller destroys the creature afterwards.
template <class Creature, class MakeCreature, class RowOf>
SCreatureScenarioResult PlayCreatureScenario(CGameObject& player, const SCreatureScenario& steps, MakeCreature&& make,
                                             RowOf&& rowOf) {
    SetRandomSeed(20);
    player.SetHealth(1000.0f);
    player.SetPosition({0.0f, 80.0f, 0.0f});
    Creature& creature = make();
    CGameObject& object = *creature.GetOwner();
    SCreatureLog log;
    SCreatureScenarioResult result;
    int frame = 0;
    const auto run = [&](int frames) {
        for (int i = 0; i < frames; ++i, ++frame) {
            for (const SCreatureScenario::SEvent& event : steps.events) {
                if (event.frame == frame) {
                    event.action();
                }
            }
            player.PreUpdate();
            object.PreUpdate();
            object.Update(33);
            log.Note(frame, creature.GetMode(), creature.GetState(), rowOf(creature), player);
        }
        log.NotePosition(frame, object);
    };
    // Patrolling towards its patrol point, the player far away.
    run(steps.patrolFrames);
    result.patrolled = object.GetPosition();
    // The player comes within sight: it spots him and closes in.
    player.SetPosition({0.0f, 20.0f, 0.0f});
    run(steps.closeInFrames);
    result.closedIn = object.GetPosition();
    // The player steps back 10 along its heading: it leaps at him.
    const vantor::core::vector3df away = object.GetPosition() + object.GetForwardAxis() * 10.0f;
    player.SetPosition({away.X, away.Y, 0.0f});
    run(steps.leapFrames);
    // One blow kills it.
    TDamageInfo blow;
    blow.amount = 500.0f;
    blow.kind = steps.deathKind;
    blow.source = &player;
    object.ApplyDamage(&blow, false, false);
    run(steps.dyingFrames);
    log.lines.push_back(object.IsDead() ? "dead" : "alive");
    result.lines = std::move(log.lines);
    return result;
}

} // namespace tests
