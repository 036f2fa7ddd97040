#pragma once

#include "HUD/SpriteClipRect.h"

#include "vantor/IReferenceCounted.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CHudQuadBatchSceneNode;

namespace vantor::io {
class IReadFile;
}
namespace vantor::video {
class ITexture;
}

// A rectangle of sprite geometry in screen pixels: left, top, right, bottom.
struct SSpriteRect {
    int16_t left = 0;
    int16_t top = 0;
    int16_t right = 0;
    int16_t bottom = 0;
};

// Master switch of every sprite's own scale (1 at start-up).
extern uint8_t SpriteScaleEnabled;
// While set, module draws force the driver's blend bytes: SpriteBlendMode 1 additive (0x14, 0x11), 0 alpha
// blending (0x54, 0x51). Callers set and restore both around special drawing.
extern uint8_t SpriteBlendOverride;
extern int SpriteBlendMode;

// Fills the rectangle with the colour word on all four corners through the driver's untextured 2-D material.
// SpriteClipRect does not apply.
void FillRect2D(uint32_t color, const SClipRect& rect);

// One loaded ".bsprite" sheet: modules (rectangles of its images), frames (placed modules or nested frames),
// animation frames and animations. It answers geometry questions and paints through the video driver's 2-D
// drawing with flips, the sprite colour, an alpha, a palette (image set), its scale and an optional rotation,
// clipped by SpriteClipRect. Every index a painter or query is given that the sheet lacks draws nothing and
// measures 0.
class CSprite {
public:
    static constexpr uint8_t kFlipX = 0x01;
    static constexpr uint8_t kFlipY = 0x02;
    static constexpr uint8_t kNestedFrame = 0x10;
    static constexpr uint8_t kImageModuleType = 0xFC;
    static constexpr uint16_t kTypedModules = 0x01;
    static constexpr int kOwnImage = 0xFF;
    // Animation-frame painting: the offsets are used as given.
    static constexpr uint32_t kNoAFrameOffset = 0x20;
    // Deeper nesting of frames in frames is refused as damaged.
    static constexpr int kMaxNesting = 32;

    CSprite();
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;
    virtual ~CSprite();

    virtual float GetModuleWidth(int module) const;
    virtual float GetModuleHeight(int module) const;
    virtual float GetFModuleX(int frameModule) const;
    virtual float GetFModuleY(int frameModule) const;
    virtual uint8_t GetFModuleFlags(int frameModule) const;
    virtual uint8_t GetAFrameFlags(int animation, int aframe) const;
    virtual float GetAFrameX(int animation, int aframe) const;
    virtual float GetAFrameY(int animation, int aframe) const;

    // Reads the sheet from the file's position. False, with a log line and the sprite left empty, for a sheet
    // that is cut, whose counts pass its bytes, whose name lengths are negative, whose indices or ranges pass
    // their tables, or whose frames nest themselves (or nest deeper than kMaxNesting).
    bool Load(vantor::io::IReadFile* file);
    // One counted reference per texture (the image count becomes the list's length); computes the right and
    // bottom edges of every image module.
    void SetTextures(const std::vector<vantor::Ptr<vantor::video::ITexture>>& textures);
    // Frame bounds at the current scale; rerun whenever a scale changes.
    void ComputeFrameBounds();

    // Ignored while the palette lock is set (as it is from construction).
    void SetPalette(int palette);
    int GetPalette() const { return m_palette; }
    void SetPaletteLock(bool locked) { m_paletteLock = locked ? 1 : 0; }

    // The sprite's own scale; frame bounds follow.
    void SetScale(float scaleX, float scaleY);
    float GetScaleX() const { return m_scaleX; }
    float GetScaleY() const { return m_scaleY; }
    void SetScaleSwitch(bool on) { m_scaleSwitch = on ? 1 : 0; }
    // The scale applied on each axis: the sprite's while SpriteScaleEnabled and its switch are on, else 1.
    float GetEffectiveScaleX() const;
    float GetEffectiveScaleY() const;
    // Both effective scales when they are equal, else 1.
    float GetUniformScale() const;
    void SetAuthoredResolution(int width, int height);
    int GetAuthoredWidth() const { return m_authoredWidth; }
    int GetAuthoredHeight() const { return m_authoredHeight; }
    void SetInGame(bool inGame) { m_inGame = inGame ? 1 : 0; }
    bool IsInGame() const { return m_inGame != 0; }

    uint16_t GetFlags() const { return m_flags; }
    int GetModuleCount() const { return m_moduleCount; }
    int GetFrameModuleCount() const { return m_frameModuleCount; }
    int GetFrameCount() const { return m_frameCount; }
    int GetFrameRectCount() const { return m_frameRectCount; }
    int GetAFrameCount() const { return m_aframeCount; }
    int GetAnimCount() const { return m_animCount; }
    int GetImageCount() const { return static_cast<int>(m_images.size()); }
    // The texture of the image, or null.
    vantor::video::ITexture* GetImage(int index) const {
        return index >= 0 && index < GetImageCount() ? m_images[static_cast<size_t>(index)].get() : nullptr;
    }
    const std::vector<std::string>& GetImageNames() const { return m_imageNames; }

    // Per-item values kept with the sheet and interpreted by nobody here.
    uint8_t GetModuleType(int module) const;
    int GetModuleImage(int module) const;
    uint32_t GetModuleValue(int module) const;
    int32_t GetModuleX(int module) const;
    int32_t GetModuleY(int module) const;
    int GetFModuleIndex(int frameModule) const;
    int GetFrameFModuleCount(int frame) const;
    int GetFrameFirstFModule(int frame) const;
    int GetFrameFirstRect(int frame) const;
    int GetFrameRectCountOf(int frame) const;
    // Column 0 to 3 of a frame rectangle.
    uint16_t GetFrameRectValue(int rect, int column) const;
    int GetAFrameFrame(int animation, int aframe) const;
    int GetAFrameTime(int animation, int aframe) const;
    int GetAnimFrameCount(int animation) const;
    bool IsImageModule(int module) const;

    // Geometry in screen pixels at the effective scale.
    int GetFrameWidth(int frame) const;
    int GetFrameHeight(int frame) const;
    void GetFrameRect(SSpriteRect& out, int frame, int x, int y, uint32_t flip, int offsetX, int offsetY) const;
    void GetFModuleRect(SSpriteRect& out, int frame, int index, int x, int y, uint32_t flip) const;
    void GetFModuleRectUnscaled(SSpriteRect& out, int frame, int index, int x, int y, uint32_t flip) const;
    void GetAFrameRect(SSpriteRect& out, int animation, int aframe, int x, int y, uint32_t flip, int offsetX,
                       int offsetY) const;
    // The module of the frame's first entry; -1 for a frame without entries.
    int GetFrameFirstModule(int frame) const;
    // The sum of the animation's frame times (units of 50 ms).
    int GetAnimDuration(int animation) const;
    // The texture of the module's own image, or null.
    vantor::Ptr<vantor::video::ITexture> GetModuleTexture(int module) const;
    // Texture coordinates {left, top, right, bottom} of an image module in the image (kOwnImage: the module's
    // own), exchanged by the flips; false, leaving out alone, for another module or an image the sheet lacks.
    bool GetModuleUV(int module, float (&out)[4], uint32_t flip, int image) const;
    bool GetModuleUVInTexture(int module, float (&out)[4], uint32_t flip,
                              const vantor::video::ITexture* texture) const;

    // Painting; alpha 0 to 255, palette kOwnImage or an image index that replaces every module's own.
    void PaintFrame(int frame, float x, float y, uint32_t flip, int alpha);
    void PaintFModule(int frame, int index, float x, float y, uint32_t flip, int alpha, int palette);
    void PaintModule(int module, float x, float y, uint32_t flip, int alpha, int palette);
    void PaintAFrame(int animation, int aframe, float x, float y, uint32_t flip, float offsetX, float offsetY,
                     int alpha);
    // Rotated by the angle (degrees) about the frame position.
    void PaintFrameRotated(int frame, float angle, float x, float y, uint32_t flip, int alpha);
    void PaintFModuleRotated(int frame, int index, float angle, float x, float y, uint32_t flip, int alpha);
    void PaintModuleRotated(int module, float angle, float pivotX, float pivotY, float x, float y, uint32_t flip,
                            int alpha, int palette);

    // The painters' walk, each image module becoming one textured quad of the node.
    void AddFrameQuads(CHudQuadBatchSceneNode& node, int frame, float x, float y, uint32_t flip) const;
    void AddFModuleQuads(CHudQuadBatchSceneNode& node, int frame, int index, float x, float y, uint32_t flip) const;
    void AddModuleQuad(CHudQuadBatchSceneNode& node, int module, float x, float y, uint32_t flip) const;

    // The colour word (bytes red, green, blue, alpha): its red, green and blue tint every module painted.
    // Callers write it before painting and restore it afterwards.
    uint32_t color = 0xFFFFFFFF;

private:
    // The frame's entries k = first .. first + count - 1, and where entry index lands.
    int FModuleOf(int frame, int index) const;
    bool HasFrame(int frame) const { return frame >= 0 && frame < m_frameCount; }
    bool HasModule(int module) const { return module >= 0 && module < m_moduleCount; }
    int AFrameOf(int animation, int aframe) const;
    // Where a frame's entry lands in a walk at (x, y) with the caller's flip: a nested frame's position, or a
    // module's top left. False for an entry the frame lacks.
    struct SPlacedEntry {
        int index = 0;
        uint8_t flags = 0;
        bool nested = false;
        float x = 0.0f;
        float y = 0.0f;
    };
    bool PlaceEntry(int frame, int index, float x, float y, uint32_t flip, SPlacedEntry& out) const;
    void Clear();
    void AssignTables(uint8_t* block);
    bool CheckTables(std::string& fault) const;
    void ComputeFrameBounds(int frame, std::vector<uint8_t>& done);
    // The image's texture for a module painted with the palette, or null when nothing is drawn.
    vantor::video::ITexture* PaintedTexture(int module, int palette) const;
    // The module's source rectangle (left/right and top/bottom exchanged by the flips).
    void SourceRect(int module, uint32_t flip, int32_t (&out)[4]) const;

    // The table block: every per-item array below, each padded to 4 bytes.
    std::unique_ptr<uint8_t[]> m_tableBlock;
    size_t m_tableBlockUsed = 0;
    uint16_t m_flags = 0;
    uint16_t m_moduleCount = 0;
    uint8_t* m_moduleType = nullptr;
    uint8_t* m_moduleImage = nullptr;
    uint32_t* m_moduleValue = nullptr;
    int16_t* m_moduleWidth = nullptr;
    int16_t* m_moduleHeight = nullptr;
    int32_t* m_moduleX = nullptr;
    int32_t* m_moduleY = nullptr;
    int32_t* m_moduleRight = nullptr;
    int32_t* m_moduleBottom = nullptr;
    uint16_t m_frameModuleCount = 0;
    uint16_t* m_fmoduleIndex = nullptr;
    uint8_t* m_fmoduleFlags = nullptr;
    int16_t* m_fmoduleX = nullptr;
    int16_t* m_fmoduleY = nullptr;
    uint16_t m_frameCount = 0;
    uint8_t* m_frameFModuleCount = nullptr;
    uint16_t* m_frameFirstFModule = nullptr;
    uint16_t* m_frameFirstRect = nullptr;
    uint8_t* m_frameRectCounts = nullptr;
    // Left, top, width, height per frame.
    int16_t* m_frameBounds = nullptr;
    uint16_t m_frameRectCount = 0;
    uint16_t* m_frameRects[4] = {};
    uint16_t m_aframeCount = 0;
    uint16_t* m_aframeFrame = nullptr;
    uint8_t* m_aframeTime = nullptr;
    uint8_t* m_aframeFlags = nullptr;
    int16_t* m_aframeX = nullptr;
    int16_t* m_aframeY = nullptr;
    uint16_t m_animCount = 0;
    uint8_t* m_animFrameCount = nullptr;
    uint16_t* m_animFirstFrame = nullptr;
    uint16_t m_imageCount = 0;
    std::vector<vantor::Ptr<vantor::video::ITexture>> m_images;
    std::vector<std::string> m_imageNames;
    int m_palette = 0;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    int m_authoredWidth = 0;
    int m_authoredHeight = 0;
    uint8_t m_paletteLock = 1;
    uint8_t m_scaleSwitch = 1;
    uint8_t m_inGame = 0;
};
