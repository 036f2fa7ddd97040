#pragma once

#include "Level/CTemplatePortal.h"

#include "vantor/core/vector3d.h"
#include "vantor/scene/SViewFrustum.h"

#include <memory>
#include <vector>

class CDataStream;
class CZone;

// A flat four-cornered opening between two zones. Objects and the camera pass from one zone into
// the other when the segment of their movement crosses it. Its corners and zones come from its record
// (Init), or are given directly.
class CZonePortal {
public:
    // Takes the record (a door builds one for its doorway).
    void SetTemplate(std::unique_ptr<CTemplatePortal> portalTemplate) { m_template = std::move(portalTemplate); }
    const CTemplatePortal* GetTemplate() const { return m_template.get(); }
    // Links the portal into the level from its record: id, open flag, link flag, the two zones (false when
    // either is missing), an empty exclusion set, stamp 0, and the corners: the local points (w/2, h/2, 0), (-w/2, h/2,
    // 0), (-w/2, -h/2, 0), (w/2, -h/2, 0) scaled, turned by the rotation and moved to the position.
    bool Init();
    int32_t GetId() const { return m_id; }
    // The door's lock state on its portal: set while the doorway is unlocked.
    void SetSecondFlag(bool flag) { m_secondFlag = flag; }
    bool GetSecondFlag() const { return m_secondFlag; }
    const vantor::core::vector3df& GetCorner(int index) const { return m_corners[index]; }
    const vantor::core::vector3df& GetCentre() const { return m_centre; }
    // Copies of corners 2 and 3 (the lower edge), which the fog controller measures against.
    const vantor::core::vector3df& GetEdgeCorner(int index) const { return m_edge[index]; }
    bool GetLinkFlag() const { return m_linkFlag; }

    // Corners in world space, in order around the opening; the plane follows them (its normal is
    // (c1 - c0) x (c2 - c0), normalised unless zero).
    void SetCorners(const vantor::core::vector3df (&corners)[4]);
    void SetZones(CZone* zoneA, CZone* zoneB);
    void SetOpen(bool open) { m_open = open; }
    bool IsOpen() const { return m_open; }

    // True when the open portal is crossed by the segment from the previous to the current point:
    // the points lie on different sides of the plane (a point on it counts as the non-positive side)
    // and the crossing point lies inside the quadrilateral, its edges included.
    bool IsCrossedBy(const vantor::core::vector3df& previous, const vantor::core::vector3df& current) const;
    // Whether the open portal can be seen through the frustum: not when the view ends before its plane (all
    // four far corners on the camera's side) or when all its corners lie outside one plane.
    bool IsVisibleInFrustum(const vantor::scene::SViewFrustum& frustum) const;
    // Narrows a frustum that has just come through the portal: every side plane that the portal lies wholly
    // inside is turned about the camera until it touches the portal; the box is rebuilt. False, with the
    // changes so far, when the portal lies wholly outside a plane; false and unchanged when closed.
    bool ClipFrustum(vantor::scene::SViewFrustum& frustum) const;

    // The zone on the other side: zone B seen from zone A, else zone A.
    CZone* GetOtherZone(const CZone* zone) const { return zone == m_zoneA ? m_zoneB : m_zoneA; }
    CZone* GetZoneA() const { return m_zoneA; }
    CZone* GetZoneB() const { return m_zoneB; }

    // Portals that are not looked through from this one; Init empties the set, the zone manager fills it
    // from the level's exclusion pairs.
    // A portal is listed once however often the pair is given.
    void AddExclusion(CZonePortal* portal);
    const std::vector<CZonePortal*>& GetExclusions() const { return m_exclusions; }
    // True when a walk that entered by this portal may leave by that one.
    bool AllowsEntryFrom(const CZonePortal* portal) const;

    // The stamp of the visibility walk passing through the portal, 0 otherwise.
    int32_t GetStamp() const { return m_stamp; }
    void SetStamp(int32_t stamp) { m_stamp = stamp; }

    // The portal's block of the checkpoint: its open flag, one byte.
    void SaveState(CDataStream& stream) const;
    void LoadState(CDataStream& stream);

private:
    std::unique_ptr<CTemplatePortal> m_template;
    int32_t m_id = -1;
    bool m_secondFlag = false;
    bool m_open = true;
    bool m_linkFlag = false;
    vantor::core::vector3df m_corners[4];
    vantor::core::vector3df m_centre;
    vantor::core::vector3df m_edge[2];
    CZone* m_zoneA = nullptr;
    CZone* m_zoneB = nullptr;
    vantor::core::vector3df m_normal{0.0f, 1.0f, 0.0f};
    float m_d = -0.0f;
    int32_t m_stamp = 0;
    std::vector<CZonePortal*> m_exclusions;
};
