#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>

// Type id 1: a scene file and how to show it, applied by the game object itself.
class CComponentMesh : public TComponentData<CComponentMesh, 1> {
public:
    // The scene file
    vantor::core::stringc fileName;
    int32_t meshValue = 0;
    std::array<bool, 11> flags{};

    static constexpr auto Fields() {
        return RecordFields<&CComponentMesh::fileName, &CComponentMesh::meshValue, &CComponentMesh::flags>();
    }
};
