#pragma once

#include "tests/support/MemoryFileDevice.h"

#include "vantor/video/C2DDriver.h"
#include "vantor/video/CNullDriver.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace vesk::bench {

// A null driver that only counts the 2-D rectangles it is given (textures of any size, as the OpenGL ES
// drivers make them), so that a benchmark times the CPU work in front of the driver.
class Counting2DDriver : public vantor::video::CNullDriver {
public:
    explicit Counting2DDriver(vantor::CDevice* device) : CNullDriver(device, {1024, 768}) {
        m_capabilities.set(kCapabilityNonSquareTextures);
        m_capabilities.set(kCapabilityNonPowerOfTwoTextures);
    }
    using CNullDriver::draw2DRectangle;
    void draw2DRectangle(const vantor::core::rect<float>& destination, const vantor::core::rect<int>& source,
                         const vantor::video::SColor* colors, const vantor::core::rect<int>* clip) override {
        ++rectangles;
        benchmark::DoNotOptimize(destination);
        benchmark::DoNotOptimize(source);
        benchmark::DoNotOptimize(colors);
        benchmark::DoNotOptimize(clip);
    }
    uint64_t rectangles = 0;
};

// An engine device over files in memory with the counting driver and its 2-D driver.
class Counting2DDevice : public tests::MemoryFileDevice {
public:
    Counting2DDevice() : driver(new Counting2DDriver(this)) {
        m_videoDriver = driver;
        m_2dDriver = new vantor::video::C2DDriver(driver);
    }
    ~Counting2DDevice() override { m_2dDriver = nullptr; }
    Counting2DDriver* driver;
};

} // namespace vesk::bench
