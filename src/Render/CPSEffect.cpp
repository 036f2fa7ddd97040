/*
 * Drives a group of emitter nodes as one effect: most methods pass a call on to each node or
 * combine the nodes' answers into one. Load replaces the whole group from a library record, and
 * AddEmitter hangs each new node under the remembered parent, so an effect can be attached before
 * it is loaded. That parent outlives Detach, which empties and unhooks the nodes but keeps them in
 * the list for another AttachTo. Remove ends a use by going through the owner first and detaching
 * afterwards.
 */
#include "Render/CPSEffect.h"

#include "Data/CDataStream.h"
#include "Render/CEffectsManager.h"
#include "Scene/TGameData.h"
#include "lumet/EffectRecordReader.h"

CPSEffect::CPSEffect(std::string name, int emitterCount) : m_name(std::move(name)) {
    // No parent is set yet, so these nodes stay unattached until AttachTo or MoveUnder hangs them
    // somewhere.
    for (int i = 0; i < emitterCount; ++i) {
        AddEmitter()->setName(m_name.c_str());
    }
}

CPSEffect::~CPSEffect() {
    // The manager may already be gone; if it exists, it must drop its record of this effect before
    // the object disappears.
    if (CEffectsManager* manager = CEffectsManager::Get()) {
        manager->ForgetEffect(this);
    }
    DropEmitters();
}

vantor::Ptr<lumet::CEmitterInstance> CPSEffect::AddEmitter() {
    vantor::Ptr<lumet::CEmitterInstance> emitter(new lumet::CEmitterInstance());
    m_emitters.push_back(emitter);
    if (m_parent) {
        m_parent->addChild(emitter);
    }
    emitter->InitRenderBuffers();
    return emitter;
}

void CPSEffect::DropEmitters() {
    // The list still holds a counted pointer to each node while it leaves its parent, so no node
    // dies in the middle of the loop; clear() then gives those references up.
    for (const vantor::Ptr<lumet::CEmitterInstance>& emitter : m_emitters) {
        emitter->remove();
    }
    m_emitters.clear();
}

bool CPSEffect::Load(CDataStream& stream) {
    const CEffectsManager* library = CEffectsManager::Get();
    // The version decides how the record is read; without a manager the newest layout is assumed.
    const uint32_t version = library != nullptr ? library->GetVersion() : CEffectsManager::kNewestVersion;
    lumet::SEffectRecord record;
    const bool read = lumet::ReadEffectRecord(stream, version, record);
    // The name and the nodes are replaced even when the read failed, so nothing of the previous
    // effect survives a bad record.
    m_name = record.name;
    DropEmitters();
    for (const lumet::SEmitterDefinition& definition : record.emitters) {
        const vantor::Ptr<lumet::CEmitterInstance> emitter = AddEmitter();
        emitter->ApplyDefinition(definition);
        emitter->setVisible(true);
    }
    return read;
}

void CPSEffect::AttachTo(vantor::scene::ISceneNode* node) {
    // A null node changes nothing: the nodes and the remembered parent stay as they were.
    if (node == nullptr) {
        return;
    }
    m_parent = vantor::Ptr<vantor::scene::ISceneNode>(node);
    for (const vantor::Ptr<lumet::CEmitterInstance>& emitter : m_emitters) {
        node->addChild(emitter);
    }
}

void CPSEffect::Detach() {
    for (const vantor::Ptr<lumet::CEmitterInstance>& emitter : m_emitters) {
        emitter->ClearParticles();
        emitter->remove();
        if (auto* data = static_cast<TGameData*>(emitter->getGameData())) {
            // Clears just the foreground bit; the other flags in the game data keep their values.
            data->flags &= ~static_cast<uint32_t>(TGameData::FOREGROUND);
        }
    }
}

void CPSEffect::MoveUnder(vantor::scene::ISceneNode* node) {
    for (const vantor::Ptr<lumet::CEmitterInstance>& emitter : m_emitters) {
        // The world transform has to be current before it is read, and it is copied before the
        // node changes parent. Writing it back afterwards makes the node compute its place
        // relative to the new parent.
        emitter->updateAbsolutePositionTree(false);
        const vantor::core::matrix4 place = emitter->getAbsoluteTransformation();
        if (node != nullptr) {
            node->addChild(emitter);
        } else {
            emitter->remove();
        }
        emitter->setAbsoluteTransformation(place);
    }
    // Without a node the old parent stays remembered, so emitters made later by AddEmitter still
    // hang under it.
    if (node != nullptr) {
        m_parent = vantor::Ptr<vantor::scene::ISceneNode>(node);
    }
}

bool CPSEffect::HasParticles() const {
    int32_t count = 0;
    for (const vantor::Ptr<lumet::CEmitterInstance>& emitter : m_emitters) {
        count += emitter->GetParticleCount();
    }
    return count > 0;
}

// One unfinished emitter settles the answer. An effect left empty by Load therefore counts as
// finished at once, while HasParticles and IsEmitting are false for it.
bool CPSEffect::IsFinished() const {
    for (const vantor::Ptr<lumet::CEmitterInstance>& emitter : m_emitters) {
        if (!emitter->IsFinished()) {
            return false;
        }
    }
    return true;
}

bool CPSEffect::IsOneShot() const {
    for (const vantor::Ptr<lumet::CEmitterInstance>& emitter : m_emitters) {
        if (!emitter->IsOneShot()) {
            return false;
        }
    }
    return true;
}

bool CPSEffect::IsEmissionDone() const {
    for (const vantor::Ptr<lumet::CEmitterInstance>& emitter : m_emitters) {
        if (!emitter->IsEmissionDone()) {
            return false;
        }
    }
    return true;
}

void CPSEffect::Restart(bool reset) {
    for (const vantor::Ptr<lumet::CEmitterInstance>& emitter : m_emitters) {
        emitter->Restart(reset);
    }
}

void CPSEffect::ClearParticles() {
    for (const vantor::Ptr<lumet::CEmitterInstance>& emitter : m_emitters) {
        emitter->ClearParticles();
    }
}

void CPSEffect::SetClipPlane(const vantor::core::vector3df& point, const vantor::core::vector3df& normal) {
    m_clipPlane[0] = normal.X;
    m_clipPlane[1] = normal.Y;
    m_clipPlane[2] = normal.Z;
    // The distance is chosen so that the given point lies on the plane: normal (0, 1, 0) and point
    // (5, 2, 0) give -2, and a position at height 3 then evaluates to 3 - 2 = 1, on the normal's
    // side.
    m_clipPlane[3] = -normal.dotProduct(point);
    m_hasClipPlane = true;
    // The emitters keep copies: each is brought up to the plane, whether it was set before or not.
    for (const vantor::Ptr<lumet::CEmitterInstance>& emitter : m_emitters) {
        emitter->SetClipPlane(m_clipPlane);
    }
}

void CPSEffect::ClearClipPlane() {
    if (!m_hasClipPlane) {
        return;
    }
    // Only the flag is reset; m_clipPlane keeps its last numbers, so callers must ask HasClipPlane
    // before using them. The emitters are told by a null plane.
    m_hasClipPlane = false;
    for (const vantor::Ptr<lumet::CEmitterInstance>& emitter : m_emitters) {
        emitter->SetClipPlane(nullptr);
    }
}

void CPSEffect::SetEmitting(bool emitting) {
    for (const vantor::Ptr<lumet::CEmitterInstance>& emitter : m_emitters) {
        emitter->SetEmitting(emitting);
    }
}

bool CPSEffect::IsEmitting() const {
    for (const vantor::Ptr<lumet::CEmitterInstance>& emitter : m_emitters) {
        if (emitter->IsEmitting()) {
            return true;
        }
    }
    return false;
}

void CPSEffect::SetPaused(bool paused) {
    for (const vantor::Ptr<lumet::CEmitterInstance>& emitter : m_emitters) {
        emitter->SetPaused(paused);
    }
}

void CPSEffect::SetPosition(const vantor::core::vector3df& position) {
    for (const vantor::Ptr<lumet::CEmitterInstance>& emitter : m_emitters) {
        emitter->setPosition(position);
    }
}

void CPSEffect::SetRotation(const vantor::core::quaternion& rotation) {
    for (const vantor::Ptr<lumet::CEmitterInstance>& emitter : m_emitters) {
        emitter->setRotation(rotation);
    }
}

void CPSEffect::SetVisible(bool visible) {
    for (const vantor::Ptr<lumet::CEmitterInstance>& emitter : m_emitters) {
        emitter->setVisible(visible);
    }
}

void CPSEffect::SetReleased(bool released) {
    for (const vantor::Ptr<lumet::CEmitterInstance>& emitter : m_emitters) {
        emitter->SetReleased(released);
    }
}

void CPSEffect::Remove() {
    if (m_owner != nullptr) {
        // The effect must still exist when Release returns, because Detach runs on it next.
        m_owner->Release(this);
    } else {
        SetVisible(false);
        m_inUse = false;
    }
    Detach();
}
