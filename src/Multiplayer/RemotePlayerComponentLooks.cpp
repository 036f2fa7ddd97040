// The avatar's looks: bio armour, the team colour, the objects that ride on it and the lightning beam of its
// shots.
#include "Multiplayer/RemotePlayerComponent.h"

#include "Data/GameTexture.h"
#include "Level/CLevel.h"
#include "Multiplayer/CRemoteWeaponComponent.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Render/CLaserBeamSceneNode.h"
#include "Scene/NodeSearch.h"

#include "vantor/video/SColorf.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kRemoteNormalTechnique = "NormalMapSpec";
constexpr const char* kRemoteBioArmorTechnique = "NormalMapSpecBioArmor";
constexpr const char* kRemoteBioArmorParameter = "fBioArmorUpdateFactor";
constexpr const char* kRemoteColorMaskParameter = "ColorMaskColor";
// Gives a factor of 0 at the start; the factor begins to rise once the counter is below 5.
constexpr int32_t kRemoteBioArmorStartCounter = 30;
// The beam's ray stops at what the shot would hit.
constexpr const char* kRemoteBeamMeshFile = "alienlightninggun_ray.bdae";
constexpr const char* kRemoteBeamMaterialFile = "VQ_LaserBeam.bdae";
constexpr const char* kRemoteBeamTechnique = "LaserBeam-fx";
// The beam node keeps half of the width it is given: 0.3 is the half-width.
constexpr float kRemoteBeamWidth = 0.6f;
constexpr int32_t kRemoteBeamRayGroup = 1;
constexpr uint32_t kRemoteBeamRayMask = 0xFFFF7EF7u;

} // namespace

// Falls with the counter: 5 and above give 0, a counter of 0 gives 0.5, and -5 and below give 1.
float RemotePlayerComponent::BioArmorFactor(int32_t counter) {
    // The counter runs down for as long as the armour is on; the material's factor stays in its range.
    return std::clamp(static_cast<float>(counter) * -0.1f + 0.5f, 0.0f, 1.0f);
}

// The state is stored before the visibility test, so it is kept even when the material is left
// alone. Only switching on is held back for an inactive or hidden avatar; switching off always
// restores the normal technique.
void RemotePlayerComponent::SetBioArmor(bool on) {
    m_bioArmour = on;
    m_bioArmourCounter = on ? kRemoteBioArmorStartCounter : 0;
    m_bioArmourFactor = on ? BioArmorFactor(m_bioArmourCounter) : 0.0f;
    if (on && (!m_owner->IsActive() || !m_owner->IsVisible())) {
        return;
    }
    m_owner->InitMaterials({});
    // The technique is chosen before the factor is written, since the factor is a parameter used
    // with the armour's technique.
    m_owner->SetMaterialTechnique(0, on ? kRemoteBioArmorTechnique : kRemoteNormalTechnique);
    if (on) {
        m_owner->SetMaterialFloat(0, kRemoteBioArmorParameter, m_bioArmourFactor);
    }
}

void RemotePlayerComponent::UpdateBioArmor(int elapsedMs) {
    // Ten counts go by in 100 ms and the fraction is cut off at each call. From 30, a call of 100
    // ms leaves 20 with the factor still 0, and a further 200 ms leave 0 with a factor of 0.5.
    m_bioArmourCounter = static_cast<int32_t>(static_cast<float>(m_bioArmourCounter) - static_cast<float>(elapsedMs) * 0.1f);
    m_bioArmourFactor = BioArmorFactor(m_bioArmourCounter);
    m_owner->SetMaterialFloat(0, kRemoteBioArmorParameter, m_bioArmourFactor);
}

// Keeps the bytes as received and hands the material the same four channels scaled to 0..1, so 51
// becomes 0.2 and 255 becomes 1.
void RemotePlayerComponent::SetTeamColor(const std::array<uint8_t, 4>& colour) {
    m_teamColour = colour;
    m_owner->InitMaterials({});
    const vantor::video::SColorf value(colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f, colour[3] / 255.0f);
    m_owner->SetMaterialColor(0, kRemoteColorMaskParameter, value);
}

// Stores the wish only and touches no scene object; the two setters below work the same way.
void RemotePlayerComponent::SetPowerUpObject(bool on) {
    m_powerUpShown = on;
}

void RemotePlayerComponent::SetMarkerVisible(bool on) {
    m_markerVisible = on;
}

void RemotePlayerComponent::SetJetpackEffect(bool on) {
    m_jetpackEffect = on;
}

// Hangs the object's node under the avatar's Bip01 bone, so that it moves with the body. Without
// that bone the object is still reset and activated, but it gets no new parent.
void RemotePlayerComponent::AttachToRootBone(CGameObject* object) {
    const vantor::Ptr<vantor::scene::ISceneNode> root = m_owner->GetSceneNode();
    const vantor::Ptr<vantor::scene::ISceneNode> bone = root ? FindNodeByName("Bip01", root.get()) : nullptr;
    if (object == nullptr) {
        return;
    }
    // Once the node is a child of the bone its position counts from there, so zero puts it right
    // on the bone.
    object->SetPosition({0.0f, 0.0f, 0.0f});
    object->SetActive(true);
    if (bone && object->GetSceneNode()) {
        bone->addChild(object->GetSceneNode());
    }
}

// Needs the lightning weapon and its muzzle node. While either is absent m_beam stays null, and
// UpdateBeam tries again on its next call. The new beam starts hidden.
void RemotePlayerComponent::CreateBeam() {
    const int32_t index = FindWeaponIndex(kLightningWeaponId);
    const CRemoteWeaponComponent* weapon = index >= 0 ? m_weapons[static_cast<size_t>(index)].weapon : nullptr;
    if (weapon == nullptr || !weapon->GetMuzzleNode()) {
        return;
    }
    m_beamMuzzle = weapon->GetMuzzleNode();
    m_beam = vantor::Ptr<CLaserBeamSceneNode>(
        new CLaserBeamSceneNode(nullptr, false, kRemoteBeamMeshFile, kRemoteBeamMaterialFile, kRemoteBeamTechnique));
    m_beam->SetTexture(LoadGameTexture(kBeamTexture, false).get());
    m_beam->SetWidth(kRemoteBeamWidth);
    m_beam->SetTarget(m_beamEnd);
    m_beam->setVisible(false);
}

void RemotePlayerComponent::ShowBeam(const vantor::core::vector3df& aimedPoint, bool locked) {
    // A locked shot keeps the end the last unlocked shot gave.
    if (!locked) {
        m_beamEnd = aimedPoint;
    }
    // Each shot starts the countdown of UpdateBeam afresh, even when there is no beam node yet.
    m_beamFrames = kBeamFrames;
    if (m_beam && m_beamMuzzle) {
        // The muzzle moves with the animated hand, so its absolute position is brought up to date
        // before it is read.
        m_beamMuzzle->updateAbsolutePosition();
        m_beam->setPosition(m_beamMuzzle->getAbsolutePosition());
        m_beam->SetTarget(m_beamEnd);
        m_beam->setVisible(true);
    }
}

// Counts the shot down and trims the beam at what it hits. The test comes before the decrement, so
// a count of 2 traces the ray on three calls (2, 1, 0) and hides the beam on the fourth.
void RemotePlayerComponent::UpdateBeam() {
    if (!m_beam) {
        CreateBeam();
    }
    if (m_beamFrames < 0) {
        if (m_beam) {
            m_beam->setVisible(false);
        }
        return;
    }
    --m_beamFrames;
    // A zero normal means that the ray has hit nothing on this call.
    m_beamEndNormal = {0.0f, 0.0f, 0.0f};
    CLevel* level = GetLevel();
    if (level == nullptr) {
        return;
    }
    // Without a beam node the ray starts at the muzzle point, so the end of the shot is still
    // worked out.
    const vantor::core::vector3df start = m_beam ? m_beam->getAbsolutePosition() : GetMuzzlePoint();
    vantor::core::vector3df hit;
    vantor::core::vector3df normal;
    // The cast keeps the low 16 bits of the mask, 0x7EF7.
    if (level->RayCast(start, m_beamEnd - start, hit, normal, kRemoteBeamRayGroup, static_cast<uint16_t>(kRemoteBeamRayMask))) {
        // The hit replaces the aimed point, so the next call casts only as far as this hit, and a
        // locked shot starts from the shortened end.
        m_beamEnd = hit;
        m_beamEndNormal = normal;
    }
    if (m_beam) {
        m_beam->SetTarget(m_beamEnd);
    }
}
