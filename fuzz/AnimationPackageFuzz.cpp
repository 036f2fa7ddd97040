// Scene databases with animation packages from arbitrary bytes: every package record is built (its clip
// references resolved, its controllers and their grids checked and copied) and every controller made is asked
// for clip weights at inputs inside, on the edges of and far outside common layouts.
#include "vantor/collada/CAnimationPackage.h"
#include "vantor/collada/CColladaDatabase.h"
#include "vantor/collada/CResFile.h"
#include "vantor/collada/CResFileManager.h"
#include "vantor/io/CFileSystem.h"
#include "vantor/io/CMemoryReadFile.h"

#include "bkf/Fs.h"
#include "tests/support/QuietDevice.h"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace {

using vantor::Ptr;
namespace collada = vantor::collada;

// A device whose file system serves no file: the libraries the packages name are missing.
class CPackageFuzzDevice : public tests::QuietDevice {
public:
    explicit CPackageFuzzDevice(bkf::Fs& fs) { m_fileSystem = new vantor::io::CFileSystem(fs); }
};

CPackageFuzzDevice& packageFuzzDevice() {
    static bkf::Fs fs;
    static Ptr<CPackageFuzzDevice> instance(new CPackageFuzzDevice(fs));
    return *instance;
}

volatile float g_packageSink = 0;

} // namespace

int FuzzAnimationPackage(const uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    CPackageFuzzDevice& device = packageFuzzDevice();
    const Ptr<vantor::io::IReadFile> memory = vantor::io::createMemoryReadFile(
        reinterpret_cast<const char*>(data), static_cast<int32_t>(size), "package.bdae", false);
    const Ptr<collada::CResFile> file(new collada::CResFile("package.bdae", memory.get(), true));
    if (!file->isLoaded()) {
        return 0;
    }
    device.getResFileManager()->postLoadProcess(*file, memory.get());
    const collada::CColladaDatabase database(file);
    const auto packages = database.getAnimationPackages();
    constexpr float kHuge = std::numeric_limits<float>::max();
    const vantor::core::vector3df inputs[] = {
        {0, 0, 0},       {0.25f, 0.5f, 0.75f}, {1, 0, 0},  {0, 1, 0},  {0, 0, 1},
        {-1, -1, -1},    {1, 1, 1},            {3, -2, 5}, {kHuge, -kHuge, kHuge},
        {std::numeric_limits<float>::quiet_NaN(), 0, 0},
    };
    for (int32_t p = 0; p < packages.size() && p < 8; ++p) {
        const Ptr<collada::CAnimationPackage> package(new collada::CAnimationPackage(database, packages[p]));
        for (const Ptr<collada::IParametricController>& controller : package->getControllers()) {
            collada::SWeightedClip out[collada::IParametricController::kMaxWeightedClips];
            for (const auto& input : inputs) {
                const uint32_t count = controller->getClipWeights(input, out);
                for (uint32_t i = 0; i < count; ++i) {
                    g_packageSink = g_packageSink + out[i].weight + static_cast<float>(out[i].clipIndex);
                }
            }
        }
    }
    return 0;
}
