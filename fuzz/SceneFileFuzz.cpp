// XML scene files from arbitrary bytes, read by the scene manager with its default node factory over
// the null driver: a file either loads into nodes under the root or is refused.
#include "bkf/Fs.h"
#include "vantor/io/CFileSystem.h"
#include "vantor/io/CMemoryReadFile.h"
#include "vantor/scene/CSceneGraphCuller.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/video/CNullDriver.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using vantor::Ptr;

// Serves the input under every name (the files a node names, such as a terrain's heightmap, too).
class CSceneFileFuzzFileSystem : public vantor::io::CFileSystem {
public:
    explicit CSceneFileFuzzFileSystem(bkf::Fs& fs) : CFileSystem(fs) {}

    Ptr<vantor::io::IReadFile> createAndOpenFile(const char* fileName) override {
        return vantor::io::createMemoryReadFile(bytes.data(), static_cast<int32_t>(bytes.size()), fileName, false);
    }

    std::string bytes;
};

} // namespace

int FuzzSceneFile(const uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    static bkf::Fs fs;
    const Ptr<CSceneFileFuzzFileSystem> files(new CSceneFileFuzzFileSystem(fs));
    files->bytes.assign(reinterpret_cast<const char*>(data), size);
    const Ptr<vantor::video::IVideoDriver> driver(new vantor::video::CNullDriver(nullptr, {320, 240}));
    const Ptr<vantor::scene::CSceneManager> manager(
        new vantor::scene::CSceneManager(driver.get(), files.get(), new vantor::scene::CSceneGraphCuller));
    const Ptr<vantor::io::IReadFile> file = files->createAndOpenFile("scene.xml");
    manager->loadScene(file.get());
    return 0;
}
