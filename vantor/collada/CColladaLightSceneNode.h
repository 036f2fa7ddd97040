#pragma once

#include "vantor/collada/DatabaseRecords.h"
#include "vantor/collada/IObject.h"
#include "vantor/collada/TResRef.h"
#include "vantor/scene/CLightSceneNode.h"

namespace vantor::collada {

// A light scene node whose light comes from a light record of a scene database.
class CColladaLightSceneNode : public scene::CLightSceneNode, public IObject {
public:
    // Record kinds 0 ambient (the colour is the ambient colour, diffuse and specular are black), 1 point and 2
    // spot (diffuse and specular are the colour, with the record's attenuation and spot cone), 3 directional.
    CColladaLightSceneNode(const CColladaDatabase& database, const TResRef<SLight>& record);

    // The light record's name.
    const char* getUID() const override { return m_objectId; }

    const TResRef<SLight>& getLightRecord() const { return m_record; }

private:
    TResRef<SLight> m_record;
};

} // namespace vantor::collada
