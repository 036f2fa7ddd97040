#pragma once

// The engine device of the animation fuzz targets: a file system that serves a few files from memory by name
// and the fuzzed input under every other name, and the scene database their animated objects play.
#include "vantor/io/CFileSystem.h"
#include "vantor/io/CMemoryReadFile.h"
#include "vantor/scene/CEmptySceneNode.h"

#include "tests/support/QuietDevice.h"
#include "tools/bdae/AnimationDatabase.h"

#include "bkf/Fs.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace animationfuzz {

// The clips over 0 to 1000 ms; the node "root" moves and turns over that time.
inline std::string Database(std::vector<tools::SClipDescription> clips) {
    tools::SAnimationDescription animation;
    animation.wholeAnimation = {"all", 0, 1000};
    animation.clips = std::move(clips);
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

// Serves the files it holds by name, and the input under every other name.
class CFileSystem : public vantor::io::CFileSystem {
public:
    explicit CFileSystem(bkf::Fs& fs) : vantor::io::CFileSystem(fs) {}

    vantor::Ptr<vantor::io::IReadFile> createAndOpenFile(const char* fileName) override {
        const auto found = files.find(fileName);
        const std::string& served = found != files.end() ? found->second : input;
        return vantor::io::createMemoryReadFile(served.data(), static_cast<int32_t>(served.size()), fileName, false);
    }

    std::map<std::string, std::string> files;
    std::string input;
};

// The node "root" of the database's channels, found by its UID.
class CRootNode : public vantor::scene::CEmptySceneNode {
public:
    CRootNode() : CEmptySceneNode(0) { setName("root"); }
    const char* getUID() const override { return "root"; }
};

class CDevice : public tests::QuietDevice {
public:
    explicit CDevice(bkf::Fs& fs) : files(new CFileSystem(fs)) { m_fileSystem = files; }

    vantor::Ptr<CFileSystem> files;
};

} // namespace animationfuzz
