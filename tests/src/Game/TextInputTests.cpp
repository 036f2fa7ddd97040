// The text input overlay: typed text (from the input script's "type" step) reaches the game's copy,
// only accepted name characters that fit are kept, return ends the input, and a password stays out of
// the log.

#include "Game/GameDelegate.h"
#include "Game/GameDelegateServices.h"
#include "Game/TextInput.h"
#include "HUD/NameCharacters.h"

#include "platform/app/NSRunLoop.h"
#include "platform/app/RunLoopClock.h"
#include "platform/app/UIApplication.h"
#include "platform/app/UIScreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

class TextInputTest : public ::testing::Test {
protected:
    // The clock is switched before the application is made and switched back only after it is
    // destroyed, so the application's whole life runs on virtual time.
    void SetUp() override {
        platform::app::RunLoopClock::useVirtualTime();
        application = std::make_unique<platform::app::UIApplication>(std::make_unique<GameDelegate>(),
                                                                     platform::app::RunSettings{});
    }
    void TearDown() override {
        // Skipped when the fixture's handle holds no field, as in the placement test, which uses
        // handles of its own. The order is remove, one run loop pass, then release.
        if (handle.textInput) {
            RemoveTextInput(handle);
            RunMainLoop();
            ReleaseTextInput(handle);
        }
        application.reset();
        ResetGameDelegateServices();
        platform::app::RunLoopClock::useSystemTime();
    }

    // Runs a single pass at the clock's present time. Creating, enabling and removing through the
    // handle are each followed by a pass before the tests go on.
    void RunMainLoop() { platform::app::NSRunLoop::currentRunLoop().runOnce(platform::app::RunLoopClock::now()); }

    // A name field of the size, set up and being edited.
    platform::app::UITextField& Open(const char* initial, uint32_t size, bool password = false) {
        CreateTextInput(handle, initial, size, 100, 50, 200, 30, password, 3, 960, 640, 0.0f);
        RunMainLoop();
        platform::app::UITextField* field = handle.textInput->textField();
        EXPECT_NE(field, nullptr);
        EnableTextInput(handle);
        RunMainLoop();
        field->becomeFirstResponder();
        return *field;
    }

    // The 64 bytes are well above the field size of 17 used here, so any shortening a test sees
    // comes from the field and not from this copy.
    std::string GameText() const {
        char buffer[64] = {};
        GetTextInputText(handle, buffer, sizeof(buffer));
        return buffer;
    }

    std::unique_ptr<platform::app::UIApplication> application;
    TextInputHandle handle;
};

TEST(NameCharacters, AreLettersDigitsAndAFewMarksBelow256) {
    for (const uint32_t code : {uint32_t('A'), uint32_t('z'), uint32_t('0'), uint32_t(' '), uint32_t('_'),
                                uint32_t('\''), uint32_t('-'), uint32_t('.'), uint32_t('@')}) {
        EXPECT_TRUE(IsNameCharacter(code)) << code;
    }
    // 0xE9 is a letter below 256 and still refused. 0x141 has the low byte 0x41, the code of 'A',
    // so a check that narrowed the code to a byte would wrongly accept it.
    for (const uint32_t code : {uint32_t('!'), uint32_t('/'), uint32_t(0xE9), uint32_t(0x141), uint32_t(0)}) {
        EXPECT_FALSE(IsNameCharacter(code)) << code;
    }
}

TEST_F(TextInputTest, TypedNameCharactersReachTheGameAndOthersVanishFromTheField) {
    platform::app::UITextField& field = Open("Al", 17);
    EXPECT_EQ(field.text(), "Al") << "the game's buffer is the field's first text";
    // The bytes C3 A9 are one UTF-8 character, U+00E9. It and the '!' are dropped, so "Al" gains
    // "ex ", then "_9".
    application->typeText("ex \xC3\xA9!_9");
    EXPECT_EQ(field.text(), "Alex _9");
    EXPECT_EQ(GameText(), "Alex _9");
    EXPECT_FALSE(IsTextInputDone(handle));
    // The doubled backslashes hand typeText the two-character marks \b and \n, which it takes as
    // backspace and return: the first removes the 9, the second ends the input.
    application->typeText("\\b\\n");
    EXPECT_EQ(GameText(), "Alex _");
    EXPECT_TRUE(IsTextInputDone(handle));
    EXPECT_FALSE(field.isEditing()) << "return dismisses the keyboard";
}

// The size of 17 counts the terminating zero, so 16 characters fit: a to p stay and q to t are
// cut. An overlong paste is shortened, not refused whole.
TEST_F(TextInputTest, APasteLongerThanTheBufferKeepsWhatFits) {
    platform::app::UITextField& field = Open("", 17);
    field.insertText("abcdefghijklmnopqrst"); // 20 characters at once
    EXPECT_EQ(GameText(), "abcdefghijklmnop");
    EXPECT_EQ(field.text(), "abcdefghijklmnop");
}

TEST_F(TextInputTest, ReturnOnAnEmptyFieldEndsWithAnEmptyText) {
    Open("", 17);
    application->typeText("\\n");
    // Being done is told apart from having text, so a caller must ask for the flag and not wait
    // for a non-empty name.
    EXPECT_TRUE(IsTextInputDone(handle));
    EXPECT_EQ(GameText(), "");
}

TEST_F(TextInputTest, ThePasswordIsNeverLogged) {
    Open("", 17, true);
    EXPECT_TRUE(handle.textInput->textField()->isSecureTextEntry());
    // Both streams are captured from before the typing until after the release, so a line written
    // while the field is taken down is checked too.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    application->typeText("s3cret\\n");
    RemoveTextInput(handle);
    RunMainLoop();
    ReleaseTextInput(handle);
    const std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("s3cret"), std::string::npos) << log;
    // The count leaves out the return: "s3cret" has 6 characters. Finding this line also proves
    // that the capture saw the typing, so the missing password is not just an empty log.
    EXPECT_NE(log.find("typed 6 characters"), std::string::npos) << log;
}

// In landscape the field's centre is (100 + 200 / 2, 50 + 30 / 2) = (200, 65). On the 320 x 480
// portrait screen, orientation 3 puts it at (320 - 65, 200) = (255, 200) with a quarter turn, and
// orientation 4 at (65, 480 - 200) = (65, 280) with the opposite turn.
TEST_F(TextInputTest, TheFieldIsPlacedAndTurnedForTheLandscapeOrientation) {
    const platform::app::CGRect screen = platform::app::UIScreen::mainScreen().bounds(); // 320 x 480 points
    const struct {
        int32_t orientation;
        float centerX, centerY, angle;
    } cases[] = {
        {3, screen.width - 50 - 15, 100 + 100, 1.570796f},
        {4, 50 + 15, screen.height - 100 - 100, -1.570796f},
    };
    for (const auto& c : cases) {
        TextInputHandle input;
        CreateTextInput(input, "", 17, 100, 50, 200, 30, false, c.orientation, 960, 640, 0.0f);
        RunMainLoop();
        const platform::app::UITextField& field = *input.textInput->textField();
        EXPECT_FLOAT_EQ(field.center().x, c.centerX) << c.orientation;
        EXPECT_FLOAT_EQ(field.center().y, c.centerY) << c.orientation;
        EXPECT_NEAR(field.transform().angle(), c.angle, 1e-5) << c.orientation;
        // Removing twice: the second finds nothing to do.
        input.textInput->Remove();
        input.textInput->Remove();
        // No run loop pass comes between the removal and this check, so Remove has to detach the
        // field within the call itself.
        EXPECT_EQ(field.superview(), nullptr);
    }
}

} // namespace
