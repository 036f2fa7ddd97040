// The effect objects and sounds of a remote mech's shots.
#include "Multiplayer/RemoteMechWeapons.h"

#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Level/CLevel.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/Records/CComponentRemoteMech.h"
#include "Scene/NodeSearch.h"
#include "Sound/CSoundManager.h"

namespace {

// The data's ten names: five nodes, then the gun loop, gun end, missile launch and a fourth sound.
constexpr size_t kFirstSoundName = 5;

} // namespace

// Defined here with the destructor because the header only declares CGameObject, and deleting
// through unique_ptr needs the complete type.
RemoteMechWeapons::RemoteMechWeapons() = default;

RemoteMechWeapons::~RemoteMechWeapons() {
    Release();
}

void RemoteMechWeapons::Release() {
    for (Group& group : m_groups) {
        for (const std::unique_ptr<CGameObject>& object : group.objects) {
            // Build hung this node under one of the mech's, so it is detached before the group
            // lets go of its object.
            if (const vantor::Ptr<vantor::scene::ISceneNode> node = object ? object->GetSceneNode() : nullptr) {
                node->remove();
            }
        }
        // Empties the three lists together, so their indexes keep matching.
        group = Group{};
    }
}

void RemoteMechWeapons::Build(CGameObject& mech, const CComponentRemoteMech& data) {
    // Without this, a second Build would append to the old entries, and ShowShot would go on using
    // the old first effect.
    Release();
    const CLevel* level = GetLevel();
    CGameObjectManager* library = level != nullptr ? level->GetObjectManager() : nullptr;
    const vantor::Ptr<vantor::scene::ISceneNode> root = mech.GetSceneNode();
    const auto make = [&](const vantor::core::stringc& nodeName, bool left, int32_t templateId, bool missile) {
        Group& group = GroupOf(missile, left);
        vantor::Ptr<vantor::scene::ISceneNode> node = root ? FindNodeByName(nodeName.c_str(), root.get()) : nullptr;
        std::unique_ptr<CGameObject> object(library != nullptr ? library->CreateObject(templateId, nullptr, nullptr)
                                                               : nullptr);
        if (object) {
            object->Init(nullptr);
            object->LoadSceneNode();
            if (const vantor::Ptr<vantor::scene::ISceneNode> own = object->GetSceneNode(); own && node) {
                node->addChild(own);
            }
            object->ChangeZone(nullptr);
            object->SetActive(false);
        }
        // An entry that produced no object still takes a slot in all three lists. Index i
        // therefore means the i-th data entry of that side, and whoever uses an object must test
        // it for null.
        group.nodes.push_back(std::move(node));
        group.objects.push_back(std::move(object));
        group.timers.push_back(-1);
    };
    for (const CContainerMechMachineGunNode_& entry : data.machineGunNodes) {
        make(entry.node, entry.flag, entry.value, false);
    }
    for (const CContainerMechRocketNode_& entry : data.rocketNodes) {
        make(entry.node, entry.flag, entry.value, true);
    }
    const CSoundManager* sound = CSoundManager::Get();
    for (size_t i = 0; i < m_sounds.size(); ++i) {
        // Names 5 to 8 of the data fill sounds 0 to 3. Without a sound manager the ids become -1,
        // which the play methods test for.
        m_sounds[i] = sound != nullptr ? sound->GetSoundId(data.names[kFirstSoundName + i].c_str()) : -1;
    }
    m_gunLoop = CSoundManager::kNoEmitter;
}

void RemoteMechWeapons::ShowShot(bool missile, bool left) {
    Group& group = GroupOf(missile, left);
    // Only slot 0 is used, however many nodes the side has. If its object could not be made, the
    // shot shows nothing, even when a later slot has one.
    CGameObject* effect = group.objects.empty() ? nullptr : group.objects[0].get();
    if (effect == nullptr) {
        return;
    }
    effect->SetActive(true);
    auto* animation = dynamic_cast<CAnimationComponent*>(effect->GetComponent(COMPONENT_ANIMATED));
    // Sets the full time instead of adding to it, so a shot fired while the effect still shows
    // starts the countdown again.
    group.timers[0] = animation != nullptr ? animation->GetLength(0) : kEffectMs;
    // A state set takes precedence in restarting the effect; the animation is rewound directly
    // only when there is none.
    if (auto* states = dynamic_cast<CStatesSetComponent*>(effect->GetComponent(COMPONENT_STATE_SET))) {
        states->SetState(0, 0, 1, -1);
    } else if (animation != nullptr) {
        animation->SetTime(0);
    }
}

void RemoteMechWeapons::PlayMissileSound(const vantor::core::vector3df& at) const {
    if (CSoundManager* sound = CSoundManager::Get(); sound != nullptr && m_sounds[2] >= 0) {
        sound->PlaySound3D(m_sounds[2], at, 0, 0);
    }
}

void RemoteMechWeapons::StartGunLoop(const vantor::core::vector3df& at) {
    CSoundManager* sound = CSoundManager::Get();
    // The playing check lets this be called again during a burst without starting a second loop
    // over the first.
    if (sound == nullptr || m_sounds[0] < 0 || IsGunLoopPlaying()) {
        return;
    }
    m_gunLoop = sound->PlaySound3D(m_sounds[0], at, 1, 0);
}

bool RemoteMechWeapons::IsGunLoopPlaying() const {
    const CSoundManager* sound = CSoundManager::Get();
    // The stored emitter alone is not proof, since it stays set when the loop ends without
    // StopGunLoop; the manager is asked as well.
    return m_gunLoop != CSoundManager::kNoEmitter && sound != nullptr && sound->IsSoundPlaying(m_sounds[0], m_gunLoop);
}

void RemoteMechWeapons::StopGunLoop(const vantor::core::vector3df& at) {
    CSoundManager* sound = CSoundManager::Get();
    if (sound == nullptr) {
        // With no manager there is nothing to stop, but the emitter is forgotten so that it is not
        // taken for a running loop later.
        m_gunLoop = CSoundManager::kNoEmitter;
        return;
    }
    if (m_gunLoop != CSoundManager::kNoEmitter) {
        sound->StopSound(m_sounds[0], m_gunLoop, 0);
        m_gunLoop = CSoundManager::kNoEmitter;
    }
    // This does not depend on a loop having been stopped above: the end sound plays even if none
    // was running.
    if (m_sounds[1] >= 0 && !sound->IsSoundIdPlaying(m_sounds[1])) {
        sound->PlaySound3D(m_sounds[1], at, 0, 0);
    }
}

void RemoteMechWeapons::Update(int32_t elapsedMs) {
    for (Group& group : m_groups) {
        for (size_t i = 0; i < group.objects.size(); ++i) {
            CGameObject* effect = group.objects[i].get();
            // Idle slots hold -1 and are passed over, as are entries without an object.
            if (effect == nullptr || group.timers[i] <= 0) {
                continue;
            }
            effect->UpdateMaterials(elapsedMs);
            group.timers[i] -= elapsedMs;
            // With a timer of 100 and steps of 33 ms the values run 67, 34, 1, -32. The fourth
            // step hides the effect and sets the timer to -1, so the slot is idle again.
            if (group.timers[i] < 1) {
                group.timers[i] = -1;
                effect->SetActive(false);
            }
        }
        // A shown effect keeps its materials moving.
        for (const std::unique_ptr<CGameObject>& effect : group.objects) {
            if (effect && effect->IsVisible()) {
                effect->UpdateMaterials(elapsedMs);
            }
        }
    }
}

CGameObject* RemoteMechWeapons::GetEffect(bool missile, bool left, size_t index) const {
    const Group& group = GroupOf(missile, left);
    // An index past the end gives null, the same answer as a slot whose object could not be made.
    return index < group.objects.size() ? group.objects[index].get() : nullptr;
}

int32_t RemoteMechWeapons::GetTimer(bool missile, bool left, size_t index) const {
    const Group& group = GroupOf(missile, left);
    // Past the end the answer is -1, which reads the same as an idle slot.
    return index < group.timers.size() ? group.timers[index] : -1;
}
