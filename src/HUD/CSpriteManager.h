#pragma once

#include "HUD/CFont.h"
#include "HUD/CSprite.h"
#include "HUD/GlyphAtlas.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One slot of the sprite cache; a free slot has no name and no sprite.
struct SpriteEntry {
    // The name given when loading, as given.
    std::unique_ptr<char[]> name;
    std::unique_ptr<CSprite> sprite;
    // The sprite's effective scale when it was cached or when the scales were last multiplied.
    float savedScale = 1.0f;
};

// The one cache of loaded sprite sheets and fonts, by name (compared ignoring case). Game code loads a sheet
// once and asks for it by name wherever it draws; the text code asks for the three font kinds. For every sheet
// and image the cache picks the file variant made for the screen size nearest the device's and scales the sheet
// so that art made for one screen fills another. Its constructor publishes it through Get(); destroying it
// clears that pointer.
class CSpriteManager {
public:
    static constexpr int kInitialSlots = 32;
    // The screen a plain sheet or image (no size in its name) is made for.
    static constexpr int kDesignWidth = 480;
    static constexpr int kDesignHeight = 320;

    // The file variant chosen for a name and what it implies.
    struct SResolution {
        std::string file;
        float scale = 1.0f;
        int width = kDesignWidth;
        int height = kDesignHeight;
    };

    CSpriteManager();
    CSpriteManager(const CSpriteManager&) = delete;
    CSpriteManager& operator=(const CSpriteManager&) = delete;
    ~CSpriteManager();

    static CSpriteManager* Get() { return s_instance; }
    // The cached font of the kind of the sprite cache, or null without the cache or the font.
    static CFont* GetCachedFont(int kind) { return s_instance != nullptr ? s_instance->GetFont(kind) : nullptr; }
    // The cached sheet of the name, or null without the cache or the sheet.
    static CSprite* GetCachedSprite(const char* name) {
        return s_instance != nullptr ? s_instance->GetSprite(name) : nullptr;
    }

    // Caches the sheet of the name (a sprite-sheet font when isFont) with the variant that best fits the screen
    // (ChooseResolution; in fit mode 0 a scale above 1 by less than 0.2 becomes 1), scaled by it when applyScale,
    // and its first maxImages images (all when maxImages is not positive). 1 when the sheet is now or was already
    // cached; -1 for a font name ending in ".ttf" or a file that cannot be opened or read; -2 when an image
    // cannot be loaded. A sheet that fails is not cached. Without a video driver (a headless engine device) no
    // image can be loaded: the sheet is cached for its geometry alone.
    int LoadSprite(const char* name, bool isFont, bool applyScale, int fitMode, int maxImages);
    // The variant of the file to load on this screen: the plain file (scale min(screen / 480 x 320)) or the
    // "<base>.<width>x<height>.<extension>" variant whose scale is nearest 1 (min of the two axis ratios in fit
    // mode 0, max otherwise; the screen's own size exactly wins at once). The name itself with scale 1 when the
    // archives list neither.
    SResolution ChooseResolution(const char* name, int fitMode) const;

    // Caches a font under storeName unless cacheName (when given) is cached already: a ".ttf" path makes a
    // TrueType font of the pixel size and shadow; any other path is loaded as a sprite-sheet font under the path.
    // 1 or -1.
    int LoadFont(const char* cacheName, const char* storeName, const char* path, uint32_t pixelSize, int shadowOffset,
                 uint32_t shadowColor, int32_t language);
    // LoadFont of the kind's font file for the language under the kind's cache name; option asks for the huge
    // in-game sizes where the device allows them.
    int LoadFontKind(int kind, int32_t language, bool option);

    // The cached object of the name, or null (also for null).
    CSprite* GetSprite(const char* name) const;
    // The slot index of the name, or -1.
    int IndexOf(const char* name) const;
    // The cached font of the kind (0 big, 1 medium, 2 small); null when not cached or for another kind.
    CFont* GetFont(int kind) const;
    bool IsFontLoaded(int kind) const { return GetFont(kind) != nullptr; }

    // Frees the slot of the name (its name and object); nothing for a name not cached.
    void UnloadSprite(const char* name);
    // The same for the slot holding the object.
    void UnloadSpriteObject(const CSprite* sprite);
    // Unloads the font of the kind and empties the glyph atlas (the three kinds go and come back together).
    void UnloadFontKind(int kind);
    // The one atlas of the TrueType glyphs, made by the first TrueType font load; null before.
    GlyphAtlasManager* GetGlyphAtlas() const { return m_glyphAtlas.get(); }

    // Stores each cached object's effective scale and scales it by the factor; RestoreScales puts the stored
    // scales back.
    void ApplyScaleFactor(float factor);
    void RestoreScales();

    // Caches a sheet built elsewhere under the name, in place of a sheet of that name.
    void AdoptSprite(const char* name, std::unique_ptr<CSprite> sprite);

    int GetSlotCount() const { return static_cast<int>(m_slots.size()); }

private:
    // Stores the object in the first free slot (the list grows by one when there is none).
    void Store(const char* name, std::unique_ptr<CSprite> sprite);
    void FreeSlot(SpriteEntry& slot);

    static CSpriteManager* s_instance;

    std::unique_ptr<GlyphAtlasManager> m_glyphAtlas;
    std::vector<SpriteEntry> m_slots;
};
