// Scene databases (".bdae") from arbitrary bytes built into scene-node trees, as the game builds a scene
// file: without a driver, with the null driver (materials, textures through the image loaders) and through
// the game's scene construction. The input holds two files as the database target's does: a 32-bit length,
// "a.bdae" of that length, and the file served under every other name (effects, parents, textures). A tree
// that builds is walked whole.
#include "GameThread/GameThreadState.h"
#include "Render/ColladaScene.h"
#include "bkf/Fs.h"
#include "vantor/collada/CColladaDatabase.h"
#include "vantor/collada/CResFileManager.h"
#include "vantor/collada/CRootSceneNode.h"
#include "vantor/io/CFileSystem.h"
#include "vantor/io/CMemoryReadFile.h"
#include "vantor/scene/ISceneNode.h"
#include "vantor/video/CNullDriver.h"

#include "tests/support/QuietDevice.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

using vantor::Ptr;

class CSceneBuildFuzzFileSystem : public vantor::io::CFileSystem {
public:
    explicit CSceneBuildFuzzFileSystem(bkf::Fs& fs) : CFileSystem(fs) {}

    Ptr<vantor::io::IReadFile> createAndOpenFile(const char* fileName) override {
        const std::string& bytes = std::strcmp(fileName, "a.bdae") == 0 ? first : second;
        return vantor::io::createMemoryReadFile(bytes.data(), static_cast<int32_t>(bytes.size()), fileName, false);
    }
    using CFileSystem::fileExists;
    bool fileExists(const char*) override { return true; }

    std::string first;
    std::string second;
};

class CSceneBuildFuzzDevice : public tests::QuietDevice {
public:
    explicit CSceneBuildFuzzDevice(bkf::Fs& fs) : files(new CSceneBuildFuzzFileSystem(fs)) {
        m_fileSystem = files;
        m_videoDriver = new vantor::video::CNullDriver(this, {64, 64});
    }

    Ptr<CSceneBuildFuzzFileSystem> files;
};

CSceneBuildFuzzDevice& SceneBuildFuzzDevice() {
    static bkf::Fs fs;
    static Ptr<CSceneBuildFuzzDevice> device(new CSceneBuildFuzzDevice(fs));
    return *device;
}

std::size_t CountSceneNodes(vantor::scene::ISceneNode& root) {
    std::size_t nodes = 0;
    root.walkSubtree([&nodes](vantor::scene::ISceneNode& node) {
        nodes += node.getName() != nullptr ? 1 : 0;
        return vantor::scene::EWalk::Continue;
    });
    return nodes;
}

} // namespace

int FuzzSceneBuild(const uint8_t* data, std::size_t size) {
    if (size < 4 || size > (1u << 20)) {
        return 0;
    }
    CSceneBuildFuzzDevice& device = SceneBuildFuzzDevice();
    uint32_t firstSize = 0;
    std::memcpy(&firstSize, data, 4);
    firstSize = static_cast<uint32_t>(std::min<std::size_t>(firstSize, size - 4));
    device.files->first.assign(reinterpret_cast<const char*>(data) + 4, firstSize);
    device.files->second.assign(reinterpret_cast<const char*>(data) + 4 + firstSize, size - 4 - firstSize);
    device.getResFileManager()->setStopZipLookupAfterPlainFile(false);
    SetEngineDevice(&device);
    {
        vantor::collada::CColladaDatabase database("a.bdae");
        if (const Ptr<vantor::collada::CRootSceneNode> root = database.constructScene(nullptr)) {
            CountSceneNodes(*root);
        }
        if (const Ptr<vantor::collada::CRootSceneNode> root = database.constructScene(device.getVideoDriver())) {
            CountSceneNodes(*root);
        }
        if (const Ptr<vantor::scene::ISceneNode> built = ConstructColladaScene("a.bdae", true, true)) {
            CountSceneNodes(*built);
        }
    }
    SetEngineDevice(nullptr);
    device.getResFileManager()->unloadUnused();
    return 0;
}
