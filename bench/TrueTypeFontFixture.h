#pragma once

#include "GameThread/GameThreadState.h"
#include "HUD/CSpriteManager.h"
#include "HUD/CTTFFont.h"

#include "Counting2DDevice.h"
#include "tools/fonts/TestFonts.h"

#include <cstdint>
#include <string>

namespace vesk::bench {

// DejaVu Sans at a pixel size as a game font, drawn into a driver that only counts rectangles. Rasterise
// a text once before timing so that its glyphs come from the atlas.
struct STrueTypeFontFixture {
    class Device : public Counting2DDevice {
    public:
        Device() { files->files["face.ttf"] = tools::ReadDejaVuSans(); }
    };

    explicit STrueTypeFontFixture(uint32_t pixelSize) {
        SetEngineDevice(device);
        sprites.LoadFont("text", "text", "face.ttf", pixelSize, 0, 0xFF000000u, 0);
        font = dynamic_cast<CTTFFont*>(sprites.GetSprite("text"));
    }
    ~STrueTypeFontFixture() { SetEngineDevice(nullptr); }

    void Rasterise(const std::string& text) const {
        int width = 0;
        int height = 0;
        font->GetTextSize(text.c_str(), width, height, nullptr);
    }

    vantor::Ptr<Device> device{new Device};
    CSpriteManager sprites;
    CTTFFont* font = nullptr;
};

} // namespace vesk::bench
