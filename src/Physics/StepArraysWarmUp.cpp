#include "Physics/StepArraysWarmUp.h"

#include "Physics/CDynamicsWorld.h"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace {

// Three chains of sixteen limbs each, crossing one another on the box: a heap larger than the few ragdolls a level
// drops at once.
constexpr int kChains = 3;
constexpr int kLimbsPerChain = 16;
constexpr float kLimbRadius = 0.1f;
constexpr float kLimbLength = 0.3f;
// Falling this fast, the limbs take the swept contacts of fast bodies too.
constexpr float kDropSpeed = 12.0f;
constexpr float kStep = 1.0f / 60.0f;
// Room for as many collision objects as a level holds: Bullet's island union grows to the object count one at a
// time otherwise.
constexpr int kIslandUnionRoom = 2048;

} // namespace

void WarmUpStepArrays(CDynamicsWorld& world) {
    world.getSimulationIslandManager()->getUnionFind().allocate(kIslandUnionRoom);
    btBoxShape floorShape(btVector3(20.0f, 20.0f, 1.0f));
    btRigidBody floor(0.0f, nullptr, &floorShape);
    floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0.0f, 0.0f, -1.0f)));
    world.addRigidBody(&floor);

    btCapsuleShape limbShape(kLimbRadius, kLimbLength);
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    limbShape.calculateLocalInertia(1.0f, inertia);
    std::vector<std::unique_ptr<btRigidBody>> limbs;
    std::vector<std::unique_ptr<btPoint2PointConstraint>> joints;
    for (int chain = 0; chain < kChains; ++chain) {
        // Each chain lies along x or y, a little above the one before, so the chains touch where they cross.
        const bool alongX = chain % 2 == 0;
        const btQuaternion lying(alongX ? btVector3(0.0f, 0.0f, 1.0f) : btVector3(1.0f, 0.0f, 0.0f), SIMD_HALF_PI);
        for (int i = 0; i < kLimbsPerChain; ++i) {
            const float along = (static_cast<float>(i) - kLimbsPerChain / 2.0f) * (kLimbLength + kLimbRadius);
            const btVector3 place = alongX ? btVector3(along, 0.0f, kLimbRadius + chain * 1.5f * kLimbRadius)
                                           : btVector3(0.0f, along, kLimbRadius + chain * 1.5f * kLimbRadius);
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &limbShape, inertia);
            info.m_startWorldTransform = btTransform(lying, place);
            auto limb = std::make_unique<btRigidBody>(info);
            limb->setCcdMotionThreshold(kLimbRadius);
            limb->setCcdSweptSphereRadius(kLimbRadius * 0.9f);
            limb->setLinearVelocity(btVector3(0.0f, 0.0f, -kDropSpeed));
            world.addRigidBody(limb.get());
            if (i > 0) {
                const btVector3 pivot(0.0f, (kLimbLength + kLimbRadius) / 2.0f, 0.0f);
                joints.push_back(std::make_unique<btPoint2PointConstraint>(*limbs.back(), *limb, -pivot, pivot));
                world.addConstraint(joints.back().get(), true);
            }
            limbs.push_back(std::move(limb));
        }
    }
    // One fixed step, its clock back at zero after it.
    world.stepSimulation(kStep, 1, kStep);
    world.ReleaseSweptContacts();
    for (const std::unique_ptr<btPoint2PointConstraint>& joint : joints) {
        world.removeConstraint(joint.get());
    }
    for (const std::unique_ptr<btRigidBody>& limb : limbs) {
        world.removeRigidBody(limb.get());
    }
    world.removeRigidBody(&floor);
}
