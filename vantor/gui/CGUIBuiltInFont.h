#pragma once

#include "vantor/IReferenceCounted.h"

namespace vantor::gui {

class CGUIEnvironment;
class IGUIFont;
class IGUISpriteBank;

// The environment's built-in font as the skins it creates see it: the font is made on the first ask (through
// CGUIEnvironment::getBuiltInFont), so a GUI that draws no text makes no textures. The environment and its
// skins share one; a skin may outlive the environment, which cuts the link when it goes: the skin then finds
// no built-in font.
class CGUIBuiltInFont : public IReferenceCounted {
public:
    explicit CGUIBuiltInFont(CGUIEnvironment* environment) : Environment(environment) {}

    // Null when the font cannot be loaded or the environment is gone before it was.
    Ptr<IGUIFont> font();
    // The font's sprite bank, which holds the skins' icons; null without the font.
    Ptr<IGUISpriteBank> spriteBank();
    // Forgets the environment and the font.
    void detach() {
        Environment = nullptr;
        Font = nullptr;
    }

private:
    CGUIEnvironment* Environment;
    Ptr<IGUIFont> Font;
};

} // namespace vantor::gui
