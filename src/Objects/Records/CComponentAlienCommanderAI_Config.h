#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 34: configures the alien commander AI (type 33).
class CComponentAlienCommanderAI_Config : public TComponentData<CComponentAlienCommanderAI_Config, 34> {
public:
    // Begins invisible, without a fade.
    bool startsCloaked = false;
    // Chooses no movement (idles instead), and damage does not make it cloak.
    bool stationary = false;

    static constexpr auto Fields() {
        return RecordFields<&CComponentAlienCommanderAI_Config::startsCloaked,
                            &CComponentAlienCommanderAI_Config::stationary>();
    }
};
