#pragma once

#include "HUD/SkylineBinPack.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/dimension2d.h"
#include "vantor/video/E_PIXEL_FORMAT.h"
#include "vantor/video/IVideoDriver.h"

#include <cstdint>
#include <memory>
#include <vector>

// Where a glyph image lies in the atlas: its page texture (null when it has none) and its rectangle (all -1
// when none).
struct GlyphRegion {
    vantor::Ptr<vantor::video::ITexture> texture;
    SkylineBinPack::Rect rect;
};

// One atlas page: a texture "TTFontGlyph<index>" sampled nearest and clamped, and the packer of its space.
class GlyphAtlas : public SkylineBinPack {
public:
    GlyphAtlas(vantor::video::IVideoDriver* driver, const vantor::core::dimension2d<int>& size,
               vantor::video::E_PIXEL_FORMAT format, uint32_t index);

    // Copies the A8R8G8B8 image into a free place of the page and points the region at it; false when the
    // page has no room or no texture.
    bool Insert(const vantor::core::dimension2d<int>& size, const uint32_t* pixels, GlyphRegion& region);
    // Zeroes the texture and empties the packer.
    void Clear();

    const vantor::Ptr<vantor::video::ITexture>& GetTexture() const { return m_texture; }
    vantor::Ptr<vantor::video::ITexture>& Texture() { return m_texture; }

private:
    vantor::Ptr<vantor::video::ITexture> m_texture;
};

// The glyph images of every TrueType font, packed once into pages of one size. Images only go into the last
// page; when it is full a new page opens. Pages are emptied together by Clear and go with Destroy.
class GlyphAtlasManager {
public:
    static constexpr int kPageWidth = 512;
    static constexpr int kPageHeight = 256;

    GlyphAtlasManager(vantor::video::IVideoDriver* driver, const vantor::core::dimension2d<int>& pageSize);
    ~GlyphAtlasManager();
    GlyphAtlasManager(const GlyphAtlasManager&) = delete;
    GlyphAtlasManager& operator=(const GlyphAtlasManager&) = delete;

    // Packs the A8R8G8B8 image (width x height pixels, rows of width) and writes the region when it was
    // placed. An image larger than a page is refused at once, opening no page.
    void Insert(const vantor::core::dimension2d<int>& size, const uint32_t* pixels, GlyphRegion& region);
    // Every page reads zeros again and packs from its top-left corner; regions handed out keep their rectangles.
    void Clear();
    // Takes every page texture out of the texture manager and frees the pages.
    void Destroy();

    size_t GetPageCount() const { return m_pages.size(); }
    const GlyphAtlas& GetPage(size_t index) const { return *m_pages[index]; }
    const vantor::core::dimension2d<int>& GetPageSize() const { return m_pageSize; }

private:
    void AddPage();

    // Not held: the atlas goes before the engine device and its driver.
    vantor::video::IVideoDriver* m_driver;
    std::vector<std::unique_ptr<GlyphAtlas>> m_pages;
    vantor::core::dimension2d<int> m_pageSize;
};
