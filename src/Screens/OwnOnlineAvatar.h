#pragma once

#include "vantor/IReferenceCounted.h"

namespace vantor::video {
class ITexture;
}

class IMenuObject;

// The player's own avatar, fetched by the online sign-in; null without one.
vantor::Ptr<vantor::video::ITexture> FindOwnOnlineAvatar();
// The own avatar as the online screens show it: the picture given the texture (its kind parameter) and shown
// while there is one, else the placeholder. Either widget may be missing.
void ShowOwnOnlineAvatar(IMenuObject* picture, IMenuObject* placeholder);
