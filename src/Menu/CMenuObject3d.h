#pragma once

#include "Menu/IMenuObject.h"
#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentMesh.h"
#include "Objects/Records/CComponentMenuAnimation.h"

#include "vantor/IReferenceCounted.h"

#include <cstdint>

namespace vantor::scene {
class ISceneNode;
}

// The record of a 3-D menu background, in stream order.
struct CTemplateMenuBackground3d {
    CComponentBase base;
    CComponentMesh mesh;
    static constexpr auto Fields() {
        using T = CTemplateMenuBackground3d;
        return RecordFields<&T::base, &T::mesh>();
    }
};

// The record of a decorative 3-D menu object: its clip is the menu animation's second name, and the
// second flag after it starts the object hidden.
struct CTemplateMenuObject3d {
    CComponentBase base;
    CComponentMesh mesh;
    CComponentMenuAnimation animation;
    bool startHidden = false;
    static constexpr auto Fields() {
        using T = CTemplateMenuObject3d;
        return RecordFields<&T::base, &T::mesh, &T::animation, &T::startHidden>();
    }
};

// A scene file shown in the menu scene while enabled: enabling puts its node under the scene's root,
// disabling takes it out. Shared by the menu background and the decorative 3-D objects.
class CMenuSceneObject : public IMenuObject {
public:
    using IMenuObject::IMenuObject;
    ~CMenuSceneObject() override;

    void Update(int /*dtMs*/) override {}
    void SetEnabled(bool enabled) override;

    const vantor::Ptr<vantor::scene::ISceneNode>& GetSceneNode() const { return m_sceneNode; }

protected:
    vantor::Ptr<vantor::scene::ISceneNode> m_sceneNode;
};

// The menu's backdrop: a scene file and the first camera inside it, which looks at the menu scene.
class CMenuBackground3d : public CMenuSceneObject {
public:
    static constexpr int32_t kKind = 3005;

    CMenuBackground3d() : CMenuSceneObject(kKind) {}

    bool Load(CDataStream& stream) override;
    // Not counted: the scene holds it.
    vantor::scene::ISceneNode* GetCameraNode() const { return m_cameraNode; }

private:
    vantor::scene::ISceneNode* m_cameraNode = nullptr;
};

// A decorative scene file in the menu scene playing the named clip of its first animator. Screens switch
// the objects 31060 and 31061 on and off.
class CMenuObject3d : public CMenuSceneObject {
public:
    static constexpr int32_t kKind = 31008;

    CMenuObject3d() : CMenuSceneObject(kKind) {}

    bool Load(CDataStream& stream) override;
    // A hidden start also turns automatic culling off for the whole tree, so that it is drawn on its own.
    void SetEnabled(bool enabled) override;
    bool IsStartHidden() const { return m_startHidden; }

private:
    bool m_startHidden = false;
};
