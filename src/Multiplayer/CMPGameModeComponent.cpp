/*
 * Decides once, at Init, whether its object shows in the running match, by turning the session's
 * mode into a bit number and testing it in the record's mask.
 */
#include "Multiplayer/CMPGameModeComponent.h"

#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentMPGameMode.h"

#include <iterator>

namespace {
// The mask bit of each mode 0 to 6.
constexpr int32_t kModeBits[] = {1, 2, 3, 5, 6, 4, 7};
} // namespace

bool CMPGameModeComponent::IsModeInMask(int32_t mode, int32_t mask) {
    if (mode < 0 || mode >= static_cast<int32_t>(std::size(kModeBits))) {
        return true;
    }
    // Mode 3 tests bit 5, so mask 34 (bits 1 and 5) admits modes 0 and 3.
    return (mask >> kModeBits[mode] & 1) != 0;
}

bool CMPGameModeComponent::IsInCurrentMode() const {
    const GameMpManager* session = GameMpManager::Get();
    const auto* data = ComponentDataCast<CComponentMPGameMode>(m_data);
    // Without a session the mode counts as 7, which is in. Without data the mask is 0, which shuts
    // out modes 0 to 6.
    return IsModeInMask(session != nullptr ? session->GetGameMode() : 7, data != nullptr ? data->modeMask : 0);
}

void CMPGameModeComponent::Init() {
    IComponent::SetEnabled(false);
    if (GameMpManager::IsMultiplayerGame() && !IsInCurrentMode()) {
        m_owner->SetNodeVisible(false);
    }
}
