#include "HUD/CSpriteManager.h"

#include "Data/GameTexture.h"
#include "Game/GameFonts.h"
#include "GameThread/GameThreadState.h"
#include "Save/SaveFileContainer.h"

#include "bkf/DebugOutput.h"
#include "vantor/CDevice.h"
#include "vantor/io/IFileSystem.h"
#include "vantor/video/ITexture.h"

CSpriteManager* CSpriteManager::s_instance = nullptr;

CSpriteManager::CSpriteManager() {
    s_instance = this;
}

CSpriteManager::~CSpriteManager() {
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

int CSpriteManager::LoadSprite(const char* name, int /*flagA*/, int /*flagB*/, int /*flagC*/, int /*palette*/) {
    if (name == nullptr) {
        return -1;
    }
    const auto cached = m_entries.find(name);
    if (cached != m_entries.end()) {
        ++cached->second.copies;
        return cached->second.index;
    }
    vantor::io::IFileSystem* fileSystem = GetSaveFileSystem();
    vantor::Ptr<vantor::io::IReadFile> file = fileSystem != nullptr ? fileSystem->createAndOpenFile(name) : nullptr;
    if (file == nullptr) {
        return -1;
    }
    auto sprite = std::make_unique<CSprite>();
    if (!sprite->Load(file.get())) {
        return -1;
    }
    // Every image of the sheet must load, else the sheet is not cached. Without a video driver (a headless
    // engine device) nothing can be drawn: the sheet is cached for its geometry alone.
    std::vector<vantor::Ptr<vantor::video::ITexture>> textures;
    const vantor::CDevice* device = GetEngineDevice();
    const bool drawable = device != nullptr && device->getVideoDriver() != nullptr;
    for (const std::string& image : drawable ? sprite->GetImageNames() : std::vector<std::string>{}) {
        vantor::Ptr<vantor::video::ITexture> texture = LoadGameTexture(image.c_str(), false);
        if (texture == nullptr) {
            // Its modules then draw nothing; the sheet's geometry still serves.
            bkf::Printf("sprite sheet %s: image %s cannot be loaded", name, image.c_str());
        }
        textures.push_back(std::move(texture));
    }
    sprite->SetTextures(textures);
    SEntry& entry = m_entries[name];
    entry.index = m_nextIndex++;
    entry.copies = 1;
    entry.sprite = std::move(sprite);
    return entry.index;
}

void CSpriteManager::UnloadSprite(const char* name) {
    if (name == nullptr) {
        return;
    }
    const auto cached = m_entries.find(name);
    if (cached != m_entries.end() && --cached->second.copies <= 0) {
        m_entries.erase(cached);
    }
}

int CSpriteManager::GetCopyCount(const char* name) const {
    if (name == nullptr) {
        return 0;
    }
    const auto cached = m_entries.find(name);
    return cached != m_entries.end() ? cached->second.copies : 0;
}

CSprite* CSpriteManager::GetSprite(const char* name) const {
    if (name == nullptr) {
        return nullptr;
    }
    const auto cached = m_entries.find(name);
    return cached != m_entries.end() ? cached->second.sprite.get() : nullptr;
}

void CSpriteManager::AdoptSprite(const char* name, std::unique_ptr<CSprite> sprite) {
    if (name == nullptr || sprite == nullptr) {
        return;
    }
    SEntry& entry = m_entries[name];
    if (entry.copies == 0) {
        entry.index = m_nextIndex++;
        entry.copies = 1;
    }
    entry.sprite = std::move(sprite);
}

CFont* CSpriteManager::GetFont(int kind) const {
    const char* name = GetFontName(kind, false);
    if (name == nullptr) {
        return nullptr;
    }
    const auto cached = m_entries.find(name);
    return cached != m_entries.end() ? cached->second.font.get() : nullptr;
}

bool CSpriteManager::LoadFont(int kind, int32_t language, int /*flag*/, bool large) {
    const char* name = GetFontName(kind, false);
    if (name == nullptr) {
        return false;
    }
    SEntry& entry = m_entries[name];
    if (entry.copies++ == 0) {
        entry.index = m_nextIndex++;
        uint32_t outline = 0;
        uint32_t shadow = 0;
        const uint32_t size = GetFontStyle(kind, language, outline, shadow, large);
        entry.font = std::make_unique<CFont>(name, GetFontFile(kind, language), size, outline, shadow);
    }
    return true;
}

void CSpriteManager::UnloadFont(int kind) {
    UnloadSprite(GetFontName(kind, false));
}
