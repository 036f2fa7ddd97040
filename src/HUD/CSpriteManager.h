#pragma once

#include "HUD/CFont.h"
#include "HUD/CSprite.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

// The cache of sprites and fonts by name. Each load of a name adds one cached copy and each unload
// removes one; the entry goes with its last copy. Its constructor publishes it through Get();
// destroying it clears that pointer.
class CSpriteManager {
public:
    static constexpr int kFontKindCount = 3;

    CSpriteManager();
    CSpriteManager(const CSpriteManager&) = delete;
    CSpriteManager& operator=(const CSpriteManager&) = delete;
    virtual ~CSpriteManager();

    static CSpriteManager* Get() { return s_instance; }

    // Loads the sprite sheet through the engine's file system with its images (or adds a copy of a cached
    // one); its cache index, -1 when the file is missing or damaged. An image that cannot be loaded is logged
    // and its modules draw nothing.
    virtual int LoadSprite(const char* name, int flagA, int flagB, int flagC, int palette);
    virtual void UnloadSprite(const char* name);
    // Copies of the name in the cache; 0 when it has none.
    int GetCopyCount(const char* name) const;
    bool HasEntry(const char* name) const { return GetCopyCount(name) > 0; }
    // The loaded sheet of the name, or null.
    CSprite* GetSprite(const char* name) const;
    // Caches a sheet built elsewhere under the name (one copy), replacing a sheet of that name.
    void AdoptSprite(const char* name, std::unique_ptr<CSprite> sprite);

    // The font of a text kind (0 big, 1 medium, 2 small), or null.
    CFont* GetFont(int kind) const;
    // Builds the font of a kind for the language from its name, file and style.
    virtual bool LoadFont(int kind, int32_t language, int flag, bool large);
    virtual void UnloadFont(int kind);

private:
    static CSpriteManager* s_instance;

    struct SEntry {
        int index = 0;
        int copies = 0;
        std::unique_ptr<CFont> font;
        std::unique_ptr<CSprite> sprite;
    };
    std::map<std::string, SEntry> m_entries;
    int m_nextIndex = 0;
};
