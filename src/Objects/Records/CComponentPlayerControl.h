#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>

// Type id 57: the player's control tuning (173 bytes), from template 15 in a single-player game, 1003 in a
// multiplayer game and 6001 in multiplayer game mode 7.
class CComponentPlayerControl : public TComponentData<CComponentPlayerControl, 57> {
public:
    int32_t value1 = 0;
    int32_t value2 = 0;
    std::array<float, 4> values1{};
    int32_t value3 = 0;
    std::array<float, 4> values2{};
    bool flag1 = false;
    std::array<float, 10> values3{};
    bool flag2 = false;
    bool flag3 = false;
    std::array<float, 5> values4{};
    bool flag4 = false;
    std::array<float, 8> values5{};
    bool flag5 = false;
    std::array<float, 8> values6{};

    static constexpr auto Fields() {
        using C = CComponentPlayerControl;
        return RecordFields<&C::value1, &C::value2, &C::values1, &C::value3, &C::values2, &C::flag1, &C::values3,
                            &C::flag2, &C::flag3, &C::values4, &C::flag4, &C::values5, &C::flag5, &C::values6>();
    }
};
