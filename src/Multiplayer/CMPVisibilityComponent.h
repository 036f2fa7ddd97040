#pragma once

#include "Objects/IComponent.h"

#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"

#include <cstdint>
#include <vector>

// The behaviour of component type id 162: a visibility zone of a multiplayer level, a box standing on its
// object's origin (the object's box component's size, scaled) with the other visibility zones that cannot be
// seen from it and those that can. A zone is named by its object's level id. The designer fills one of the two
// lists; the session completes the other once every zone exists. Positions of players who cannot see each
// other travel less often.
class CMPVisibilityComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 162;
    static constexpr int32_t kBoxTypeId = 166;

    explicit CMPVisibilityComponent(CGameObject* owner) : IComponent(owner) {}
    // Leaves the session's zone list.
    ~CMPVisibilityComponent() override;

    // Takes an own record from the stream (else the template's), copies its two lists and, in a session,
    // joins the session's zone list.
    void CreateData(CDataStream* stream) override;
    // Takes the box: the owner's inverse placement and half the scaled size of its box component (0 without).
    void Init() override;
    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return kTypeId; }

    // Inside when, in the box's frame, |x| and |y| are within the half extents and z lies from the origin up to
    // the full height, faces included.
    bool IsPointInside(const vantor::core::vector3df& point) const;
    // The zone's id: its object's level id.
    int32_t GetZoneId() const;
    std::vector<int32_t>& GetInvisibleZones() { return m_invisibleZones; }
    std::vector<int32_t>& GetVisibleZones() { return m_visibleZones; }
    const std::vector<int32_t>& GetInvisibleZones() const { return m_invisibleZones; }
    const std::vector<int32_t>& GetVisibleZones() const { return m_visibleZones; }
    const vantor::core::vector3df& GetHalfExtents() const { return m_halfExtents; }

private:
    vantor::core::vector3df m_halfExtents;
    vantor::core::vector3df m_negatedPosition;
    vantor::core::quaternion m_inverseRotation;
    std::vector<int32_t> m_invisibleZones;
    std::vector<int32_t> m_visibleZones;
};
