// State-tree files from arbitrary bytes: the text is read into the blenders of a state set whose animated object
// has a small blend tree with a node of every kind, then every blender is steered and the object stepped.
#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "GameThread/GameThreadState.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentAnimated.h"
#include "Objects/Records/CComponentStateSet.h"

#include "fuzz/AnimationFuzzFiles.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// Runs one input through a game object that carries an animation component and a states component.
// The device, with its clip database and this blend tree, is built on the first call and kept, so
// between inputs just files->input changes. Each run builds the object in an inner scope, gives
// both components their records, creates and then initialises them, and for four frames steers the
// blenders the input filled and steps both components. The engine device is set before that scope
// and cleared after it.
constexpr const char* kBlendTree = R"(<root name="SimpleBlenderRoot" type="blend">
  <node name="plane" type="blend2d"><animator name="p0"/><animator name="p1"/><animator name="p2"/><animator/></node>
  <node name="mesh" type="mesh"><animator name="e0"/><animator name="e1"/><animator name="e2"/></node>
  <node name="dir" type="directional"><animator name="d0"/><animator name="d1"/></node>
  <node name="circ" type="circular"><animator name="c0"/><animator name="c1"/></node>
  <node name="master" type="directional_master"><node name="dir2" type="directional"><animator/><animator/></node></node>
  <node name="mix" type="mixer"><animator name="m0"/><animator name="m1"/></node>
  <node name="add" type="additive"><animator/><animator/></node>
</root>)";

animationfuzz::CDevice& StateTreeFuzzDevice() {
    // Declared before device, so it is constructed first and destroyed after the pointer to the
    // device that was made with it.
    static bkf::Fs fs;
    static vantor::Ptr<animationfuzz::CDevice> device = [] {
        vantor::Ptr<animationfuzz::CDevice> made(new animationfuzz::CDevice(fs));
        made->files->files["states.bdae"] =
            animationfuzz::Database({{"walk", 0, 1000}, {"run", 0, 600}, {"still", 0, 0}});
        made->files->files["blend.xml"] = kBlendTree;
        return made;
    }();
    return *device;
}

// A null clip gives a state with no animations at all; otherwise the state gets exactly one
// variant at speed 1.
CContainerState FuzzState(const char* name, const char* clip, bool loop) {
    CContainerState state;
    state.name = name;
    state.loop = loop;
    state.repeatMin = 1;
    if (clip != nullptr) {
        CContainerStateAnimation variant;
        variant.clip = clip;
        variant.speed = 1.0f;
        state.animations.push_back(variant);
    }
    return state;
}

} // namespace

int FuzzStateTree(const uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    animationfuzz::CDevice& device = StateTreeFuzzDevice();
    // Replaces the whole previous input, so nothing of an earlier run stays in the text, and zero
    // bytes are kept because the size is passed.
    device.files->input.assign(reinterpret_cast<const char*>(data), size);
    SetEngineDevice(&device);
    {
        // The components get the addresses of these two records through SetData, so both are
        // declared before the object and outlive it.
        CComponentAnimated animated;
        animated.animationFile = "states.bdae";
        animated.treeFile = "blend.xml";
        animated.filters.resize(1);
        animated.filters[0].nodes = {{"root", 0.0f}};
        CComponentStateSet table;
        // An input reaches these states by name, so the names must match those in the seeds;
        // "none" covers a state without a clip.
        table.states = {FuzzState("walk", "walk", true), FuzzState("run", "run", true),
                        FuzzState("still", "still", false), FuzzState("none", nullptr, false)};
        table.stateTreeFile = "states.xml";

        auto object = std::make_unique<CGameObject>(1);
        object->AttachSceneNode(vantor::Ptr<vantor::scene::ISceneNode>(new vantor::scene::CEmptySceneNode(-1)));
        object->GetSceneNode()->addChild(vantor::Ptr<vantor::scene::ISceneNode>(new animationfuzz::CRootNode));
        auto* animation = new CAnimationComponent(object.get());
        animation->SetData(&animated);
        object->AddComponent(animation);
        animation->CreateData(nullptr);
        auto* states = new CStatesSetComponent(object.get());
        states->SetData(&table);
        object->AddComponent(states);
        states->CreateData(nullptr);
        // Init runs only after both components are added and have their data created.
        animation->Init();
        states->Init();

        // Every record of every list is steered through points inside and outside its plane.
        const vantor::core::vector2df points[] = {{0.25f, 0.25f}, {3.0f, -2.0f}, {0.5f, 0.5f}, {-1.0f, 4.0f}};
        // Two unit axes, a vector of length 0.5 (0.09 + 0.16 = 0.25) and a zero vector that has no
        // direction.
        const vantor::core::vector3df directions[] = {{1, 0, 0}, {0, 1, 0}, {-0.3f, -0.4f, 0}, {0, 0, 0}};
        // The frame indexes points and directions, so this bound must not pass their four
        // elements.
        for (int frame = 0; frame < 4; ++frame) {
            for (int i = 0; i < static_cast<int>(states->GetBlend2Ds().size()); ++i) {
                states->SetBlend2DPosition(i, &points[frame]);
                states->PickBlend2DCorner(i);
            }
            for (int i = 0; i < static_cast<int>(states->GetMeshBlenders().size()); ++i) {
                states->SetMeshBlendPosition(i, &points[frame]);
            }
            for (int i = 0; i < static_cast<int>(states->GetDirectionals().size()); ++i) {
                states->SetDirection(i, &directions[frame]);
            }
            for (int i = 0; i < static_cast<int>(states->GetCirculars().size()); ++i) {
                states->SetCircularDirection(i, &directions[frame]);
            }
            for (int i = 0; i < static_cast<int>(states->GetDirectionalMasters().size()); ++i) {
                // Speeds 0.5, 1.5, 2.5 and 3.5 lie below, between and above the seed's child
                // speeds of 1 and 3.
                states->SetMasterSpeed(i, 0.5f + static_cast<float>(frame));
                states->SetMasterDirection(i, &directions[frame]);
            }
            for (int i = 0; i < static_cast<int>(states->GetMixers().size()); ++i) {
                states->SetMixerWeight(i, 0.5f, 100);
            }
            for (int i = 0; i < static_cast<int>(states->GetTransitionals().size()); ++i) {
                // The sign flips each frame, so a transition is turned round after a single step
                // of 40.
                states->StartTransition(i, frame % 2 == 0 ? 1 : -1, 50, 0);
            }
            // Unlike the loops above, this runs even when the input gave no transitionals.
            states->ToggleTransition(frame % 3);
            animation->Update(40);
            states->Update(40);
        }
        for (int i = 0; i < static_cast<int>(states->GetBlend2Ds().size()); ++i) {
            states->ResetBlend2D(i);
        }
    }
    // Comes after the scope closes, so the object is destroyed while the engine device is still
    // set.
    SetEngineDevice(nullptr);
    return 0;
}
