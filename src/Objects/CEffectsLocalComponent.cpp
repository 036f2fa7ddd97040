/*
 * Plays a shader effect on the owner's skinned mesh after a bullet hit. Loading the scene node
 * looks up the material, its two parameters and the hit technique, then registers for hit events.
 * An accepted event stores the hit position and calls Start, which remembers the current
 * technique, switches to the hit one and lets Update write the first values. Update then advances
 * the progress until the span is used up and puts the remembered technique back.
 */
#include "Objects/CEffectsLocalComponent.h"

#include "Events/EventIds.h"
#include "Events/GameEvents.h"
#include "Objects/CGameObject.h"
#include "Objects/IComponentData.h"
#include "Objects/MaterialParameters.h"
#include "Objects/Records/CComponentEffectsLocal.h"
#include "Render/ColladaScene.h"
#include "Scene/NodeSearch.h"

#include <cmath>

using vantor::video::CMaterialRenderer;

CEffectsLocalComponent::~CEffectsLocalComponent() {
    ListenForHits(false);
}

const CComponentEffectsLocal* CEffectsLocalComponent::GetEffectsLocalData() const {
    return ComponentDataCast<CComponentEffectsLocal>(m_data);
}

bool CEffectsLocalComponent::IsDisabled() const {
    const CComponentEffectsLocal* data = GetEffectsLocalData();
    return data == nullptr || data->disabled != 0;
}

// Registers or unregisters only on a change, so a repeated node load adds no second receiver and
// the destructor may follow an unload without removing twice.
void CEffectsLocalComponent::ListenForHits(bool on) {
    if (on == m_listening) {
        return;
    }
    m_listening = on;
    if (on) {
        m_owner->AddReceiver(EVENT_BULLET_HIT_OBJECT, this);
    } else {
        m_owner->RemoveReceiver(EVENT_BULLET_HIT_OBJECT, this);
    }
}

void CEffectsLocalComponent::Init() {
    m_savedTechnique = -1;
    m_running = false;
}

void CEffectsLocalComponent::OnSceneNodeLoaded() {
    if (IsDisabled()) {
        m_active = false;
        return;
    }
    const CComponentEffectsLocal& data = *GetEffectsLocalData();
    m_meshNode = FindNodeByType(m_owner->GetSceneNode().get(), kNodeTypeSkinnedMesh);
    vantor::Ptr<vantor::scene::IMesh> mesh = m_meshNode ? GetNodeMesh(*m_meshNode) : nullptr;
    vantor::Ptr<vantor::video::CMaterial> material =
        mesh && mesh->getMeshBufferCount() > 0 ? mesh->getMaterial(0) : nullptr;
    if (!material) {
        m_active = false;
    } else {
        m_material = material;
        const CMaterialRenderer& renderer = *m_material->getMaterialRenderer();
        const uint16_t hurtDist = renderer.getParameterID("HurtDist");
        const uint16_t position = renderer.getParameterID(data.positionParameterName.c_str());
        const uint8_t technique = renderer.getTechniqueID(data.techniqueName.c_str());
        // Without both parameters the effect stays off: the values are still filled in and the
        // receiver still registered, but OnEvent and Start return early while m_active is false.
        if (hurtDist == CMaterialRenderer::kNoParameter || position == CMaterialRenderer::kNoParameter) {
            m_active = false;
        }
        if (!m_params) {
            m_params = SParams{technique, hurtDist, position, 0.0f, {1.0f, 0.0f, 0.0f}};
        }
    }
    ListenForHits(true);
}

void CEffectsLocalComponent::OnSceneNodeUnloaded() {
    ListenForHits(false);
    m_meshNode = nullptr;
    m_params.reset();
}

void CEffectsLocalComponent::OnEvent(const EventRecord* event, EventManager* /*sender*/) {
    if (!m_active || IsDisabled() || event->GetId() != EVENT_BULLET_HIT_OBJECT || !m_params) {
        return;
    }
    // A hit during a running effect restarts it only once the progress has reached the threshold.
    // With a start of 0 and a threshold of 0.5, hits in the first half second are dropped.
    if (m_running && m_params->progress < GetEffectsLocalData()->retriggerThreshold) {
        return;
    }
    if (m_owner->IsDead()) {
        return;
    }
    if (GetEffectsLocalData()->useHitPosition) {
        const auto* hit = static_cast<const EvBulletHitObject*>(event);
        m_params->hitPosition = vantor::core::vector3df(hit->pointA[0], hit->pointA[1], hit->pointA[2]);
    }
    Start();
}

void CEffectsLocalComponent::Start() {
    if (!m_active || !m_params || !m_material) {
        return;
    }
    m_running = true;
    m_params->progress = GetEffectsLocalData()->startValue;
    const uint8_t current = m_material->getTechnique();
    const uint8_t hurt = m_params->hurtTechnique;
    // A technique the renderer does not have leaves the material as it is.
    if (hurt != CMaterialRenderer::kNoTechnique) {
        // On a restart the material still shows the hit technique. Saving it then would make the
        // effect permanent, so an already remembered technique is kept when the current one equals
        // the hit one.
        if (m_savedTechnique < 0 || hurt != current) {
            m_savedTechnique = current;
        }
        m_material->setTechnique(hurt);
        if (m_owner->UsesSkinningTechniques() && m_meshNode && m_meshNode->getType() == kNodeTypeSkinnedMesh) {
            SelectSupportedTechnique(*m_material);
            // The adjusted technique is stored so that the comparison above still recognises it on
            // the next hit.
            m_params->hurtTechnique = m_material->getTechnique();
        }
    }
    // Writes position and distance at once with no time passed, so the new technique does not draw
    // with values left from an earlier hit.
    Update(0);
}

void CEffectsLocalComponent::Update(int elapsedMs) {
    if (!m_active || !m_running) {
        return;
    }
    if (!m_params || !m_material) {
        m_running = false;
        m_active = false;
        return;
    }
    const CComponentEffectsLocal& data = *GetEffectsLocalData();
    const float travelled = m_params->progress - data.startValue;
    // The effect runs over the distance between start and end whichever way they lie, so that an end below
    // the start stops too, and one equal to it stops at once.
    const float span = std::fabs(data.endValue - data.startValue);
    if (span == 0.0f || travelled > span) {
        m_running = false;
        if (m_savedTechnique >= 0) {
            m_material->setTechnique(static_cast<uint8_t>(m_savedTechnique));
            m_savedTechnique = -1;
        }
        return;
    }
    // The value is written before the progress advances, so the curve begins at 0. From start 0 to
    // end 2, one second gives a ratio of 0.5, squared 0.25, and a HurtDist of 0.625.
    const float ratio = travelled / span;
    const float x = ratio * ratio;
    const float value = x > 1.0f ? kMaxHurtDist : (x < 0.0f ? 0.0f : x * kMaxHurtDist);
    m_material->setParameterCvtVector3(m_params->positionId, 0, m_params->hitPosition);
    m_material->setParameterCvtFloat(m_params->hurtDistId, 0, value);
    m_params->progress += static_cast<float>(elapsedMs) * 0.001f;
}
