#pragma once

#include "Objects/CHandleTable.h"

#include "vantor/core/CMatrix4.h"
#include "vantor/core/vector3d.h"

#include <cstdint>

class CGameObject;
class CNavMesh;
struct CContainerCoverPoint;

// A place beside a level object where a soldier can take cover, built from one entry of the object's
// built-in cover record and placed with the object's transform. AIs hold a point by writing themselves into
// its occupant; the object's zone snaps it onto its navigation mesh and lists it while it stays valid.
class CCoverPoint {
public:
    // Kind flags, from the record's four booleans.
    enum EFlag : uint32_t {
        LOW = 0x1,
        JUMPABLE = 0x2,
        LEFT_SIDE = 0x4,
        RIGHT_SIDE = 0x8,
    };

    CCoverPoint(CGameObject* owner, int32_t index) : m_owner(owner), m_index(index) {}

    // Places the point: the entry's position through the placement matrix, its facing (the angle in degrees
    // about the vertical axis, 0 facing +Y) turned by the rotation matrix, the flags from its booleans, and for
    // a point with a back point its depth across the cover from the extent. Answers the flags for a point with
    // a back point, else 0.
    uint32_t Setup(const CContainerCoverPoint& entry, const vantor::core::matrix4& placement,
                   const vantor::core::matrix4& rotation, const vantor::core::vector3df& extent);
    // Frees the point and puts it on the mesh (none: it stays where it is). A low point that would move more
    // than one unit horizontally becomes invalid: false.
    bool Snap(const CNavMesh* mesh);
    CCoverPoint* GetThis() { return this; }

    // The object taking cover there while it exists (a handle), else null.
    CGameObject* GetOccupant() const { return m_occupant.Get(); }
    void SetOccupant(CGameObject* occupant);
    CGameObject* GetOwner() const { return m_owner; }
    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsValid() const { return m_valid; }
    const vantor::core::vector3df& GetWorldPosition() const { return m_worldPosition; }
    const vantor::core::vector3df& GetPosition() const { return m_position; }
    const vantor::core::vector3df& GetFacing() const { return m_facing; }
    const vantor::core::vector3df& GetSide() const { return m_side; }
    uint32_t GetFlags() const { return m_flags; }
    float GetDepth() const { return m_depth; }
    const vantor::core::vector3df& GetBackOffset() const { return m_backOffset; }
    int32_t GetIndex() const { return m_index; }

private:
    ObjectHandle m_occupant;
    CGameObject* m_owner;
    bool m_enabled = true;
    bool m_valid = true;
    vantor::core::vector3df m_worldPosition;
    vantor::core::vector3df m_position;
    vantor::core::vector3df m_facing;
    vantor::core::vector3df m_side;
    uint32_t m_flags = 0;
    float m_depth = 0.0f;
    vantor::core::vector3df m_backOffset;
    int32_t m_index;
};
