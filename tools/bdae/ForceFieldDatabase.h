#pragma once

// Force entries and the node instances that place them (kind 12), for scene databases written at test time.

#include "tools/bdae/CBdaeWriter.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// One force entry. floats holds the kind's float values in the order of its node's parameters (gravity:
// strength, decay; wind: strength, decay, turbulence, frequency, scale; deflector: its seven values; vortex:
// axialDrop to osDamping, then omAngularVelocity to omDamping); the writer lays them out in the file's order.
struct SForceFieldEntry {
    std::string name;
    std::string uid;
    uint8_t kind = vantor::collada::SForceField::kGravity;
    bool isAbsolute = false;
    std::array<float, 12> floats{};
    int32_t type = 0;              // gravity and wind
    uint8_t orbitalMotionType = 0; // vortex
    bool clockwise = false;
    bool limitedRange = false;
};

// The root's force-entry table.
void AddForceFields(CBdaeWriter& writer, const std::vector<SForceFieldEntry>& entries);
// Gives the node one force instance per name ("#" + name).
void SetForceInstances(CBdaeWriter& writer, CBdaeWriter::TRecord<vantor::collada::SNode> node,
                       const std::vector<std::string>& names);

} // namespace tools
