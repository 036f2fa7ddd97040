/*
 * Drives buttons and check boxes with made-up input and checks the events their parent records,
 * their state, what they draw and what they write to attributes. The fixture builds a GUI
 * environment with a recording parent. play() turns a list of steps into events for one element,
 * count() tallies what reached the parent, and draws() gives the calls caught by the recording
 * video driver. Those records pile up, so a test that looks at a later stage clears them first.
 */
#include "vantor/gui/CGUIButton.h"
#include "vantor/gui/CGUICheckBox.h"

#include "tests/vantor/gui/GUITestSupport.h"
#include "vantor/gui/IGUISkin.h"
#include "vantor/io/CAttributes.h"
#include "vantor/video/CTextureManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using bkf::CoreEvent;
using tests::gui::keyEvent;
using tests::gui::pointerEvent;
using tests::gui::RecordingElement;
using vantor::Ptr;
using vantor::core::rect;
using vantor::video::SColor;
using namespace vantor::gui;

// One input step: a pointer press or release at a point, or a key press or release.
struct SStep {
    uint16_t type;
    int16_t x = 0;
    int16_t y = 0;
    int32_t key = 0;
};
SStep down(int16_t x, int16_t y) {
    return {CoreEvent::IET_MOUSE_BTN_DOWN, x, y};
}
SStep up(int16_t x, int16_t y) {
    return {CoreEvent::IET_MOUSE_BTN_UP, x, y};
}
SStep press(int32_t key) {
    return {CoreEvent::IET_KEY_PRESSED, 0, 0, key};
}
SStep release(int32_t key) {
    return {CoreEvent::IET_KEY_RELEASED, 0, 0, key};
}

class CGUIButtonTest : public ::testing::Test {
protected:
    CGUIButtonTest() : parent(gui.add({0, 0, 200, 200})) {}

    // Calls OnEvent on the element itself, so the environment does no hit testing or routing here.
    // A key step uses just the key, a pointer step just the point.
    void play(IGUIElement& element, const std::vector<SStep>& steps) {
        for (const SStep& step : steps) {
            CoreEvent::DataType event =
                step.type == CoreEvent::IET_KEY_PRESSED || step.type == CoreEvent::IET_KEY_RELEASED
                    ? keyEvent(step.type, step.key)
                    : pointerEvent(step.type, step.x, step.y);
            element.OnEvent(event);
        }
    }
    // Counts over everything the parent has recorded since guiEvents was last cleared, not since
    // the last play().
    int count(int32_t kind) const {
        int n = 0;
        for (const int32_t seen : parent->kinds()) {
            n += seen == kind ? 1 : 0;
        }
        return n;
    }
    std::vector<tests::Recording2DDriver::SDraw>& draws() { return gui.device->recorder->draws; }

    // Must stay declared above parent: members are initialized in declaration order, and the
    // constructor gets parent from gui.add().
    tests::gui::GUITestEnvironment gui;
    RecordingElement* parent;
};

TEST_F(CGUIButtonTest, ClicksFollowPressAndReleaseByPointerAndKeys) {
    constexpr int32_t kReturn = CGUIButton::kReturnKey;
    constexpr int32_t kSpace = CGUIButton::kSpaceKey;
    constexpr int32_t kEscape = CGUIButton::kEscapeKey;
    struct Case {
        const char* what;
        bool push;
        std::vector<SStep> steps;
        int clicks;
        bool pressed;
    };
    // A click is told on release, so a lone Return press leaves the button down with no click. A
    // push button flips its state with each click: one click leaves it pressed, two leave it
    // released, and both clicks are told.
    const Case cases[] = {
        {"pressed and released inside", false, {down(20, 20), up(21, 21)}, 1, false},
        {"pressed, dragged out, released outside", false, {down(20, 20), up(150, 150)}, 0, false},
        {"push button clicked twice", true, {down(20, 20), up(20, 20), down(20, 20), up(20, 20)}, 2, false},
        {"push button clicked once", true, {down(20, 20), up(20, 20)}, 1, true},
        {"Return pressed and released", false, {press(kReturn), release(kReturn)}, 1, false},
        {"Return pressed only", false, {press(kReturn)}, 0, true},
        {"Space pressed, Escape, Space released", false, {press(kSpace), press(kEscape), release(kSpace)}, 0, false},
        {"release without a press", false, {up(20, 20)}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        parent->guiEvents.clear();
        // The button spans x 10 to 60 and y 10 to 40, so (20, 20) is on it, while (150, 150) is
        // off it but still inside the 200 by 200 parent.
        const Ptr<IGUIButton> button = gui.environment->addButton({10, 10, 60, 40}, parent);
        button->setIsPushButton(c.push);
        play(*button, c.steps);
        EXPECT_EQ(count(GUI_EVENT_BUTTON_CLICKED), c.clicks);
        EXPECT_EQ(button->isPressed(), c.pressed);
        button->remove();
    }

    // Losing the focus cancels a press; a disabled button ignores input.
    parent->guiEvents.clear();
    const Ptr<IGUIButton> button = gui.environment->addButton({10, 10, 60, 40}, parent);
    play(*button, {down(20, 20)});
    EXPECT_EQ(gui.environment->getFocus(), button);
    // The press above has no release yet. Taking the focus away must undo it without a click,
    // which the count at the end of the test also covers.
    gui.environment->removeFocus(button);
    EXPECT_FALSE(button->isPressed());
    button->setEnabled(false);
    play(*button, {down(20, 20), up(20, 20), press(kReturn), release(kReturn)});
    EXPECT_FALSE(button->isPressed());
    EXPECT_EQ(count(GUI_EVENT_BUTTON_CLICKED), 0);
}

TEST_F(CGUIButtonTest, ButtonsDrawPanesImagesAndCaptions) {
    // No other draw is expected to use an 8 by 6 source at the origin, so the lambdas below can
    // tell the picture from the caption by its source rectangle.
    std::vector<uint32_t> pixels(8 * 6, 0xFFFFFFFF);
    const Ptr<vantor::video::CImage> image =
        vantor::video::createImage(vantor::video::EPF_A8R8G8B8, {8, 6}, pixels.data(), false, false);
    const Ptr<vantor::video::ITexture> texture =
        gui.device->getVideoDriver()->getTextureManager()->addTextureFromImage("picture", image, false).texture;
    ASSERT_NE(texture, nullptr);
    const Ptr<IGUIButton> button = gui.environment->addButton({10, 10, 60, 40}, parent, -1, L"OK");
    button->setImage(texture);
    const Ptr<IGUISkin> skin = gui.environment->getSkin();

    // Returns the corner of the first draw that takes the whole picture. If there is none it
    // records a failure and returns a zero vector, so the test goes on instead of stopping.
    const auto imageDraw = [&]() {
        for (const auto& draw : draws()) {
            if (draw.source == rect<int32_t>(0, 0, 8, 6)) {
                return draw.destination.UpperLeftCorner;
            }
        }
        ADD_FAILURE() << "no image drawn";
        return vantor::core::vector2d<float>();
    };
    // Finds the highest point of the caption: the smallest Y among textured draws that are not the
    // picture. Draws with an empty source, such as plain filled panes, are skipped.
    const auto captionTop = [&]() {
        float top = 1e9f;
        for (const auto& draw : draws()) {
            if (draw.source.getWidth() > 0 && draw.source != rect<int32_t>(0, 0, 8, 6)) {
                top = std::min(top, draw.destination.UpperLeftCorner.Y);
            }
        }
        return top;
    };
    draws().clear();
    button->draw();
    // Half of the 8 by 6 picture is (4, 3), and (35, 25) - (4, 3) = (31, 22).
    EXPECT_EQ(imageDraw(), vantor::core::vector2d<float>(31, 22)) << "centred on (35, 25)";
    const float releasedTop = captionTop();

    button->setPressed(true);
    draws().clear();
    button->draw();
    // Pressing shifts the picture by one pixel on both axes, from (31, 22) to (32, 23).
    EXPECT_EQ(imageDraw(), vantor::core::vector2d<float>(32, 23)) << "the same picture pushed in";
    EXPECT_GT(captionTop(), releasedTop) << "the caption moves down with the press";

    button->setPressed(false);
    button->setEnabled(false);
    draws().clear();
    button->draw();
    bool gray = false;
    for (const auto& draw : draws()) {
        // The width test keeps untextured panes out, so a pane that happens to use the same grey
        // cannot satisfy the check.
        gray = gray || (draw.source.getWidth() > 0 && draw.colors[0] == skin->getColor(EGDC_GRAY_TEXT));
    }
    EXPECT_TRUE(gray) << "a disabled caption is grey";

    // A second image keeps the pressed one; a rectangle past its corner reads as the whole texture.
    const Ptr<vantor::io::CAttributes> attributes = new vantor::io::CAttributes;
    button->serializeAttributes(attributes.get(), nullptr);
    EXPECT_FALSE(attributes->contains("Pressed")) << "only a push button writes its state";
    attributes->setRect("ImageRect", {5, 5, 1, 1});
    // The copy starts as a bare 1 by 1 button without picture or caption, so the picture found
    // below must have come from the attributes.
    const Ptr<IGUIButton> copy = gui.environment->addButton({0, 0, 1, 1});
    copy->deserializeAttributes(attributes.get(), nullptr);
    copy->setDrawBorder(false);
    draws().clear();
    copy->draw();
    bool whole = false;
    for (const auto& draw : draws()) {
        whole = whole || draw.source == rect<int32_t>(0, 0, 8, 6);
    }
    EXPECT_TRUE(whole);
}

// The counterpart of the plain button above, whose attributes must lack "Pressed". The copy is
// made as an ordinary released button, so both flags at the end have to come from the attributes.
TEST_F(CGUIButtonTest, APushButtonWritesItsState) {
    const Ptr<IGUIButton> button = gui.environment->addButton({10, 10, 60, 40}, parent);
    button->setIsPushButton(true);
    button->setPressed(true);
    const Ptr<vantor::io::CAttributes> attributes = new vantor::io::CAttributes;
    button->serializeAttributes(attributes.get(), nullptr);
    EXPECT_TRUE(attributes->getBool("Pressed"));
    const Ptr<IGUIButton> copy = gui.environment->addButton({0, 0, 1, 1});
    copy->deserializeAttributes(attributes.get(), nullptr);
    EXPECT_TRUE(copy->isPushButton());
    EXPECT_TRUE(copy->isPressed());
}

TEST_F(CGUIButtonTest, AButtonRemovedByItsOwnClickHandlerIsSafe) {
    // A raw pointer on purpose: a Ptr held by the test would keep the button alive through its own
    // removal, and the case would no longer be exercised.
    IGUIButton* button = gui.environment->addButton({10, 10, 60, 40}, parent).get(); // the parent holds it
    // Runs while the button is still inside its handling of the release, so remove() drops the
    // parent's reference in the middle of that call.
    parent->onEvent = [button](RecordingElement& self) {
        if (!self.guiEvents.empty() && self.guiEvents.back().kind == GUI_EVENT_BUTTON_CLICKED) {
            button->remove();
        }
    };
    CoreEvent::DataType press = pointerEvent(CoreEvent::IET_MOUSE_BTN_DOWN, 20, 20);
    CoreEvent::DataType release = pointerEvent(CoreEvent::IET_MOUSE_BTN_UP, 20, 20);
    // Sent through the environment rather than play(), so its dispatch also has to cope with the
    // button vanishing during the release.
    gui.environment->OnEvent(press);
    gui.environment->OnEvent(release);
    // The handler holds the address of a button that has been removed, so it is taken off before
    // any later event can reach it.
    parent->onEvent = nullptr;
    EXPECT_EQ(count(GUI_EVENT_BUTTON_CLICKED), 1);
    EXPECT_TRUE(parent->getChildren().empty());
}

TEST_F(CGUIButtonTest, CheckBoxesToggleOnReleaseInside) {
    constexpr int32_t kSpace = CGUIButton::kSpaceKey;
    struct Case {
        const char* what;
        std::vector<SStep> steps;
        bool checked;
    };
    const Case cases[] = {
        {"clicked", {down(20, 20), up(20, 20)}, true},
        {"released outside", {down(20, 20), up(150, 150)}, false},
        {"Space pressed and released", {press(kSpace), release(kSpace)}, true},
        {"Space pressed, Escape, Space released",
         {press(kSpace), press(CGUIButton::kEscapeKey), release(kSpace)},
         false},
    };
    // Each case gets a new unchecked box. One toggle makes one change event, so the expected state
    // also gives the expected count: 1 when checked, 0 when not.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        parent->guiEvents.clear();
        const Ptr<IGUICheckBox> box = gui.environment->addCheckBox(false, {10, 10, 100, 40}, parent);
        play(*box, c.steps);
        EXPECT_EQ(box->isChecked(), c.checked);
        EXPECT_EQ(count(GUI_EVENT_CHECKBOX_CHANGED), c.checked ? 1 : 0);
        box->remove();
    }
}

TEST_F(CGUIButtonTest, CheckBoxesDrawTheBoxTheMarkAndTheCaption) {
    const Ptr<IGUISkin> skin = gui.environment->getSkin();
    const Ptr<IGUICheckBox> box = gui.environment->addCheckBox(true, {10, 10, 100, 40}, parent, -1, L"On");
    draws().clear();
    box->draw();
    const int32_t side = skin->getSize(EGDS_CHECK_BOX_WIDTH);
    bool face = false;
    float captionLeft = 1e9f;
    int textured = 0;
    for (const auto& draw : draws()) {
        face =
            face || (draw.destination.UpperLeftCorner.X >= 10 && draw.colors[0] == skin->getColor(EGDC_ACTIVE_CAPTION));
        if (draw.source.getWidth() > 0) {
            ++textured;
            // The check mark is drawn inside the box, left of 10 + side, so textured draws from
            // that edge on are letters. The smallest X among them is where the caption begins.
            if (draw.destination.UpperLeftCorner.X >= static_cast<float>(10 + side)) {
                captionLeft = std::min(captionLeft, draw.destination.UpperLeftCorner.X);
            }
        }
    }
    EXPECT_TRUE(face);
    EXPECT_EQ(textured, 3) << "the check mark and two letters";
    // The control starts at 10, the box takes side pixels, and a gap of 5 follows before the first
    // letter.
    EXPECT_EQ(captionLeft, static_cast<float>(10 + side + 5));

    const Ptr<vantor::io::CAttributes> attributes = new vantor::io::CAttributes;
    box->serializeAttributes(attributes.get(), nullptr);
    // Fixes the place as well as the name: "Checked" has to be the last attribute written.
    EXPECT_STREQ(attributes->getNameAt(attributes->getCount() - 1), "Checked");
    // Created unchecked, so a true state at the end can come just from the attributes.
    const Ptr<IGUICheckBox> copy = gui.environment->addCheckBox(false, {0, 0, 1, 1});
    copy->deserializeAttributes(attributes.get(), nullptr);
    EXPECT_TRUE(copy->isChecked());
}

} // namespace
