#include "tools/level/SampleLevelLayout.h"

#include "tools/level/SampleLevel.h"

namespace tools {

namespace {

using vantor::core::vector3df;

constexpr int kCourtyard = 0;
constexpr int kHall = 1;

// Sizes in units, x across the player's view, y along it, z up, from the player start's feet.
constexpr float kWall = 0.5f;
constexpr float kSlab = 0.3f;
constexpr float kCourtyardHalfWidth = 6.0f;
constexpr float kCourtyardBack = -6.0f;
constexpr float kCourtyardFront = 10.0f;
constexpr float kCourtyardWallHeight = 4.5f;
constexpr float kCorridorHalfWidth = 2.0f;
constexpr float kCorridorHeight = 3.2f;
constexpr float kHallFront = 15.0f; // the dividing wall's near face
constexpr float kHallHalfWidth = 7.0f;
constexpr float kHallBack = 31.0f;
constexpr float kHallHeight = 5.0f;
constexpr float kDoorHalfWidth = 1.4f;
constexpr float kDoorHeight = 2.8f;
constexpr float kFrame = 0.2f;
constexpr float kFrameDepth = 0.15f;
constexpr float kStepsInnerX = -3.8f;
// The gate in the courtyard's back wall (its right part) and the open yard behind it, where the jeep drives.
constexpr float kGateLeft = 1.5f;
constexpr float kBackYardLeft = -10.0f;
constexpr float kBackYardRight = 24.0f;
constexpr float kBackYardBack = -40.0f;

vector3df Origin() {
    return {kSampleStartX, 0.0f, kSampleFloorZ};
}

SSampleLevelLayout MakeLayout() {
    SSampleLevelLayout layout;
    // The hall's air is dim and warm, and its far wall fades into it further off than the sky's haze outside.
    layout.zones = {{100, "sample_courtyard"}, {101, "sample_hall", true, {0.3f, 0.27f, 0.24f}, 8.0f, 60.0f}};
    const vector3df origin = Origin();
    const auto box = [&](vector3df min, vector3df max, ESampleSurface surface, int zone) {
        layout.boxes.push_back({origin + min, origin + max, surface, zone});
    };
    const auto open = [&](vector3df min, vector3df max) { layout.openVolumes.push_back({origin + min, origin + max}); };
    const auto concrete = ESampleSurface::Concrete;
    const auto metal = ESampleSurface::Metal;
    const float w = kCourtyardHalfWidth;
    const float c = kCorridorHalfWidth;
    const float h = kHallHalfWidth;
    const float dividerBack = kHallFront + kWall;

    // The courtyard, open to the sky: its floor, four walls (the far one with the corridor's opening), the
    // corridor's floor, walls and ceiling.
    box({-w - kWall, kCourtyardBack - kWall, -kSlab}, {w + kWall, kCourtyardFront, 0}, ESampleSurface::Floor,
        kCourtyard);
    box({-w - kWall, kCourtyardBack - kWall, 0}, {-w, kCourtyardFront + kWall, kCourtyardWallHeight}, concrete,
        kCourtyard);
    box({w, kCourtyardBack - kWall, 0}, {w + kWall, kCourtyardFront + kWall, kCourtyardWallHeight}, concrete,
        kCourtyard);
    box({-w, kCourtyardBack - kWall, 0}, {kGateLeft, kCourtyardBack, kCourtyardWallHeight}, concrete, kCourtyard);
    box({kBackYardLeft, kBackYardBack, -kSlab}, {kBackYardRight, kCourtyardBack - kWall, 0}, ESampleSurface::Floor,
        kCourtyard);
    box({-w, kCourtyardFront, 0}, {-c, kCourtyardFront + kWall, kCourtyardWallHeight}, concrete, kCourtyard);
    box({c, kCourtyardFront, 0}, {w, kCourtyardFront + kWall, kCourtyardWallHeight}, concrete, kCourtyard);
    box({-c, kCourtyardFront, kCorridorHeight}, {c, kCourtyardFront + kWall, kCourtyardWallHeight}, concrete,
        kCourtyard);
    box({-c - kWall, kCourtyardFront, -kSlab}, {c + kWall, kHallFront, 0}, ESampleSurface::Floor, kCourtyard);
    box({-c - kWall, kCourtyardFront + kWall, 0}, {-c, kHallFront, kCorridorHeight + kSlab}, concrete, kCourtyard);
    box({c, kCourtyardFront + kWall, 0}, {c + kWall, kHallFront, kCorridorHeight + kSlab}, concrete, kCourtyard);
    box({-c, kCourtyardFront + kWall, kCorridorHeight}, {c, kHallFront, kCorridorHeight + kSlab}, concrete, kCourtyard);

    // Cover in the courtyard: a low wall on the left, crates on the right (two side by side, one stacked), and three
    // steps of kSampleStepHeight up to a platform along the left wall.
    box({-5.0f, 1.6f, 0}, {-2.6f, 2.0f, 1.1f}, concrete, kCourtyard);
    box({2.6f, 3.0f, 0}, {3.8f, 4.2f, 1.2f}, metal, kCourtyard);
    box({4.0f, 3.4f, 0}, {5.2f, 4.6f, 1.2f}, metal, kCourtyard);
    box({4.15f, 3.55f, 1.2f}, {5.05f, 4.45f, 2.1f}, metal, kCourtyard);
    box({3.6f, -4.8f, 0}, {4.8f, -3.6f, 1.2f}, metal, kCourtyard);
    for (int step = 1; step <= 3; ++step) {
        const float front = 4.0f + 0.6f * static_cast<float>(step - 1);
        box({-w, front, 0}, {kStepsInnerX, front + 0.6f, kSampleStepHeight * static_cast<float>(step)}, concrete,
            kCourtyard);
    }
    box({-w, 5.8f, 0}, {kStepsInnerX, kCourtyardFront, 4.0f * kSampleStepHeight}, concrete, kCourtyard);

    // The soldier's yard, left of the start: a high wall from the back wall to just short of the low wall hides it
    // from the start and from the walk to the dummy; a crate in it is low cover.
    box({-2.3f, kCourtyardBack, 0}, {-1.8f, 1.0f, 2.4f}, concrete, kCourtyard);
    layout.coverWall = layout.boxes.back();
    box({-4.6f, -2.2f, 0}, {-3.8f, -1.4f, 1.1f}, metal, kCourtyard);
    layout.coverCrate = layout.boxes.back();
    layout.patrolPoints = {origin + vector3df(-3.0f, 0.2f, 0.0f), origin + vector3df(-5.2f, -4.6f, 0.0f),
                           origin + vector3df(-2.9f, -5.2f, 0.0f)};
    layout.walkableMin = origin + vector3df(-w, kCourtyardBack, 0.0f);
    layout.walkableMax = origin + vector3df(w, kCourtyardFront, 0.0f);

    // The hall: the dividing wall with the doorway and its frame, the floor, three walls and the ceiling.
    box({-h - kWall, kHallFront, 0}, {-kDoorHalfWidth - kFrame, dividerBack, kHallHeight + kSlab}, concrete, kHall);
    box({kDoorHalfWidth + kFrame, kHallFront, 0}, {h + kWall, dividerBack, kHallHeight + kSlab}, concrete, kHall);
    box({-kDoorHalfWidth - kFrame, kHallFront, kDoorHeight + kFrame},
        {kDoorHalfWidth + kFrame, dividerBack, kHallHeight + kSlab}, concrete, kHall);
    box({-kDoorHalfWidth - kFrame, kHallFront - kFrameDepth, 0},
        {-kDoorHalfWidth, dividerBack + kFrameDepth, kDoorHeight + kFrame}, metal, kHall);
    box({kDoorHalfWidth, kHallFront - kFrameDepth, 0},
        {kDoorHalfWidth + kFrame, dividerBack + kFrameDepth, kDoorHeight + kFrame}, metal, kHall);
    box({-kDoorHalfWidth, kHallFront - kFrameDepth, kDoorHeight},
        {kDoorHalfWidth, dividerBack + kFrameDepth, kDoorHeight + kFrame}, metal, kHall);
    box({-h - kWall, kHallFront, -kSlab}, {h + kWall, kHallBack + kWall, 0}, ESampleSurface::Floor, kHall);
    box({-h - kWall, dividerBack, 0}, {-h, kHallBack + kWall, kHallHeight + kSlab}, concrete, kHall);
    box({h, dividerBack, 0}, {h + kWall, kHallBack + kWall, kHallHeight + kSlab}, concrete, kHall);
    box({-h, kHallBack, 0}, {h, kHallBack + kWall, kHallHeight + kSlab}, concrete, kHall);
    box({-h, dividerBack, kHallHeight}, {h, kHallBack, kHallHeight + kSlab}, concrete, kHall);
    box({-6.0f, 27.5f, 0}, {-4.8f, 28.7f, 1.2f}, metal, kHall);
    box({-4.6f, 28.0f, 0}, {-3.4f, 29.2f, 1.2f}, metal, kHall);
    box({4.0f, 19.5f, 0}, {5.5f, 21.0f, 1.5f}, metal, kHall);

    open({-w, kCourtyardBack, 0}, {w, kCourtyardFront, 1000.0f});
    open({kGateLeft, kCourtyardBack - kWall, 0}, {w, kCourtyardBack, 1000.0f});
    open({kBackYardLeft, kBackYardBack, 0}, {kBackYardRight, kCourtyardBack - kWall, 1000.0f});
    open({-c, kCourtyardFront, 0}, {c, kHallFront, kCorridorHeight});
    open({-kDoorHalfWidth, kHallFront - kFrameDepth, 0}, {kDoorHalfWidth, dividerBack + kFrameDepth, kDoorHeight});
    open({-h, dividerBack, 0}, {h, kHallBack, kHallHeight});

    layout.portal = {origin + vector3df(0.0f, kHallFront + kWall * 0.5f, kDoorHeight * 0.5f), 2.0f * kDoorHalfWidth,
                     kDoorHeight};

    SLevelLighting& lighting = layout.lighting;
    lighting.sunDirection = vector3df(0.45f, -0.55f, 0.7f).normalize();
    lighting.sunColor = {1.05f, 0.97f, 0.85f};
    const std::array<float, 3> lamp{1.1f, 0.85f, 0.6f};
    lighting.pointLights = {{origin + vector3df(0.0f, 12.2f, 2.95f), lamp, 7.0f},
                            {origin + vector3df(0.0f, 23.5f, 4.6f), lamp, 14.0f}};
    lighting.skyColor = {0.32f, 0.36f, 0.42f};
    lighting.ambientColor = {0.2f, 0.2f, 0.21f};
    layout.dummy = origin + vector3df(0.0f, 13.0f, 0.0f);
    return layout;
}

} // namespace

const SSampleLevelLayout& SampleLevelLayout() {
    static const SSampleLevelLayout layout = MakeLayout();
    return layout;
}

float SampleCourtyardRightWallX() {
    return kSampleStartX + kCourtyardHalfWidth;
}

float SampleCourtyardStepsX() {
    return kSampleStartX + (kStepsInnerX - kCourtyardHalfWidth) * 0.5f;
}

} // namespace tools
