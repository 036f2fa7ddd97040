#pragma once

#include "Objects/Records/CComponentBase.h"

#include "vantor/core/CMatrix4.h"
#include "vantor/core/vector3d.h"

#include <cstdint>
#include <memory>

class CComponentBuiltinBox;
class CDataStream;
class CZone;

// A region of a zone that the AI uses (level record 1057): an oriented box placed by the record, whose size
// is the box of object template 1057 (component type 166) scaled by the record. The box stands on its
// origin: the record's position is the centre of its floor. AI behaviours find regions by id and ask
// whether points lie inside. Its zone owns it.
class CAiRegionObject {
public:
    static constexpr int32_t kRegionTemplateId = 1057;

    // An empty region (id -1, a box that contains nothing) of the zone.
    explicit CAiRegionObject(CZone* zone);
    ~CAiRegionObject();

    // Reads the placement and takes the region's box from the running level's object library, then builds
    // the region's frame and its box in that frame.
    void Load(CDataStream& stream);
    // Builds the frame and box from the placement as it stands and the given box record (may be null: no
    // size).
    void Build(const CComponentBuiltinBox* box);
    // True when the point lies inside the box, faces included; false after Clear.
    bool Contains(const vantor::core::vector3df& point) const;
    // The box's size along its own axes (zero when it contains nothing).
    vantor::core::vector3df GetExtents() const;
    // A point of the region's own frame in the world.
    vantor::core::vector3df ToWorld(const vantor::core::vector3df& local) const { return m_world.transformVect(local); }
    // Drops the placement: the region then answers id -1 and contains nothing.
    void Clear();

    // The placement's id; -1 after Clear.
    int32_t GetId() const { return m_baseData ? m_baseData->id : -1; }
    // The placement; only before Clear.
    CComponentBase& GetPlacement();
    // The unscaled size of the box record (width along X, depth along Y, height along Z); zero without one.
    vantor::core::vector3df GetBoxSize() const;
    const vantor::core::vector3df& GetScaledSize() const { return m_scaledSize; }
    // The region's box record, or null when the library has none.
    const CComponentBuiltinBox* GetRegionData() const { return m_boxData; }
    void SetZone(CZone* zone) { m_zone = zone; }
    CZone* GetZone() const { return m_zone; }

private:
    std::unique_ptr<CComponentBase> m_baseData;
    const CComponentBuiltinBox* m_boxData = nullptr;
    vantor::core::vector3df m_localMin;
    vantor::core::vector3df m_localMax;
    vantor::core::matrix4 m_world;
    vantor::core::matrix4 m_worldInverse;
    CZone* m_zone;
    vantor::core::vector3df m_scaledSize;
};
