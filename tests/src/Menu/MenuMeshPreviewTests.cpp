// The mesh preview: which object it shows, the spin a finger gives it and how it settles, the pinch scale
// and the commands scripts send it. The objects come from a library of bare templates.
#include "Menu/CMenuMeshPreview.h"

#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"

#include "MenuWidgetTestSupport.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include <cmath>
#include <string>

namespace menutest {
namespace {

constexpr int32_t kPreviewId = 80;
// Inside the touch rectangle (100, 100) to (300, 300).
constexpr float kPreviewInsideX = 150.0f;
constexpr float kPreviewInsideY = 200.0f;

// Layout frame 0: frame-module 0 places the object at (100, 100); 1 and 2 mark the touch rectangle.
tools::SpriteSheet MeshPreviewSheet() {
    tools::SpriteSheet sheet;
    sheet.images = {"menu.png"};
    sheet.modules = {{0, 0, 1, 1}};
    // The module is 1 x 1 pixel, so the corner at (299, 299) ends the touch rectangle at (300,
    // 300). The object's own point is the rectangle's first corner.
    sheet.AddFrame({{0, 100, 100, 0}, {0, 100, 100, 0}, {0, 299, 299, 0}});
    return sheet;
}

// Whether the two quaternions turn the same way (q and -q are one rotation).
bool SameRotation(const vantor::core::quaternion& a, const vantor::core::quaternion& b) {
    // For unit quaternions the dot product is the cosine of half the angle between the rotations,
    // with either sign. The tolerance of 1e-4 lets through a difference of about 1.6 degrees.
    return std::fabs(std::fabs(a.dotProduct(b)) - 1.0f) < 1e-4f;
}

class MeshPreviewTest : public MenuWidgetTest {
protected:
    void SetUp() override {
        MenuWidgetTest::SetUp();
        UseSheet(MeshPreviewSheet());
    }

    // A preview on screen 1 that turns by itself, with its scale starting at 1 and held between
    // 0.5 and 3. The given ids become the template list in the same order, including ids that have
    // no template.
    static CTemplateMenuMeshPreview Record(std::initializer_list<int32_t> templateIds) {
        CTemplateMenuMeshPreview record;
        record.spriteId = kMenuSpriteId;
        for (const int32_t id : templateIds) {
            record.meshes.templateIds.push_back({id});
        }
        record.layoutFrame = 0;
        record.layoutModule = 0;
        record.touchModuleA = 1;
        record.touchModuleB = 2;
        record.visible = true;
        record.enabled = true;
        record.autoRotate = true;
        record.initialScale = 1.0f;
        record.minScale = 0.5f;
        record.maxScale = 3.0f;
        // In degrees; the finger test expects it as a base rotation of 1.5707963 radians.
        record.rotationX = 90.0f;
        record.id = kPreviewId;
        record.parentId = 1;
        return record;
    }

    // The preview of the record on screen 1, its objects built from a library of templates 10, 11 and 12.
    CMenuMeshPreview* Preview(const CTemplateMenuMeshPreview& record) {
        CMenusWriter writer;
        writer.AddScreen(1);
        writer.AddWidget(CMenuMeshPreview::kKind, record);
        LoadMenus(writer);
        CObjectLibraryWriter library;
        for (const int32_t id : {10, 11, 12}) {
            library.AddTemplate(id);
        }
        // The library has to be in place before the widget is resolved, because the objects are
        // built from its templates.
        manager->SetObjectLibrary(library.BuildManager());
        return ResolvedWidget<CMenuMeshPreview>(kPreviewId);
    }

    static vantor::core::quaternion Orientation(const CGameObject& object) {
        vantor::core::quaternion rotation;
        object.GetRotationQuat(rotation);
        return rotation;
    }
};

TEST_F(MeshPreviewTest, ObjectsAreBuiltFromTheTemplatesAndShownOneAtATime) {
    CMenuMeshPreview* preview = Preview(Record({10, 0, 11, 12}));
    ASSERT_NE(preview, nullptr);
    // Skipped entries leave no gap, so the display index counts the remaining ids: 1 means
    // template 11 and 2 means template 12.
    EXPECT_EQ(preview->GetTemplateIds(), (std::vector<int32_t>{10, 11, 12})) << "0 entries are skipped";
    ASSERT_EQ(preview->GetObjects().size(), 3u);
    EXPECT_EQ(preview->GetState(), CMenuMeshPreview::STATE_IDLE);
    EXPECT_EQ(preview->GetCurrent(), -1) << "nothing is shown until a script asks";

    const struct {
        const char* command;
        int32_t current;
    } steps[] = {
        {"SetDisplayMesh 1", 1}, {"SetDisplayMesh 99", 2}, {"SetDisplayMesh -1", 2}, {"SetDisplayMesh 0", 0}};
    // The steps run on one preview and build on each other. 99 is brought down to the last index,
    // 2. The following -1 still gives 2 and not 0, so a negative index is not raised to the first
    // object.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.command);
        preview->OnCommand(step.command, 0);
        EXPECT_EQ(preview->GetCurrent(), step.current);
        // Changing the object leaves the placement open until the preview is drawn.
        EXPECT_FALSE(preview->IsPositioned());
    }
}

TEST_F(MeshPreviewTest, APreviewWithoutObjectsShowsNothing) {
    const struct {
        const char* name;
        CTemplateMenuMeshPreview record;
        // The unknown template still takes a place in the object list, so that index 0 exists
        // although there is nothing to show for it.
        size_t objects;
    } cases[] = {{"no templates", Record({}), 0}, {"an unknown template", Record({-4}), 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMenuMeshPreview* preview = Preview(c.record);
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->GetObjects().size(), c.objects);
        // With one place the index 5 is brought down to 0; with none the current index stays -1.
        // The calls after it must all cope with both situations.
        preview->OnCommand("SetDisplayMesh 5", 0);
        // 4294967295 is 0xFFFFFFFF, which does not fit a signed 32-bit number.
        preview->OnCommand("SetColorMask 4294967295", 0);
        preview->OnCommand("HideCurrentMesh", 0);
        preview->SetPreviewAnimState("idle");
        preview->StartLinkedObject(3);
        preview->StopLinkedObjects();
        preview->OnTouchBegan(kPreviewInsideX, kPreviewInsideY);
        preview->OnTouchMoved(kPreviewInsideX + 30.0f, kPreviewInsideY);
        preview->Update(16);
        preview->Draw();
        // Hiding the object does not clear the choice: the index is still 0 after HideCurrentMesh.
        EXPECT_EQ(preview->GetCurrent(), c.objects == 0 ? -1 : 0);
    }
}

TEST_F(MeshPreviewTest, AFingerTurnsTheObjectOneDegreePerPixel) {
    CMenuMeshPreview* preview = Preview(Record({10, 11, 12}));
    ASSERT_NE(preview, nullptr);
    preview->SetDisplayMesh(0);
    preview->OnTouchBegan(kPreviewInsideX, kPreviewInsideY);
    EXPECT_EQ(preview->GetState(), CMenuMeshPreview::STATE_TOUCHED);
    // The finger moves 30 pixels across and 40 down. The angle becomes 30, so just the horizontal
    // part counts.
    preview->OnTouchMoved(kPreviewInsideX + 30.0f, kPreviewInsideY + 40.0f);
    EXPECT_FLOAT_EQ(preview->GetAngle(), 30.0f);
    EXPECT_TRUE(SameRotation(Orientation(*preview->GetObjects()[0]), preview->OrientationAt(30.0f)));

    // Another object takes over the angle.
    preview->SetDisplayMesh(2);
    // The angle belongs to the preview and not to the object, so the newly shown object stands
    // turned without another touch.
    EXPECT_TRUE(SameRotation(Orientation(*preview->GetObjects()[2]), preview->OrientationAt(30.0f)));
    // The spin turns about the vertical axis after the base rotation.
    const vantor::core::quaternion base = vantor::core::quaternion::fromEulerRadians(1.5707963, 0.0, 0.0);
    EXPECT_TRUE(SameRotation(preview->GetBaseRotation(), base));
    // A quaternion holds half the angle: 0.2617994 radians is 15 degrees, for a turn of 30 about
    // z.
    const vantor::core::quaternion spin(0.0f, 0.0f, std::sin(0.2617994f), std::cos(0.2617994f));
    // The order of the product matters, as swapping the factors would turn the object about its
    // own tilted axis.
    EXPECT_TRUE(SameRotation(preview->OrientationAt(30.0f), spin * base));
}

TEST_F(MeshPreviewTest, AReleaseThatBarelyMovedHoldsTheTurnForTwoSeconds) {
    CMenuMeshPreview* preview = Preview(Record({10}));
    ASSERT_NE(preview, nullptr);
    preview->SetDisplayMesh(0);
    preview->OnTouchBegan(kPreviewInsideX, kPreviewInsideY);
    // The two pixels travelled at the release give neither a spin nor a turn; the angle is still 0
    // in the check below.
    preview->OnTouchEnded(kPreviewInsideX + 2.0f, kPreviewInsideY);
    EXPECT_EQ(preview->GetSpinSpeed(), 0.0f);
    EXPECT_EQ(preview->GetPauseMs(), CMenuMeshPreview::kTapPauseMs);
    EXPECT_EQ(preview->GetState(), CMenuMeshPreview::STATE_RELEASED);
    preview->Update(1000);
    // Together 1999 ms, one short of the pause. The state has gone back to idle by then although
    // the pause is still running, so the state alone does not tell whether the object turns.
    preview->Update(999);
    EXPECT_FLOAT_EQ(preview->GetAngle(), 0.0f) << "held";
    EXPECT_EQ(preview->GetState(), CMenuMeshPreview::STATE_IDLE);
    preview->Update(100);
    // The frame in which the pause runs out counts in full: 100 ms at 0.02 give 2.0, whereas
    // taking off the last millisecond of the pause would give 1.98.
    EXPECT_FLOAT_EQ(preview->GetAngle(), 2.0f) << "then the steady turn of 0.02 degrees per ms";
}

TEST_F(MeshPreviewTest, AFlickSpinsAtMostTheLimitAndSettlesInItsDirection) {
    // From x = 200 the finger moves by `move`, then lifts after `release` more pixels; leaving the touch
    // rectangle (x > 300) while dragging flings with the move that left it.
    const struct {
        const char* name;
        float move;
        float release;
        // Degrees per millisecond right after the release. The 30 pixels to the left give 30 x
        // 0.02 = 0.6. The 60 pixels to the right would give 1.2 and are held at the limit of 0.72.
        float firstSpeed;
        float settled;
    } cases[] = {
        {"fast release to the right", 30.0f, 60.0f, 0.72f, 0.02f},
        {"slower release to the left", -10.0f, -30.0f, -0.6f, -0.02f},
        {"dragged off the rectangle", 150.0f, 0.0f, 0.72f, 0.02f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMenuMeshPreview* preview = Preview(Record({10}));
        ASSERT_NE(preview, nullptr);
        preview->SetDisplayMesh(0);
        preview->OnTouchBegan(200.0f, kPreviewInsideY);
        // In the last case this move ends at x = 350, outside the rectangle, and flings the object
        // at once. The release that follows has no travel of its own and must not take the speed
        // away again.
        preview->OnTouchMoved(200.0f + c.move, kPreviewInsideY);
        preview->OnTouchEnded(200.0f + c.move + c.release, kPreviewInsideY);
        EXPECT_FLOAT_EQ(preview->GetSpinSpeed(), c.firstSpeed);
        EXPECT_EQ(preview->GetState(), CMenuMeshPreview::STATE_RELEASED);
        // The 100 frames make 2000 ms. Each frame of 20 ms takes 0.02 off the speed, so falling
        // from 0.72 to 0.02 needs 700 ms and the rest shows that the speed stays there, with its
        // sign kept.
        for (int frame = 0; frame < 100; ++frame) {
            preview->Update(20);
        }
        EXPECT_FLOAT_EQ(preview->GetSpinSpeed(), c.settled) << "one degree per ms per second slower";
    }
}

TEST_F(MeshPreviewTest, PinchingScalesWithinTheLimits) {
    CMenuMeshPreview* preview = Preview(Record({10}));
    ASSERT_NE(preview, nullptr);
    preview->SetDisplayMesh(0);
    // The pinch starts with the fingers 100 pixels apart and the scale at 1.
    preview->OnTwoTouchBegan(kPreviewInsideX, kPreviewInsideY, kPreviewInsideX + 100.0f, kPreviewInsideY);
    const struct {
        float spread;
        float scale;
    } steps[] = {{700.0f, 2.0f}, {1900.0f, 3.0f}, {1300.0f, 2.0f}, {0.0f, 0.5f}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.spread);
        preview->OnTwoTouchMoved(kPreviewInsideX, kPreviewInsideY, kPreviewInsideX + step.spread, kPreviewInsideY);
        EXPECT_FLOAT_EQ(preview->GetScale(), step.scale);
        EXPECT_FLOAT_EQ(preview->GetObjects()[0]->GetScale().X, step.scale);
    }
    // One finger's move arrives while the pinch is still open, so it must not be taken for a turn.
    preview->OnTouchMoved(kPreviewInsideX + 50.0f, kPreviewInsideY);
    EXPECT_FLOAT_EQ(preview->GetAngle(), 0.0f) << "no spin while pinching";
}

TEST_F(MeshPreviewTest, TouchesOutsideTheRectangleOrWhileDisabledDoNothing) {
    CMenuMeshPreview* preview = Preview(Record({10}));
    ASSERT_NE(preview, nullptr);
    preview->SetDisplayMesh(0);
    preview->OnTouchBegan(50.0f, 50.0f);
    // The press at (50, 50) missed the rectangle, so no drag is open and the move has nothing to
    // act on.
    preview->OnTouchMoved(80.0f, 50.0f);
    EXPECT_EQ(preview->GetAngle(), 0.0f);
    EXPECT_EQ(preview->GetState(), CMenuMeshPreview::STATE_IDLE);
    // The second half uses points inside the rectangle, so that being disabled is the one thing
    // left to stop the turn.
    preview->SetEnabled(false);
    preview->OnTouchBegan(kPreviewInsideX, kPreviewInsideY);
    preview->OnTouchMoved(kPreviewInsideX + 30.0f, kPreviewInsideY);
    EXPECT_EQ(preview->GetAngle(), 0.0f);
}

} // namespace
} // namespace menutest
