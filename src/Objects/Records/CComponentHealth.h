#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// A hurt animation.
struct CContainerAnimation {
    vantor::core::stringc name;
    float speed = 0.0f;

    static constexpr auto Fields() { return RecordFields<&CContainerAnimation::name, &CContainerAnimation::speed>(); }
};

// An animation of the further list.
struct CContainerAnimation_ {
    vantor::core::stringc name;
    float speed = 0.0f;

    static constexpr auto Fields() { return RecordFields<&CContainerAnimation_::name, &CContainerAnimation_::speed>(); }
};

// A death animation.
struct CContainerAnimation__ {
    vantor::core::stringc name;
    float speed = 0.0f;

    static constexpr auto Fields() {
        return RecordFields<&CContainerAnimation__::name, &CContainerAnimation__::speed>();
    }
};

// A hurt sound file.
struct CContainerSounds {
    vantor::core::stringc file;

    static constexpr auto Fields() { return RecordFields<&CContainerSounds::file>(); }
};

// A death sound file.
struct CContainerSounds_ {
    vantor::core::stringc file;

    static constexpr auto Fields() { return RecordFields<&CContainerSounds_::file>(); }
};

// A head-shot death sound file.
struct CContainerSounds__ {
    vantor::core::stringc file;

    static constexpr auto Fields() { return RecordFields<&CContainerSounds__::file>(); }
};

// A scene node covered by the effect materials.
struct CContainerNodes {
    vantor::core::stringc node;

    static constexpr auto Fields() { return RecordFields<&CContainerNodes::node>(); }
};

// A power-up that a killed object may drop.
struct CContainerPowerUp {
    int32_t templateId = 0;
    int32_t weight = 0;

    static constexpr auto Fields() {
        return RecordFields<&CContainerPowerUp::templateId, &CContainerPowerUp::weight>();
    }
};

// A particle effect played at hits.
struct CContainerBulletEffect {
    vantor::core::stringc effect;
    int32_t type = 0;
    bool whenAlive = false;
    bool whenDead = false;

    static constexpr auto Fields() {
        return RecordFields<&CContainerBulletEffect::effect, &CContainerBulletEffect::type,
                            &CContainerBulletEffect::whenAlive, &CContainerBulletEffect::whenDead>();
    }
};

// Type id 17: the health of an object that can be hurt.
class CComponentHealth : public TComponentData<CComponentHealth, 17> {
public:
    // Before the difficulty factor (single player)
    float maxHealth = 0.0f;
    bool keepCorpse = false;
    // Maximum health in a multiplayer session when above 0
    float multiplayerHealth = 0.0f;
    // Milliseconds; a negative value switches kind-7 paralysis off
    int32_t flashDuration = 0;
    // Milliseconds
    int32_t hurtCooldown = 0;
    std::vector<CContainerAnimation> hurtAnimations;
    std::vector<CContainerSounds> hurtSoundFiles;
    std::vector<CContainerAnimation_> extraAnimations;
    std::vector<CContainerAnimation__> deathAnimations;
    std::vector<CContainerSounds_> deathSoundFiles;
    std::vector<CContainerSounds__> headShotDeathSoundFiles;
    vantor::core::stringc hurtPointFile;
    vantor::core::stringc hurtPointMaterialName;
    vantor::core::stringc deathFadeFile;
    vantor::core::stringc deathFadeMaterialName;
    vantor::core::stringc flashFile;
    vantor::core::stringc flashMaterialName;
    std::vector<CContainerNodes> materialNodes;
    std::vector<CContainerPowerUp> powerUps;
    std::vector<CContainerBulletEffect> hitEffects;
    vantor::core::stringc deathSoundFile;

    static constexpr auto Fields() {
        return RecordFields<
            &CComponentHealth::maxHealth, &CComponentHealth::keepCorpse, &CComponentHealth::multiplayerHealth,
            &CComponentHealth::flashDuration, &CComponentHealth::hurtCooldown, &CComponentHealth::hurtAnimations,
            &CComponentHealth::hurtSoundFiles, &CComponentHealth::extraAnimations, &CComponentHealth::deathAnimations,
            &CComponentHealth::deathSoundFiles, &CComponentHealth::headShotDeathSoundFiles,
            &CComponentHealth::hurtPointFile, &CComponentHealth::hurtPointMaterialName,
            &CComponentHealth::deathFadeFile, &CComponentHealth::deathFadeMaterialName, &CComponentHealth::flashFile,
            &CComponentHealth::flashMaterialName, &CComponentHealth::materialNodes, &CComponentHealth::powerUps,
            &CComponentHealth::hitEffects, &CComponentHealth::deathSoundFile>();
    }
};
