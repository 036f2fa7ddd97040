/*
 * Holds a terrain's settings as four ints, a float and a string.
 */
#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 173: a terrain.
class CComponentBuiltinTerrain : public TComponentData<CComponentBuiltinTerrain, 173> {
public:
    int32_t value1 = 0;
    int32_t value2 = 0;
    int32_t value3 = 0;
    int32_t value4 = 0;
    float value5 = 0.0f;
    vantor::core::stringc name;

    // The five numbers take 20 bytes at fixed offsets; name comes last, so its varying length
    // moves none of them.
    static constexpr auto Fields() {
        return RecordFields<&CComponentBuiltinTerrain::value1, &CComponentBuiltinTerrain::value2,
                            &CComponentBuiltinTerrain::value3, &CComponentBuiltinTerrain::value4,
                            &CComponentBuiltinTerrain::value5, &CComponentBuiltinTerrain::name>();
    }
};
