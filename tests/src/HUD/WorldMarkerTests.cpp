// The multiplayer world markers: the edge placement rule, the respawn count, the flags' rest frames and the
// capture points' icons and status row.
#include "HUD/CInGameInterface.h"
#include "HUD/CLevelUi.h"
#include "HUD/CSpriteManager.h"
#include "HUD/LayoutScale.h"
#include "HUD/WorldMarkers.h"
#include "HudTestSupport.h"
#include "Level/CLevel.h"
#include "Multiplayer/CCapturePointComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentCapturePoint.h"
#include "Screens/CGameSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kW = 480;
constexpr int32_t kH = 320;

} // namespace

// The crossing is found on the true screen edge and only then clamped to the 10 pixel inset. From
// the centre (240, 160), the line to (-240, 100) meets x = 0 halfway, at y = 160 - 30 = 130, and x
// becomes 10. Toward (360, 800) the lower edge lies a quarter of the way, so x = 240 + 120 / 4 =
// 270.
TEST(WorldMarkerTest, MarkersArePulledInsideTheScreenAlongTheLineFromTheCentre) {
    const struct {
        float px;
        float py;
        int32_t x;
        int32_t y;
        bool outside;
        const char* what;
    } cases[] = {
        {100, 100, 100, 100, false, "on screen: kept"},
        {5, 100, 10, 100, true, "px 5: the crossing with x = 0 is past the point, y kept, x clamped"},
        {-240, 100, 10, 130, true, "left of the screen: y where the line from the centre crosses x = 0"},
        {720, 160, 470, 160, true, "right of the screen, level with the centre"},
        {360, 800, 270, 310, true, "behind the camera (below the screen): on the lower edge toward it"},
        {240, -400, 240, 10, true, "straight above"},
        {-1000, -1000, 68, 10, true, "far up left: the top edge's crossing, the left one lies above the inset"},
        {2147483647.0f, 160, 470, 160, true, "at the int range's end (a point beside the camera): clamped as a float"},
        {-2147483648.0f, -2147483648.0f, 80, 10, true, "both at the int range's other end: the top edge's crossing"},
    };
    for (const auto& c : cases) {
        const SMarkerPlace place = ClampMarkerToScreen(c.px, c.py, kW, kH);
        EXPECT_EQ(place.x, c.x) << c.what;
        EXPECT_EQ(place.y, c.y) << c.what;
        EXPECT_EQ(place.outside, c.outside) << c.what;
    }
}

TEST(WorldMarkerTest, TheRespawnCountAndTheTextsBesideMarkers) {
    // The numbers fit (10000 - ms) / 1000 + 1 in integer division, which cuts toward zero: 1001 ms
    // gives 8 + 1 = 9. The cut also makes 1 last from 9001 to 10999 ms, nearly two seconds.
    const struct {
        int32_t sinceDeath;
        int32_t number;
    } counts[] = {{0, 11}, {1, 10}, {1000, 10}, {1001, 9}, {9001, 1}, {10999, 1}, {11000, 0}, {12000, -1}};
    for (const auto& c : counts) {
        EXPECT_EQ(RespawnNumber(50000 + c.sinceDeath, 50000), c.number) << c.sinceDeath << " ms after death";
    }
    // The text stands 10 pixels right of the marker until x passes width - 20, then 10 pixels left
    // of it.
    EXPECT_EQ(BesideMarkerX(400, kW), 410);
    EXPECT_EQ(BesideMarkerX(460, kW), 470) << "20 pixels from the right edge";
    EXPECT_EQ(BesideMarkerX(461, kW), 451) << "within 20 pixels of the right edge";
}

// The limit is strict: exactly 1.0 is already away. Being away adds 4 to the frame and a true
// first argument adds 1.
TEST(WorldMarkerTest, AFlagWithinOneOfItsHomeIsAtHome) {
    EXPECT_EQ(FlagRestFrame(true, 0.99f), 237);
    EXPECT_EQ(FlagRestFrame(true, 1.0f), 241);
    EXPECT_EQ(FlagRestFrame(false, 0.99f), 236);
    EXPECT_EQ(FlagRestFrame(false, 1.0f), 240);
}

// Neutral around 50 with a ring shrinking to nothing at either threshold; each team's ring grows from its
// threshold to full at its end.
TEST(WorldMarkerTest, CaptureIconsFollowTheProgressAndThreshold) {
    // Threshold 20 leaves a neutral band from 20 to 80, so at 35 the ring is 360 * (1 - 15 / 30) =
    // 180 degrees. At 19.9 the team's ring is 360 * 0.1 / 20 = 1.8. Exactly 20 is still neutral,
    // with an empty ring.
    const struct {
        float progress;
        int32_t owner;
        int32_t base;
        int32_t sweep;
        float degrees;
    } cases[] = {
        {50.0f, 0, 171, 172, 360.0f}, {35.0f, 0, 171, 172, 180.0f},
        {20.0f, 0, 171, 172, 0.0f},   {19.9f, 1, 173, 174, 1.8f},
        {0.0f, 1, 173, 174, 360.0f},  {80.1f, 2, 175, 176, 1.8f},
        {100.0f, 2, 175, 176, 360.0f},
    };
    for (const auto& c : cases) {
        const SCaptureIcon icon = CaptureIconFor(c.progress, 20.0f);
        EXPECT_EQ(icon.owner, c.owner) << c.progress;
        EXPECT_EQ(icon.baseFrame, c.base) << c.progress;
        EXPECT_EQ(icon.sweepFrame, c.sweep) << c.progress;
        EXPECT_NEAR(icon.degrees, c.degrees, 0.01f) << c.progress;
    }
    // Here the neutral band has no width, so dividing by its half width would divide by zero; the
    // ring must still be full.
    EXPECT_FLOAT_EQ(CaptureIconFor(50.0f, 50.0f).degrees, 360.0f) << "no neutral band";
}

// Three capture points: the row is centred on W / 2, the middle icon's left edge at W / 2 - (int)(25 sy) / 2.
// A listed object without the capture-point component is left out.
TEST(WorldMarkerTest, TheCaptureRowIsCentredAndSkipsPointsWithoutTheirComponent) {
    ScreenSizeScope screen{kW, kH};
    RecordingSprite driverHolder;
    CGameSettings settings;
    CSpriteManager sprites;
    LevelTextHost texts;
    auto board = std::make_unique<RecordingSprite>(std::vector<std::pair<int32_t, int32_t>>(250, {20, 20}));
    // Taken before the move, which leaves board null.
    RecordingSprite& chatboard = *board;
    sprites.AdoptSprite("Chatboard.bsprite", std::move(board));
    const RecordingSprite::PaintScope scope;
    SetLevelUiFactory(&CLevelUi::Create);
    auto level = std::make_unique<CLevel>();
    CComponentCapturePoint record;
    record.ownershipThreshold = 20;
    std::vector<std::unique_ptr<CGameObject>> objects;
    for (int i = 0; i < 4; ++i) {
        objects.push_back(std::make_unique<CGameObject>(100 + i));
        // Object 101 gets no component, so four listed objects give three icons.
        if (i != 1) {
            auto* point = new CCapturePointComponent(objects.back().get());
            point->SetData(&record);
            objects.back()->AddComponent(point);
        }
    }
    // Some objects may be listed by now, so only those whose id is not found are added and none is
    // entered twice. An empty handle counts as -1, which matches no object here.
    std::vector<int32_t> listed;
    for (const ObjectHandle& handle : level->GetCapturePoints()) {
        listed.push_back(handle.Get() != nullptr ? handle.Get()->GetId() : -1);
    }
    for (const auto& object : objects) {
        if (std::find(listed.begin(), listed.end(), object->GetId()) == listed.end()) {
            level->AddCapturePoint(object.get());
        }
    }

    CInGameInterface(dynamic_cast<CLevelUi*>(level->GetUi())->GetOverlay(), level.get()).DrawCapturePoints();
    std::vector<int32_t> icons;
    for (const auto& paint : chatboard.Paints()) {
        // Counting the neutral base frame alone gives one x per point, without its ring.
        if (paint.frame == 171) {
            icons.push_back(paint.x);
        }
    }
    int32_t width = 0;
    int32_t height = 0;
    GetLayoutViewportSize(width, height);
    const auto step = static_cast<int32_t>(50.0f * GetLayoutScaleY());
    // The cast drops the fraction before the integer halving. With width 480 and scale 1 the
    // middle is 240 - 12 = 228, and the row is 178, 228, 278.
    const int32_t middle = width / 2 - static_cast<int32_t>(25.0f * GetLayoutScaleY()) / 2;
    EXPECT_EQ(icons, (std::vector<int32_t>{middle - step, middle, middle + step}));
    // The level goes while the objects, the record and the sprites it was used with still exist.
    level.reset();
    SetLevelUiFactory(nullptr);
}
