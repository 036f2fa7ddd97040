/*
 * Packs glyph images into texture pages and tells the caller where each one landed. The manager
 * passes an image to its last page, which asks its skyline packer for a place, copies the pixels
 * into the locked texture and fills in the region. When that page refuses, one new page is opened
 * and tried once. A region is written only on success, so callers can detect failure by presetting
 * it. The texture and the packer of a page describe the same space and have to be emptied
 * together.
 */
#include "HUD/GlyphAtlas.h"

#include "bkf/DebugOutput.h"
#include "vantor/video/CTextureManager.h"
#include "vantor/video/E_TEXTURE_FILTER.h"
#include "vantor/video/E_TEXTURE_WRAP.h"
#include "vantor/video/ITexture.h"
#include "vantor/video/IVideoDriver.h"
#include "vantor/video/SPixelFormatDesc.h"
#include "vantor/video/STextureDesc.h"
#include "vantor/video/copyPixelRect.h"

#include <cstdio>
#include <cstring>

using vantor::video::ITexture;

GlyphAtlas::GlyphAtlas(vantor::video::IVideoDriver* driver, const vantor::core::dimension2d<int>& size,
                       vantor::video::E_PIXEL_FORMAT format, uint32_t index) {
    char name[32];
    std::snprintf(name, sizeof(name), "TTFontGlyph%u", index);
    vantor::video::CTextureManager* textures = driver != nullptr ? driver->getTextureManager() : nullptr;
    if (textures != nullptr) {
        vantor::video::STextureDesc description;
        description.type = vantor::video::ETT_2D;
        description.format = format;
        description.width = static_cast<uint32_t>(size.Width);
        description.height = static_cast<uint32_t>(size.Height);
        description.depth = 1;
        description.hasMipmaps = false;
        m_texture = textures->addTexture(name, description, false).texture;
    }
    if (m_texture != nullptr) {
        m_texture->setMinFilter(vantor::video::ETFT_NEAREST);
        m_texture->setMagFilter(vantor::video::ETFT_NEAREST);
        for (uint32_t axis = 0; axis < 3; ++axis) {
            m_texture->setWrap(axis, vantor::video::ETW_CLAMP_TO_EDGE);
        }
    } else {
        // Such a page takes nothing: its glyphs draw nothing rather than into a texture that is not there.
        bkf::Printf("glyph atlas: page texture %s cannot be made", name);
    }
    // The packer is set up even when the texture could not be made; Insert tests the texture
    // first, so such a page never hands out space.
    Init(size.Width, size.Height, 0, false);
}

bool GlyphAtlas::Insert(const vantor::core::dimension2d<int>& size, const uint32_t* pixels, GlyphRegion& region) {
    if (m_texture == nullptr) {
        return false;
    }
    // The qualified name is needed because this class's own Insert hides the packer's. A negative
    // x0 is the packer's answer for no room.
    const Rect placed = SkylineBinPack::Insert(size.Width, size.Height, kBottomLeft);
    if (placed.x0 < 0) {
        return false;
    }
    // An image without area, such as a blank glyph may have, skips the copy but still gets a
    // region and counts as placed.
    if (size.Width > 0 && size.Height > 0) {
        void* page = m_texture->lock(ITexture::kLockClientOnly, 0, 0);
        if (page != nullptr) {
            const vantor::video::E_PIXEL_FORMAT format = m_texture->getPixelFormat();
            const vantor::core::dimension2d<uint32_t> imageSize(static_cast<uint32_t>(size.Width),
                                                                static_cast<uint32_t>(size.Height));
            // Both pitches come from the page's format. The manager makes its pages B8G8R8A8, four
            // bytes a pixel like the source, so a 10 pixel wide image has rows of 40 bytes either
            // way.
            vantor::video::copyPixels(
                pixels, vantor::video::EPF_A8R8G8B8,
                static_cast<int32_t>(vantor::video::getPixelFormatPitch(format, imageSize.Width)), imageSize, page,
                format, static_cast<int32_t>(vantor::video::getPixelFormatPitch(format, m_texture->getWidth())),
                {m_texture->getWidth(), m_texture->getHeight()}, {placed.x0, placed.y0});
            m_texture->unlock();
        }
    }
    region.texture = m_texture;
    region.rect = placed;
    return true;
}

void GlyphAtlas::Clear() {
    if (m_texture != nullptr) {
        if (void* page = m_texture->lock(ITexture::kLockClientOnly, 0, 0)) {
            std::memset(page, 0, m_texture->getLevelSize(0));
            m_texture->unlock();
        }
    }
    Reset();
}

GlyphAtlasManager::GlyphAtlasManager(vantor::video::IVideoDriver* driver,
                                     const vantor::core::dimension2d<int>& pageSize)
    : m_driver(driver), m_pageSize(pageSize) {
    AddPage();
}

GlyphAtlasManager::~GlyphAtlasManager() {
    Destroy();
}

void GlyphAtlasManager::AddPage() {
    // The page count before the push serves as the index, so the first page's texture is named
    // TTFontGlyph0 and the next TTFontGlyph1.
    m_pages.push_back(std::make_unique<GlyphAtlas>(m_driver, m_pageSize, vantor::video::EPF_B8G8R8A8,
                                                   static_cast<uint32_t>(m_pages.size())));
}

void GlyphAtlasManager::Insert(const vantor::core::dimension2d<int>& size, const uint32_t* pixels,
                               GlyphRegion& region) {
    // An image no page can hold would only open empty pages.
    if (size.Width < 0 || size.Height < 0 || size.Width > m_pageSize.Width || size.Height > m_pageSize.Height) {
        return;
    }
    if (m_pages.empty()) {
        AddPage();
    }
    // Without a texture manager no page can take images, and opening more would not change that.
    if (m_pages.back()->GetTexture() == nullptr) {
        return;
    }
    if (m_pages.back()->Insert(size, pixels, region)) {
        return;
    }
    // Reached only when the last page has a texture but no room. Earlier pages are not tried
    // again, and if the new page fails too the region stays as the caller set it.
    AddPage();
    m_pages.back()->Insert(size, pixels, region);
}

void GlyphAtlasManager::Clear() {
    for (const std::unique_ptr<GlyphAtlas>& page : m_pages) {
        page->Clear();
    }
}

void GlyphAtlasManager::Destroy() {
    for (const std::unique_ptr<GlyphAtlas>& page : m_pages) {
        // A reference to the page's own pointer, not a copy, so that clearing it below drops the
        // page's hold. The id has to be read before that.
        vantor::Ptr<ITexture>& texture = page->Texture();
        if (texture != nullptr && m_driver != nullptr && m_driver->getTextureManager() != nullptr) {
            m_driver->getTextureManager()->removeTexture(texture->getId(), true);
        }
        texture = nullptr;
    }
    m_pages.clear();
}
