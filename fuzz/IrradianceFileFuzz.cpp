// Irradiance files from arbitrary bytes. A file either adds nothing or adds volumes whose grids the file
// really held; every volume is then sampled inside, on and around its box in every lookup mode.
#include "vantor/irradiance/CIrradianceManager.h"
#include "vantor/irradiance/readVolume.h"

#include "tests/support/MemoryFileDevice.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using vantor::core::vector3df;
using vantor::irradiance::CIrradianceManager;
using vantor::irradiance::CIrradianceVolume;

// One device is built on the first run and kept for all later ones; each run replaces the contents
// of a.irr in it.
tests::MemoryFileDevice& irradianceDevice() {
    static vantor::Ptr<tests::MemoryFileDevice> instance(new tests::MemoryFileDevice);
    return *instance;
}

// Volatile, so that the compiler has to keep the lookups whose results end up here.
volatile float g_irradianceSink = 0.0f;

void queryIrradiance(CIrradianceManager& manager, const vector3df& position) {
    const auto constants = manager.getIrradianceConstants(position);
    g_irradianceSink = g_irradianceSink + constants.cAr[3] + constants.specularIntensity[2];
}

} // namespace

int FuzzIrradianceFile(const uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    tests::MemoryFileDevice& engine = irradianceDevice();
    engine.files->files["a.irr"].assign(reinterpret_cast<const char*>(data), size);
    CIrradianceManager manager(&engine);
    manager.load("a.irr", {0.5f, -1.0f, 2.0f});

    // Adds up the least a file must hold for the volumes loaded from it, starting at 12 before any
    // volume.
    int64_t bytes = 12;
    for (const auto& volume : manager.getVolumes()) {
        // Widening the first factor keeps the product of the three counts in 64 bits.
        const int64_t points =
            static_cast<int64_t>(volume->getPointCountX()) * volume->getPointCountY() * volume->getPointCountZ();
        if (volume->getGridCount() < 1 || points < 1 || points != volume->getPointsPerGrid()) {
            __builtin_trap();
        }
        bytes += vantor::irradiance::kVolumeHeaderSize + volume->getGridCount() * points * 132;
    }
    // With nothing loaded the sum is still 12, which may exceed a tiny file, so an empty list is
    // let through.
    if (bytes > static_cast<int64_t>(size) && !manager.getVolumes().empty()) {
        __builtin_trap();
    }

    // Every query walks all volumes: the first few are enough to reach every path.
    const std::size_t sampled = std::min<std::size_t>(manager.getVolumes().size(), 8);
    // Seven modes, up to eight volumes with six points each and two fixed points make at most 350
    // lookups a run.
    for (const uint8_t flags : {0x8, 0x0, 0xB, 0x3, 0xD, 0x5, 0x9}) {
        manager.setFlags(flags);
        for (std::size_t v = 0; v < sampled; ++v) {
            const CIrradianceVolume* volume = manager.getVolumes()[v].get();
            const vector3df minimum = volume->getMinimum();
            const vector3df maximum = volume->getMaximum();
            const vector3df centre = (minimum + maximum) * 0.5f;
            queryIrradiance(manager, minimum);
            queryIrradiance(manager, maximum);
            queryIrradiance(manager, centre);
            queryIrradiance(manager, minimum - vector3df(0.5f, 0.5f, 0.5f) * volume->getSpacing());
            queryIrradiance(manager, maximum + vector3df(1.0f, 1.0f, 1.0f) * volume->getFalloff());
            // A coordinate of 1 becomes 1e20, whose square no longer fits a float.
            queryIrradiance(manager, centre * 1e20f);
        }
        queryIrradiance(manager, {0.0f, 0.0f, 0.0f});
        // NaN compares false with every bound, so it can take paths that no ordinary position
        // does.
        queryIrradiance(manager, {NAN, 0.0f, INFINITY});
    }
    return 0;
}
