/*
 * Fills a target camera from its record once, in the constructor; later changes to the record are
 * not picked up here.
 */
#include "vantor/collada/CColladaCameraSceneNode.h"

namespace vantor::collada {

CColladaCameraSceneNode::CColladaCameraSceneNode(const CColladaDatabase& database, const TResRef<SCamera>& record)
    : CTargetCameraSceneNode(-1, core::vector3df(0.0f, 0.0f, 0.0f), core::vector3df(0.0f, 0.0f, 100.0f), false),
      IObject(database), m_record(record) {
    setId(m_record.get(SCamera::name));
    switch (database.getRoot().get(SResRoot::upAxis)) {
    case 0:
        setUpVector(core::vector3df(1.0f, 0.0f, 0.0f));
        break;
    case 1:
        setUpVector(core::vector3df(0.0f, 1.0f, 0.0f));
        break;
    case 2:
        setUpVector(core::vector3df(0.0f, 0.0f, 1.0f));
        break;
    // Another value leaves the up vector the base class set.
    default:
        break;
    }
    // The same record field serves both projections: an angle for perspective, a magnification for
    // orthographic.
    if (m_record.get(SCamera::orthographic) == 0) {
        setFovy(m_record.get(SCamera::yFov));
    } else {
        m_isOrthogonal = true;
        setMagy(m_record.get(SCamera::yFov));
    }
    setAspect(m_record.get(SCamera::aspectRatio));
    setZNear(m_record.get(SCamera::zNear));
    setZFar(m_record.get(SCamera::zFar));
}

} // namespace vantor::collada
