// Sprite sheets from arbitrary bytes: a sheet that loads answers every geometry question and walks every
// frame and animation frame as its painters do (no driver: nothing is drawn), within the nesting it allows.
#include "FuzzProperty.h"
#include "HUD/CSprite.h"

#include "vantor/io/CMemoryReadFile.h"
#include "vantor/video/ITexture.h"

#include <cstddef>
#include <cstdint>

// Loads the input as a sheet and, if it is accepted, goes through its frames, animations and
// modules by the counts the sheet itself reports. Rectangles and texture coordinates are computed
// but not compared with anything; the calls matter for the memory they touch. Only a refused sheet
// has a property to meet: no frames and no modules.
int FuzzSpriteSheet(const uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    const vantor::Ptr<vantor::io::IReadFile> file =
        vantor::io::createMemoryReadFile(data, static_cast<int32_t>(size), "sheet", false);
    CSprite sprite;
    if (!sprite.Load(file.get())) {
        RequireProperty(sprite.GetFrameCount() == 0 && sprite.GetModuleCount() == 0, "a refused sheet is empty");
        return 0;
    }
    // Set before any painting: with an empty texture list the paint calls below still walk the
    // sheet's data.
    sprite.SetTextures({});
    sprite.SetScale(2.0f, 0.5f);
    for (int frame = 0; frame < sprite.GetFrameCount(); ++frame) {
        SSpriteRect rect;
        sprite.GetFrameRect(rect, frame, 10, 20, CSprite::kFlipX | CSprite::kFlipY, 1, 2);
        // Each index stays below the count reported for this frame, so out-of-range indexes are
        // not tried.
        for (int index = 0; index < sprite.GetFrameFModuleCount(frame); ++index) {
            sprite.GetFModuleRect(rect, frame, index, 3, 4, CSprite::kFlipX);
        }
        sprite.PaintFrame(frame, 1.5f, 2.5f, CSprite::kFlipY, 255);
        sprite.PaintFrameRotated(frame, 30.0f, 1.0f, 2.0f, 0, 128);
    }
    for (int animation = 0; animation < sprite.GetAnimCount(); ++animation) {
        // An animation without frames skips this loop, but its duration is still asked for.
        for (int aframe = 0; aframe < sprite.GetAnimFrameCount(animation); ++aframe) {
            SSpriteRect rect;
            sprite.GetAFrameRect(rect, animation, aframe, 5, 6, CSprite::kFlipX, 0, 0);
            sprite.PaintAFrame(animation, aframe, 0.0f, 0.0f, 0, 0.0f, 0.0f, 255);
        }
        sprite.GetAnimDuration(animation);
    }
    float uv[4];
    for (int module = 0; module < sprite.GetModuleCount(); ++module) {
        sprite.GetModuleUV(module, uv, 0, CSprite::kOwnImage);
    }
    return 0;
}
