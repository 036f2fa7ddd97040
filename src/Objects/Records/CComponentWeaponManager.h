#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>
#include <vector>

// A scene-node name (multiplayer).
struct CContainerColorMaskNode {
    vantor::core::stringc node;

    static constexpr auto Fields() { return RecordFields<&CContainerColorMaskNode::node>(); }
};

// The aim assist of one aim-assist level.
struct CContainerAutoAimCoefs {
    std::array<float, 4> values1{};
    int32_t value1 = 0;
    int32_t value2 = 0;
    float value3 = 0.0f;
    int32_t value4 = 0;
    float value5 = 0.0f;
    int32_t value6 = 0;
    std::array<float, 4> values2{};

    static constexpr auto Fields() {
        using C = CContainerAutoAimCoefs;
        return RecordFields<&C::values1, &C::value1, &C::value2, &C::value3, &C::value4, &C::value5, &C::value6,
                            &C::values2>();
    }
};

// A weapon the weapon manager adds.
struct CContainerWeapons_ {
    int32_t weaponId = 0;
    // Handed to the weapon manager with the weapon
    bool flag1 = false;
    bool flag2 = false;
    bool flag3 = false;
    int32_t value = 0;

    static constexpr auto Fields() {
        using C = CContainerWeapons_;
        return RecordFields<&C::weaponId, &C::flag1, &C::flag2, &C::flag3, &C::value>();
    }
};

// Type id 70: the weapon manager's table (template 2521, or 1012).
class CComponentWeaponManager : public TComponentData<CComponentWeaponManager, 70> {
public:
    // The scene file of the weapons scene node
    vantor::core::stringc sceneFile;
    // A scene database file (multiplayer)
    vantor::core::stringc databaseFile;
    // A name looked up in that database
    vantor::core::stringc databaseName;
    std::vector<CContainerColorMaskNode> colorMaskNodes;
    // One entry per aim-assist level
    std::vector<CContainerAutoAimCoefs> autoAimCoefs;
    vantor::core::stringc sound;
    // The number of weapon slots
    int32_t slotCount = 0;
    std::vector<CContainerWeapons_> weapons;

    static constexpr auto Fields() {
        using C = CComponentWeaponManager;
        return RecordFields<&C::sceneFile, &C::databaseFile, &C::databaseName, &C::colorMaskNodes, &C::autoAimCoefs,
                            &C::sound, &C::slotCount, &C::weapons>();
    }
};
