#include "Navigation/CNavPoints.h"

#include "Objects/Records/CComponentNavPoint.h"

#include <algorithm>

CNavPoints::SNavPoint CNavPoints::ReadPoint(CDataStream& stream) {
    CComponentNavPoint record;
    record.Read(stream);
    return {record.value1, {record.x, record.y, record.z}, record.flag, record.value2};
}

void CNavPoints::Sort() {
    std::stable_sort(m_points.begin(), m_points.end(),
                     [](const SNavPoint& a, const SNavPoint& b) { return a.id < b.id; });
}

bool CNavPoints::FindPoint(int32_t id, SNavPoint& out) const {
    const auto it = std::lower_bound(m_points.begin(), m_points.end(), id,
                                     [](const SNavPoint& point, int32_t key) { return point.id < key; });
    if (it == m_points.end() || it->id != id) {
        return false;
    }
    out = *it;
    return true;
}
