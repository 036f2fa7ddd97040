// One animator tree per character against the same clips on single-layer components: 30 characters on a
// 64-joint rig, each a mixer over a blend node of four layers and a fifth layer, one CAnimationComponent::Update
// each, against five single-layer components per character playing the same five clips. The tree should cost
// at most 1.5 times as much. A steady tree frame must not allocate from the general heap: allocations are
// counted by wrapping the engine's allocation hook at link time, and the benchmark stops with an error when
// a frame allocates.
#include "Anim/CAnimationComponent.h"
#include "GameThread/GameThreadState.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentAnimated.h"

#include "tests/support/AllocationCounter.h"
#include "tests/support/MemoryFileDevice.h"
#include "tools/bdae/AnimationDatabase.h"

#include "vantor/collada/CSceneNodeAnimatorBlender.h"
#include "vantor/scene/CEmptySceneNode.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kCharacters = 30;
constexpr int kJoints = 64;
constexpr int kClips = 5;
// A clip lasts 1000 ms, so at this step it wraps during the 63rd frame (62.5 frames a clip). A
// long run therefore measures looping playback too.
constexpr int kFrameMs = 16;

std::string JointName(int joint) {
    return "joint" + std::to_string(joint);
}

// Every joint moves and turns over 5 s; clip i covers second i.
std::string RigDatabase() {
    // Builds one animation with 128 tracks, two for each of the 64 joints. A sampler has 11 keys,
    // 500 ms apart, from 0 to 5000. Neighbouring clips share their boundary key: clip 2 runs from
    // 2000 to 3000 and so covers keys 4, 5 and 6.
    tools::SAnimationDescription animation;
    animation.wholeAnimation = {"all", 0, 5000};
    for (int clip = 0; clip < kClips; ++clip) {
        animation.clips.push_back({"clip" + std::to_string(clip), clip * 1000, clip * 1000 + 1000});
    }
    for (int joint = 0; joint < kJoints; ++joint) {
        tools::SSamplerDescription position;
        position.channelType = 1;
        position.components = 3;
        tools::SSamplerDescription rotation;
        rotation.channelType = 5;
        rotation.components = 4;
        for (int key = 0; key <= 10; ++key) {
            // Adding the joint number gives the joints different curves. Joint 3 at key 4 has f =
            // 7 and the position (7, 3.5, 1.75).
            const auto f = static_cast<float>(key + joint);
            position.times.push_back(key * 500);
            position.values.insert(position.values.end(), {f, 0.5f * f, 0.25f * f});
            rotation.times.push_back(key * 500);
            // Even keys hold {0, 0, 0, 1} and odd keys {0, 0, 0.38268343, 0.92387953}, the sine
            // and cosine of 22.5 degrees. Both have unit length, and the joint swings 45 degrees
            // about one axis and back.
            const float s = (key % 2 == 0) ? 0.0f : 0.38268343f;
            rotation.values.insert(rotation.values.end(), {0.0f, 0.0f, s, s == 0.0f ? 1.0f : 0.92387953f});
        }
        for (auto [suffix, sampler] : {std::pair{"-position", position}, std::pair{"-rotation", rotation}}) {
            tools::STrackDescription track;
            track.name = JointName(joint) + suffix;
            track.target = JointName(joint);
            track.samplers.push_back(sampler);
            animation.tracks.push_back(track);
        }
    }
    return tools::WriteAnimationDatabase(animation);
}

// Layers follow the order of the animator elements: 0 to 3 sit under the blend node and 4 is
// "upper". MakeTrees relies on this shape when it takes node 0 as the mixer and node 1 as the
// blend, so a change here must be matched there.
constexpr const char* kTree = R"(<root name="top" type="mixer">
    <node name="moves" type="blend"><animator/><animator/><animator/><animator/></node>
    <animator name="upper"/>
</root>)";

// A rig joint whose UID is the string RigDatabase writes as the track target. The joints share the
// id 0, so the UID and name are what tell them apart.
class JointNode : public vantor::scene::CEmptySceneNode {
public:
    // The name is set from the member, because the parameter has already been moved from by then.
    explicit JointNode(std::string uid) : CEmptySceneNode(0), m_uid(std::move(uid)) { setName(m_uid.c_str()); }
    const char* getUID() const override { return m_uid.c_str(); }

private:
    std::string m_uid;
};

// Objects on their own rigs, each with one animation component.
struct Crowd {
    vantor::Ptr<tests::MemoryFileDevice> held;
    CComponentAnimated treeData;
    CComponentAnimated singleData;
    // Components keep the address of their object, so objects are held by pointer and stay put
    // while the vector grows. Declaring components after objects also makes them go first on
    // destruction.
    std::vector<std::unique_ptr<CGameObject>> objects;
    std::vector<std::unique_ptr<CAnimationComponent>> components;

    Crowd() : held(new tests::MemoryFileDevice) {
        held->files->files["rig.bdae"] = RigDatabase();
        held->files->files["rig.xml"] = kTree;
        treeData.animationFile = "rig.bdae";
        treeData.treeFile = "rig.xml";
        singleData.animationFile = "rig.bdae";
        singleData.defaultLoop = true;
        singleData.defaultSpeed = 1.0f;
    }

    // Builds a character on its own root node with 64 joints, then sets up its component. The rig
    // is complete before Init runs. The component is given the address of data, which is why both
    // records are members of Crowd.
    CAnimationComponent& Add(CComponentAnimated& data) {
        objects.push_back(std::make_unique<CGameObject>(1));
        CGameObject& object = *objects.back();
        object.AttachSceneNode(vantor::Ptr<vantor::scene::ISceneNode>(new vantor::scene::CEmptySceneNode(-1)));
        for (int joint = 0; joint < kJoints; ++joint) {
            object.GetSceneNode()->addChild(vantor::Ptr<vantor::scene::ISceneNode>(new JointNode(JointName(joint))));
        }
        components.push_back(std::make_unique<CAnimationComponent>(&object));
        CAnimationComponent& animation = *components.back();
        animation.SetData(&data);
        animation.CreateData(nullptr);
        animation.Init();
        return animation;
    }

    // Gives 30 components, with layer i playing clip i, so the five layers read five different
    // seconds of the animation.
    void MakeTrees() {
        for (int c = 0; c < kCharacters; ++c) {
            CAnimationComponent& animation = Add(treeData);
            for (int layer = 0; layer < kClips; ++layer) {
                animation.PlayClip(layer, layer, 0);
                // treeData sets no default loop, so looping is asked for here. A clip that ended
                // after its 1000 ms would change the work measured in later frames.
                animation.SetLayerLoop(layer, true);
            }
            auto* blend = dynamic_cast<vantor::collada::CSceneNodeAnimatorBlender*>(animation.GetNode(1)->animator);
            auto* mixer = dynamic_cast<vantor::collada::CSceneNodeAnimatorBlender*>(animation.GetNode(0)->animator);
            for (uint32_t i = 0; i < 4; ++i) {
                // The four weights add up to 1, and none is zero, so all four layers contribute to
                // the blend.
                blend->setWeight(i, 0.25f);
            }
            // Input 1 of the mixer is its second child, the "upper" layer.
            mixer->setWeight(1, 0.5f);
        }
    }

    // Plays the same five clips on 30 * 5 = 150 components, each with its own object and 64-joint
    // rig, so a frame makes 150 Update calls against the tree's 30.
    void MakeSingles() {
        for (int c = 0; c < kCharacters; ++c) {
            for (int clip = 0; clip < kClips; ++clip) {
                CAnimationComponent& animation = Add(singleData);
                animation.PlayClip(0, clip, 0);
                animation.SetLayerLoop(0, true);
            }
        }
    }

    void Frame() {
        for (const std::unique_ptr<CAnimationComponent>& animation : components) {
            animation->Update(kFrameMs);
        }
    }
};

void BM_AnimatorTree_TreePerCharacter(benchmark::State& state) {
    Crowd crowd;
    // The device must be set before characters are made, since it holds the database and the tree
    // file they name.
    SetEngineDevice(crowd.held.get());
    crowd.MakeTrees();
    // Warm up: whatever is made once is made now.
    for (int i = 0; i < 4; ++i) {
        crowd.Frame();
    }
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        // The count is read right around Frame, so allocations made by the benchmark library
        // between frames stay out of the total.
        const std::uint64_t before = tests::CountedAllocations();
        crowd.Frame();
        allocations += tests::CountedAllocations() - before;
    }
    state.counters["allocations_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    // Tests the total and not the average: a single allocation in a very long run would barely
    // show in the counter but still fails here.
    if (allocations != 0) {
        state.SkipWithError("a steady tree frame allocated from the general heap");
    }
    // Components go before the objects they point to, and both go while the engine device is still
    // set. Left to the destructor of crowd, they would be destroyed after the device was unset.
    crowd.components.clear();
    crowd.objects.clear();
    SetEngineDevice(nullptr);
}

void BM_AnimatorTree_FiveSingleLayersPerCharacter(benchmark::State& state) {
    Crowd crowd;
    SetEngineDevice(crowd.held.get());
    crowd.MakeSingles();
    // The same four warm-up frames as the tree gets, so both sides start timing at 64 ms into
    // their clips.
    for (int i = 0; i < 4; ++i) {
        crowd.Frame();
    }
    for (auto _ : state) {
        crowd.Frame();
    }
    crowd.components.clear();
    crowd.objects.clear();
    SetEngineDevice(nullptr);
}

BENCHMARK(BM_AnimatorTree_TreePerCharacter)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnimatorTree_FiveSingleLayersPerCharacter)->Unit(benchmark::kMicrosecond);

} // namespace
