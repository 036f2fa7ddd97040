#pragma once

#include "vantor/collada/CColladaCameraSceneNode.h"

namespace vantor::collada {

// The camera the factory builds for a database's camera records: instead of following a target node it
// takes its orientation from its record, turning the record's up and look vectors by its absolute
// transformation at every registration.
class CColladaLookCameraSceneNode : public CColladaCameraSceneNode {
public:
    CColladaLookCameraSceneNode(const CColladaDatabase& database, const TResRef<SCamera>& record)
        : CColladaCameraSceneNode(database, record) {}

    uint32_t getType() const override { return ESNT_COLLADA_LOOK_CAMERA; }
    // Up = the record's up turned by the absolute transformation (not normalised); target = the transformed
    // point s x look, s the largest coordinate of the absolute position but at least 1; then the camera's
    // own registration.
    bool onRegisterSceneNodeInternal(const void* context) override;
};

} // namespace vantor::collada
