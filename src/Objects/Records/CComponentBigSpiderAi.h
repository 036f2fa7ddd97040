#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>
#include <vector>

// A sound of the big spider.
struct CContainerSound_________ {
    vantor::core::stringc sound;

    static constexpr auto Fields() { return RecordFields<&CContainerSound_________::sound>(); }
};

// Type id 85: the big spider AI.
class CComponentBigSpiderAi : public TComponentData<CComponentBigSpiderAi, 85> {
public:
    std::array<float, 9> values1{};
    bool flag = false;
    std::array<float, 6> values2{};
    std::vector<CContainerSound_________> sounds;

    static constexpr auto Fields() {
        using C = CComponentBigSpiderAi;
        return RecordFields<&C::values1, &C::flag, &C::values2, &C::sounds>();
    }
};
