/*
 * Turns a light record into a point light in the scene. CreateData takes a fresh record from the
 * stream or keeps the one already held, checks the radius and builds the node; an object light is
 * hung in the scene right there. A detached light only has its node stored in m_lightNode until
 * Init attaches it, so CreateData has to run before Init.
 */
#include "Level/CLightComponent.h"

#include "Level/CZone.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentFactory.h"
#include "Objects/Records/CComponentLight.h"
#include "Render/CCustomLightSceneNode.h"

#include "vantor/scene/CLightSceneNode.h"
#include "vantor/video/SColorf.h"

#include "bkf/DebugOutput.h"

namespace {

constexpr float kLightByteToUnit = 1.0f / 255.0f;

// A light of no range would get an infinite attenuation; such records make no light, said once per run.
bool s_badRadiusLogged = false;

void LogBadRadius(int32_t objectId, float radius) {
    if (!s_badRadiusLogged) {
        s_badRadiusLogged = true;
        bkf::Printf("[level] light object %d has radius %g: no light", objectId, static_cast<double>(radius));
    }
}

} // namespace

const CComponentLight* CLightComponent::GetLightData() const {
    return static_cast<const CComponentLight*>(GetData());
}

void CLightComponent::CreateData(CDataStream* stream) {
    if (stream != nullptr) {
        IComponentData* own = CreateComponentData(kTypeId, *stream);
        if (own != nullptr) {
            // The new record exists before the old one goes, so a failed read keeps the former
            // data. Only a record this component owns is deleted.
            if (m_ownsData) {
                delete m_data;
            }
            SetData(own);
            m_ownsData = true;
        }
    }
    const CComponentLight* data = GetLightData();
    // A later call can swap the record, but an existing node keeps the values it was built with.
    if (data == nullptr || m_lightNode) {
        return;
    }
    // The negated test turns away a NaN radius too.
    if (!(data->radius > 0.0f)) {
        LogBadRadius(m_owner->GetId(), data->radius);
        return;
    }
    const vantor::video::SColorf color(data->color[0] * kLightByteToUnit, data->color[1] * kLightByteToUnit,
                                       data->color[2] * kLightByteToUnit, data->color[3] * kLightByteToUnit);
    const vantor::Ptr<CCustomLightSceneNode> node(new CCustomLightSceneNode(nullptr, {}, data->radius));
    node->setID(m_owner->GetId());
    node->SetLightData(color);
    // The multiplier scales the colour the shaders are given: without it the light gives none.
    node->SetColorMultiplier(data->colorMultiplier);
    // Constant 1, linear 1 / range: the light fades out over its radius.
    node->getLight()->setAttenuation({1.0f, 1.0f / data->radius, 0.0f});
    node->SetExtraValue(data->extraValue);
    node->SetExtraInt1(data->extraInt1);
    node->SetExtraInt2(data->extraInt2);
    m_lightNode = node;
    if (!data->detached) {
        if (m_owner->GetSceneNode()) {
            m_owner->GetSceneNode()->addChild(m_lightNode);
        } else {
            m_owner->AttachSceneNode(m_lightNode);
        }
    }
}

void CLightComponent::Init() {
    const CComponentLight* data = GetLightData();
    if (data == nullptr || !data->detached || !m_lightNode) {
        return;
    }
    // Without a zone the light is listed nowhere but still becomes its object's node.
    if (CZone* zone = m_owner->GetZone()) {
        zone->AddLight(m_owner);
    }
    m_owner->AttachSceneNode(m_lightNode);
}
