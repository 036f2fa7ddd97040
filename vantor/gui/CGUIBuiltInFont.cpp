/*
 * Fetches the environment's built-in font on demand and keeps it.
 */
#include "vantor/gui/CGUIBuiltInFont.h"

#include "vantor/gui/CGUIEnvironment.h"
#include "vantor/gui/CGUIFont.h"

namespace vantor::gui {

Ptr<IGUIFont> CGUIBuiltInFont::font() {
    // A failed load leaves Font null, so the next ask tries again.
    if (Font == nullptr && Environment != nullptr) {
        Font = Environment->getBuiltInFont();
    }
    return Font;
}

Ptr<IGUISpriteBank> CGUIBuiltInFont::spriteBank() {
    const Ptr<IGUIFont> loaded = font();
    if (loaded == nullptr || loaded->getFontType() != GUI_FONT_TYPE_BITMAP) {
        return nullptr;
    }
    // The type test above is what permits this cast.
    return static_cast<CGUIFont*>(loaded.get())->getSpriteBank();
}

} // namespace vantor::gui
