// The device-profile XML files from arbitrary bytes: the same text is served as "GPUs.xml" and as every
// profile file, so that the GPU table, the settings and the includes (cycles, depth) are all read from it.
#include "Device/DeviceOptions.h"
#include "GameThread/GameThreadState.h"
#include "vantor/io/CFileSystem.h"
#include "vantor/io/CMemoryReadFile.h"

#include "tests/support/QuietDevice.h"

#include "bkf/Fs.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Serves the input under every name.
class CProfileFuzzFileSystem : public vantor::io::CFileSystem {
public:
    explicit CProfileFuzzFileSystem(bkf::Fs& fs) : CFileSystem(fs) {}

    vantor::Ptr<vantor::io::IReadFile> createAndOpenFile(const char* fileName) override {
        return vantor::io::createMemoryReadFile(text.data(), static_cast<int32_t>(text.size()), fileName, false);
    }

    std::string text;
};

class CProfileFuzzDevice : public tests::QuietDevice {
public:
    explicit CProfileFuzzDevice(bkf::Fs& fs) : files(new CProfileFuzzFileSystem(fs)) { m_fileSystem = files; }

    vantor::Ptr<CProfileFuzzFileSystem> files;
};

CProfileFuzzDevice& ProfileFuzzDevice() {
    static bkf::Fs fs;
    static vantor::Ptr<CProfileFuzzDevice> device(new CProfileFuzzDevice(fs));
    return *device;
}

} // namespace

int FuzzDeviceProfile(const uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    CProfileFuzzDevice& device = ProfileFuzzDevice();
    device.files->text.assign(reinterpret_cast<const char*>(data), size);
    SetEngineDevice(&device);
    {
        DeviceOptions options;
        options.LoadDeviceTables();
        options.ApplyDeviceProfile();
        options.IsMandatoryNormalMap("hero_normal.png");
    }
    SetEngineDevice(nullptr);
    return 0;
}
