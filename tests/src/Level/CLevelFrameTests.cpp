// The level's frame: the physics step it begins, the skip button's time-out, the drops awaiting removal and the
// camera zoom.
#include "Level/CLevel.h"

#include "Device/ScreenSize.h"
#include "GameThread/GameThreadState.h"
#include "GameThread/GameTime.h"
#include "Level/CTemplateZone.h"
#include "Level/CZone.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentFactory.h"
#include "Objects/IComponent.h"
#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/RegisterComponentRecords.h"
#include "Physics/CPhysicsWorld.h"
#include "Render/CVeskSceneManager.h"
#include "Render/ISceneFrameHost.h"

#include "platform/app/RunLoopClock.h"
#include "tests/support/MemoryFileDevice.h"
#include "tools/level/CLevelContainerWriter.h"
#include "tools/objects/CObjectLibraryWriter.h"
#include "vantor/scene/CCameraSceneNode.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

// Drives a real level by hand through its per-frame work and checks the state after each step. The
// fixture puts the level on a virtual clock and an in-memory device, so time passes only by the
// milliseconds given to Update or by advancing the clock. Tests that need an object first load a
// one-zone container built in memory; the zoom tests install a scene manager of their own and
// switch its active camera. The fixture's teardown undoes the global state, so no test depends on
// the one before.
constexpr int32_t kDropTemplate = 5000;

// Kept outside the hook because the hook is gone with its object by the time the test reads the
// count.
int s_selfDeletingHookRuns = 0;

// A hook that deletes its own object while the zone's pass runs it, and still uses its object afterwards.
class SelfDeletingHook : public IComponent {
public:
    explicit SelfDeletingHook(CGameObject* owner) : IComponent(owner) {}
    int32_t GetTypeId() const override { return 250; }
    void Update(int /*elapsedMs*/) override {
        GetLevel()->DeleteObjectAfterUpdate(GetOwner());
        // Reading the id after the deletion request is the point: the owner must still be alive
        // here, and the run counts only if the id still reads 300.
        s_selfDeletingHookRuns += GetOwner()->GetId() == 300 ? 1 : 0;
    }
};

class CLevelFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // ResetTimeMs follows each change of clock, here and in TearDown, so that game time does
        // not carry a base over from the other clock.
        platform::app::RunLoopClock::useVirtualTime(100.0);
        ResetTimeMs();
        SetEngineDevice(device);
        ClearComponentRegistrations();
        RegisterComponentRecords();
        CObjectLibraryWriter library;
        library.AddTemplate(kDropTemplate).Add(CComponentBase{}, false);
        // The template library is in place before the level is created, so it can be found
        // whenever the level or a load asks for it.
        device->files->files["gol.bin"] = library.Build();
        level = new CLevel;
    }
    void TearDown() override {
        delete GetLevel();
        SetSceneManager(nullptr);
        SetEngineDevice(nullptr);
        ClearComponentRegistrations();
        platform::app::RunLoopClock::useSystemTime();
        ResetTimeMs();
    }

    vantor::Ptr<tests::NullDriverDevice> device{new tests::NullDriverDevice};
    CLevel* level = nullptr;
};

// The frame starts the step that the game-play update scheduled on the physics worker, once, when it draws.
TEST_F(CLevelFrameTest, TheFrameBeginsTheScheduledPhysicsStepOnTheWorker) {
    CPhysicsWorld physics;
    physics.CreateWorld();
    ISceneFrameHost* host = GetSceneFrameHost();
    ASSERT_NE(host, nullptr);
    physics.ScheduleStep(16);
    EXPECT_FALSE(host->IsPhysicsStepDue()) << "without the worker the update steps the world itself";
    // Finishes the step scheduled without the worker, so that the next check starts with nothing
    // outstanding.
    physics.WaitStep();
    physics.SetThreaded(true);
    EXPECT_FALSE(host->IsPhysicsStepDue()) << "nothing scheduled";
    physics.ScheduleStep(16);
    ASSERT_TRUE(host->IsPhysicsStepDue());
    // Starting uses up the schedule: the step is pending until WaitStep but no longer due, so a
    // second draw would not start it again.
    host->StartPhysicsStep();
    EXPECT_TRUE(physics.IsStepPending());
    EXPECT_FALSE(host->IsPhysicsStepDue());
    physics.WaitStep();
    EXPECT_FALSE(physics.IsStepPending());
}

TEST_F(CLevelFrameTest, TheSkipButtonHidesAfterMoreThanFiveSecondsShown) {
    CLevel::SSkipButton& skip = level->GetSkipButton();
    skip = {true, true, 0};
    // Exactly 5000 ms is still within the limit; the next millisecond makes 5001, which hides the
    // button and sets its count back to 0.
    level->Update(5000);
    EXPECT_TRUE(skip.visible);
    EXPECT_EQ(skip.shownMs, 5000);
    level->Update(1);
    EXPECT_FALSE(skip.visible);
    EXPECT_EQ(skip.shownMs, 0);
    // A disabled button does not count.
    skip = {false, true, 0};
    // 6000 ms would be past the limit, so only the cleared first flag keeps the button visible.
    level->Update(6000);
    EXPECT_TRUE(skip.visible);
}

// Loads a level of one zone (id 10) holding an object of the drop template with id 300; the object.
CGameObject* LoadOneObject(tests::NullDriverDevice& device, CLevel& level) {
    CTemplateZone zone;
    zone.base.id = 10;
    zone.levelSplit.splitMask = 1;
    CObjectLibraryWriter::STemplate drop;
    // Must match the template id written to gol.bin in SetUp, while the placement record gives the
    // object its own id, 300.
    drop.id = kDropTemplate;
    drop.Add(CComponentBase{}, false);
    CComponentBase placement;
    placement.id = 300;
    device.files->files["drop.lvc"] =
        CLevelContainerWriter().BeginZone(62, zone).AddObject(drop, {&placement}).EndZone().Build();
    if (level.BeginLoad("drop.lvc") < 0) {
        return nullptr;
    }
    // LoadStep returns true while work remains, so the empty loop runs the whole load before going
    // on.
    while (level.LoadStep(false)) {
    }
    // Loaded objects wait in their zone until they are applied; the lookup by id comes after that.
    level.GetZoneManager()->GetZones().front()->ApplyPendingObjects();
    return level.GetZoneManager()->FindObject(300);
}

TEST_F(CLevelFrameTest, AnObjectAHookDeletesGoesOnceThePassesAreOver) {
    CGameObject* object = LoadOneObject(*device, *level);
    ASSERT_NE(object, nullptr);
    object->SetActive(true);
    object->AddComponent(new SelfDeletingHook(object));
    level->GetZoneManager()->GetZones().front()->AddActiveRef();
    s_selfDeletingHookRuns = 0;
    // One update covers both halves: the pass runs the hook once, then the queued deletion is
    // carried out, so the pending list, the lookup and the zone's object list are all empty
    // afterwards.
    level->Update(16);
    EXPECT_EQ(s_selfDeletingHookRuns, 1);
    EXPECT_EQ(level->GetPendingDeletionCount(), 0u);
    EXPECT_EQ(level->GetZoneManager()->FindObject(300), nullptr);
    EXPECT_TRUE(level->GetZoneManager()->GetZones().front()->GetObjects().empty());
}

TEST_F(CLevelFrameTest, ADropGoesAfter30001MillisecondsNotBefore) {
    CGameObject* object = LoadOneObject(*device, *level);
    ASSERT_NE(object, nullptr);
    object->SetActive(true);

    level->GetDroppedObjects().push_back({300, GetTimeMs()});
    // The clock advances in seconds: 30.000 gives an age of 30000 ms, which keeps the drop, and
    // the further 0.001 makes 30001 ms, which removes it. Removal takes the entry off the list and
    // deactivates the object but does not delete it, so the pointer can still be read.
    platform::app::RunLoopClock::advance(30.000);
    level->UpdateDroppedObjects();
    EXPECT_EQ(level->GetDroppedObjects().size(), 1u);
    EXPECT_TRUE(object->IsActive());
    platform::app::RunLoopClock::advance(0.001);
    level->UpdateDroppedObjects();
    EXPECT_TRUE(level->GetDroppedObjects().empty());
    EXPECT_FALSE(object->IsActive());
    // An entry whose object is gone stays.
    level->GetDroppedObjects().push_back({999, 0});
    level->UpdateDroppedObjects();
    EXPECT_EQ(level->GetDroppedObjects().size(), 1u);
}

TEST_F(CLevelFrameTest, AZoomPassesHalfWayAndEndsAtItsTargetOrJumpsThereOnACameraChange) {
    CVeskSceneManager scene{nullptr, nullptr, nullptr};
    SetSceneManager(&scene);
    const vantor::Ptr<vantor::scene::CCameraSceneNode> camera(
        new vantor::scene::CCameraSceneNode(0, {0, 0, 0}, {0, 0, 100}));
    scene.setActiveCamera(camera);

    level->StartCameraZoom(camera, 70.0f, 35.0f, 300);
    // Half of 300 ms gives the middle of the range, 70 + (35 - 70) * 0.5 = 52.5.
    level->Update(150);
    EXPECT_FLOAT_EQ(level->GetZoomFov(), 52.5f);
    level->Update(150);
    EXPECT_FLOAT_EQ(level->GetZoomFov(), 35.0f);
    level->Update(1);
    EXPECT_FLOAT_EQ(level->GetZoomFov(), 35.0f);
    EXPECT_LT(level->GetZoomTimeLeft(), 0);

    level->StartCameraZoom(camera, 70.0f, 35.0f, 300);
    level->Update(100);
    EXPECT_GT(level->GetZoomFov(), 52.5f);
    const vantor::Ptr<vantor::scene::CCameraSceneNode> other(
        new vantor::scene::CCameraSceneNode(0, {0, 0, 0}, {0, 0, 100}));
    // 200 ms of the zoom remain, yet the next update sees another active camera, goes straight to
    // 35 and marks the zoom as ended with -1.
    scene.setActiveCamera(other);
    level->Update(10);
    EXPECT_FLOAT_EQ(level->GetZoomFov(), 35.0f);
    EXPECT_EQ(level->GetZoomTimeLeft(), -1);
    scene.setActiveCamera(nullptr);
}

// ZoomCamera starts from the active camera's field of view (in level degrees); a duration of 0 takes one
// step. A camera left behind mid-zoom first takes the old target; SetCameraFov zooms in 300 ms.
TEST_F(CLevelFrameTest, ZoomCameraStartsFromTheActiveCamera) {
    CVeskSceneManager scene{nullptr, nullptr, nullptr};
    SetSceneManager(&scene);
    const vantor::Ptr<vantor::scene::CCameraSceneNode> camera(
        new vantor::scene::CCameraSceneNode(0, {0, 0, 0}, {0, 0, 100}));
    scene.setActiveCamera(camera);
    // Falls back to 1 when the screen has no size, which avoids dividing by zero.
    const float aspect = ScreenWidth > 0 && ScreenHeight > 0
                             ? static_cast<float>(ScreenWidth) / static_cast<float>(ScreenHeight)
                             : 1.0f;
    // Level degrees are the vertical angle in degrees times the aspect ratio. At 16:9, 60 level
    // degrees are 33.75 degrees vertically, about 0.589 radians.
    camera->setFovy(60.0f / aspect * std::numbers::pi_v<float> / 180.0f);

    level->ZoomCamera(30.0f, 0, true);
    // A duration of 0 is stored as 1 ms, so the next update, here 16 ms, passes the end and lands
    // on the target.
    EXPECT_EQ(level->GetZoomTimeLeft(), 1);
    EXPECT_TRUE(level->IsWeaponZoomApplied());
    EXPECT_EQ(CLevel::GetCurrentFov(), 30.0f);
    level->Update(16);
    EXPECT_FLOAT_EQ(level->GetZoomFov(), 30.0f);
    EXPECT_LT(level->GetZoomTimeLeft(), 0);

    level->SetCameraFov(90.0f);
    EXPECT_EQ(level->GetRequestedFov(), 90.0f);
    EXPECT_EQ(level->GetZoomTimeLeft(), 300);
    level->Update(150);
    // The zoom starts at the 30 reached before, so halfway to 90 is 60; the tolerance allows for
    // rounding in the conversion to radians and back.
    EXPECT_NEAR(level->GetZoomFov(), 60.0f, 1e-3f);
    const vantor::Ptr<vantor::scene::CCameraSceneNode> other(
        new vantor::scene::CCameraSceneNode(0, {0, 0, 0}, {0, 0, 100}));
    scene.setActiveCamera(other);
    level->ZoomCamera(70.0f, 100, false);
    // Checks the camera left behind, not the new one: it was halfway at 60 and must hold the old
    // zoom's target of 90 once the new zoom starts.
    EXPECT_NEAR(camera->getFovy(), 90.0f / aspect * std::numbers::pi_v<float> / 180.0f, 1e-5f);
    scene.setActiveCamera(nullptr);
}

} // namespace
