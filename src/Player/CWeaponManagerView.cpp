// The first-person view of the weapon manager: the arms scene under "WeaponsNode", the weapon's lag behind the
// view and its tilt, the arms' pull-back from walls, the body-driven clips and the multiplayer arms material.
#include "Player/CWeaponManager.h"

#include "Level/CLevel.h"
#include "Math/GameMath.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentWeaponManager.h"
#include "Player/CWeaponComponent.h"
#include "GameThread/GameThreadState.h"
#include "Scene/NodeSearch.h"
#include "Scene/NodeTransform.h"

#include "vantor/CDevice.h"
#include "vantor/collada/CColladaDatabase.h"
#include "vantor/scene/CMeshBuffer.h"
#include "vantor/scene/IMesh.h"
#include "vantor/scene/IMeshSceneNode.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/CMaterialVertexAttributeMap.h"

#include <algorithm>
#include <cmath>

using vantor::core::quaternion;
using vantor::core::vector3df;

namespace {

// Gives null while there is no engine device, so a caller has to test the driver before building a
// material with it.
vantor::video::IVideoDriver* EngineVideoDriver() {
    vantor::CDevice* device = GetEngineDevice();
    return device != nullptr ? device->getVideoDriver() : nullptr;
}

constexpr float kViewPi = 3.14159265f;
constexpr float kViewDegreesToRadians = 0.0174533f;
// SetBioArmor compares the looked-up technique id with this value and leaves the material's
// technique as it is when they match.
constexpr uint32_t kViewAbsentTechnique = 255;

// The wall probes' rays: probe A's collision group and mask, then probe B's.
constexpr uint16_t kProbeAGroup = 32769;
// The conversion to 16 bits wraps modulo 65536: -3353 becomes 62183, and probe B's -33033 becomes
// 32503.
constexpr uint16_t kProbeAMask = static_cast<uint16_t>(-3353);
constexpr uint16_t kProbeBGroup = 1024;
constexpr uint16_t kProbeBMask = static_cast<uint16_t>(-33033);

// The rotation of the angle (radians) about the axis (need not be unit length).
quaternion AxisAngle(const vector3df& axis, float angle) {
    // Works on a normalized copy, since the half-angle formula gives a unit quaternion only for a
    // unit axis. A zero axis has no direction, so UpdateWeaponLag tests the length before it calls
    // this.
    vector3df unit = axis;
    unit.normalize();
    const float s = std::sin(angle * 0.5f);
    return quaternion(unit.X * s, unit.Y * s, unit.Z * s, std::cos(angle * 0.5f));
}

// LoadArmsMaterial puts its material only on meshes of nodes with one of these three type codes;
// other children of a named node keep theirs.
bool IsArmsMeshNode(uint32_t type) {
    return type == vantor::scene::makeTypeCode('d', 'a', 'e', 'm') ||
           type == vantor::scene::makeTypeCode('d', 'a', 'e', 's') ||
           type == vantor::scene::makeTypeCode('d', 'a', 'e', 'M');
}

} // namespace

// --- Showing and hiding ----------------------------------------------------------------------------------

void CWeaponManager::ShowArms() {
    // The arms scene and the weapons node are switched together, and either may still be absent.
    if (m_armsScene) {
        m_armsScene->setVisible(true);
    }
    if (m_weaponsNode) {
        m_weaponsNode->setVisible(true);
    }
}

void CWeaponManager::HideArms() {
    if (m_armsScene) {
        m_armsScene->setVisible(false);
    }
    if (m_weaponsNode) {
        m_weaponsNode->setVisible(false);
    }
}

void CWeaponManager::SetWeaponsVisible(bool visible) {
    SetDummyBodyVisible(visible);
    CWeaponComponent* weapon = GetCurrentWeapon();
    // Aiming ends before the weapon is hidden, so that it does not come back still aimed.
    if (!visible) {
        UnaimIfAiming(weapon);
    }
    ShowWeapon(weapon, visible);
}

// Returns 1 even with no weapon in hand, so the result does not tell whether something was drawn.
// PutAwayWeapon likewise returns 0 in both cases.
int CWeaponManager::TakeOutWeapon() {
    if (CWeaponComponent* weapon = GetCurrentWeapon()) {
        ShowWeapon(weapon, true);
        weapon->Draw();
    }
    return 1;
}

int CWeaponManager::PutAwayWeapon() {
    if (CWeaponComponent* weapon = GetCurrentWeapon()) {
        // Aim and attack are ended before the weapon is holstered, so neither runs on while it
        // goes down.
        weapon->Unaim(false);
        weapon->StopAttack(m_fireMode, true);
        weapon->Holster();
    }
    return 0;
}

// --- Clips -----------------------------------------------------------------------------------------------

void CWeaponManager::PlayWeaponAnimation(const char* stateName, bool putAwayFirst) {
    if (stateName == nullptr) {
        return;
    }
    // The clip cannot start while the weapon is still going down, so its name is copied and
    // UpdateQueuedAnimation plays it later. There is one slot: a second request before then
    // replaces the first.
    if (putAwayFirst) {
        PutAwayWeapon();
        m_queuedAnimation = stateName;
        m_queuedAnimationPending = true;
        return;
    }
    if (CWeaponComponent* weapon = GetCurrentWeapon()) {
        weapon->PlayPowerAnimation(stateName);
    }
}

// Polls the weapon's state while a clip is queued. Getting down keeps the clip waiting, put away
// plays it, and any other state drops it, as does having no weapon, which counts as state -1.
void CWeaponManager::UpdateQueuedAnimation() {
    if (!m_queuedAnimationPending) {
        return;
    }
    CWeaponComponent* weapon = GetCurrentWeapon();
    const int state = weapon != nullptr ? weapon->GetStateId() : -1;
    if (state == CWeaponComponent::kStatePutAway) {
        // The flag is cleared before the clip starts, so the next poll does not start it again.
        m_queuedAnimationPending = false;
        weapon->PlayAnimation(m_queuedAnimation.c_str());
    } else if (state != CWeaponComponent::kStateGetDown) {
        // Something else (a reload, a switch) took the weapon out of putting away: the clip is dropped.
        m_queuedAnimationPending = false;
    }
}

// Plays only over the idle state, so a landing does not cut into an attack, a reload or a walk.
// Height classes outside 0 to 2 are ignored.
void CWeaponManager::PlayLandingAnimation(int heightClass) {
    CWeaponComponent* weapon = GetCurrentWeapon();
    if (weapon == nullptr || weapon->GetStateId() != CWeaponComponent::kStateIdle) {
        return;
    }
    // The row is chosen by aiming and the column by height class: an aimed weapon with class 1
    // plays "LandingAimMed".
    static const char* const kLanding[2][3] = {{"Landing", "LandingMed", "LandingHi"},
                                               {"LandingAim", "LandingAimMed", "LandingAimHi"}};
    if (heightClass < 0 || heightClass > 2) {
        return;
    }
    weapon->PlayAnimation(kLanding[weapon->IsAiming() ? 1 : 0][heightClass]);
}

void CWeaponManager::PlayJumpAnimation() {
    CWeaponComponent* weapon = GetCurrentWeapon();
    if (weapon == nullptr) {
        return;
    }
    const int state = weapon->GetStateId();
    // A jump may also interrupt walking, unlike a landing, which needs the idle state.
    if (state == CWeaponComponent::kStateIdle || state == CWeaponComponent::kStateWalk) {
        weapon->PlayAnimation(weapon->IsAiming() ? "AimJump" : "Jump");
    }
}

void CWeaponManager::PlayInteract() {
    if (CWeaponComponent* weapon = GetCurrentWeapon()) {
        // The clip has no aimed variant here, so aiming is ended first.
        weapon->ForceUnaim();
        weapon->PlayAnimation("Interact");
    }
}

void CWeaponManager::PlaySpiderHurt(int kind) {
    CWeaponComponent* weapon = GetCurrentWeapon();
    if (weapon == nullptr) {
        return;
    }
    // These are camera clips, so the weapon's own clip is not chosen here. Kinds other than 11 and
    // 12 do nothing.
    if (kind == 11) {
        weapon->PlayCameraAnimation("SpiderRightHurt");
    } else if (kind == 12) {
        weapon->PlayCameraAnimation("SpiderLeftHurt");
    }
}

// --- Lag and tilt ----------------------------------------------------------------------------------------

void CWeaponManager::UpdateWeaponLag(int elapsedMs, const quaternion& view, bool restart) {
    // The lagged rotation is blended from m_lagStart to m_lagTarget while m_lagFactor runs from 1
    // down to 0. A restart begins such a blend; without one, and with the factor used up, the
    // weapon simply follows the view.
    CWeaponComponent* weapon = GetCurrentWeapon();
    const bool aiming = weapon != nullptr && weapon->IsAiming();
    if (!restart && m_lagFactor <= 0.0f) {
        m_lagCurrent = view;
    } else {
        if (m_lagFactor > 0.0f) {
            // The step is negative, as the factor counts down. Aiming halves it, so the same blend
            // takes twice as long.
            const float step = static_cast<float>(elapsedMs) * -kLagFactorRate;
            m_lagFactor += aiming ? step * 0.5f : step;
            if (m_lagFactor > 0.0f) {
                // The factor is the weight of the start rotation: near 1 the weapon stays behind,
                // near 0 it has almost reached the target.
                m_lagCurrent.slerp(m_lagTarget, m_lagStart, m_lagFactor);
            } else {
                m_lagCurrent = m_lagTarget;
            }
        }
        // Skipped when the view rests and the weapon has caught up; even a restart then starts no
        // blend, because there is nothing to close.
        if (!(view == m_lagTarget && m_lagCurrent == m_lagTarget)) {
            // r turns the lagged rotation into the view: view = r * current.
            const quaternion r = view * m_lagCurrent.getConjugate();
            const vector3df axis(r.X, r.Y, r.Z);
            // The limit and the angle in radians both (the bound of the far side is 2 pi - m, not 360 - m).
            const float m = (aiming ? kLagMaxAimDegrees : kLagMaxDegrees) * kViewDegreesToRadians;
            // Rounding can push W slightly past 1, where acos would give NaN, so it is clamped.
            // The angle lies between 0 and 2 pi.
            const float alpha = 2.0f * std::acos(std::clamp(r.W, -1.0f, 1.0f));
            // With almost no rotation between the two the axis has no usable direction, and there
            // is no lag to limit either.
            if (axis.getLength() >= 0.000001f) {
                // The lag is cut to m behind the view. An angle above pi is the shorter turn the
                // other way, so the sign flips: 350 degrees is 10 degrees back, and a limit of 5
                // would leave the weapon 5 degrees off on that side.
                if (alpha <= kViewPi && alpha > m) {
                    m_lagCurrent = AxisAngle(axis, -m) * view;
                } else if (alpha > kViewPi && alpha < 2.0f * kViewPi - m) {
                    m_lagCurrent = AxisAngle(axis, m) * view;
                }
            }
            // The blend goes on from where the weapon is now towards the newest view. As the
            // factor is not reset without a restart, each later step closes a growing share of the
            // remaining gap.
            m_lagStart = m_lagCurrent;
            m_lagTarget = view;
            if (restart) {
                m_lagFactor = 1.0f;
            }
        }
    }

    // The tilt: the lag as Euler angles, its roll squared down, drives the weapon's sway.
    if (weapon != nullptr) {
        // The conjugate of the view on the left expresses the lag in the view's own frame, so the
        // sway does not depend on where the player looks.
        vantor::core::matrix4 between;
        between.setRotationFromQuaternion(view.getConjugate() * m_lagCurrent);
        vector3df angles = between.getRotationDegrees();
        // Brings the roll to a signed angle before it is squared: 355 becomes -5, not a huge roll.
        if (angles.Z > 180.0f) {
            angles.Z -= 360.0f;
        }
        // Squaring loses the sign, so copysign puts it back. A roll of -5 gives -2.5, 10 stays 10
        // and 20 grows to 40: small rolls are damped and large ones exaggerated.
        angles.Z = std::copysign(angles.Z * angles.Z / 10.0f, angles.Z);
        // Without lag the sway input stays this plain Y axis; the lag angles tip it away from
        // there.
        vector3df sway(0.0f, 1.0f, 0.0f);
        RotateVectorByQuaternion(sway, quaternion::fromEulerRadians(angles.X * kViewDegreesToRadians,
                                                                    angles.Y * kViewDegreesToRadians,
                                                                    angles.Z * kViewDegreesToRadians));
        weapon->SetSwayInput(sway);
    }

    if (CGameObject* object = GetCurrentWeaponObject()) {
        // The weapon object and its scene node both get the lagged rotation, so game object and
        // picture agree.
        object->SetAxesFromQuat(m_lagCurrent);
        if (const vantor::Ptr<vantor::scene::ISceneNode> node = object->GetSceneNode()) {
            node->setRotation(m_lagCurrent);
        }
    }
    if (m_armsScene) {
        // The absolute position is read a few lines below, so the transform has to be brought up
        // to date first.
        UpdateNodeAbsoluteTransform(m_armsScene.get());
        if (m_dummyBody) {
            vantor::core::matrix4 body;
            // The body takes the view's own rotation, not the lagged one, and only its place from
            // the arms scene: elements 12 to 14 are the translation.
            body.setRotationFromQuaternion(view);
            const vector3df at = m_armsScene->getAbsolutePosition();
            body.M[12] = at.X;
            body.M[13] = at.Y;
            body.M[14] = at.Z;
            m_dummyBody->setAbsoluteTransformation(body);
        }
    }
}

// --- Wall pull-back --------------------------------------------------------------------------------------

void CWeaponManager::UpdateWallPullBack() {
    if (!m_dummyBody) {
        return;
    }
    const CWeaponComponent* weapon = GetCurrentWeapon();
    const CLevel* level = GetLevel();
    // Starts at zero for each call, so the arms return to their place once nothing is hit or no
    // weapon is in hand.
    float pull = 0.0f;
    if (weapon != nullptr && level != nullptr && m_weaponsNode) {
        m_weaponsNode->updateAbsolutePosition();
        const vector3df origin = m_weaponsNode->getAbsolutePosition();
        // Casts from the weapons node to a probe point on the weapon and measures how far that
        // point reaches past the hit. With the tip 100 units out and a wall at 70, the pull is 30.
        // The larger result of the two probes wins, so the deeper one sets the distance.
        const auto probe = [&](bool first, uint16_t group, uint16_t mask) {
            vector3df tip;
            const bool found = first ? weapon->GetProbePositionA(tip) : weapon->GetProbePositionB(tip);
            vector3df hit;
            vector3df normal;
            if (found && level->RayCast(origin, tip - origin, hit, normal, group, mask)) {
                pull = std::max(pull, tip.getDistanceFrom(hit));
            }
        };
        probe(true, kProbeAGroup, kProbeAMask);
        probe(false, kProbeBGroup, kProbeBMask);
    }
    // The pull goes along the body's negative Y axis and is set outright, not added to the last
    // position, so it cannot build up over calls.
    m_dummyBody->setPosition(vector3df(0.0f, -pull, 0.0f));
}

// --- Multiplayer arms ------------------------------------------------------------------------------------

void CWeaponManager::LoadArmsMaterial() {
    if (s_data == nullptr || s_data->databaseFile.empty()) {
        return;
    }
    vantor::video::IVideoDriver* driver = EngineVideoDriver();
    const vantor::collada::CColladaDatabase database(s_data->databaseFile.c_str());
    const vantor::Ptr<vantor::video::CMaterial> material =
        driver != nullptr ? database.constructMaterial(driver, s_data->databaseName.c_str()) : nullptr;
    if (!material) {
        return;
    }
    // Kept even when there is no dummy body to dress, since the colour and armour methods work on
    // the material itself.
    m_armsMaterial = material;
    if (!m_dummyBody) {
        return;
    }
    const vantor::Ptr<vantor::video::CMaterialRenderer>& renderer = material->getMaterialRenderer();
    // Nodes are found by name below the dummy body, and a name that is not there is skipped. Only
    // direct children of a found node are dressed, not deeper ones.
    for (const CContainerColorMaskNode& entry : s_data->colorMaskNodes) {
        const vantor::Ptr<vantor::scene::ISceneNode> node = FindNodeByName(entry.node.c_str(), m_dummyBody.get());
        if (!node) {
            continue;
        }
        for (vantor::scene::ISceneNode* child = node->getFirstChild(); child != nullptr;
             child = child->getNextSibling()) {
            auto* meshNode = dynamic_cast<vantor::scene::IMeshSceneNode*>(child);
            const vantor::Ptr<vantor::scene::IMesh> mesh =
                meshNode != nullptr && IsArmsMeshNode(child->getType()) ? meshNode->getMesh() : nullptr;
            if (!mesh) {
                continue;
            }
            for (uint32_t i = 0; i < mesh->getMeshBufferCount(); ++i) {
                const vantor::Ptr<vantor::scene::CMeshBuffer> buffer = mesh->getMeshBuffer(i);
                const vantor::video::CVertexStreams* streams = buffer ? buffer->getVertexStreams().get() : nullptr;
                // The attribute map ties the material's renderer to the vertex streams of one
                // buffer, so each buffer gets its own map.
                mesh->setMaterial(i, material, vantor::video::CMaterialVertexAttributeMap::allocate(renderer, streams));
            }
        }
    }
}

void CWeaponManager::SetBioArmor(bool on) {
    // Flag and counter are set before the material is tested, so the state is right even without a
    // material. Switching on again restarts the counter.
    m_bioArmor = on;
    m_bioArmorCounter = on ? kBioArmorStart : 0;
    if (!m_armsMaterial || !m_armsMaterial->getMaterialRenderer()) {
        return;
    }
    const uint8_t technique =
        m_armsMaterial->getMaterialRenderer()->getTechniqueID(on ? "NormalMapSpecBioArmor" : "NormalMapSpec");
    if (technique != kViewAbsentTechnique) {
        m_armsMaterial->setTechnique(technique);
    }
}

void CWeaponManager::SetArmsColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
    if (!m_armsMaterial || !m_armsMaterial->getMaterialRenderer()) {
        return;
    }
    const uint16_t parameter = m_armsMaterial->getMaterialRenderer()->getParameterID("ColorMaskColor");
    if (parameter != vantor::video::CMaterialRenderer::kNoParameter) {
        // The byte channels are scaled to the range 0 to 1: 255 gives 1 and 128 about 0.502.
        m_armsMaterial->setParameterCvtColorf(
            parameter, 0, vantor::video::SColorf(red / 255.0f, green / 255.0f, blue / 255.0f, alpha / 255.0f));
    }
}

void CWeaponManager::UpdateBioArmor(int elapsedMs) {
    if (!m_bioArmor || !GameMpManager::IsMultiplayerGame()) {
        return;
    }
    // Falls by a tenth per millisecond and drops the fraction: 100 after a 16 ms step is 98.4,
    // stored as 98. The counter runs on without a material too.
    m_bioArmorCounter = static_cast<int>(std::trunc(m_bioArmorCounter - 0.1 * elapsedMs));
    if (!m_armsMaterial || !m_armsMaterial->getMaterialRenderer()) {
        return;
    }
    const uint16_t parameter = m_armsMaterial->getMaterialRenderer()->getParameterID("fBioArmorUpdateFactor");
    if (parameter != vantor::video::CMaterialRenderer::kNoParameter) {
        // The factor rises as the counter falls: a counter of 5 gives 0 and a counter of 0 gives
        // 0.5.
        m_armsMaterial->setParameterFloat(parameter, 0, 0.5f - 0.1f * static_cast<float>(m_bioArmorCounter));
    }
}

void CWeaponManager::ResetView() {
    // With equal rotations and a factor of 0 no blend is left over, so the next UpdateWeaponLag
    // without a restart takes the view as it is. The arms material and the armour state are not
    // touched.
    m_lagCurrent = m_lagStart = m_lagTarget = quaternion();
    m_lagFactor = 0.0f;
    m_queuedAnimationPending = false;
    m_queuedAnimation.clear();
}
