#pragma once

// A bike level for the player's hover-bike: the level's bike flag, a library with a bare bike model template,
// a rider on the bike with the test's handling, and a mover that the test steers (ground, flight and walls).
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/Records/CComponentLevelProperties.h"
#include "Objects/Records/CComponentPlayerBikeComponent.h"
#include "Physics/CPlayerBikeComponent.h"

#include "tests/src/Objects/ComponentWorldFixture.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include "vantor/scene/CEmptySceneNode.h"

#include <limits>
#include <memory>

namespace tests {

// Moves the owner to the target, unless the target lies beyond the wall plane y = wallY, where it stops.
class TestBikeMover : public IPlayerBikeMover {
public:
    void Move(CGameObject& owner, const vantor::core::vector3df& target, SBikeMove& result) override {
        vantor::core::vector3df end = target;
        const bool blocked = end.Y > wallY;
        if (blocked) {
            end.Y = wallY;
        }
        owner.SetPosition(end);
        result.airborne = airborne;
        if (!airborne) {
            result.groundNormal = groundNormal;
        }
        result.wallHit = blocked;
        result.wallNormal = wallNormal;
    }

    bool airborne = false;
    vantor::core::vector3df groundNormal{0.0f, 0.0f, 1.0f};
    float wallY = std::numeric_limits<float>::max();
    vantor::core::vector3df wallNormal{0.0f, -1.0f, 0.0f};
};

// The handling of the tests: steer rate 0.01 a ms (a third of the way in a frame), a maximum speed of one
// unit a ms, a hard turn above half the steer limit down to 0.3 units a ms.
inline CComponentPlayerBikeComponent TestBikeSettings() {
    CComponentPlayerBikeComponent settings;
    settings.steerRateGround = 0.01f;
    settings.steerRateAir = 0.01f;
    settings.turnRateGround = 0.05f;
    settings.turnRateAir = 0.05f;
    settings.maxSpeed = 36.0f;
    settings.gravity = 10.0f;
    settings.tiltRate = 1.0f;
    settings.hardTurnThreshold = 50;
    settings.hardTurnSlowdown = 1.0f;
    settings.hardTurnMinSpeed = 0.3f;
    return settings;
}

class PlayerBikeTest : public ComponentWorldTest {
protected:
    static constexpr int kFrameMs = 33;

    void SetUp() override {
        ComponentWorldTest::SetUp();
        level.GetZoneManager()->AddZone(&zone);
        zone.AddActiveRef();
    }
    void TearDown() override {
        level.SetObjectManager(level.GetObjectLibrary());
        level.SetPlayer(nullptr);
        ComponentWorldTest::TearDown();
    }

    void AllowBike(bool allowed) {
        auto properties = std::make_unique<CComponentLevelProperties>();
        properties->hoverBikeAllowed = allowed;
        level.SetLevelProperties(std::move(properties));
        CObjectLibraryWriter writer;
        writer.AddTemplate(CPlayerBikeComponent::kModelTemplate);
        library = writer.BuildManager();
        level.SetObjectManager(library.get());
    }

    // The player on the bike at the origin facing +Y, enabled, with the test's mover and its muzzles.
    CPlayerBikeComponent& MakeRider(const CComponentPlayerBikeComponent& data = TestBikeSettings(),
                                    bool allowed = true) {
        AllowBike(allowed);
        settings = data;
        CGameObject& object = MakeObject(15);
        player = &object;
        bike = new CPlayerBikeComponent(&object);
        bike->SetData(&settings);
        bike->CreateData(nullptr);
        object.AddComponent(bike);
        MakePlayer(object);
        bike->Init();
        auto owned = std::make_unique<TestBikeMover>();
        mover = owned.get();
        bike->SetMover(std::move(owned));
        GiveMuzzles();
        bike->SetEnabled(true);
        return *bike;
    }

    // Hangs a model tree with the two muzzles, left at x -1, right at x +1, on the bike model.
    void GiveMuzzles() {
        CGameObject* model = bike->GetModel();
        if (model == nullptr) {
            return;
        }
        vantor::Ptr<vantor::scene::ISceneNode> root(new vantor::scene::CEmptySceneNode(0));
        for (const auto& [name, x] : {std::pair{"muzzle_L", -1.0f}, std::pair{"muzzle_R", 1.0f}}) {
            vantor::Ptr<vantor::scene::ISceneNode> muzzle(new vantor::scene::CEmptySceneNode(0));
            muzzle->setName(name);
            muzzle->setPosition({x, 0.0f, 0.0f});
            root->addChild(muzzle);
        }
        model->AttachSceneNode(root);
        bike->OnNodesChanged();
    }

    // Turns the rider to face the direction and starts the ride again from there.
    void Face(const vantor::core::vector3df& direction) {
        bike->SetEnabled(false);
        player->SetDirection(direction, {0.0f, 0.0f, 1.0f});
        bike->Init();
        bike->SetEnabled(true);
    }
    // Frames of riding with the stick's strafe input.
    void Ride(int frames, float strafe = 0.0f) {
        for (int i = 0; i < frames; ++i) {
            bike->strafe = strafe;
            bike->UpdateRide(kFrameMs);
        }
    }

    CZone& zone = *new CZone;
    std::unique_ptr<CGameObjectManager> library;
    CComponentPlayerBikeComponent settings;
    CGameObject* player = nullptr;
    CPlayerBikeComponent* bike = nullptr;
    TestBikeMover* mover = nullptr;
};

} // namespace tests
