/*
 * Looks up the own avatar anew at each call and switches between two widgets, so a later call
 * picks up a changed avatar.
 */
#include "Screens/OwnOnlineAvatar.h"

#include "Menu/IMenuObject.h"
#include "Multiplayer/GameMpManager.h"

vantor::Ptr<vantor::video::ITexture> FindOwnOnlineAvatar() {
    const GameMpManager* manager = GameMpManager::Get();
    return manager != nullptr ? manager->GetOwnAvatarTexture() : nullptr;
}

void ShowOwnOnlineAvatar(IMenuObject* picture, IMenuObject* placeholder) {
    const vantor::Ptr<vantor::video::ITexture> avatar = FindOwnOnlineAvatar();
    if (picture != nullptr) {
        // Without an avatar this passes null, and the picture is hidden.
        picture->SetKindParameter({.texture = avatar.get()});
        picture->SetVisible(avatar != nullptr);
    }
    if (placeholder != nullptr) {
        placeholder->SetVisible(avatar == nullptr);
    }
}
