// The sky box's turn and the player's placement kept over a reload of the level.
#include "Level/CLevel.h"

#include "Objects/CGameObject.h"
#include "Player/CWeaponManager.h"
#include "Player/PlayerComponent.h"

#include <cmath>

void CLevel::AddSkyBox(SSkyBox skyBox, bool isDefault) {
    m_skyBoxes.push_back(std::move(skyBox));
    // The first box marked as default keeps that role; later ones are added but do not take it
    // over. The index stays valid only while boxes are appended at the end.
    if (m_defaultSkyBox == -1 && isDefault) {
        m_defaultSkyBox = static_cast<int32_t>(m_skyBoxes.size()) - 1;
    }
}

void CLevel::SetSkybox(int32_t nodeId) {
    for (size_t i = 0; i < m_skyBoxes.size(); ++i) {
        if (m_skyBoxes[i].nodeId != nodeId) {
            continue;
        }
        // Hiding comes before showing so that asking for the box already on screen ends with it
        // visible. An id that matches no box never gets here and leaves the current one shown.
        if (m_currentSkyBox >= 0 && m_currentSkyBox < static_cast<int32_t>(m_skyBoxes.size())) {
            if (const vantor::Ptr<CCustomSkyBoxSceneNode>& shown = m_skyBoxes[static_cast<size_t>(m_currentSkyBox)].node) {
                shown->setVisible(false);
            }
        }
        m_currentSkyBox = static_cast<int32_t>(i);
        if (const vantor::Ptr<CCustomSkyBoxSceneNode>& found = m_skyBoxes[i].node) {
            found->setVisible(true);
        }
        return;
    }
}

void CLevel::SetSkyboxRotation(float angle) {
    if (m_currentSkyBox < 0 || m_currentSkyBox >= static_cast<int32_t>(m_skyBoxes.size())) {
        return;
    }
    const vantor::Ptr<CCustomSkyBoxSceneNode>& sky = m_skyBoxes[static_cast<size_t>(m_currentSkyBox)].node;
    if (sky) {
        // A turn about the Z axis by an angle in radians, written with the half angle: pi gives
        // (0, 0, 1, 0).
        vantor::core::quaternion turn(0.0f, 0.0f, std::sin(angle / 2.0f), std::cos(angle / 2.0f));
        sky->SetSkyRotation(turn.normalize());
    }
}

void CLevel::SetPendingPlayerPlacement(const vantor::core::vector3df& position,
                                       const vantor::core::quaternion& rotation, int32_t weapon) {
    m_playerPlacement = {position, rotation, weapon, true};
}

void CLevel::RestorePlayerPlacement() {
    if (!m_playerPlacement.pending) {
        return;
    }
    CGameObject* player = GetPlayer();
    if (player == nullptr) {
        return;
    }
    // Cleared only once there is a player, so an earlier call leaves the placement waiting for the
    // next one. After that it is applied once; without a weapon manager at this moment the weapon
    // request is dropped.
    m_playerPlacement.pending = false;
    player->SetPosition(m_playerPlacement.position);
    player->SetRotationQuat(m_playerPlacement.rotation);
    const PlayerComponent* component = GetPlayerComponent();
    if (CWeaponManager* weapons = component != nullptr ? component->GetWeaponManager() : nullptr) {
        weapons->RequestSwitch(m_playerPlacement.weapon, 0);
    }
}
