// The environment's caches: bitmap fonts, TrueType faces and sizes, and sprite banks by lower-case name, and
// the skins it makes.
#include "vantor/gui/CGUIEnvironment.h"

#include "vantor/gui/CGUIBuiltInFont.h"
#include "vantor/gui/CGUIFont.h"
#include "vantor/gui/CGUISkin.h"
#include "vantor/gui/CGUISpriteBank.h"
#include "vantor/gui/CGUITTFont.h"
#include "vantor/gui/DefaultFontImage.h"
#include "vantor/io/CMemoryReadFile.h"
#include "vantor/io/IFileSystem.h"
#include "vantor/io/IReadFile.h"
#include "vantor/io/IXMLReader.h"
#include "vantor/os/Printer.h"
#include "vantor/video/E_DRIVER_FEATURE.h"
#include "vantor/video/IVideoDriver.h"

#include <algorithm>
#include <cwchar>

namespace vantor::gui {

namespace {

constexpr const char* kBuiltInFontName = "#DefaultFont";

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

// The TrueType size entry of (name, pixel size), or the place to insert it: ordered by name, then size.
template <class Entry> auto lowerBoundSize(std::vector<Entry>& table, const core::stringc& name, uint32_t pixelSize) {
    return std::lower_bound(table.begin(), table.end(), std::make_pair(&name, pixelSize),
                            [](const Entry& entry, const std::pair<const core::stringc*, uint32_t>& key) {
                                if (entry.Name != *key.first) {
                                    return entry.Name < *key.first;
                                }
                                return entry.PixelSize < key.second;
                            });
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
    if (lower == toLower(kBuiltInFontName)) {
        return getBuiltInFont();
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

Ptr<IGUIFont> CGUIEnvironment::getTrueTypeFont(const char* fileName, uint32_t pixelSize) {
    return getTrueTypeFont(toLower(fileName), nullptr, pixelSize);
}

Ptr<IGUIFont> CGUIEnvironment::getTrueTypeFont(const Ptr<io::IReadFile>& file, uint32_t pixelSize) {
    if (file == nullptr) {
        return nullptr;
    }
    return getTrueTypeFont(toLower(file->getFileName()), file.get(), pixelSize);
}

Ptr<IGUIFont> CGUIEnvironment::getTrueTypeFont(const core::stringc& name, io::IReadFile* file, uint32_t pixelSize) {
    Ptr<CGUITTFace> face;
    if (const SFace* entry = find(Faces, name)) {
        face = entry->Face;
    } else {
        face = new CGUITTFace;
        const bool loaded = file != nullptr ? face->load(file) : face->load(FileSystem.get(), name.c_str());
        if (!loaded) {
            return nullptr;
        }
        Faces.insert(lowerBound(Faces, name), {name, face});
    }
    auto at = lowerBoundSize(TTFonts, name, pixelSize);
    if (at != TTFonts.end() && at->Name == name && at->PixelSize == pixelSize) {
        return at->Font;
    }
    Ptr<CGUITTFont> font = new CGUITTFont(Driver);
    if (!font->attach(face, pixelSize, 0, video::SColor(0))) {
        return nullptr;
    }
    TTFonts.insert(at, {name, pixelSize, font});
    return font;
}

bool CGUIEnvironment::removeTrueTypeFont(const char* fileName, uint32_t pixelSize) {
    return removeTrueTypeFont(toLower(fileName), pixelSize);
}

bool CGUIEnvironment::removeTrueTypeFont(const Ptr<io::IReadFile>& file, uint32_t pixelSize) {
    return file != nullptr && removeTrueTypeFont(toLower(file->getFileName()), pixelSize);
}

bool CGUIEnvironment::removeTrueTypeFont(const core::stringc& name, uint32_t pixelSize) {
    if (find(Faces, name) == nullptr) {
        return false;
    }
    auto at = lowerBoundSize(TTFonts, name, pixelSize);
    if (at == TTFonts.end() || at->Name != name || at->PixelSize != pixelSize) {
        return false;
    }
    TTFonts.erase(at);
    removeTrueTypeFace(name);
    return true;
}

bool CGUIEnvironment::removeTrueTypeFace(const char* fileName) {
    return removeTrueTypeFace(toLower(fileName));
}

bool CGUIEnvironment::removeTrueTypeFace(const Ptr<io::IReadFile>& file) {
    return file != nullptr && removeTrueTypeFace(toLower(file->getFileName()));
}

bool CGUIEnvironment::removeTrueTypeFace(const core::stringc& name) {
    auto at = lowerBound(Faces, name);
    if (at == Faces.end() || at->Name != name) {
        return false;
    }
    // A size still cached keeps its face.
    auto size = lowerBoundSize(TTFonts, name, 0);
    if (size != TTFonts.end() && size->Name == name) {
        return false;
    }
    Faces.erase(at);
    return true;
}

Ptr<IGUIFont> CGUIEnvironment::getBuiltInFont() {
    const core::stringc key = toLower(kBuiltInFontName);
    if (const SFont* entry = find(Fonts, key)) {
        return entry->Font;
    }
    // One try only: a failed load is not repeated on every draw.
    if (BuiltInFontTried) {
        return nullptr;
    }
    BuiltInFontTried = true;
    // Texture warm-up stays off while the font's page is made, and is set back as it was.
    const bool warmUp = Driver != nullptr && (Driver->getFeatures() & video::EDF_TEXTURE_WARMUP) != 0;
    if (warmUp) {
        Driver->enableFeatures(video::EDF_TEXTURE_WARMUP, false);
    }
    Ptr<CGUIFont> font = new CGUIFont(this, kBuiltInFontName);
    const Ptr<io::IReadFile> file = io::createMemoryReadFile(
        kDefaultFontImage, static_cast<int32_t>(kDefaultFontImageSize), kBuiltInFontName, false);
    const bool loaded = file != nullptr && font->getSpriteBank() != nullptr && font->load(file);
    if (warmUp) {
        Driver->enableFeatures(video::EDF_TEXTURE_WARMUP, true);
    }
    if (!loaded) {
        os::Printer::log("Error: Could not load built-in Font. Did you compile without the BMP loader?", ELL_ERROR);
        return nullptr;
    }
    // Entered in lower case, as getFont looks names up, so that getFont("#DefaultFont") finds it.
    Fonts.insert(lowerBound(Fonts, key), {key, font});
    return font;
}

Ptr<IGUIFont> CGUIEnvironment::getDefaultFont() {
    getBuiltInFont();
    return Fonts.empty() ? nullptr : Fonts.front().Font;
}

Ptr<IGUISkin> CGUIEnvironment::createSkin(E_GUI_SKIN_TYPE type) {
    Ptr<CGUISkin> skin = new CGUISkin(type, Driver.get());
    skin->setBuiltInFont(BuiltInFont);
    return skin;
}

} // namespace vantor::gui
