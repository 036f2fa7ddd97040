// Painting a sprite frame nested three levels deep (four modules at the bottom) against the same 2-D driver
// calls made directly with rectangles worked out beforehand: what the sheet's walk, flips and geometry cost
// on top of the driver. The driver draws nothing (a null driver counting its rectangles), so the figure is the
// CPU time of the walk against the bare calls.
#include "GameThread/GameThreadState.h"
#include "HUD/CSprite.h"

#include "Counting2DDevice.h"
#include "tools/bsprite/SpriteSheetWriter.h"
#include "vantor/io/CMemoryReadFile.h"
#include "vantor/video/C2DDriver.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace vesk::bench::sprite_paint {
namespace {

using vantor::core::rect;
using vantor::video::SColor;

using CountingDevice = vesk::bench::Counting2DDevice;

struct SFixture {
    SFixture() {
        SetEngineDevice(device);
        tools::SpriteSheet sheet;
        sheet.images = {"sheet.png"};
        sheet.modules = {{0, 0, 8, 8}, {8, 0, 8, 8}, {0, 8, 8, 8}, {8, 8, 8, 8}};
        const uint16_t leaf = sheet.AddFrame({{0, 0, 0, 0}, {1, 8, 0, 1}, {2, 0, 8, 2}, {3, 8, 8, 3}});
        const uint16_t middle = sheet.AddFrame({{leaf, 4, 4, tools::SpriteSheet::kNestedFrame | 1}});
        outer = sheet.AddFrame({{middle, 20, 2, tools::SpriteSheet::kNestedFrame}});
        bytes = tools::WriteSpriteSheet(sheet);
        sprite.Load(vantor::io::createMemoryReadFile(bytes.data(), static_cast<int32_t>(bytes.size()), "sheet", false)
                        .get());
        vantor::video::STextureDesc description;
        description.format = vantor::video::EPF_R8G8B8A8;
        description.width = 16;
        description.height = 16;
        texture = device->getVideoDriver()->createTexture("sheet", description);
        sprite.SetTextures({texture});
        ResetClipRect();
    }
    ~SFixture() {
        sprite.SetTextures({});
        texture = nullptr;
        SetEngineDevice(nullptr);
    }

    vantor::Ptr<CountingDevice> device{new CountingDevice};
    std::string bytes;
    CSprite sprite;
    vantor::Ptr<vantor::video::ITexture> texture;
    uint16_t outer = 0;
};

void BM_SpritePaintNestedFrame(benchmark::State& state) {
    SFixture fixture;
    for (auto _ : state) {
        fixture.sprite.PaintFrame(fixture.outer, 100.0f, 50.0f, CSprite::kFlipX, 200);
    }
    state.counters["rectangles"] = static_cast<double>(fixture.device->driver->rectangles);
}
BENCHMARK(BM_SpritePaintNestedFrame);

// The anchor: the four draws the walk makes, their rectangles, colours and clip computed once.
void BM_SpritePaintDirectDriverCalls(benchmark::State& state) {
    SFixture fixture;
    vantor::video::IVideoDriver& driver = *fixture.device->getVideoDriver();
    struct SDraw {
        rect<float> destination;
        rect<int> source;
    };
    std::vector<SDraw> draws;
    // What the walk works out: positions and sources as the flips leave them.
    const float x = 100.0f - 20.0f - 4.0f;
    const float y = 50.0f + 2.0f + 4.0f;
    draws.push_back({rect<float>(x, y, x + 8, y + 8), rect<int>(0, 0, 8, 8)});
    draws.push_back({rect<float>(x + 8, y, x + 16, y + 8), rect<int>(16, 0, 8, 8)});
    draws.push_back({rect<float>(x, y + 8, x + 8, y + 16), rect<int>(0, 16, 8, 8)});
    draws.push_back({rect<float>(x + 8, y + 8, x + 16, y + 16), rect<int>(16, 16, 8, 8)});
    const SColor corner(0xC8FFFFFF);
    const SColor colors[4] = {corner, corner, corner, corner};
    const rect<int> clip(SpriteClipRect.left, SpriteClipRect.top, SpriteClipRect.right, SpriteClipRect.bottom);
    vantor::video::C2DDriver* driver2D = fixture.device->get2DDriver();
    for (auto _ : state) {
        for (const SDraw& draw : draws) {
            driver.set2DTextureMaterial(fixture.texture.get(), true, false);
            if (vantor::Ptr<vantor::video::CMaterial> material = driver2D->getMaterial(fixture.texture.get(), true,
                                                                                        false)) {
                material->setTechnique(0);
            }
            driver.draw2DRectangle(draw.destination, draw.source, colors, &clip);
        }
    }
    state.counters["rectangles"] = static_cast<double>(fixture.device->driver->rectangles);
}
BENCHMARK(BM_SpritePaintDirectDriverCalls);

} // namespace
} // namespace vesk::bench::sprite_paint
