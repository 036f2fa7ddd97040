#pragma once

#include "Objects/Records/CComponentBase.h"

#include <cstdint>

class CComponentBuiltinBox;
class CDataStream;
class CZone;

// A region of a zone that the AI uses: a placement read from the level record and the region's box from the
// object library (template 1057, component type 166). Its zone owns it.
class CAiRegionObject {
public:
    static constexpr int32_t kRegionTemplateId = 1057;

    explicit CAiRegionObject(CZone* zone) : m_zone(zone) {}

    // Reads the placement and takes the region's box from the running level's object library.
    void Load(CDataStream& stream);
    // Tells the region its zone once the level has loaded.
    void Init(CZone* zone) { m_zone = zone; }

    int32_t GetId() const { return m_placement.id; }
    const CComponentBase& GetPlacement() const { return m_placement; }
    CComponentBase& GetPlacement() { return m_placement; }
    // The region's box, or null when the library has none.
    const CComponentBuiltinBox* GetRegionData() const { return m_region; }
    CZone* GetZone() const { return m_zone; }

private:
    CZone* m_zone;
    CComponentBase m_placement;
    const CComponentBuiltinBox* m_region = nullptr;
};
