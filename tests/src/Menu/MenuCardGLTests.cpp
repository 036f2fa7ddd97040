// Menu cards on Mesa: screens drawn into their render targets and shown on their cards by the menu camera,
// the 2-D overlay over them, touches mapped onto a card by picking, and the dimming behind a pop-up.
#include "Device/ScreenSize.h"
#include "Events/GameEvents.h"
#include "GameThread/GameThreadState.h"
#include "HUD/CPainter2D.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuRectangle.h"
#include "Menu/CMenuScreen.h"
#include "Menu/CRTTMenuObject.h"
#include "Menu/RegisterMenuObjects.h"
#include "Menu/MenuObjectFactory.h"
#include "Script/CScriptManager.h"

#include "MenuSceneGLTest.h"
#include "tools/menus/CMenusWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kCardScreen = 1;
constexpr int32_t kOverlay = 2;
constexpr int32_t kPopup = 3;
constexpr int32_t kRedRectangle = 7;
constexpr int32_t kGreenRectangle = 8;

// Notes the black fills (the dimming) and draws the others.
class RecordingPainter : public CPainter2D {
public:
    void FillRect2D(uint32_t color, const SClipRect& rect) override {
        if ((color & 0x00FFFFFFu) == 0) {
            fills.push_back(color);
        } else {
            CPainter2D::FillRect2D(color, rect);
        }
    }
    std::vector<uint32_t> fills;
};

std::string CardMenus() {
    CMenusWriter writer;
    CTemplateSimpleScreen card;
    card.id = kCardScreen;
    card.overlayScreenId = kOverlay;
    card.placementName = "card";
    card.startScreen = true;
    writer.AddScreen(card);
    CTemplateSimpleScreen popup;
    popup.id = kPopup;
    popup.placementName = "card";
    writer.AddScreen(popup);
    writer.AddScreen2d(kOverlay);
    writer.AddCardPlacements("card", 100, 0);
    CTemplateMenuRectangle red;
    red.id = kRedRectangle;
    red.parentId = kCardScreen;
    red.colour.color1 = {255, 0, 0, 255};
    writer.AddWidget(CMenuRectangle::kKind, red);
    CTemplateMenuRectangle green = red;
    green.id = kGreenRectangle;
    green.parentId = kOverlay;
    green.colour.color1 = {0, 255, 0, 255};
    writer.AddWidget(CMenuRectangle::kKind, green);
    return writer.Build();
}

class MenuCardGLTest : public menutest::MenuSceneGLTest {
protected:
    void SetUp() override {
        MenuSceneGLTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        LoadMenus(CardMenus());
        // A screen without sprites leaves its widgets as they were read: the rectangle is readied by hand.
        Rectangle(kRedRectangle).PostLoad();
        // Without layout sprites the rectangles are placed by hand: red over the whole card, green in a corner.
        Rectangle(kRedRectangle).SetSize(64, 64);
        Rectangle(kGreenRectangle).SetSize(8, 8);
        menus->Activate();
        menus->Update(16);
    }
    void TearDown() override {
        if (!IsSkipped()) {
            CPainter2D::Install(nullptr);
        }
        MenuSceneGLTest::TearDown();
    }
    CMenuRectangle& Rectangle(int32_t id) { return *static_cast<CMenuRectangle*>(menus->FindWidget(id)); }
    CMenuScreen& Screen(int32_t id) { return *menus->FindScreen(id); }
    void DrawMenus() {
        clear();
        menus->Draw();
        ASSERT_EQ(functions().getError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    void Touch(int16_t x, int16_t y, bool pressed) {
        EvTouchScreenPress press;
        press.x = x;
        press.y = y;
        press.touch = 1;
        press.pressed = pressed ? 1 : 0;
        menus->OnEvent(&press, nullptr);
    }

};

// The red screen shows red where its card's centre lands on the device, the overlay's green corner is
// drawn over the card, and a card at alpha 10 or less is not drawn at all.
TEST_P(MenuCardGLTest, AScreenShowsOnItsCardUnderItsOverlay) {
    ASSERT_EQ(menus->GetTopScreen(), &Screen(kCardScreen));
    ASSERT_EQ(Screen(kCardScreen).GetCurrentLevel(), 1);
    DrawMenus();
    float centreX = 0.0f;
    float centreY = 0.0f;
    Screen(kCardScreen).ScreenToDevice(32.0f, 32.0f, centreX, centreY);
    EXPECT_NEAR(centreX, 32.0f, 1.0f);
    EXPECT_NEAR(centreY, 32.0f, 1.0f);
    EXPECT_EQ(pixelAt(static_cast<int>(centreX), static_cast<int>(centreY)), kRed);
    EXPECT_EQ(pixelAt(3, 3), vantor::testing::rgb(0, 255, 0));

    Screen(kCardScreen).GetDisplayNode()->SetColor(0x0AFFFFFFu);
    menus->SelectOverlayScreen(-1);
    DrawMenus();
    EXPECT_EQ(pixelAt(32, 32), kBlack);
}

// The touch ray through the display's centre runs from the camera to its far plane's centre, and a touch
// where the front placement shows a screen point maps back onto that point.
TEST_P(MenuCardGLTest, TouchesMapOntoTheCardByPicking) {
    const vantor::core::line3df ray = menus->GetTouchRay(32, 32);
    const vantor::Ptr<vantor::scene::ICameraSceneNode> camera = menus->GetCardCamera();
    ASSERT_NE(camera, nullptr);
    const vantor::scene::SViewFrustum& frustum = camera->getViewFrustum();
    const vantor::core::vector3df farCentre = (frustum.getFarLeftUp() + frustum.getFarRightDown()) * 0.5f;
    EXPECT_LT((ray.end - farCentre).getLength(), 0.5f);
    EXPECT_LT((ray.start - camera->getAbsolutePosition()).getLength(), 0.01f);

    struct Case {
        float x;
        float y;
    };
    for (const Case& c : {Case{32, 32}, Case{10, 50}, Case{60, 4}}) {
        float deviceX = 0.0f;
        float deviceY = 0.0f;
        Screen(kCardScreen).ScreenToDeviceAtFront(c.x, c.y, deviceX, deviceY);
        float mappedX = 0.0f;
        float mappedY = 0.0f;
        EXPECT_TRUE(Screen(kCardScreen).MapTouch(deviceX, deviceY, mappedX, mappedY));
        // Device pixels are whole: a pixel apart at most (a little float play allowed).
        EXPECT_NEAR(mappedX, c.x, 1.01f) << c.x << "," << c.y;
        EXPECT_NEAR(mappedY, c.y, 1.01f) << c.x << "," << c.y;
    }
}

// A touch reaches the front screen's rectangle through its card; once a screen is pushed over it, the
// screen at level 2 gets no touch.
TEST_P(MenuCardGLTest, AScreenPushedBackTakesNoTouch) {
    Touch(32, 32, true);
    EXPECT_EQ(Rectangle(kRedRectangle).GetState(), CMenuRectangle::kActive);
    Touch(32, 32, false);
    menus->Update(16);
    menus->GoToScreen(kPopup);
    for (int i = 0; i < 3; ++i) {
        menus->Update(16);
    }
    ASSERT_EQ(Screen(kCardScreen).GetCurrentLevel(), 2);
    Touch(32, 32, true);
    EXPECT_EQ(Rectangle(kRedRectangle).GetState(), CMenuRectangle::kIdle);
}

// With a pop-up open the black dimming is filled once per frame, with the pop-up card's opacity times 160.
TEST_P(MenuCardGLTest, APopupDimsTheCardsBehindItByItsOpacity) {
    RecordingPainter painter;
    CPainter2D::Install(&painter);
    DrawMenus();
    EXPECT_TRUE(painter.fills.empty());
    menus->ExecuteCommand("popup_screen:3");
    ASSERT_TRUE(menus->IsPopupOpen());
    // Just pushed, the pop-up's card is not shown yet: the card behind it is the last visible one.
    DrawMenus();
    ASSERT_EQ(painter.fills.size(), 1u);
    EXPECT_EQ(painter.fills[0], 0u);
    menus->Update(16);
    painter.fills.clear();
    DrawMenus();
    ASSERT_EQ(painter.fills.size(), 1u);
    EXPECT_EQ(painter.fills[0], 160u << 24);
}

INSTANTIATE_TEST_SUITE_P(ES2, MenuCardGLTest, ::testing::Values(platform::gl::EAGLRenderingAPI::OpenGLES2),
                         vantor::testing::apiName);

} // namespace
