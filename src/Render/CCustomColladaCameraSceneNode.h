#pragma once

#include "vantor/collada/CColladaCameraSceneNode.h"

// The game's camera of a scene database. Without a target node, and unless the game steers the target itself
// (keep target), it looks along the camera record's look vector from its own transformation; unless told to keep
// it, its up vector follows its orientation. A target node makes it turn to look at that node. Near planes closer
// than 0.05 are refused.
class CCustomColladaCameraSceneNode : public vantor::collada::CColladaCameraSceneNode {
public:
    static constexpr float kMinimumNear = 0.05f;

    CCustomColladaCameraSceneNode(const vantor::collada::CColladaDatabase& database,
                                  const vantor::collada::TResRef<vantor::collada::SCamera>& record);

    bool onRegisterSceneNodeInternal(const void* context) override;
    // At least kMinimumNear.
    void setZNear(float zNear) override;

    bool GetKeepUpVector() const { return m_keepUpVector; }
    void SetKeepUpVector(bool keep) { m_keepUpVector = keep; }
    bool GetKeepTarget() const { return m_keepTarget; }
    void SetKeepTarget(bool keep) { m_keepTarget = keep; }

private:
    bool m_keepUpVector = true;
    bool m_keepTarget = false;
};
