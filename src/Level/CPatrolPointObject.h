#pragma once

#include "Level/IWayPointObject.h"
#include "Objects/Records/CComponentPatrolPoint.h"

#include "vantor/core/vector3d.h"

#include <cstdint>
#include <vector>

class CZone;

// A point between which patrolling characters walk: a position with an id and links to other patrol points
// of the same zone. Zones keep their patrol points by value, sorted by id.
class CPatrolPointObject : public IWayPointObject {
public:
    // Reads a record of type 2597 (CComponentPatrolPoint).
    void Load(CDataStream& stream) override;
    // Stores the zone that keeps the point.
    void Init(CZone* zone) override { m_zone = zone; }
    // A random link's patrol point of the point's zone (the shared generator draws once); null without
    // links, or when the zone holds no point of the drawn id.
    IWayPointObject* GetNext() const override;
    // The patrol point of the link at the index (below the link count) in the point's zone, or null.
    CPatrolPointObject* GetLink(size_t index) const;

    int32_t GetId() const { return m_id; }
    void SetId(int32_t id) { m_id = id; }
    const vantor::core::vector3df& GetPosition() const { return m_position; }
    void SetPosition(const vantor::core::vector3df& position) { m_position = position; }
    CZone* GetZone() const { return m_zone; }
    const std::vector<CContainerLink>& GetLinks() const { return m_links; }
    void SetLinks(std::vector<CContainerLink> links) { m_links = std::move(links); }

private:
    int32_t m_id = 0;
    vantor::core::vector3df m_position;
    CZone* m_zone = nullptr;
    std::vector<CContainerLink> m_links;
    bool m_flag = true;
};
