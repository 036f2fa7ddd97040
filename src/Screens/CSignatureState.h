#pragma once

#include "Screens/CMenuGameState.h"

#include <cstdint>

class CMenuSlideShow;
class CMenuTexturePreview;
class IMenuObject;

// The online hub's kill-signature screen: the multiplayer kill signatures in a slideshow, each marked locked
// (below its unlock level) or new (not seen yet), a preview of the sound of the slide the menu script selects,
// and the two profile options in a second slideshow. The menu script stores the choices in the multiplayer
// manager; this screen shows them.
class CSignatureState : public CMenuGameState {
public:
    CSignatureState();

    int Enter() override;
    void Exit() override {}
    void Update() override;

    static constexpr int32_t kAvatarPictureId = 245108;
    static constexpr int32_t kAvatarPlaceholderId = 245103;
    static constexpr int32_t kSignatureSlideShowId = 150785;
    static constexpr int32_t kOptionSlideShowId = 150792;
    static constexpr int32_t kSignatureNameId = 245106;
    // Inside each signature slide.
    static constexpr int32_t kLockMarkerId = 9003;
    static constexpr int32_t kNewMarkerId = 9002;

private:
    void FillOptions();
    void FillSignatures();
    void ShowSelection();
    void RunCommands();

    CMenuTexturePreview* m_avatarPicture = nullptr;
    IMenuObject* m_avatarPlaceholder = nullptr;
};
