/*
 * Keeps loaded sheets and fonts in a list of named slots and hands out borrowed pointers to them.
 * A load looks the name up, lets ChooseResolution pick the file for the screen, reads the sheet
 * and its images, and only then calls Store, so a failed load leaves no entry. TrueType fonts take
 * their own path in LoadFont and share one glyph atlas. Unloading destroys the object, and
 * pointers to it end there.
 */
#include "HUD/CSpriteManager.h"

#include "Data/FileVariants.h"
#include "Data/GameTexture.h"
#include "Device/ScreenSize.h"
#include "Game/GameFonts.h"
#include "GameThread/GameThreadState.h"
#include "HUD/CSpriteFont.h"
#include "HUD/CTTFFont.h"

#include "bkf/DebugOutput.h"
#include "vantor/CDevice.h"
#include "vantor/io/IFileSystem.h"
#include "vantor/io/IReadFile.h"
#include "vantor/video/ITexture.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <strings.h>

namespace {

// In fit mode 0 a scale above 1 by less than this is taken as 1: such art is drawn unscaled.
constexpr float kScaleSnap = 1.2f;

// Changes ASCII letters only; other bytes pass unchanged, whatever the locale.
std::string Lowered(const char* name) {
    std::string lower = name;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

// Cuts at the last dot only, so "hero.960x640.png" becomes "hero.960x640" and does not match the
// plain name "hero".
std::string WithoutExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

bool EndsWithTtf(const char* name) {
    const std::string lower = Lowered(name);
    const size_t dot = lower.rfind('.');
    return dot != std::string::npos && lower.compare(dot, std::string::npos, ".ttf") == 0;
}

// The screen the variants are chosen for; the design screen while the size is not known yet.
void ScreenSize(float& width, float& height) {
    const bool known = ScreenWidth > 0 && ScreenHeight > 0;
    width = static_cast<float>(known ? ScreenWidth : CSpriteManager::kDesignWidth);
    height = static_cast<float>(known ? ScreenHeight : CSpriteManager::kDesignHeight);
}

bool CanLoadImages() {
    const vantor::CDevice* device = GetEngineDevice();
    return device != nullptr && device->getVideoDriver() != nullptr;
}

} // namespace

CSpriteManager* CSpriteManager::s_instance = nullptr;

CSpriteManager::CSpriteManager() : m_slots(kInitialSlots) {
    s_instance = this;
}

// The sprites go before the atlas, because TrueType fonts were given a raw pointer to it when
// loaded.
CSpriteManager::~CSpriteManager() {
    m_slots.clear();
    m_glyphAtlas.reset();
    // A manager built later has replaced the pointer; destroying the older one must not clear it.
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

CSpriteManager::SResolution CSpriteManager::ChooseResolution(const char* name, int fitMode) const {
    SResolution chosen;
    chosen.file = name != nullptr ? name : "";
    const std::string lower = Lowered(chosen.file.c_str());
    float screenWidth = 0.0f;
    float screenHeight = 0.0f;
    ScreenSize(screenWidth, screenHeight);
    std::vector<vantor::core::stringc> candidates;
    ListFileVariants(lower.c_str(), candidates);

    // The largest float means nothing has matched yet; it also loses to the first sized variant,
    // whatever its scale.
    float scale = std::numeric_limits<float>::max();
    const std::string plain = WithoutExtension(lower);
    for (const vantor::core::stringc& candidate : candidates) {
        if (WithoutExtension(candidate.c_str()) == plain) {
            // The plain file sets the scale the sized variants must beat; chosen.file already
            // holds its name. On a 960 x 640 screen this is 2.
            scale = std::min(screenWidth / kDesignWidth, screenHeight / kDesignHeight);
            break;
        }
    }
    const size_t dot = lower.rfind('.');
    for (const vantor::core::stringc& candidate : candidates) {
        const std::string full = candidate.c_str();
        const size_t last = full.rfind('.');
        if (dot == std::string::npos || last == std::string::npos || last == dot || last <= dot + 1) {
            continue;
        }
        // The size is the text between the name's own dot and the candidate's last dot. For
        // "hero.png" and "hero.960x640.png" these are at 4 and 12, which leaves "960x640".
        const std::string size = full.substr(dot + 1, last - dot - 1);
        int width = 0;
        int height = 0;
        if (std::sscanf(size.c_str(), "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) {
            continue;
        }
        if (static_cast<float>(width) == screenWidth && static_cast<float>(height) == screenHeight) {
            chosen.file = full;
            chosen.width = width;
            chosen.height = height;
            scale = 1.0f;
            break;
        }
        const float scaleX = screenWidth / static_cast<float>(width);
        const float scaleY = screenHeight / static_cast<float>(height);
        // The smaller ratio keeps the art within the screen, the larger one covers it. A 960 x 640
        // variant on 1136 x 640 gives 1 in mode 0 and about 1.18 otherwise.
        const float fit = fitMode == 0 ? std::min(scaleX, scaleY) : std::max(scaleX, scaleY);
        // On a 1024 x 768 screen the plain file scales by 2.13, while a 960 x 640 variant in mode
        // 0 scales by 1.07 and wins. The test is strict, so on a tie the earlier choice stays.
        if (std::fabs(1.0f - fit) < std::fabs(1.0f - scale)) {
            chosen.file = full;
            chosen.width = width;
            chosen.height = height;
            scale = fit;
        }
    }
    // A file the listing does not show at all is drawn as it is.
    chosen.scale = scale == std::numeric_limits<float>::max() ? 1.0f : scale;
    return chosen;
}

int CSpriteManager::LoadSprite(const char* name, bool isFont, bool applyScale, int fitMode, int maxImages) {
    if (name == nullptr) {
        return -1;
    }
    // A cached name returns at once: another scale, fit mode or image limit asked for now has no
    // effect until the sheet is unloaded.
    if (IndexOf(name) >= 0) {
        return 1;
    }
    if (isFont && EndsWithTtf(name)) {
        return -1;
    }
    std::unique_ptr<CSprite> sprite = isFont ? std::make_unique<CSpriteFont>() : std::make_unique<CSprite>();
    SResolution resolution = ChooseResolution(name, fitMode);
    // Snapping here also affects the filter choice below, which tests this same scale. A scale of
    // 1.07 becomes 1, while 1.25 and scales below 1 stay as they are.
    if (fitMode == 0 && resolution.scale > 1.0f && resolution.scale < kScaleSnap) {
        resolution.scale = 1.0f;
    }

    vantor::CDevice* device = GetEngineDevice();
    vantor::io::IFileSystem* fileSystem = device != nullptr ? device->getFileSystem() : nullptr;
    const vantor::Ptr<vantor::io::IReadFile> file =
        fileSystem != nullptr ? fileSystem->createAndOpenFile(resolution.file.c_str()) : nullptr;
    if (file == nullptr || !sprite->Load(file.get())) {
        return -1;
    }
    if (applyScale) {
        sprite->SetScale(resolution.scale, resolution.scale);
    }
    sprite->SetAuthoredResolution(resolution.width, resolution.height);

    std::vector<std::string> images = CanLoadImages() ? sprite->GetImageNames() : std::vector<std::string>{};
    if (maxImages > 0 && images.size() > static_cast<size_t>(maxImages)) {
        images.resize(static_cast<size_t>(maxImages));
    }
    std::vector<vantor::Ptr<vantor::video::ITexture>> textures;
    for (const std::string& image : images) {
        // Each image picks its own variant, in fit mode 0 whatever the sheet's mode. Only the file
        // name is used; the sheet's scale decides the drawn size.
        const SResolution imageResolution = ChooseResolution(image.c_str(), 0);
        vantor::Ptr<vantor::video::ITexture> texture = LoadGameTexture(imageResolution.file.c_str(), false);
        if (texture == nullptr) {
            bkf::Printf("sprite sheet %s: image %s cannot be loaded", name, imageResolution.file.c_str());
            return -2;
        }
        // Scaled art is filtered; unscaled art keeps its texels sharp unless the texture asks otherwise.
        const bool linear =
            resolution.scale != 1.0f || (texture->getMinFilter() == vantor::video::ETFT_LINEAR && !isFont);
        // A font sheet at scale 1 gets the nearest filter even when its texture asks for linear.
        const auto filter = linear ? vantor::video::ETFT_LINEAR : vantor::video::ETFT_NEAREST;
        texture->setMinFilter(filter);
        texture->setMagFilter(filter);
        textures.push_back(std::move(texture));
    }
    sprite->SetTextures(textures);
    Store(name, std::move(sprite));
    return 1;
}

int CSpriteManager::LoadFont(const char* cacheName, const char* storeName, const char* path, uint32_t pixelSize,
                             int shadowOffset, uint32_t shadowColor, int32_t language) {
    if (cacheName != nullptr && IndexOf(cacheName) >= 0) {
        return 1;
    }
    if (path == nullptr) {
        return -1;
    }
    if (!EndsWithTtf(path)) {
        // Sheet fonts load scaled, in fit mode 0 and with all their images; the -2 for a missing
        // image becomes -1 here.
        return LoadSprite(path, true, true, 0, 0) == 1 ? 1 : -1;
    }
    // Made once and kept, since each TrueType font loaded later is given the same atlas.
    if (m_glyphAtlas == nullptr) {
        const vantor::CDevice* device = GetEngineDevice();
        m_glyphAtlas = std::make_unique<GlyphAtlasManager>(
            device != nullptr ? device->getVideoDriver() : nullptr,
            vantor::core::dimension2d<int>(GlyphAtlasManager::kPageWidth, GlyphAtlasManager::kPageHeight));
    }
    auto font = std::make_unique<CTTFFont>(language);
    // Store copies the name without a null test, so a null storeName has to fail here; it also
    // skips the load.
    if (storeName == nullptr || !font->Load(path, pixelSize, shadowOffset, shadowColor, m_glyphAtlas.get())) {
        return -1;
    }
    Store(storeName, std::move(font));
    return 1;
}

int CSpriteManager::LoadFontKind(int kind, int32_t language, bool option) {
    const char* name = GetFontName(kind, false);
    const char* file = GetFontFile(kind, language);
    if (name == nullptr || file == nullptr) {
        return -1;
    }
    uint32_t outline = 0;
    uint32_t shadow = 0;
    const uint32_t size = GetFontStyle(kind, language, outline, shadow, option);
    // The lowered path is a temporary that lives until LoadFont returns.
    return LoadFont(name, name, Lowered(file).c_str(), size, 0, shadow, language);
}

CSprite* CSpriteManager::GetSprite(const char* name) const {
    const int index = IndexOf(name);
    // The pointer stays good when the slot list grows, as only the owning slot moves, but not past
    // an unload of the sprite.
    return index >= 0 ? m_slots[static_cast<size_t>(index)].sprite.get() : nullptr;
}

int CSpriteManager::IndexOf(const char* name) const {
    if (name == nullptr) {
        return -1;
    }
    for (size_t i = 0; i < m_slots.size(); ++i) {
        // Free slots have a null name, which must be skipped before the comparison.
        if (m_slots[i].name != nullptr && strcasecmp(m_slots[i].name.get(), name) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

CFont* CSpriteManager::GetFont(int kind) const {
    // An unknown kind, an uncached font and a plain sheet stored under the font's name all end as
    // null.
    return dynamic_cast<CFont*>(GetSprite(GetFontName(kind, false)));
}

void CSpriteManager::UnloadSprite(const char* name) {
    const int index = IndexOf(name);
    if (index >= 0) {
        FreeSlot(m_slots[static_cast<size_t>(index)]);
    }
}

void CSpriteManager::UnloadSpriteObject(const CSprite* sprite) {
    for (SpriteEntry& slot : m_slots) {
        // Free slots hold a null sprite, so without the null test a null argument would match the
        // first of them.
        if (sprite != nullptr && slot.sprite.get() == sprite) {
            FreeSlot(slot);
            return;
        }
    }
}

void CSpriteManager::UnloadFontKind(int kind) {
    // The type has to be read before the next line destroys the font.
    const bool trueType = dynamic_cast<const CTTFFont*>(GetFont(kind)) != nullptr;
    UnloadSprite(GetFontName(kind, false));
    // The kinds are unloaded together and loaded anew, so their glyphs start from an empty atlas.
    if (trueType && m_glyphAtlas != nullptr) {
        m_glyphAtlas->Clear();
    }
}

void CSpriteManager::ApplyScaleFactor(float factor) {
    for (SpriteEntry& slot : m_slots) {
        if (slot.name != nullptr && slot.sprite != nullptr) {
            // Each call saves the scale in force at that moment. Calling again before
            // RestoreScales replaces the saved value, so the two should be used in pairs. With a
            // saved scale of 1.5 and factor 2, the sprite is set to 3.
            slot.savedScale = slot.sprite->GetUniformScale();
            slot.sprite->SetScale(factor * slot.savedScale, factor * slot.savedScale);
        }
    }
}

void CSpriteManager::RestoreScales() {
    for (SpriteEntry& slot : m_slots) {
        if (slot.name != nullptr && slot.sprite != nullptr) {
            // A sprite cached after ApplyScaleFactor has the scale saved by Store, so restoring
            // does not undo a factor it never received.
            slot.sprite->SetScale(slot.savedScale, slot.savedScale);
        }
    }
}

void CSpriteManager::AdoptSprite(const char* name, std::unique_ptr<CSprite> sprite) {
    if (name == nullptr || sprite == nullptr) {
        return;
    }
    // Unloading first keeps the name unique; pointers to the replaced sheet are invalid from here
    // on.
    UnloadSprite(name);
    Store(name, std::move(sprite));
}

// Expects a name and a sprite that are not null, and a name not cached yet: IndexOf returns the
// first match, so a second entry of the same name could stay hidden.
void CSpriteManager::Store(const char* name, std::unique_ptr<CSprite> sprite) {
    SpriteEntry* free = nullptr;
    for (SpriteEntry& slot : m_slots) {
        if (slot.name == nullptr) {
            free = &slot;
            break;
        }
    }
    if (free == nullptr) {
        // Growing may move the slots, so references to a SpriteEntry must not be held across a
        // Store.
        free = &m_slots.emplace_back();
    }
    const size_t length = std::strlen(name);
    // The slot keeps its own copy, terminator included, so the caller's string may go away after
    // the call.
    free->name = std::make_unique<char[]>(length + 1);
    std::memcpy(free->name.get(), name, length + 1);
    // Must come before the move below, which leaves the local pointer null.
    free->savedScale = sprite->GetUniformScale();
    free->sprite = std::move(sprite);
}

// The slot stays in the list, so the indices of the others do not change; the null name marks it
// free for the next Store.
void CSpriteManager::FreeSlot(SpriteEntry& slot) {
    slot.name.reset();
    slot.sprite.reset();
    slot.savedScale = 1.0f;
}
