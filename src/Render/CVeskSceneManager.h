#pragma once

#include "vantor/scene/CSceneManager.h"

// The game's scene manager. So far it is the engine's, built with the game's culler.
class CVeskSceneManager : public vantor::scene::CSceneManager {
public:
    using vantor::scene::CSceneManager::CSceneManager;
};
