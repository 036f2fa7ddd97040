#include "Render/CPSEffect.h"

#include "Render/CEffectsManager.h"

CPSEffect::CPSEffect(std::string name, int emitterCount) : m_name(std::move(name)) {
    for (int i = 0; i < emitterCount; ++i) {
        vantor::Ptr<CPSEmitterSceneNode> emitter(new CPSEmitterSceneNode);
        emitter->setName(m_name.c_str());
        m_emitters.push_back(emitter);
    }
}

CPSEffect::~CPSEffect() {
    if (CEffectsManager* manager = CEffectsManager::Get()) {
        manager->ForgetEffect(this);
    }
    Detach();
}

void CPSEffect::AttachTo(vantor::scene::ISceneNode* node) {
    if (node == nullptr) {
        return;
    }
    for (const vantor::Ptr<CPSEmitterSceneNode>& emitter : m_emitters) {
        node->addChild(emitter);
    }
}

void CPSEffect::Detach() {
    for (const vantor::Ptr<CPSEmitterSceneNode>& emitter : m_emitters) {
        emitter->remove();
    }
}

void CPSEffect::MoveUnder(vantor::scene::ISceneNode* node) {
    for (const vantor::Ptr<CPSEmitterSceneNode>& emitter : m_emitters) {
        emitter->updateAbsolutePositionTree(false);
        const vantor::core::vector3df place = emitter->getAbsolutePosition();
        if (node != nullptr) {
            node->addChild(emitter);
        } else {
            emitter->remove();
        }
        emitter->setPosition(place);
    }
}

bool CPSEffect::HasParticles() const {
    for (const vantor::Ptr<CPSEmitterSceneNode>& emitter : m_emitters) {
        if (emitter->GetLiveParticleCount() > 0) {
            return true;
        }
    }
    return false;
}

bool CPSEffect::IsFinished() const {
    for (const vantor::Ptr<CPSEmitterSceneNode>& emitter : m_emitters) {
        const bool hidden = (emitter->getFlags() & vantor::scene::ESNF_VISIBLE) == 0;
        if (!hidden && !(emitter->IsOutOfTime() && emitter->GetLiveParticleCount() == 0)) {
            return false;
        }
    }
    return true;
}

void CPSEffect::Restart(bool reset) {
    for (const vantor::Ptr<CPSEmitterSceneNode>& emitter : m_emitters) {
        emitter->Restart(reset);
    }
}

void CPSEffect::SetClipPlane(const vantor::core::vector3df& point, const vantor::core::vector3df& normal) {
    for (const vantor::Ptr<CPSEmitterSceneNode>& emitter : m_emitters) {
        emitter->SetClipPlane(point, normal);
    }
}

void CPSEffect::ClearClipPlane() {
    for (const vantor::Ptr<CPSEmitterSceneNode>& emitter : m_emitters) {
        emitter->ClearClipPlane();
    }
}

void CPSEffect::SetEmitting(bool emitting) {
    for (const vantor::Ptr<CPSEmitterSceneNode>& emitter : m_emitters) {
        emitter->SetEmitting(emitting);
    }
}

bool CPSEffect::IsEmitting() const {
    for (const vantor::Ptr<CPSEmitterSceneNode>& emitter : m_emitters) {
        if (emitter->IsEmitting()) {
            return true;
        }
    }
    return false;
}

void CPSEffect::SetPosition(const vantor::core::vector3df& position) {
    for (const vantor::Ptr<CPSEmitterSceneNode>& emitter : m_emitters) {
        emitter->setPosition(position);
    }
}

void CPSEffect::SetRotation(const vantor::core::quaternion& rotation) {
    for (const vantor::Ptr<CPSEmitterSceneNode>& emitter : m_emitters) {
        emitter->setRotation(rotation);
    }
}

void CPSEffect::SetVisible(bool visible) {
    for (const vantor::Ptr<CPSEmitterSceneNode>& emitter : m_emitters) {
        emitter->setVisible(visible);
    }
}

void CPSEffect::Remove() {
    if (m_owner != nullptr) {
        m_owner->Release(this);
    } else {
        SetVisible(false);
        m_inUse = false;
    }
    Detach();
}
