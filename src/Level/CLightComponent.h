#pragma once

#include "Objects/IComponent.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/scene/CLightSceneNode.h"

class CComponentLight;

// The behaviour of component type id 136: the dynamic point light of a light object. Its data makes one light
// node (a CCustomLightSceneNode, never culled) with the record's colour, colour multiplier, range and extra values. An object light hangs the node below its object's node (or makes it
// the object's node when there is none); a zone light's node becomes its object's node, and Init lists the
// object among its zone's lights, where the shadow volumes of nearby objects find it.
class CLightComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 136;

    explicit CLightComponent(CGameObject* owner) : IComponent(owner) {}

    // With a stream the object reads a record of its own; the light node is made on the first call only,
    // and not at all for a radius of 0 or less (its attenuation would be infinite).
    void CreateData(CDataStream* stream) override;
    void Init() override;
    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return kTypeId; }

    const vantor::Ptr<vantor::scene::CLightSceneNode>& GetLightNode() const { return m_lightNode; }

private:
    const CComponentLight* GetLightData() const;

    vantor::Ptr<vantor::scene::CLightSceneNode> m_lightNode;
};
