#include "HUD/CButtonSpr.h"
#include "HUD/CSweepSelector.h"
#include "HUD/CTableControlScheme.h"
#include "HudTestSupport.h"
#include "Screens/CGameSettings.h"
#include "Sound/CMotionProcessor.h"

#include <gtest/gtest.h>

namespace {

std::string SaveLayout(const CControlScheme& scheme) {
    tools::StringWriteFile file;
    EXPECT_TRUE(scheme.SaveLayout(file));
    return file.getBytes();
}

struct SPlace {
    int32_t x;
    int32_t y;
};

SPlace PlaceOf(const CButton* control) {
    return {control->GetX(), control->GetY()};
}

} // namespace

// The look and move sticks of scheme 2 follow the screen in layout units.
TEST(ControlScheme, SchemeTwoPlacesItsSticksInLayoutUnits) {
    struct SCase {
        int32_t width;
        int32_t height;
        SPlace look;
        SPlace move;
    };
    for (const SCase& c : {SCase{480, 320, {405, 250}, {60, 250}}, SCase{1024, 768, {864, 600}, {128, 600}}}) {
        ScreenSizeScope screen(c.width, c.height);
        const auto scheme = CControlScheme::Create(2);
        EXPECT_EQ(scheme->GetRotateControl()->GetX(), c.look.x) << c.width;
        EXPECT_EQ(scheme->GetRotateControl()->GetY(), c.look.y) << c.width;
        EXPECT_EQ(scheme->GetMoveControl()->GetX(), c.move.x) << c.width;
        EXPECT_EQ(scheme->GetMoveControl()->GetY(), c.move.y) << c.width;
    }
}

// The record is the left-handed byte, then x and y of each role control (two little-endian bytes each).
TEST(ControlScheme, LayoutRecordsMatchTheirBytes) {
    ScreenSizeScope screen(480, 320);
    // Scheme 0: look stick (60, 250) then fire button (410, 255).
    EXPECT_EQ(SaveLayout(*CControlScheme::Create(0)), std::string("\x00\x3C\x00\xFA\x00\x9A\x01\xFF\x00", 9));
    // Schemes without role controls write the byte alone; those with all eight roles 1 + 8 x 4 bytes.
    const size_t sizes[CControlScheme::kSchemeCount] = {9, 1, 33, 1, 33, 1, 33};
    for (int32_t index = 0; index < CControlScheme::kSchemeCount; ++index) {
        EXPECT_EQ(SaveLayout(*CControlScheme::Create(index)).size(), sizes[index]) << index;
    }
    EXPECT_EQ(CControlScheme::Create(7), nullptr);
}

TEST(ControlScheme, LayoutLoadsBackAndACutRecordFails) {
    ScreenSizeScope screen(480, 320);
    const auto saved = CControlScheme::Create(2);
    saved->SetLeftHanded(true);
    saved->GetJumpControl()->SetX(-7);
    saved->GetPowersControl()->SetY(300);
    const std::string bytes = SaveLayout(*saved);

    const auto loaded = CControlScheme::Create(2);
    ASSERT_TRUE(loaded->LoadLayout(*ReadBytes(bytes)));
    EXPECT_EQ(SaveLayout(*loaded), bytes);
    // The byte is restored without mirroring anything.
    EXPECT_TRUE(loaded->IsLeftHanded());
    EXPECT_EQ(loaded->GetJumpControl()->GetX(), -7);

    const auto cut = CControlScheme::Create(2);
    EXPECT_FALSE(cut->LoadLayout(*ReadBytes(bytes.substr(0, 10))));
}

// Left-handed mirrors every role control but the look area, once per change; back again restores every place.
TEST(ControlScheme, LeftHandedMirrorsAndComesBack) {
    ScreenSizeScope screen(960, 640);
    const auto scheme = CControlScheme::Create(4);
    std::vector<SPlace> before;
    for (int32_t role = 0; role < CControlScheme::ROLE_COUNT; ++role) {
        before.push_back(PlaceOf(scheme->GetRoleControl(static_cast<CControlScheme::ERole>(role))));
    }
    scheme->SetLeftHanded(true);
    scheme->SetLeftHanded(true); // the same value again changes nothing
    EXPECT_EQ(scheme->GetMoveControl()->GetX(), 960 - 120);
    EXPECT_EQ(scheme->GetRotateControl()->GetX(), before[CControlScheme::ROLE_ROTATE].x); // look area
    EXPECT_TRUE(static_cast<CButtonSpr*>(scheme->GetJumpControl())->IsFlipped());
    const auto* powers = dynamic_cast<CSweepSelector*>(scheme->GetPowersControl());
    ASSERT_NE(powers, nullptr);
    EXPECT_TRUE(powers->IsFlipped());
    // The layout reset keeps the side.
    scheme->ResetLayout();
    EXPECT_EQ(scheme->GetMoveControl()->GetX(), 960 - 120);

    scheme->SetLeftHanded(false);
    for (int32_t role = 0; role < CControlScheme::ROLE_COUNT; ++role) {
        const SPlace now = PlaceOf(scheme->GetRoleControl(static_cast<CControlScheme::ERole>(role)));
        EXPECT_EQ(now.x, before[static_cast<size_t>(role)].x) << role;
        EXPECT_EQ(now.y, before[static_cast<size_t>(role)].y) << role;
    }
    EXPECT_FALSE(static_cast<CButtonSpr*>(scheme->GetJumpControl())->IsFlipped());
    EXPECT_FALSE(powers->IsFlipped());

    // Schemes with fixed places only store the byte.
    const auto fixed = CControlScheme::Create(0);
    fixed->SetLeftHanded(true);
    EXPECT_TRUE(fixed->IsLeftHanded());
    EXPECT_EQ(fixed->GetRotateControl()->GetX(), 60);
}

// Scheme 6 hands the floating stick's part of the screen to the other side when left-handed, the look area
// takes the rest or the whole screen; scheme 4's look area takes the size it is given; others ignore both.
TEST(ControlScheme, LookAreasFollowTheSideAndTheirSize) {
    ScreenSizeScope screen(480, 320);
    const auto rectOf = [](const CButton* control) {
        const CTouchZone::Rect& rect = control->GetTouchRect();
        return std::vector<int32_t>{rect.x0, rect.y0, rect.x1, rect.y1};
    };
    const auto six = CControlScheme::Create(6);
    EXPECT_EQ(rectOf(six->GetRotateControl()), (std::vector<int32_t>{192, 0, 480, 320}));
    six->SetLeftHanded(true);
    EXPECT_EQ(rectOf(six->GetMoveControl()), (std::vector<int32_t>{288, 0, 480, 320}));
    EXPECT_EQ(rectOf(six->GetRotateControl()), (std::vector<int32_t>{0, 0, 288, 320}));
    six->SetFullScreenLook(true);
    EXPECT_EQ(rectOf(six->GetRotateControl()), (std::vector<int32_t>{0, 0, 480, 320}));
    six->SetFullScreenLook(false);
    EXPECT_EQ(rectOf(six->GetRotateControl()), (std::vector<int32_t>{0, 0, 288, 320}));
    six->SetLeftHanded(false);
    EXPECT_EQ(rectOf(six->GetMoveControl()), (std::vector<int32_t>{0, 0, 192, 320}));
    EXPECT_EQ(rectOf(six->GetRotateControl()), (std::vector<int32_t>{192, 0, 480, 320}));
    six->SetLookAreaSize(100, 100);
    EXPECT_EQ(rectOf(six->GetRotateControl()), (std::vector<int32_t>{192, 0, 480, 320}));

    const auto four = CControlScheme::Create(4);
    four->SetLookAreaSize(300, 200);
    EXPECT_EQ(rectOf(four->GetRotateControl()), (std::vector<int32_t>{0, 0, 300, 200}));
    four->SetFullScreenLook(true);
    EXPECT_EQ(rectOf(four->GetRotateControl()), (std::vector<int32_t>{0, 0, 300, 200}));
}

// The touch schemes aim by device motion while on, when the player chose it; switching the look off switches it
// off too. The tilt schemes leave it alone.
TEST(ControlScheme, TouchSchemesSwitchTheMotionAimSource) {
    ScreenSizeScope screen(480, 320);
    CMotionProcessor processor;
    CGameSettings settings;
    settings.useGyro = true;
    const auto scheme = CControlScheme::Create(2);
    scheme->Activate(false);
    EXPECT_EQ(processor.GetListener(), nullptr);
    scheme->Activate(true);
    EXPECT_NE(processor.GetListener(), nullptr);
    scheme->EnableRotateControl(false);
    EXPECT_EQ(processor.GetListener(), nullptr);
    scheme->SetEnabledStates(scheme->GetEnabledStates());
    EXPECT_EQ(processor.GetListener(), nullptr);
    scheme->EnableRotateControl(true);
    EXPECT_NE(processor.GetListener(), nullptr);

    settings.useGyro = false;
    scheme->Activate(true);
    EXPECT_EQ(processor.GetListener(), nullptr);
    settings.useGyro = true;
    const auto tilt = CControlScheme::Create(1);
    processor.SetListener(nullptr);
    tilt->Activate(true);
    EXPECT_EQ(processor.GetListener(), nullptr);
}

// Roles a scheme lacks are switched blindly; the enabled states go out and come back per role.
TEST(ControlScheme, RolesEnableAndTheirStatesRoundTrip) {
    ScreenSizeScope screen(480, 320);
    const auto touch = CControlScheme::Create(2);
    touch->EnableShootControl(false); // the tap area
    EXPECT_FALSE(touch->GetShootControl()->IsEnabled());
    const auto tilt = CControlScheme::Create(1);
    tilt->EnableShootControl(false);
    EXPECT_EQ(tilt->GetShootControl(), nullptr);
    EXPECT_EQ(tilt->GetEnabledStates(), CControlScheme::EnabledStates{});

    const CControlScheme::EnabledStates states = touch->GetEnabledStates();
    EXPECT_EQ(states, (CControlScheme::EnabledStates{1, 1, 0, 1, 1, 1, 1, 1}));
    touch->Activate(false);
    EXPECT_EQ(touch->GetEnabledStates(), CControlScheme::EnabledStates{});
    touch->SetEnabledStates(states);
    EXPECT_EQ(touch->GetEnabledStates(), states);
}

// Activating scheme 1 enables every control of it, role or not.
TEST(ControlScheme, ActivateSwitchesTheWholeScheme) {
    ScreenSizeScope screen(480, 320);
    CTableControlScheme scheme(1);
    scheme.Activate(false);
    for (size_t i = 0; i < scheme.GetControlCount(); ++i) {
        EXPECT_FALSE(scheme.GetControl(i)->IsEnabled());
    }
    scheme.Activate(true);
    for (size_t i = 0; i < scheme.GetControlCount(); ++i) {
        EXPECT_TRUE(scheme.GetControl(i)->IsEnabled());
    }
}
