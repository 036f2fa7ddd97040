// Animator tree files from arbitrary bytes: the text is built into an animated object's tree over a small
// database whose node "root" moves and turns, then the tree is filtered, played, stepped and asked.
#include "Anim/CAnimationComponent.h"
#include "GameThread/GameThreadState.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentAnimated.h"
#include "vantor/scene/CEmptySceneNode.h"

#include "fuzz/AnimationFuzzFiles.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

animationfuzz::CDevice& TreeFuzzDevice() {
    static bkf::Fs fs;
    static vantor::Ptr<animationfuzz::CDevice> device = [] {
        vantor::Ptr<animationfuzz::CDevice> made(new animationfuzz::CDevice(fs));
        made->files->files["tree.bdae"] = animationfuzz::Database({{"walk", 0, 1000}});
        return made;
    }();
    return *device;
}

} // namespace

int FuzzAnimatorTree(const uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    animationfuzz::CDevice& device = TreeFuzzDevice();
    device.files->input.assign(reinterpret_cast<const char*>(data), size);
    SetEngineDevice(&device);
    {
        CComponentAnimated record;
        record.animationFile = "tree.bdae";
        record.treeFile = "tree.xml";
        record.filters.resize(1);
        record.filters[0].nodes = {{"root", 0.0f}};
        auto object = std::make_unique<CGameObject>(1);
        object->AttachSceneNode(vantor::Ptr<vantor::scene::ISceneNode>(new vantor::scene::CEmptySceneNode(-1)));
        object->GetSceneNode()->addChild(vantor::Ptr<vantor::scene::ISceneNode>(new animationfuzz::CRootNode));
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
