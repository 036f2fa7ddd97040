/*
 * Places an oriented box in the world and tests points against it. Load reads the placement, looks
 * up the box record through the level and passes it to Build, which derives the world matrix, its
 * inverse and the local bounds. Contains takes a point into the box's own frame, where a range
 * check per axis is enough. Editing the placement through GetPlacement does not refresh the
 * derived values, so Build has to run again after it.
 */
#include "Level/CAiRegionObject.h"

#include "Level/CLevel.h"
#include "Level/PlacementMatrix.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/Records/CComponentBuiltinBox.h"

#include <cassert>
#include <cmath>
#include <limits>

using vantor::core::vector3df;

namespace {

// A box that contains nothing: minimum above maximum on every axis.
constexpr float kEmptyMin = std::numeric_limits<float>::max();
// For floats min() is the smallest positive value, so the lowest one is the negated maximum.
constexpr float kEmptyMax = -std::numeric_limits<float>::max();

} // namespace

CAiRegionObject::CAiRegionObject(CZone* zone)
    : m_baseData(std::make_unique<CComponentBase>()), m_localMin(kEmptyMin), m_localMax(kEmptyMax), m_zone(zone) {}

CAiRegionObject::~CAiRegionObject() = default;

CComponentBase& CAiRegionObject::GetPlacement() {
    assert(m_baseData != nullptr && "the region was cleared");
    return *m_baseData;
}

void CAiRegionObject::Load(CDataStream& stream) {
    m_baseData = std::make_unique<CComponentBase>();
    m_baseData->Read(stream);
    const CLevel* level = GetLevel();
    const CGameObjectManager* library = level != nullptr ? level->GetObjectLibrary() : nullptr;
    Build(library != nullptr ? ComponentDataCast<CComponentBuiltinBox>(
                                   library->GetComponentData(kRegionTemplateId, CComponentBuiltinBox::kTypeId))
                             : nullptr);
}

vector3df CAiRegionObject::GetBoxSize() const {
    return m_boxData != nullptr ? vector3df(m_boxData->sizeX, m_boxData->sizeY, m_boxData->height) : vector3df();
}

void CAiRegionObject::Build(const CComponentBuiltinBox* box) {
    m_boxData = box;
    if (!m_baseData) {
        return;
    }
    const CComponentBase& base = *m_baseData;
    m_world = MakePlacementMatrix(base);

    const vector3df size = GetBoxSize();
    m_scaledSize = vector3df(base.scale.X * size.X, base.scale.Y * size.Y, base.scale.Z * size.Z);
    // A matrix that cannot be inverted falls back to the identity, and Contains then compares
    // world coordinates with the local bounds.
    if (!m_world.getInverse(m_worldInverse)) {
        m_worldInverse.makeIdentity();
    }
    // Both corners are added to an empty box, so negative sizes still give a proper minimum and maximum.
    m_localMin = vector3df(kEmptyMin);
    m_localMax = vector3df(kEmptyMax);
    // A size of 4 by 2 by 3 gives (-2, -1, 0) to (2, 1, 3); a null box record gives a single point
    // at the origin.
    for (const vector3df& corner :
         {vector3df(-size.X * 0.5f, -size.Y * 0.5f, 0.0f), vector3df(size.X * 0.5f, size.Y * 0.5f, size.Z)}) {
        m_localMin.set(std::fmin(m_localMin.X, corner.X), std::fmin(m_localMin.Y, corner.Y),
                       std::fmin(m_localMin.Z, corner.Z));
        m_localMax.set(std::fmax(m_localMax.X, corner.X), std::fmax(m_localMax.Y, corner.Y),
                       std::fmax(m_localMax.Z, corner.Z));
    }
}

bool CAiRegionObject::Contains(const vector3df& point) const {
    if (!m_baseData) {
        return false;
    }
    const vector3df q = m_worldInverse.transformVect(point);
    return m_localMin.X <= q.X && q.X <= m_localMax.X && m_localMin.Y <= q.Y && q.Y <= m_localMax.Y &&
           m_localMin.Z <= q.Z && q.Z <= m_localMax.Z;
}

vector3df CAiRegionObject::GetExtents() const {
    return m_baseData && m_localMin.X <= m_localMax.X ? m_localMax - m_localMin : vector3df();
}

void CAiRegionObject::Clear() {
    // The bounds and matrices keep their values, which is why Contains and GetExtents test
    // m_baseData first.
    m_baseData.reset();
}
