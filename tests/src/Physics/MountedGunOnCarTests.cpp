// A mounted gun carried by a driving car: the view the game camera follows rides the car body's bounce and
// tilt, and the player is handed back when the car goes.
#include "AI/CMachineGunAIComponent.h"
#include "Objects/Records/CComponentPlayerMachineGunComponent.h"
#include "Physics/CPlayerMachineGunComponent.h"
#include "Player/CGameCamera.h"

#include "CarWorldFixture.h"

#include "vantor/scene/CCameraSceneNode.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using vantor::core::quaternion;
using vantor::core::vector3df;

class MountedGunOnCarTest : public tests::CarWorldTest {
protected:
    // A car of the test (not of the zone), a gun linked onto it and the player on the gun; the level's camera
    // follows the player's view.
    void MountOnCar() {
        carObject = &MakeObject(1, tests::kTestCarModelBox);
        car = AddComponent<CCarPhysicsComponent>(*carObject, CCarPhysicsComponent::kTypeId, &Keep(MakeTestCarRecord()));
        car->Init();
        gun = &MakeObject(60);
        gun->AddComponent(new CMachineGunAIComponent(gun));
        ASSERT_TRUE(gun->LinkToParent(*carObject, carObject->GetSceneNode()));
        auto* camera = new CGameCamera();
        level.SetCamera(std::unique_ptr<CGameCamera>(camera));
        camera->FollowNode(view, false, false);
        CGameObject& player = MakeObject(15);
        mount = new CPlayerMachineGunComponent(&player);
        mount->SetData(&Keep(CComponentPlayerMachineGunComponent{}));
        player.AddComponent(mount);
        mount->Init();
        mount->AttachToGun(gun, -1);
        mount->SetEnabled(true);
    }

    CGameObject* carObject = nullptr;
    CCarPhysicsComponent* car = nullptr;
    CGameObject* gun = nullptr;
    CPlayerMachineGunComponent* mount = nullptr;
    vantor::Ptr<vantor::scene::ISceneNode> view{new vantor::scene::CCameraSceneNode(1, {}, {0.0f, 1.0f, 0.0f})};
};

// Each frame the view stands at 10 x the body's previous height less its height now, and turns by the body's
// tilt change (y and z of the change swapped), kept a unit rotation.
TEST_F(MountedGunOnCarTest, TheViewFollowsTheBodysHeightAndTiltWhileTheCarDrives) {
    MountOnCar();
    ASSERT_EQ(mount->GetCarrier(), carObject);
    float previousHeight = 0.0f;
    quaternion previousTilt;
    bool moved = false;
    const vector3df start = carObject->GetPosition();
    for (int frame = 0; frame < 90; ++frame) {
        // Full throttle, then full brake.
        const bool accelerating = frame < 45;
        car->SetThrottle(accelerating ? 100.0f : 0.0f);
        car->SetBrake(accelerating ? 0.0f : 100.0f);
        car->SetDriveFlags(accelerating ? CCarDriveModel::kAccelerator : 0u);
        Run(*carObject, 1);
        mount->Update(33);
        const float height = car->GetBodyHeight();
        const quaternion tilt = car->GetBodyTilt(true, true);
        SCOPED_TRACE(frame);
        EXPECT_NEAR(view->getPosition().X, 0.0f, 1e-6f);
        EXPECT_NEAR(view->getPosition().Y, 10.0f * previousHeight - height, 1e-5f);
        EXPECT_NEAR(view->getPosition().Z, 0.0f, 1e-6f);
        quaternion expected(previousTilt.X - tilt.X, previousTilt.Z - tilt.Z, previousTilt.Y - tilt.Y,
                            previousTilt.W + tilt.W);
        expected.normalize();
        const quaternion& turn = view->getRotation();
        EXPECT_NEAR(turn.X, expected.X, 1e-5f);
        EXPECT_NEAR(turn.Y, expected.Y, 1e-5f);
        EXPECT_NEAR(turn.Z, expected.Z, 1e-5f);
        EXPECT_NEAR(turn.W, expected.W, 1e-5f);
        moved = moved || height != 0.0f || !tilt.isIdentity();
        previousHeight = height;
        previousTilt = tilt;
    }
    EXPECT_TRUE(moved) << "the body never bounced nor tilted";
    EXPECT_GT(carObject->GetPosition().getDistanceFrom(start), 1.0f) << "the car never drove";
}

// The car destroyed under the manned gun: the player is handed back at the next frame and keeps no handle.
TEST_F(MountedGunOnCarTest, TheCarGoneWhileMannedHandsThePlayerBack) {
    MountOnCar();
    Run(*carObject, 3);
    mount->Update(33);
    std::erase_if(objects, [this](const std::unique_ptr<CGameObject>& o) { return o.get() == carObject; });
    mount->Update(33);
    EXPECT_FALSE(mount->IsEnabled());
    EXPECT_EQ(mount->GetCarrier(), nullptr);
    EXPECT_EQ(mount->GetGun(), nullptr);
    mount->Update(33);
}

} // namespace
