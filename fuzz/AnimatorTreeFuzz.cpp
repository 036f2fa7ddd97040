// Animator tree files from arbitrary bytes: the text is built into an animated object's tree over a small
// database whose node "root" moves and turns, then the tree is filtered, played, stepped and asked.
#include "Anim/CAnimationComponent.h"
#include "GameThread/GameThreadState.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentAnimated.h"
#include "vantor/io/CFileSystem.h"
#include "vantor/io/CMemoryReadFile.h"
#include "vantor/scene/CEmptySceneNode.h"

#include "tests/support/QuietDevice.h"
#include "tools/bdae/AnimationDatabase.h"

#include "bkf/Fs.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

namespace {

// "walk" over 0 to 1000 ms moving and turning the node "root".
std::string TreeFuzzDatabase() {
    tools::SAnimationDescription animation;
    animation.wholeAnimation = {"all", 0, 1000};
    animation.clips = {{"walk", 0, 1000}};
    tools::SSamplerDescription position;
    position.channelType = 1;
    position.times = {0, 1000};
    position.components = 3;
    position.values = {0, 0, 0, 10, 3, 20};
    tools::SSamplerDescription rotation = position;
    rotation.channelType = 5;
    rotation.components = 4;
    rotation.values = {0, 0, 0, 1, 0, 0, 0.70710678f, 0.70710678f};
    for (const auto& [name, sampler] : {std::pair{"root-position", position}, std::pair{"root-rotation", rotation}}) {
        tools::STrackDescription track;
        track.name = name;
        track.target = "root";
        track.samplers.push_back(sampler);
        animation.tracks.push_back(track);
    }
    return tools::WriteAnimationDatabase(animation);
}

// Serves the database under names ending in ".bdae" and the input under every other name.
class CTreeFuzzFileSystem : public vantor::io::CFileSystem {
public:
    explicit CTreeFuzzFileSystem(bkf::Fs& fs) : CFileSystem(fs), database(TreeFuzzDatabase()) {}

    vantor::Ptr<vantor::io::IReadFile> createAndOpenFile(const char* fileName) override {
        const std::size_t length = std::strlen(fileName);
        const std::string& served = length > 5 && std::strcmp(fileName + length - 5, ".bdae") == 0 ? database : text;
        return vantor::io::createMemoryReadFile(served.data(), static_cast<int32_t>(served.size()), fileName, false);
    }

    std::string database;
    std::string text;
};

class CTreeFuzzDevice : public tests::QuietDevice {
public:
    explicit CTreeFuzzDevice(bkf::Fs& fs) : files(new CTreeFuzzFileSystem(fs)) { m_fileSystem = files; }

    vantor::Ptr<CTreeFuzzFileSystem> files;
};

CTreeFuzzDevice& TreeFuzzDevice() {
    static bkf::Fs fs;
    static vantor::Ptr<CTreeFuzzDevice> device(new CTreeFuzzDevice(fs));
    return *device;
}

// A node the database's channels find by its UID.
class CTreeFuzzNode : public vantor::scene::CEmptySceneNode {
public:
    CTreeFuzzNode() : CEmptySceneNode(0) { setName("root"); }
    const char* getUID() const override { return "root"; }
};

} // namespace

int FuzzAnimatorTree(const uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    CTreeFuzzDevice& device = TreeFuzzDevice();
    device.files->text.assign(reinterpret_cast<const char*>(data), size);
    SetEngineDevice(&device);
    {
        CComponentAnimated record;
        record.animationFile = "tree.bdae";
        record.treeFile = "tree.xml";
        record.filters.resize(1);
        record.filters[0].nodes = {{"root", 0.0f}};
        auto object = std::make_unique<CGameObject>(1);
        object->AttachSceneNode(vantor::Ptr<vantor::scene::ISceneNode>(new vantor::scene::CEmptySceneNode(-1)));
        object->GetSceneNode()->addChild(vantor::Ptr<vantor::scene::ISceneNode>(new CTreeFuzzNode));
        CAnimationComponent animation(object.get());
        animation.SetData(&record);
        animation.CreateData(nullptr);
        for (int node = 0; node < animation.GetNodeCount(); ++node) {
            animation.SetMixerFilter(node, node % 2 == 0, 0, node % 3 == 0);
        }
        animation.Init();
        animation.SetRootMotionNode("root");
        for (int layer = 0; layer < animation.GetLayerCount(); ++layer) {
            animation.PlayClip(layer, 0, 0x3F);
            animation.SetLayerLoop(layer, layer % 2 == 0);
            animation.GetLayerWeight(layer);
        }
        animation.Update(16);
        animation.Update(1000);
        animation.GetActiveLayerMask();
        for (int node = 0; node < animation.GetNodeCount(); ++node) {
            animation.GetNodeLayer(node, 0);
        }
    }
    SetEngineDevice(nullptr);
    return 0;
}
