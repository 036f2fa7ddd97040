#pragma once

#include "HUD/CSprite.h"

#include <cstdint>

// Sprite paints made while this lives blend in the mode (0 normal, 1 additive); the blend settings before
// it come back when it goes, so the mode reaches nothing painted afterwards.
class MenuSpriteBlendScope {
public:
    explicit MenuSpriteBlendScope(int mode) : m_savedOverride(SpriteBlendOverride), m_savedMode(SpriteBlendMode) {
        SpriteBlendOverride = 1;
        SpriteBlendMode = mode;
    }
    ~MenuSpriteBlendScope() {
        SpriteBlendMode = m_savedMode;
        SpriteBlendOverride = m_savedOverride;
    }
    MenuSpriteBlendScope(const MenuSpriteBlendScope&) = delete;
    MenuSpriteBlendScope& operator=(const MenuSpriteBlendScope&) = delete;

private:
    uint8_t m_savedOverride;
    int m_savedMode;
};
