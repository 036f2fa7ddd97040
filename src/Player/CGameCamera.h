#pragma once

#include "Objects/CGameObject.h"

// The level camera object, made by the object library for level records of template 6. So far it is
// the game object itself; the camera behaviour comes with the player subsystem.
class CGameCamera : public CGameObject {
public:
    static constexpr int32_t kTemplateId = 6;

    CGameCamera() : CGameObject(kTemplateId) {}
};
