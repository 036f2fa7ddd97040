// The special powers' item sprites, kept in the HUD's sprite cache.
#include "HUD/CSpriteManager.h"
#include "Objects/Records/CComponentPowerManager.h"
#include "Player/CPlayerPowersComponent.h"

void CSpecialPowersComponent::LoadItemSprites() {
    // Releases the previous set first, so calling this again does not leave earlier sprites
    // loaded.
    UnloadItemSprites();
    // Every slot gets an empty name before the early return, and an empty name means no sprite.
    m_itemSpriteFiles.assign(m_itemTypes.size(), std::string());
    CSpriteManager* sprites = CSpriteManager::Get();
    if (sprites == nullptr || m_data == nullptr) {
        return;
    }
    // Slot i shows the sprite of item record i.
    for (size_t slot = 0; slot < m_itemTypes.size() && slot < m_data->items.size(); ++slot) {
        // With four item types and three records, slots 0 to 2 are tried and slot 3 keeps its
        // empty name.
        const vantor::core::stringc& file = m_data->items[slot].spriteName;
        if (!file.empty() && sprites->LoadSprite(file.c_str(), false, true, 0, -1) == 1) {
            // Noted only after a successful load, so unloading matches it one for one, even when
            // two slots name the same file.
            m_itemSpriteFiles[slot] = file.c_str();
        }
    }
}

void CSpecialPowersComponent::UnloadItemSprites() {
    if (CSpriteManager* sprites = CSpriteManager::Get()) {
        for (const std::string& file : m_itemSpriteFiles) {
            if (!file.empty()) {
                sprites->UnloadSprite(file.c_str());
            }
        }
    }
    m_itemSpriteFiles.clear();
}

CSprite* CSpecialPowersComponent::GetItemSprite(int slot) const {
    const CSpriteManager* sprites = CSpriteManager::Get();
    if (sprites == nullptr || slot < 0 || static_cast<size_t>(slot) >= m_itemSpriteFiles.size() ||
        m_itemSpriteFiles[static_cast<size_t>(slot)].empty()) {
        return nullptr;
    }
    return sprites->GetSprite(m_itemSpriteFiles[static_cast<size_t>(slot)].c_str());
}
