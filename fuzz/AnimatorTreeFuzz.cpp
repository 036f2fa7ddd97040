// Animator tree files from arbitrary bytes: the text is built into an animated object's tree over a small
// database whose node "root" moves and turns, then the tree is filtered, played, stepped and asked. An input
// that is itself a scene database ("BRES") is the object's animation instead: every clip of its clip table is
// played on the object's one layer, forwards and backwards, looping and not, over steps of varied length.
#include "Anim/AnimationClipTable.h"
#include "Anim/CAnimationComponent.h"
#include "GameThread/GameThreadState.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentAnimated.h"
#include "vantor/scene/CEmptySceneNode.h"

#include "fuzz/AnimationFuzzFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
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

// Plays every clip the database holds, as a game object plays its animation.
void PlayEveryClip(CAnimationComponent& animation) {
    const auto clips = AnimationClipTableOf(animation.GetAnimationSet().get());
    constexpr int32_t kMostClips = 64;
    for (int32_t clip = 0; clip < clips.size() && clip < kMostClips; ++clip) {
        animation.GetClipDuration(clip);
        for (const float speed : {1.0f, -2.5f}) {
            for (const bool loop : {false, true}) {
                animation.Play(clip, 0x3F);
                animation.SetSpeed(speed);
                animation.SetLoop(loop);
                for (const int step : {0, 16, 1000, std::numeric_limits<int>::max()}) {
                    animation.Update(step);
                }
                animation.SeekLayer(0, std::numeric_limits<int32_t>::min(), false);
                animation.Update(16);
                animation.Play(clip == 0 ? clips.size() - 1 : 0, 0); // another clip, so the next play reads bounds
            }
        }
    }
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
        const bool database = size >= 4 && std::memcmp(data, "BRES", 4) == 0;
        CComponentAnimated record;
        record.animationFile = database ? "input.bdae" : "tree.bdae";
        record.treeFile = database ? "" : "tree.xml";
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
        if (database) {
            PlayEveryClip(animation);
        }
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
