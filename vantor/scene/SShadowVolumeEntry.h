#pragma once

#include "vantor/core/vector3d.h"
#include "vantor/scene/CMeshConnectivity.h"
#include "vantor/video/E_LIGHT_TYPE.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vantor::scene {

// One shadow volume: one triangle list lit by one light, in the list's object space. Source vertex i has two
// vertex slots: 2i, its near position, and 2i + 1, its extrusion away from the light. The indices are 16-bit
// while every slot fits them and 32-bit beyond (never wrapped). Entries keep their arrays between builds.
struct SShadowVolumeEntry {
    static constexpr uint32_t kNoRangeStart = 0xFFFFFFFF;
    // The most vertex slots 16-bit indices reach.
    static constexpr uint32_t kMaxSlotsFor16BitIndices = 0x10000;
    // Index room per source triangle: three side quads and two caps.
    static constexpr uint32_t kIndicesPerTriangle = 24;

    // Made by the silhouette method on first use, for the list the entry serves.
    std::unique_ptr<CMeshConnectivity> connectivity;
    // The light for which the connectivity's silhouette was computed; valid only with hasSilhouette.
    core::vector3df cachedLight;
    video::E_LIGHT_TYPE cachedLightType = video::ELT_POINT;
    bool hasSilhouette = false;
    // Two slots per source vertex, vertexCapacity of them.
    std::vector<core::vector3df> vertices;
    // kIndicesPerTriangle per source triangle; one of the two holds them, by the width the slots need.
    std::vector<uint16_t> indices16;
    std::vector<uint32_t> indices32;
    uint32_t indexCount = 0;
    uint32_t vertexCapacity = 0;
    // The slots the last build used: [rangeStart, rangeEnd), kNoRangeStart and 0 when none.
    uint32_t rangeStart = kNoRangeStart;
    uint32_t rangeEnd = 0;
    // The triangle list the arrays and the connectivity were made for.
    const void* source = nullptr;

    bool hasWideIndices() const { return vertexCapacity > kMaxSlotsFor16BitIndices; }
    // Bytes per index: 2 or 4.
    uint32_t getIndexSize() const { return hasWideIndices() ? 4 : 2; }
    const void* getIndexData() const {
        return hasWideIndices() ? static_cast<const void*>(indices32.data())
                                : static_cast<const void*>(indices16.data());
    }
    uint32_t getIndex(uint32_t n) const { return hasWideIndices() ? indices32[n] : indices16[n]; }
};

} // namespace vantor::scene
