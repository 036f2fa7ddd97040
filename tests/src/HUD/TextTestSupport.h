#pragma once

#include "GameThread/GameThreadState.h"
#include "HUD/CSpriteManager.h"
#include "tests/support/FreeTypeOracle.h"
#include "tests/support/Recording2DDriver.h"
#include "tools/fonts/TestFonts.h"

#include "vantor/video/C2DDriver.h"

#include <string>
#include <vector>

namespace tests {

// The recording driver with textures of any size, as the OpenGL ES drivers make them (the glyph atlas pages
// are 512 x 256).
class TextRecordingDriver : public Recording2DDriver {
public:
    explicit TextRecordingDriver(vantor::CDevice* device) : Recording2DDriver(device) {
        m_capabilities.set(kCapabilityNonSquareTextures);
        m_capabilities.set(kCapabilityNonPowerOfTwoTextures);
    }
};

// The engine device of the text tests, made current while it lives: files in memory (DejaVu Sans under the
// name "face.ttf"), the recording driver with its 2-D driver, and a sprite cache.
class TextTestDevice : public MemoryFileDevice {
public:
    static constexpr const char* kFace = "face.ttf";

    TextTestDevice() : recorder(new TextRecordingDriver(this)) {
        m_videoDriver = recorder;
        m_2dDriver = new vantor::video::C2DDriver(recorder);
        files->files[kFace] = tools::ReadDejaVuSans();
    }
    ~TextTestDevice() override { m_2dDriver = nullptr; }

    TextRecordingDriver* recorder;
};

} // namespace tests
