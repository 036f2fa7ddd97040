#pragma once

#include "vantor/collada/CColladaSceneNode.h"
#include "vantor/collada/IObject.h"
#include "vantor/scene/CTargetCameraSceneNode.h"

namespace vantor::collada {

// A camera built from a camera record of a scene database. It follows the node its record names, which the
// root node resolves once the scene is built.
class CColladaCameraSceneNode : public scene::CTargetCameraSceneNode, public IObject {
public:
    // At the origin looking at (0, 0, 100); the up vector from the database's up axis; the projection from the
    // record (field of view, or the half height of an orthographic view), aspect and clip distances.
    CColladaCameraSceneNode(const CColladaDatabase& database, const TResRef<SCamera>& record);

    uint32_t getType() const override { return ESNT_COLLADA_CAMERA; }
    // The camera record's name.
    const char* getUID() const override { return m_objectId; }

    const TResRef<SCamera>& getCameraRecord() const { return m_record; }

private:
    TResRef<SCamera> m_record;
};

} // namespace vantor::collada
