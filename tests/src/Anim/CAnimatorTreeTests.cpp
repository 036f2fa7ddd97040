// Animator tree files build the layers and blend nodes of an animated object; the tree answers weights, active
// layers, nodes and samples, and takes mixer filters before and after its scene node is bound.
#include "Anim/CAnimationComponent.h"

#include "Anim/CustomSceneNodeAnimatorMixer.h"
#include "Render/CustomSceneNodeNullAnimatorSet.h"
#include "Render/CustomTimelineController.h"

#include "tests/src/Anim/AnimatorTreeTestWorld.h"

#include "vantor/collada/CSceneNodeAnimatorBlender.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vantor::collada::CSceneNodeAnimatorBlender;

// The smallest tree with a choice of layers: a blend root, which is node 0, over the layers 0
// ("a") and 1 ("b").
constexpr const char* kTwoLayers = R"(<root name="top" type="blend"><animator name="a"/><animator name="b"/></root>)";

// Records the clip ends it hears.
class EndWitness : public IComponent {
public:
    explicit EndWitness(CGameObject* owner) : IComponent(owner) {}
    void Update(int /*elapsedMs*/) override {}
    // A fixed type id is enough here, as no object gets more than one of these.
    int32_t GetTypeId() const override { return 61; }
    void OnMessage(int message, void* parameter) override {
        if (message == CAnimationComponent::kMessageClipEnded) {
            const auto* end = static_cast<const SClipEndInfo*>(parameter);
            ends.emplace_back(end->clip, end->layer);
        }
    }
    std::vector<std::pair<int, int>> ends;
};

class AnimatorTreeTest : public tests::AnimatorTreeWorldTest {
protected:
    // Takes the plain node index, without kNodeIndexBit. The node must exist and its animator must
    // be a blender, because neither the node nor the result of the cast is checked.
    CSceneNodeAnimatorBlender& Blender(int node) {
        return *dynamic_cast<CSceneNodeAnimatorBlender*>(animation->GetNode(node)->animator);
    }
};

TEST_F(AnimatorTreeTest, TwoAnimatorsUnderABlendRootMakeTwoLayersAndOneNode) {
    MakeAnimated(kTwoLayers);
    ASSERT_EQ(animation->GetLayerCount(), 2);
    ASSERT_EQ(animation->GetNodeCount(), 1);
    // The root is node 0 with the index bit set, so its value is the bit alone. The bit tells
    // nodes from layers where one parameter accepts both, as in GetLayerWeight.
    EXPECT_EQ(static_cast<uint32_t>(animation->GetRootIndex()), CAnimationComponent::kNodeIndexBit);
    // A new blend node gives its first child the full weight and the second none, so "a" shows
    // until game code changes the weights.
    EXPECT_EQ(Blender(0).getBlender().getWeight(0), 1.0f);
    EXPECT_EQ(Blender(0).getBlender().getWeight(1), 0.0f);
    EXPECT_EQ(animation->FindLayer("b"), 1);
    EXPECT_EQ(animation->FindNode("top"), 0);
    EXPECT_EQ(animation->FindNode("TOP"), -1);
    EXPECT_EQ(animation->GetNodeType(0), CAnimationComponent::kNodeBlend);
    // Indices out of range get an answer instead of a failure: 0 for the type of node 3, and -1
    // for the third child of the root and for any child of node -1.
    EXPECT_EQ(animation->GetNodeType(3), 0);
    EXPECT_EQ(animation->GetNodeLayer(0, 1), 1);
    EXPECT_EQ(animation->GetNodeLayer(0, 2), -1);
    EXPECT_EQ(animation->GetNodeLayer(-1, 0), -1);
    EXPECT_NE(dynamic_cast<CustomTimelineController*>(animation->GetLayer(1)->timeline), nullptr);
    EXPECT_EQ(animation->GetLayer(0)->eventsManager, nullptr);
    // Nothing plays until game code says so.
    EXPECT_EQ(animation->GetLayer(0)->clip, -1);
    animation->PlayClip(1, Clip("walk"), 0);
    EXPECT_EQ(animation->GetLayer(1)->clip, Clip("walk"));
}

TEST_F(AnimatorTreeTest, NodeTypesGetTheirAnimators) {
    // The nodes are numbered in the order of the file: the mixer is 0, the additive node 1 and the
    // circular node 2.
    MakeAnimated(R"(<root type="mixer"><node type="additive"><animator/></node><node type="circular"/></root>)");
    ASSERT_EQ(animation->GetNodeCount(), 3);
    EXPECT_NE(dynamic_cast<CustomSceneNodeAnimatorMixer*>(animation->GetNode(0)->animator), nullptr);
    EXPECT_TRUE(Blender(1).getBlender().isAdditive());
    EXPECT_FALSE(Blender(2).getBlender().isAdditive());
    EXPECT_EQ(animation->GetNodeType(2), CAnimationComponent::kNodeCircular);
    // A node without children has no weights.
    EXPECT_EQ(Blender(2).getBlender().getWeightCount(), 0u);
}

TEST_F(AnimatorTreeTest, AnimatorAttributesAndDirectionalParentsSetLayerFlags) {
    // Being present is what counts for these attributes, not their value: isnull="0" still makes a
    // null layer and an empty lock0 still locks. "locks" has both lock attributes, and lock0 wins.
    MakeAnimated(R"(<root type="blend">
        <animator name="null" isnull="0"/>
        <animator name="locks" lock0="" lockm="1"/>
        <animator name="middle" lockm=""/>
        <node type="directional"><animator name="dir"/><node type="blend"><animator name="deep"/></node></node>
    </root>)");
    struct SCase {
        const char* layer;
        uint32_t flags;
    };
    // "deep" sits below a directional node but its direct parent is a blend node, so it gets no
    // flag. The flags are compared as a whole, so an extra one would fail too.
    for (const SCase& c : std::vector<SCase>{{"null", CAnimationComponent::kFlagNullAnimator},
                                             {"locks", CAnimationComponent::kFlagLockedAtStart},
                                             {"middle", CAnimationComponent::kFlagLockedAtMiddle},
                                             {"dir", CAnimationComponent::kFlagDirectionalChild},
                                             {"deep", 0u}}) {
        SCOPED_TRACE(c.layer);
        const int layer = animation->FindLayer(c.layer);
        ASSERT_GE(layer, 0);
        EXPECT_EQ(animation->GetLayer(layer)->flags, c.flags);
    }
    EXPECT_NE(dynamic_cast<CustomSceneNodeNullAnimatorSet*>(animation->GetLayer(0)->animator), nullptr);
}

TEST_F(AnimatorTreeTest, BadTreeFilesGiveNoLayers) {
    std::string many = R"(<root type="blend">)";
    // One animator more than the 32 bits of a layer mask can stand for.
    for (int i = 0; i < 33; ++i) {
        many += "<animator/>";
    }
    many += "</root>";
    std::string deep;
    // Well-formed and made of known elements, so the depth of the nesting is the one reason to
    // refuse it.
    for (int i = 0; i < 70; ++i) {
        deep += R"(<node type="blend">)";
    }
    deep += "<animator/>";
    for (int i = 0; i < 70; ++i) {
        deep += "</node>";
    }
    deep = R"(<root type="blend">)" + deep + "</root>";
    struct SCase {
        const char* what;
        std::string text;
    };
    // One bad element discards the whole tree, including the valid animators beside it. The last
    // case is a blank and not an empty text, because MakeAnimated writes no tree file at all for
    // an empty text.
    const std::vector<SCase> cases = {
        {"malformed", R"(<root type="blend"><animator/>)"},
        {"no root", R"(<top type="blend"><animator/></top>)"},
        {"unknown element", R"(<root type="blend"><animator/><weird/></root>)"},
        {"unknown type", R"(<root type="spin"><animator/></root>)"},
        {"node without type", R"(<root type="blend"><node><animator/></node></root>)"},
        {"element inside an animator", R"(<root type="blend"><animator><animator/></animator></root>)"},
        {"33 animators", many},
        {"too deep", deep},
        {"empty", " "},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        MakeAnimated(c.text);
        EXPECT_EQ(animation->GetLayerCount(), 0);
        EXPECT_EQ(animation->GetNodeCount(), 0);
        // Without layers this must do nothing. The mask below is still 1, as it is for an object
        // with a single layer.
        animation->PlayClip(0, 0, 0);
        animation->Update(100);
        EXPECT_EQ(animation->GetCurrentClip(), -1);
        EXPECT_EQ(animation->GetActiveLayerMask(), 1u);
    }
    CComponentAnimated data = tests::AnimatedData("");
    // The name survives because MakeAnimated leaves treeFile alone when its text is empty. A tree
    // file that cannot be found gives no layers, unlike no tree file, which gives one.
    data.treeFile = "absent.xml";
    MakeAnimated("", true, data);
    EXPECT_EQ(animation->GetLayerCount(), 0);
    // 32 animators still fit the masks.
    std::string full = R"(<root type="blend">)";
    for (int i = 0; i < 32; ++i) {
        full += "<animator/>";
    }
    MakeAnimated(full + "</root>");
    EXPECT_EQ(animation->GetLayerCount(), 32);
}

TEST_F(AnimatorTreeTest, TreeLayersAreReportedAsTheyEnd) {
    MakeAnimated(R"(<root type="blend"><animator/><animator/><animator/></root>)");
    auto* witness = new EndWitness(object);
    object->AddComponent(witness);
    animation->AddEndListener(witness);
    // Layer 0 loops and is far from its end after 20 ms, so it must not appear among the ends.
    animation->PlayClip(0, Clip("walk"), 0);
    animation->SetLayerLoop(0, true);
    animation->PlayClip(1, Clip("still"), 0);
    animation->Update(10);
    animation->Update(10);
    // Layer 2 has no clip: reported every time; layer 1 of length 0 once, at time -1.
    const int still = Clip("still");
    EXPECT_EQ(witness->ends, (std::vector<std::pair<int, int>>{{still, 1}, {-1, 2}, {-1, 2}}));
    // The time is held one below the length, as for other clips that have ended: 0 - 1 = -1.
    EXPECT_EQ(animation->GetTime(1), -1);
}

TEST_F(AnimatorTreeTest, DirectionalChildrenFollowTheSlowest) {
    MakeAnimated(R"(<root type="directional"><animator/><animator/></root>)");
    animation->PlayClip(0, Clip("walk"), 0);
    animation->PlayClip(1, Clip("walk"), 0);
    // After 10 ms layer 0 would pass its end at 1005 while layer 1 reaches 260. The slower one
    // decides, so both stand at 260.
    animation->SetLayerTime(0, 995);
    animation->SetLayerTime(1, 250);
    animation->Update(10);
    EXPECT_EQ(animation->GetTime(0), 260);
    EXPECT_EQ(animation->GetTime(1), 260);
    // The end the first reached is not the slowest's: it is cleared.
    EXPECT_FALSE(animation->HasLayerReachedEnd(0));
}

TEST_F(AnimatorTreeTest, LayerWeightIsTheProductOfTheWeightsUpToTheRoot) {
    // Node 0 is the root, with node 1 and layer 2 as its children; node 1 holds the layers 0 and
    // 1.
    MakeAnimated(R"(<root type="blend"><node type="blend"><animator/><animator/></node><animator/></root>)");
    Blender(0).setWeight(0, 0.4f);
    Blender(0).setWeight(1, 0.6f);
    Blender(1).setWeight(0, 0.5f);
    Blender(1).setWeight(1, 0.5f);
    // Layer 0 has 0.5 in node 1, which has 0.4 in the root: 0.5 * 0.4 = 0.2. Layer 2 hangs
    // directly under the root and keeps its 0.6. The root itself has nothing above it, so its
    // weight is 1.
    EXPECT_FLOAT_EQ(animation->GetLayerWeight(0), 0.2f);
    EXPECT_FLOAT_EQ(animation->GetLayerWeight(2), 0.6f);
    EXPECT_FLOAT_EQ(animation->GetLayerWeight(animation->GetRootIndex()), 1.0f);
    // Bit n stands for layer n: 7 is all three layers, 5 is what remains without layer 1, and 4 is
    // layer 2 alone.
    EXPECT_EQ(animation->GetActiveLayerMask(), 7u);
    Blender(1).setWeight(1, 0.0f);
    EXPECT_EQ(animation->GetLayerWeight(1), 0.0f);
    EXPECT_EQ(animation->GetActiveLayerMask(), 5u);
    // Layer 0 still has 0.5 in its own node, but a zero anywhere on the way to the root makes the
    // product zero and takes the layer out of the mask.
    Blender(0).setWeight(0, 0.0f);
    EXPECT_EQ(animation->GetLayerWeight(0), 0.0f);
    EXPECT_EQ(animation->GetActiveLayerMask(), 4u);
}

TEST_F(AnimatorTreeTest, ActiveLayerMaskFollowsNonZeroWeights) {
    MakeAnimated(kTwoLayers);
    EXPECT_EQ(animation->GetActiveLayerMask(), 1u);
    Blender(0).setWeight(0, 0.3f);
    // Both weights are now above zero, so the bits 1 and 2 add up to 3.
    Blender(0).setWeight(1, 0.7f);
    EXPECT_EQ(animation->GetActiveLayerMask(), 3u);
    MakeAnimated("");
    EXPECT_EQ(animation->GetActiveLayerMask(), 1u);
}

TEST_F(AnimatorTreeTest, RootMotionNodeTakesBothChannelsAndAnUnknownNameKeepsThem) {
    MakeAnimated("");
    // This lookup ignores case, unlike FindNode and FindClip, which compare names exactly.
    animation->SetRootMotionNode("ROOT");
    EXPECT_EQ(animation->GetRootMotionNode().get(), root);
    const int32_t position = animation->GetRootPositionChannel();
    const int32_t rotation = animation->GetRootRotationChannel();
    EXPECT_GE(position, 0);
    EXPECT_GE(rotation, 0);
    EXPECT_NE(position, rotation);
    // An unknown name clears the node, while the two channels keep the values of the last node
    // found. Code that needs to know whether root motion has a node must therefore ask for the
    // node, not the channels.
    animation->SetRootMotionNode("nothing");
    EXPECT_EQ(animation->GetRootMotionNode(), nullptr);
    EXPECT_EQ(animation->GetRootPositionChannel(), position);
    EXPECT_EQ(animation->GetRootRotationChannel(), rotation);
}

TEST_F(AnimatorTreeTest, MixerFilterSetBeforeBindingIsAppliedAtBinding) {
    // The object is put together by hand because the filter has to be set between AddComponent and
    // Init, which MakeAnimated runs in one go.
    WriteData("mix.bdae", tools::WriteAnimationDatabase(tests::RootAnimation()));
    WriteData("mix.xml", R"(<root type="mixer"><animator/><animator/></root><!-- -->)");
    CComponentAnimated data = tests::AnimatedData("mix.bdae");
    data.treeFile = "mix.xml";
    data.filters.resize(1);
    // "absent" matches no node of the animation and must not keep "root" from being filtered.
    data.filters[0].nodes = {{"root", 0.0f}, {"absent", 0.0f}};
    object = &MakeObject();
    root = new tests::TreeTestNode("root");
    object->GetSceneNode()->addChild(vantor::Ptr<vantor::scene::ISceneNode>(root));
    animation = AddComponent<CAnimationComponent>(*object, COMPONENT_ANIMATED, &Keep(data));
    animation->SetMixerFilter(0, true, 0, true);
    animation->SetMixerFilter(0, true, 1, false); // no such filter
    // The data holds a single filter, number 0, so the request for number 1 is dropped at once and
    // does not wait for the binding.
    ASSERT_EQ(animation->GetPendingFilters().size(), 1u);
    object->Init(nullptr);
    EXPECT_TRUE(animation->GetPendingFilters().empty());
    // Used here to learn the position channel of "root", which is the index of its weight in the
    // mixer.
    animation->SetRootMotionNode("root");
    auto* mixer = dynamic_cast<CustomSceneNodeAnimatorMixer*>(animation->GetNode(0)->animator);
    ASSERT_NE(mixer, nullptr);
    ASSERT_NE(mixer->getTrackWeights(), nullptr);
    const auto channel = static_cast<uint32_t>(animation->GetRootPositionChannel());
    EXPECT_EQ(mixer->getTrackWeights()->getWeight(channel), 1.0f);
    EXPECT_TRUE(mixer->getBlender().isAdditive());
    // Bound: applied at once; excluding the node gives it weight 0.
    animation->SetMixerFilter(0, false, 0, false);
    EXPECT_EQ(mixer->getTrackWeights()->getWeight(channel), 0.0f);
    EXPECT_FALSE(mixer->getBlender().isAdditive());
    // There is no node 5, and a request for it must not be left waiting either.
    animation->SetMixerFilter(5, true, 0, false);
    EXPECT_TRUE(animation->GetPendingFilters().empty());
}

TEST_F(AnimatorTreeTest, SamplesLeaveLayerZerosTimelineAsItWas) {
    MakeAnimated("");
    // The root motion is given at the object's scale: the track's (10, 3, 20) times 2 is (20, 6,
    // 40).
    object->SetScale({2.0f, 2.0f, 2.0f});
    animation->SetRootMotionNode("root");
    // The layer plays a different clip from the one sampled below, so a timeline that was not put
    // back would show.
    animation->PlayClip(0, Clip("still"), 0);
    animation->Update(0);
    const int clipBefore = animation->GetLayer(0)->timeline->getCurrentClip();
    const float timeBefore = animation->GetLayer(0)->timeline->getTime();
    vantor::core::vector3df motion;
    animation->GetClipRootMotion(motion, Clip("walk"));
    EXPECT_NEAR(motion.X, 20.0f, 1e-4f);
    EXPECT_NEAR(motion.Y, 6.0f, 1e-4f);
    EXPECT_NEAR(motion.Z, 40.0f, 1e-4f);
    // Filled with 9 so that the 0 expected below can come only from the sample itself.
    vantor::core::vector3df start(9.0f, 9.0f, 9.0f);
    EXPECT_TRUE(animation->SampleClipStart(Clip("walk"), "root", 1, &start));
    EXPECT_NEAR(start.X, 0.0f, 1e-4f);
    // The track of "root" has samplers of the types 1 and 5, so type 3 finds nothing. An unknown
    // node and an unknown clip are refused in the same way, with false.
    EXPECT_FALSE(animation->SampleClipStart(Clip("walk"), "root", 3, &start));
    EXPECT_FALSE(animation->SampleClipStart(Clip("walk"), "absent", 1, &start));
    EXPECT_FALSE(animation->SampleClipStart(99, "root", 1, &start));
    EXPECT_EQ(animation->GetLayer(0)->timeline->getCurrentClip(), clipBefore);
    EXPECT_EQ(animation->GetLayer(0)->timeline->getTime(), timeBefore);
    // An unknown clip overwrites the motion with zero, so the result of an earlier call does not
    // linger.
    animation->GetClipRootMotion(motion, 99);
    EXPECT_EQ(motion, vantor::core::vector3df(0.0f, 0.0f, 0.0f));
}

TEST_F(AnimatorTreeTest, NullLayerCapturesAndReleasesItsSnapshot) {
    MakeAnimated(R"(<root type="blend"><animator isnull=""/><animator/></root>)");
    auto* snapshot = dynamic_cast<CustomSceneNodeNullAnimatorSet*>(animation->GetLayer(0)->animator);
    ASSERT_NE(snapshot, nullptr);
    animation->CaptureLayerSnapshot(0);
    EXPECT_NE(snapshot->getSnapShotBuffer(), nullptr);
    animation->ReleaseLayerSnapshot(0);
    // Layer 1 plays clips and has no snapshot to fill, and the layers -1 and 7 do not exist; these
    // calls must simply return.
    animation->CaptureLayerSnapshot(1);
    animation->CaptureLayerSnapshot(-1);
    animation->ReleaseLayerSnapshot(7);
}

TEST_F(AnimatorTreeTest, TheLayerFilterHoldsThePoseOnANullLayerOnlyUntilReset) {
    MakeAnimated(R"(<root type="blend"><animator isnull=""/><animator/></root>)");
    auto* snapshot = dynamic_cast<CustomSceneNodeNullAnimatorSet*>(animation->GetLayer(0)->animator);
    ASSERT_NE(snapshot, nullptr);
    // Applying the filter also captures the pose, so the buffer is there without a separate call
    // of CaptureLayerSnapshot.
    animation->ApplyLayerFilter(0);
    EXPECT_TRUE(animation->IsLayerFiltered(0));
    EXPECT_NE(snapshot->getSnapShotBuffer(), nullptr);
    animation->ResetLayerFilter(0);
    EXPECT_FALSE(animation->IsLayerFiltered(0));
    // A layer that plays clips, and layers out of range, are left alone.
    for (const int layer : {1, -1, 7}) {
        animation->ApplyLayerFilter(layer);
        EXPECT_FALSE(animation->IsLayerFiltered(layer)) << layer;
        // Resetting a layer that was not filtered must be harmless too, so callers need not ask
        // first.
        animation->ResetLayerFilter(layer);
    }
}

} // namespace
