// The environment's caches: bitmap fonts and sprite banks by lower-case name, and the skins it makes.
#include "vantor/gui/CGUIEnvironment.h"

#include "vantor/gui/CGUIFont.h"
#include "vantor/gui/CGUISkin.h"
#include "vantor/gui/CGUISpriteBank.h"
#include "vantor/io/IFileSystem.h"
#include "vantor/io/IXMLReader.h"
#include "vantor/os/Printer.h"

#include <algorithm>
#include <cwchar>

namespace vantor::gui {

namespace {

// ASCII letters only, so that names compare alike whatever the locale.
core::stringc toLower(const char* text) {
    core::stringc lower(text != nullptr ? text : "");
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower;
}

// The entry of the name in a table ordered by name, or the place to insert it.
template <class Entry> auto lowerBound(std::vector<Entry>& table, const core::stringc& name) {
    return std::lower_bound(table.begin(), table.end(), name,
                            [](const Entry& entry, const core::stringc& key) { return entry.Name < key; });
}

template <class Entry> Entry* find(std::vector<Entry>& table, const core::stringc& name) {
    auto at = lowerBound(table, name);
    return at != table.end() && at->Name == name ? &*at : nullptr;
}

// True when the first "font" element of the reader says it describes a bitmap font.
bool isBitmapFontDescription(io::IXMLReaderWide& xml) {
    while (xml.readNode()) {
        if (xml.getNodeKind() == io::EXNK_ELEMENT && std::wcscmp(xml.getElementName(), L"font") == 0) {
            return std::wcscmp(xml.findAttributeValueOrEmpty(L"type"), L"bitmap") == 0;
        }
    }
    return false;
}

} // namespace

Ptr<IGUISpriteBank> CGUIEnvironment::getSpriteBank(const char* name) {
    const core::stringc lower = toLower(name);
    if (const SSpriteBank* entry = find(SpriteBanks, lower)) {
        return entry->Bank;
    }
    if (FileSystem != nullptr && !FileSystem->fileExists(lower)) {
        os::Printer::logHint("Could not load sprite bank because the file does not exist", lower.c_str(), ELL_ERROR);
    }
    return nullptr;
}

Ptr<IGUISpriteBank> CGUIEnvironment::createSpriteBank(const char* name) {
    // Entered in lower case, as getSpriteBank looks names up, so that a bank named with capitals is found.
    const core::stringc key = toLower(name);
    auto at = lowerBound(SpriteBanks, key);
    if (at != SpriteBanks.end() && at->Name == key) {
        return nullptr;
    }
    Ptr<IGUISpriteBank> bank = new CGUISpriteBank(this);
    SpriteBanks.insert(at, {key, bank});
    return bank;
}

Ptr<IGUIFont> CGUIEnvironment::getFont(const char* fileName) {
    const core::stringc lower = toLower(fileName);
    if (const SFont* entry = find(Fonts, lower)) {
        return entry->Font;
    }
    if (FileSystem == nullptr || !FileSystem->fileExists(lower)) {
        os::Printer::logHint("Could not load font because the file does not exist", lower.c_str(), ELL_ERROR);
        return nullptr;
    }
    Ptr<IGUIFont> font = loadFont(lower);
    if (font != nullptr) {
        Fonts.insert(lowerBound(Fonts, lower), {lower, font});
    }
    return font;
}

Ptr<IGUIFont> CGUIEnvironment::loadFont(const core::stringc& fileName) {
    // One font object only: it enters a sprite bank under the file name, which a second one could not take.
    Ptr<CGUIFont> font = new CGUIFont(this, fileName.c_str());
    if (font->getSpriteBank() == nullptr) {
        return nullptr;
    }
    Ptr<io::IXMLReaderWide> xml = FileSystem->createWideXMLReader(fileName.c_str());
    if (xml != nullptr && isBitmapFontDescription(*xml)) {
        return font->load(xml.get(), fileName.c_str()) ? font : nullptr;
    }
    return font->load(fileName.c_str()) ? font : nullptr;
}

Ptr<IGUIFont> CGUIEnvironment::getDefaultFont() const {
    return Fonts.empty() ? nullptr : Fonts.front().Font;
}

Ptr<IGUISkin> CGUIEnvironment::createSkin(E_GUI_SKIN_TYPE type) {
    Ptr<IGUISkin> skin = new CGUISkin(type, Driver.get());
    Ptr<IGUIFont> font = getDefaultFont();
    skin->setFont(font);
    if (font != nullptr && font->getFontType() == GUI_FONT_TYPE_BITMAP) {
        skin->setSpriteBank(static_cast<CGUIFont*>(font.get())->getSpriteBank());
    }
    return skin;
}

} // namespace vantor::gui
