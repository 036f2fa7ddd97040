#pragma once

#include "Menu/IMenuObject.h"
#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentMesh.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/stringc.h"

#include <cstdint>

namespace vantor::scene {
class ISceneNode;
}

// The record of a screen placement, in stream order.
struct CTemplateMenuScreenDummy {
    CComponentBase base;
    CComponentMesh mesh;
    int32_t duration = 0;
    vantor::core::stringc name;
    static constexpr auto Fields() {
        using T = CTemplateMenuScreenDummy;
        return RecordFields<&T::base, &T::mesh, &T::duration, &T::name>();
    }
};

// A named place for a menu screen's card: its node's transformation is where a card of that placement
// name stands at one level, and its duration is how long (ms) a card takes to move there. The node is
// never put into the scene, so it is never drawn.
class CMenuScreenDummy : public IMenuObject {
public:
    static constexpr int32_t kKind = 31005;

    CMenuScreenDummy() : IMenuObject(kKind) {}

    bool Load(CDataStream& stream) override;
    void Update(int /*dtMs*/) override {}
    void SetEnabled(bool /*enabled*/) override {}

    const vantor::Ptr<vantor::scene::ISceneNode>& GetSceneNode() const { return m_sceneNode; }
    int32_t GetDuration() const { return m_duration; }
    const vantor::core::stringc& GetName() const { return m_name; }

private:
    vantor::Ptr<vantor::scene::ISceneNode> m_sceneNode;
    int32_t m_duration = 0;
    vantor::core::stringc m_name;
};
