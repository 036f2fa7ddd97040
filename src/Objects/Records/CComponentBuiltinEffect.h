/*
 * Holds a particle effect's settings as a record of varying length, because two of its five fields
 * are strings.
 */
#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 174: a particle effect placed by the editor.
class CComponentBuiltinEffect : public TComponentData<CComponentBuiltinEffect, 174> {
public:
    vantor::core::stringc effect;
    int32_t value = 0;
    vantor::core::stringc node;
    bool flag1 = false;
    bool flag2 = false;

    // The length of effect decides where value and the fields after it lie in the stream.
    static constexpr auto Fields() {
        return RecordFields<&CComponentBuiltinEffect::effect, &CComponentBuiltinEffect::value,
                            &CComponentBuiltinEffect::node, &CComponentBuiltinEffect::flag1,
                            &CComponentBuiltinEffect::flag2>();
    }
};
