/*
 * Plays one object's animation clip as a screen overlay that grows to a share of the clip, holds
 * there and recedes. Build makes the object hidden; Start shows it and runs layer 0 forwards, Stop
 * turns the layer backwards, and Update, needed every frame, moves the clip and hides the object
 * once it has receded. The sign of the layer's speed is the only record of the direction, and the
 * maximum factor scales both the speeds and the cap.
 */
#include "HUD/CHudFrost.h"

#include "Anim/CAnimationComponent.h"
#include "Data/CDataStream.h"
#include "Device/ScreenSize.h"
#include "Render/CVeskSceneManager.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/ComponentTypeId.h"

#include "bkf/DebugOutput.h"

CHudFrost::CHudFrost() = default;
CHudFrost::~CHudFrost() = default;

void CHudFrost::Build(CGameObjectManager* library) {
    // Builds once; a null library or a missing template leaves the object empty, which the other
    // methods check for.
    if (m_object || library == nullptr || library->GetTemplate(kTemplateId) == nullptr) {
        return;
    }
    m_object.reset(library->CreateObject(kTemplateId, nullptr, nullptr));
    if (!m_object) {
        return;
    }
    m_object->Init(nullptr);
    m_object->SetPosition({0.0f, 0.0f, 0.0f});
    m_object->LoadSceneNode();
    if (const vantor::Ptr<vantor::scene::ISceneNode> node = m_object->GetSceneNode()) {
        // The culling type is set per node, so the whole subtree is walked and not just its top.
        node->walkSubtree([](vantor::scene::ISceneNode& each) {
            each.setAutomaticCullingType(vantor::scene::EAC_OFF);
            return vantor::scene::EWalk::Continue;
        });
        if (vantor::scene::ISceneNode* root = GetGlobalRootNode()) {
            root->addChild(node);
        }
        float x = 1.0f;
        float z = 1.0f;
        AspectScale(ScreenHeight > 0 ? static_cast<float>(ScreenWidth) / static_cast<float>(ScreenHeight) : 1.0f, x,
                    z);
        node->setScale(vantor::core::vector3df(x, 1.0f, z));
    }
    m_object->SetNodeVisible(false);
}

void CHudFrost::AspectScale(float aspect, float& x, float& z) {
    constexpr float kFourThirds = 4.0f / 3.0f;
    x = aspect > kFourThirds ? aspect + 1.0f - kFourThirds : 1.0f;
    z = aspect > kFourThirds ? 1.0f : 7.0f / 3.0f - aspect;
}

void CHudFrost::Reset() {
    m_running = false;
    m_maxFactor = 1.0f;
    if (!m_object) {
        return;
    }
    if (auto* animation = static_cast<CAnimationComponent*>(m_object->GetComponent(COMPONENT_ANIMATED))) {
        animation->PlayDefault();
    }
    m_object->SetNodeVisible(false);
}

void CHudFrost::SaveCheckpoint(CDataStream& stream) const {
    if (!m_object) {
        return;
    }
    const CAnimationComponent* animation = Animation();
    stream.WriteBool(m_running);
    stream.WriteFloat(m_maxFactor);
    // Without a playable clip zeros are written, so the record keeps its length and LoadCheckpoint
    // can read the same four values in the same order.
    stream.WriteFloat(animation != nullptr ? animation->GetLayerSpeed(0) : 0.0f);
    stream.WriteInt(animation != nullptr ? animation->GetLayerTime(0) : 0);
}

void CHudFrost::LoadCheckpoint(CDataStream& stream) {
    if (!m_object) {
        return;
    }
    // Everything is read into locals before any of it is applied, so a short record cannot leave
    // the state half changed.
    bool running = false;
    stream.ReadBool(&running);
    const float factor = stream.ReadFloat();
    const float speed = stream.ReadFloat();
    const int32_t time = stream.ReadInt();
    if (stream.HasOverrun()) {
        bkf::Printf("HUD: the frost record of the checkpoint is cut short; the frost stays as it is");
        return;
    }
    m_running = running;
    m_maxFactor = factor;
    if (CAnimationComponent* animation = Animation()) {
        animation->SetLayerSpeed(0, speed);
        animation->SetLayerTime(0, time);
    }
}

CAnimationComponent* CHudFrost::Animation() const {
    auto* animation =
        m_object ? static_cast<CAnimationComponent*>(m_object->GetComponent(COMPONENT_ANIMATED)) : nullptr;
    // A component without layers counts as none, which lets callers use layer 0 unchecked.
    return animation != nullptr && animation->GetLayerCount() > 0 ? animation : nullptr;
}

// Converts the time between the two directions while keeping the same point of the clip: with a
// length of 1000, time 300 becomes 699, and mirroring again gives 300.
void CHudFrost::MirrorTime(CAnimationComponent& animation) {
    animation.SetLayerTime(0, animation.GetLayerLength(0) - animation.GetLayerTime(0) - 1);
}

void CHudFrost::Start(int32_t ms) {
    CAnimationComponent* animation = Animation();
    if (animation == nullptr) {
        return;
    }
    m_running = true;
    m_object->SetNodeVisible(true);
    // Still receding from a Stop: the time is turned round so that the overlay grows again from
    // where it is instead of jumping.
    if (animation->GetLayerSpeed(0) < 0.0f) {
        MirrorTime(*animation);
    }
    // A time below 1 ms shows the overlay at once instead of dividing by zero.
    const auto length = static_cast<float>(animation->GetLayerLength(0));
    // The speed makes the growth from the clip's start reach the cap in ms: length 1000, factor
    // 0.5 and 250 ms give speed 2, which covers 500 in that time.
    animation->SetLayerSpeed(0, m_maxFactor * length / static_cast<float>(ms < 1 ? 1 : ms));
}

// Only turns the clip round; the overlay keeps running and visible until Update finds the layer
// finished.
void CHudFrost::Stop(int32_t ms) {
    CAnimationComponent* animation = Animation();
    if (animation == nullptr) {
        return;
    }
    MirrorTime(*animation);
    const auto length = static_cast<float>(animation->GetLayerLength(0));
    animation->SetLayerSpeed(0, -(m_maxFactor * length) / static_cast<float>(ms < 1 ? 1 : ms));
}

void CHudFrost::Update(int32_t elapsedMs) {
    CAnimationComponent* animation = Animation();
    if (animation == nullptr || !m_running) {
        return;
    }
    // The object stands outside every zone, so nothing else runs its clip.
    animation->Update(elapsedMs);
    const bool backwards = animation->GetLayerSpeed(0) < 0.0f;
    // The cap holds the growing overlay at F; backwards the time counts from the clip's end, and capping it
    // would stop the overlay short of receding whenever F is below 1.
    const float cap = m_maxFactor * static_cast<float>(animation->GetLayerLength(0));
    if (!backwards && static_cast<float>(animation->GetLayerTime(0)) > cap) {
        animation->SetLayerTime(0, static_cast<int32_t>(cap));
        // A step of zero runs the clip at the capped time without advancing it.
        animation->Update(0);
    }
    // Only a receding clip ends the effect; a fully grown overlay stays shown until Stop or Reset.
    if (backwards && animation->IsLayerFinished(0)) {
        m_running = false;
        m_object->SetNodeVisible(false);
    }
}
