#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// A sound name for walking.
struct CContainerWalk {
    vantor::core::stringc sound;

    static constexpr auto Fields() { return RecordFields<&CContainerWalk::sound>(); }
};

// A sound name for running.
struct CContainerRun {
    vantor::core::stringc sound;

    static constexpr auto Fields() { return RecordFields<&CContainerRun::sound>(); }
};

// A sound name for jumping.
struct CContainerJump_ {
    vantor::core::stringc sound;

    static constexpr auto Fields() { return RecordFields<&CContainerJump_::sound>(); }
};

// A sound name for landing.
struct CContainerLand {
    vantor::core::stringc sound;

    static constexpr auto Fields() { return RecordFields<&CContainerLand::sound>(); }
};

// A sound name for rolling.
struct CContainerRoll {
    vantor::core::stringc sound;

    static constexpr auto Fields() { return RecordFields<&CContainerRoll::sound>(); }
};

// A sound name for falling.
struct CContainerFall {
    vantor::core::stringc sound;

    static constexpr auto Fields() { return RecordFields<&CContainerFall::sound>(); }
};

// A sound name for rushing.
struct CContainerRush {
    vantor::core::stringc sound;

    static constexpr auto Fields() { return RecordFields<&CContainerRush::sound>(); }
};

// One footstep sound set of an actor.
struct CContainerStepsSounds {
    int32_t key = 0;
    std::vector<CContainerWalk> walk;
    std::vector<CContainerRun> run;
    std::vector<CContainerJump_> jump;
    std::vector<CContainerLand> land;
    std::vector<CContainerRoll> roll;
    std::vector<CContainerFall> fall;
    std::vector<CContainerRush> rush;

    static constexpr auto Fields() {
        using C = CContainerStepsSounds;
        return RecordFields<&C::key, &C::walk, &C::run, &C::jump, &C::land, &C::roll, &C::fall, &C::rush>();
    }
};

// Type id 90: an actor's footstep sound sets; the behaviour turns each name into a sound id.
class CComponentActorSounds : public TComponentData<CComponentActorSounds, 90> {
public:
    std::vector<CContainerStepsSounds> soundSets;

    static constexpr auto Fields() { return RecordFields<&CComponentActorSounds::soundSets>(); }
};
