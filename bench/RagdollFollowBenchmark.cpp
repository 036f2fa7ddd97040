// One character's ragdoll following its animated skeleton (13 bones of the sample biped): the ragdoll
// component's frame (the node tree brought up to date, each limb placed on its bone turned a quarter about z,
// the motion history kept) against the least that work can be: the same node tree updated and 13 bone matrices
// set on 13 raw Bullet bodies. The component should cost at most twice as much.
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/Records/CComponentPhysicsRagdoll.h"
#include "Objects/Records/RegisterComponentRecords.h"
#include "Physics/BulletVectors.h"
#include "Physics/CPhysicsRagdollComponent.h"
#include "Physics/CPhysicsWorld.h"
#include "tools/bdae/SampleHumanoid.h"
#include "tools/objects/CObjectLibraryWriter.h"
#include "tools/objects/SampleRagdollSettings.h"

#include "vantor/scene/CEmptySceneNode.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace vesk::bench::ragdollfollow {
namespace {

using vantor::core::vector3df;
using vantor::scene::ISceneNode;

constexpr int kFrameMs = 16;

// A character of the biped's bones at their bind pose, a ragdoll on it, in a physics world.
struct Character {
    Character() {
        RegisterComponentRecords();
        physics.CreateWorld();
        CObjectLibraryWriter writer;
        writer.AddTemplate(CGameObjectManager::kRagdollsTemplateId).Add(SampleBipedRagdollSettings(), true);
        library = writer.BuildManager(1);
        object.AttachSceneNode(vantor::Ptr<ISceneNode>(new vantor::scene::CEmptySceneNode(0)));
        const std::vector<tools::SHumanoidBone>& bones = tools::SampleBipedBones();
        for (const tools::SHumanoidBone& bone : bones) {
            vantor::Ptr<ISceneNode> node(new vantor::scene::CEmptySceneNode(0));
            node->setName(bone.name.c_str());
            const vector3df joint(bone.joint[0], bone.joint[1], bone.joint[2]);
            const tools::SHumanoidBone* parent = bone.parent >= 0 ? &bones[static_cast<size_t>(bone.parent)] : nullptr;
            node->setPosition(parent != nullptr ? joint - vector3df(parent->joint[0], parent->joint[1], parent->joint[2])
                                                : joint);
            (parent != nullptr ? *nodes[static_cast<size_t>(bone.parent)] : *object.GetSceneNode()).addChild(node);
            nodes.push_back(node);
        }
        for (const tools::SHumanoidMarker& marker : tools::SampleBipedMarkers()) {
            vantor::Ptr<ISceneNode> node(new vantor::scene::CEmptySceneNode(0));
            node->setName(marker.name.c_str());
            node->setPosition({marker.position[0], marker.position[1], marker.position[2]});
            object.GetSceneNode()->addChild(node);
        }
        data.enabled = true;
        ragdoll = new CPhysicsRagdollComponent(&object);
        ragdoll->SetData(&data);
        ragdoll->CreateData(nullptr);
        object.AddComponent(ragdoll);
        object.SetActive(true);
        ragdoll->OnSceneNodeLoaded();
    }
    ~Character() { CRagdoll::ClearBoneTables(); }

    // The character steps along x and back, so that every frame moves the bones.
    void Walk(int frame) { object.GetSceneNode()->setPosition({(frame & 1) != 0 ? 0.05f : 0.0f, 0.0f, 0.0f}); }

    CPhysicsWorld physics;
    std::unique_ptr<CGameObjectManager> library;
    CComponentPhysicsRagdoll data;
    CGameObject object{80};
    std::vector<vantor::Ptr<ISceneNode>> nodes;
    CPhysicsRagdollComponent* ragdoll = nullptr;
};

void BM_RagdollFollow_Component(benchmark::State& state) {
    Character character;
    if (character.ragdoll->GetWorldState() != CPhysicsRagdollComponent::WORLD_FOLLOWING) {
        state.SkipWithError("the ragdoll was not built");
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        character.Walk(++frame);
        character.ragdoll->Update(kFrameMs);
    }
}
BENCHMARK(BM_RagdollFollow_Component);

void BM_RagdollFollow_RawBodies(benchmark::State& state) {
    Character character;
    btCapsuleShape shape(0.1f, 0.3f);
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    for (size_t i = 0; i < character.nodes.size(); ++i) {
        bodies.push_back(std::make_unique<btRigidBody>(0.0f, nullptr, &shape));
        bodies.back()->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
    }
    int frame = 0;
    for (auto _ : state) {
        character.Walk(++frame);
        character.object.GetSceneNode()->updateAbsolutePositionTree(true);
        for (size_t i = 0; i < bodies.size(); ++i) {
            bodies[i]->setWorldTransform(ToBullet(character.nodes[i]->getAbsoluteTransformation()));
        }
        benchmark::DoNotOptimize(bodies.front()->getWorldTransform());
    }
}
BENCHMARK(BM_RagdollFollow_RawBodies);

} // namespace
} // namespace vesk::bench::ragdollfollow
