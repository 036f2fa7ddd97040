// Alerts answered by the input script or by their default button, push notifications and their
// registration, and the links handed to the system.

#include "platform/app/InputScript.h"
#include "platform/app/RunLoopClock.h"
#include "platform/app/UIAlertView.h"
#include "platform/app/UIApplication.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace platform::app;

// Records the answers of its alerts and the push callbacks.
class AlertDelegate : public UIApplicationDelegate, public UIAlertViewDelegate {
public:
    // Kept as title and index: "first:1" is the second button of the alert titled first. Index 0
    // is the cancel button given to create, and the other buttons follow from 1.
    void alertViewClickedButtonAtIndex(UIAlertView& alert, int buttonIndex) override {
        answers.push_back(alert.title() + ":" + std::to_string(buttonIndex));
    }
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(UIApplication&,
                                                                     const std::vector<uint8_t>& bytes) override {
        token = bytes;
        registered = true;
    }
    void applicationDidFailToRegisterForRemoteNotificationsWithError(UIApplication&, const NSError& error) override {
        failure = error.description;
    }
    void applicationDidReceiveRemoteNotification(UIApplication&, const NotificationPayload& payload) override {
        notifications.push_back(payload.valueForKey("aps.alert.body"));
        // A notification raises an alert, as the game's delegate does.
        UIAlertView::create(payload.valueForKey("type"), "", this, "Ignore", {"Play"})->show();
    }

    // In the order the alerts were answered, which the tests compare as a whole.
    std::vector<std::string> answers;
    std::vector<std::string> notifications;
    std::vector<uint8_t> token;
    // Set only by the success callback, while failure gets its text only from the failing one, so
    // a test can tell which of the two came.
    bool registered = false;
    std::string failure;
};

// Runs each test under virtual time. The visible alerts are reached through a static list, so
// TearDown dismisses what a test left up, such as an alert without buttons, before the next test
// counts them.
class AlertTest : public ::testing::Test {
protected:
    void SetUp() override { RunLoopClock::useVirtualTime(); }
    void TearDown() override {
        UIAlertView::dismissAll();
        RunLoopClock::useSystemTime();
    }

    RunSettings Settings(std::vector<const char*> arguments) {
        // The parser takes its arguments as main gets them, with the program's name first.
        arguments.insert(arguments.begin(), "test");
        RunSettings settings;
        std::string error;
        // A refused option fails the test here, but the settings are still returned and the test
        // goes on.
        EXPECT_TRUE(ParseRunSettings(static_cast<int>(arguments.size()), arguments.data(), settings, error)) << error;
        return settings;
    }
};

TEST(NotificationPayload, ItemsAreKeyValuePairsWithQuotedBlanks) {
    NotificationPayload payload;
    std::string error;
    ASSERT_TRUE(ParseNotificationPayload(
        "type=play fromPRX=1457 \"aps.alert.body=Ann wants to play\" button_play=\"Go!\"", payload, error))
        << error;
    EXPECT_EQ(payload.valueForKey("type"), "play");
    // Quotes may enclose a whole item, as here, or only its value, as for button_play; either way
    // they are not part of the result.
    EXPECT_EQ(payload.valueForKey("aps.alert.body"), "Ann wants to play");
    EXPECT_EQ(payload.valueForKey("button_play"), "Go!");
    EXPECT_EQ(payload.find("username"), nullptr);
    // Refused are an item without an equals sign, one with an empty key, and one whose quote is
    // never closed.
    for (const char* bad : {"type", "=play", "type=\"open"}) {
        EXPECT_FALSE(ParseNotificationPayload(bad, payload, error)) << bad;
    }
}

TEST(InputScript, NotificationAndAlertStepsKeepTheRestOfTheirLine) {
    std::vector<InputStep> steps;
    std::string error;
    ASSERT_TRUE(ParseInputScript("5 notification type=xpmcode xpmcode=ABCD \"aps.alert.body=New game\"\n"
                                 "6 alert Play now\n",
                                 steps, error))
        << error;
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].action, InputAction::Notification);
    EXPECT_EQ(steps[0].payload.valueForKey("xpmcode"), "ABCD");
    EXPECT_EQ(steps[1].action, InputAction::AlertAnswer);
    // The answer is the rest of the line, so a button title with blanks needs no quotes here.
    EXPECT_EQ(steps[1].answer, "Play now");
    // Both actions need something after their name; a bare one makes the script invalid.
    EXPECT_FALSE(ParseInputScript("5 notification\n", steps, error));
    EXPECT_FALSE(ParseInputScript("5 alert\n", steps, error));
}

TEST_F(AlertTest, ScriptedAnswersPressTheNamedButtonAndOthersTakeTheDefault) {
    RunSettings settings = Settings({"--frames", "0"});
    std::string error;
    // The first answer names its button by title, the second by index.
    ASSERT_TRUE(ParseInputScript("0 alert Play\n0 alert 0\n", settings.input, error)) << error;
    auto delegate = std::make_unique<AlertDelegate>();
    // Taken before the delegate is moved into the application, which owns it from then on; the
    // reference holds as long as the application lives.
    AlertDelegate& recorded = *delegate;
    UIApplication application(std::move(delegate), settings);
    ASSERT_TRUE(application.launch());

    // Two answers of the script wait for their alerts; the third alert finds none to come.
    for (const char* title : {"first", "second", "third"}) {
        UIAlertView::create(title, "", &recorded, "Ignore", {"Play"})->show();
    }
    UIAlertView::create("busy", "", &recorded, "")->show(); // no button: it stays up
    application.run();
    // The first alert takes "Play", which is index 1, and the second takes 0. No answer is left
    // for the third, so its default button, index 0, is pressed.
    EXPECT_EQ(recorded.answers, (std::vector<std::string>{"first:1", "second:0", "third:0"}));
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(UIAlertView::visibleAlerts()[0]->title(), "busy");
}

TEST_F(AlertTest, AnAlertWaitsWhileTheScriptStillHasAnAnswerToCome) {
    auto delegate = std::make_unique<AlertDelegate>();
    AlertDelegate& recorded = *delegate;
    RunSettings settings;
    std::string error;
    ASSERT_TRUE(ParseInputScript("50 alert 1\n", settings.input, error));
    UIApplication application(std::move(delegate), settings);
    ASSERT_TRUE(application.launch());
    const auto alert = UIAlertView::create("wait", "", &recorded, "No", {"Yes"});
    alert->show();
    // Without the pending answer this pass would press the default button and record "wait:0".
    application.runOnce(RunLoopClock::now());
    EXPECT_TRUE(alert->isVisible());
    EXPECT_TRUE(recorded.answers.empty());
    // Hands the step over directly, without running the loop until the script reaches it.
    application.perform(settings.input[0]);
    EXPECT_FALSE(alert->isVisible());
    EXPECT_EQ(recorded.answers, std::vector<std::string>{"wait:1"});
}

TEST_F(AlertTest, RegistrationGivesTheTokenOfTheRunOrFails) {
    // The application and its delegate are built anew for each round, so the second starts with
    // nothing recorded.
    for (const bool withToken : {true, false}) {
        RunSettings settings = withToken ? Settings({"--push-token", "00ff10Ab"}) : RunSettings{};
        auto delegate = std::make_unique<AlertDelegate>();
        AlertDelegate& recorded = *delegate;
        UIApplication application(std::move(delegate), settings);
        ASSERT_TRUE(application.launch());
        application.registerForRemoteNotificationTypes(7);
        EXPECT_FALSE(recorded.registered) << "answered later, by the run loop";
        application.runOnce(RunLoopClock::now());
        EXPECT_EQ(recorded.registered, withToken);
        if (withToken) {
            // Two hex digits make one byte, in either case: "00ff10Ab" gives 00, FF, 10 and AB.
            // The leading zero byte must not end the token early.
            EXPECT_EQ(recorded.token, (std::vector<uint8_t>{0x00, 0xFF, 0x10, 0xAB}));
        } else {
            EXPECT_FALSE(recorded.failure.empty());
        }
        // The requested types are kept whether or not registration succeeded.
        EXPECT_EQ(application.enabledRemoteNotificationTypes(), 7);
    }
}

TEST_F(AlertTest, LaunchNotificationAndPushTokenOptionsAreChecked) {
    // The whole payload is a single argument, with the blank between its items inside it.
    RunSettings settings = Settings({"--launch-notification", "type=play username=Ann"});
    ASSERT_TRUE(settings.launchNotification.has_value());
    EXPECT_EQ(settings.launchNotification->valueForKey("username"), "Ann");
    // Three digits do not make whole bytes, z is no hex digit, and x is an item without an equals
    // sign.
    for (std::vector<const char*> bad : std::vector<std::vector<const char*>>{
             {"test", "--push-token", "abc"}, {"test", "--push-token", "zz"}, {"test", "--launch-notification", "x"}}) {
        RunSettings refused;
        std::string error;
        EXPECT_FALSE(ParseRunSettings(static_cast<int>(bad.size()), bad.data(), refused, error)) << bad[2];
    }
}

TEST_F(AlertTest, ScriptedNotificationsReachTheDelegateAndOpenedLinksAreKept) {
    auto delegate = std::make_unique<AlertDelegate>();
    AlertDelegate& recorded = *delegate;
    UIApplication application(std::move(delegate), RunSettings{});
    ASSERT_TRUE(application.launch());
    InputStep step;
    step.action = InputAction::Notification;
    step.payload.setValue("aps.alert.body", "hello");
    // No loop pass follows, so the delegate has to be called before perform returns. It also
    // raises an alert, which TearDown dismisses.
    application.perform(step);
    EXPECT_EQ(recorded.notifications, std::vector<std::string>{"hello"});

    EXPECT_TRUE(application.openURL("https://example.com/page"));
    EXPECT_FALSE(application.openURL(""));
    // Only the accepted link is kept; the refused empty one leaves no entry.
    EXPECT_EQ(application.openedURLs(), std::vector<std::string>{"https://example.com/page"});
}

} // namespace
