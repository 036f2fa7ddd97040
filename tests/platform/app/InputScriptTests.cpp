/*
 * Checks the input script from its text to its effects. The first tests give text to
 * ParseInputScript and look at the steps or the error that come back. Later ones carry steps out,
 * directly through UIApplication::perform or at their frames while a second thread reports the
 * program's frames with countFrame, and read the result from a recording view, a hook, or the
 * audio session and music player. The clock and the script hooks outlive a test, so the tests that
 * change them put them back. The last test looks at the run loop alone.
 */
#include "platform/app/InputScript.h"
#include "platform/app/NSRunLoop.h"
#include "platform/app/NSTimer.h"
#include "platform/app/RunLoopClock.h"
#include "platform/app/ScriptControlHook.h"
#include "platform/app/UIAlertView.h"
#include "platform/app/UIApplication.h"
#include "platform/app/UITextField.h"
#include "platform/app/UIView.h"
#include "platform/app/VirtualClockHold.h"
#include "platform/audio/AudioSession.h"
#include "platform/media/MPMusicPlayerController.h"
#include "platform/motion/CMMotionManager.h"
#include "platform/net/NotificationCenter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace platform::app;
using ::testing::ElementsAre;

TEST(InputScript, StepsAreReadInFrameOrderAndAStepOutOfOrderIsRefused) {
    std::vector<InputStep> steps;
    std::string error;
    ASSERT_TRUE(ParseInputScript("# a comment\n"
                                 "3 touch-began 2 10.5 20   # trailing comment\n"
                                 "\n"
                                 "3 motion 0.1 0.2 0.3\n"
                                 "7 screen-connect 640x480,1280x720\n"
                                 "12 resign\n",
                                 steps, error))
        << error;
    // The text has six lines but gives four steps: the comment line and the blank line give none,
    // and the comment behind the touch is cut off.
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[0].frame, 3u);
    EXPECT_EQ(steps[0].action, InputAction::TouchBegan);
    // The finger has a field of its own, so X and Y start at values[0]. A motion step has no
    // finger and fills values[0] to values[2].
    EXPECT_EQ(steps[0].finger, 2);
    EXPECT_DOUBLE_EQ(steps[0].values[0], 10.5);
    EXPECT_DOUBLE_EQ(steps[0].values[1], 20.0);
    EXPECT_EQ(steps[1].action, InputAction::Motion) << "steps of one frame keep their order";
    EXPECT_DOUBLE_EQ(steps[1].values[2], 0.3);
    EXPECT_EQ(steps[2].action, InputAction::ScreenConnect);
    ASSERT_EQ(steps[2].modes.size(), 2u);
    EXPECT_EQ(steps[2].modes[1].width, 1280.0f);
    EXPECT_EQ(steps[3].action, InputAction::ResignActive);

    // As --lifecycle does, a step before the one ahead of it is refused: most likely a mistake.
    EXPECT_FALSE(ParseInputScript("12 resign\n# then\n3 active\n", steps, error));
    EXPECT_EQ(error, "input script line 3 is out of frame order: its frame 3 comes before frame 12 of line 1");
    EXPECT_EQ(steps.size(), 4u) << "a refused script leaves the steps as they were";
}

TEST(InputScript, ControlLinesCarryTheirNameAndPoint) {
    std::vector<InputStep> steps;
    std::string error;
    ASSERT_TRUE(ParseInputScript("4 control move 0 -1\n4 control fire\n9 control look-release\n", steps, error))
        << error;
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].action, InputAction::Control);
    // The control's name travels in answer, the same field that holds paths and file names for
    // other actions. The point goes to values and may be left out by controls that need none, such
    // as fire.
    EXPECT_EQ(steps[0].answer, "move");
    EXPECT_DOUBLE_EQ(steps[0].values[1], -1.0);
    EXPECT_EQ(steps[1].answer, "fire");
    EXPECT_EQ(steps[2].frame, 9u);
    EXPECT_EQ(steps[2].answer, "look-release");
}

TEST(InputScript, ViewStepsTapAPointFollowAPathOrDumpToAFile) {
    std::vector<InputStep> steps;
    std::string error;
    ASSERT_TRUE(ParseInputScript(
        "3 view-tap 40 455\n5 view-link /kelvo/account/signal-upload\n6 view-dump temp/a b.txt\n", steps, error))
        << error;
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].action, InputAction::ViewTap);
    EXPECT_DOUBLE_EQ(steps[0].values[0], 40.0);
    EXPECT_DOUBLE_EQ(steps[0].values[1], 455.0);
    EXPECT_EQ(steps[1].action, InputAction::ViewLink);
    EXPECT_EQ(steps[1].answer, "/kelvo/account/signal-upload");
    EXPECT_EQ(steps[2].action, InputAction::ViewDump);
    // The file name is the rest of the line, so the space in it does not end the argument.
    EXPECT_EQ(steps[2].answer, "temp/a b.txt");
    // These lines lack a coordinate, the slash a path must start with, the path itself and the
    // file name, in that order.
    for (const char* refused : {"1 view-tap 4\n", "1 view-link kelvo/home\n", "1 view-link\n", "1 view-dump\n"}) {
        EXPECT_FALSE(ParseInputScript(refused, steps, error)) << refused;
    }
}

TEST(InputScript, ViewCloseLinesNameTheCrossPromotionOrTheSocialView) {
    std::vector<InputStep> steps;
    std::string error;
    ASSERT_TRUE(ParseInputScript("4 view-close xpm\n7 view-close social\n", steps, error)) << error;
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].action, InputAction::ViewClose);
    EXPECT_EQ(steps[0].answer, "xpm");
    EXPECT_EQ(steps[1].frame, 7u);
    EXPECT_EQ(steps[1].answer, "social");
}

TEST(InputScript, AudioInterruptionAndMusicLinesCarryWhatHappens) {
    std::vector<InputStep> steps;
    std::string error;
    ASSERT_TRUE(ParseInputScript("200 audio-interruption begin\n260 audio-interruption end\n270 music playing\n"
                                 "271 music song 42\n272 music library\n273 music stopped\n",
                                 steps, error))
        << error;
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_EQ(steps[0].action, InputAction::AudioInterruption);
    EXPECT_EQ(steps[0].answer, "begin");
    EXPECT_EQ(steps[1].answer, "end");
    EXPECT_EQ(steps[2].action, InputAction::Music);
    EXPECT_EQ(steps[2].answer, "playing");
    EXPECT_EQ(steps[3].answer, "song");
    // The song's number is held as a double in values[0], while answer keeps the word that says
    // which kind of music step it is.
    EXPECT_DOUBLE_EQ(steps[3].values[0], 42.0);
    EXPECT_EQ(steps[4].answer, "library");
    EXPECT_EQ(steps[5].answer, "stopped");
}

TEST(InputScript, MalformedLinesAreRefusedWithTheirLineNumberAndWhatIsWrong) {
    const struct {
        const char* line;
        const char* reason;
    } bad[] = {
        {"x resign", "a step starts with its frame, a number from 0"},
        {"-1 resign", "a step starts with its frame, a number from 0"},
        {"3", "the frame has no action"},
        {"3 fly", "\"fly\" is no action"},
        {"3 touch-began 1 10", "touch-began takes FINGER X Y"},
        {"3 motion 1 2", "motion takes ROLL PITCH YAW"},
        {"3 resign now", "\"now\" follows the step (resign takes nothing)"},
        {"3 orientation 9", "orientation takes N (0 to 6)"},
        {"3 screen-connect", "screen-connect takes WxH[,WxH...] (1 to 65535 pixels)"},
        {"3 screen-connect 0x480", "screen-connect takes WxH[,WxH...] (1 to 65535 pixels)"},
        {"3 screen-connect 640x480,", "screen-connect takes WxH[,WxH...] (1 to 65535 pixels)"},
        {"3 screen-connect 70000x10", "screen-connect takes WxH[,WxH...] (1 to 65535 pixels)"},
        {"3 control", "control takes NAME [X Y]"},
        {"3 control walk", "\"walk\" is no control (move, move-release, look, "},
        {"3 control move 0.5", "move takes X Y"},
        {"3 control fire 1 2", "\"1\" follows the step (control takes NAME [X Y])"},
        {"3 wait", "wait takes play"},
        {"3 wait match", "wait takes play"},
        {"3 wait play now", "\"now\" follows the step (wait takes play|screen ID)"},
        {"3 wait screen", "wait takes play|screen ID"},
        {"3 wait screen front", "wait takes play|screen ID"},
        {"3 wait screen -4", "wait takes play|screen ID"},
        {"3 wait screen 3000000000", "wait takes play|screen ID"},
        {"3 wait screen 8110 now", "\"now\" follows the step (wait takes play|screen ID)"},
        {"3 picture", "picture takes FILE"},
        {"3 alert", "alert takes BUTTON"},
        {"3 view-close", "view-close takes xpm|social"},
        {"3 view-close store", "view-close takes xpm|social"},
        {"3 view-close xpm now", "\"now\" follows the step (view-close takes xpm|social)"},
        {"3 audio-interruption", "audio-interruption takes begin|end"},
        {"3 audio-interruption start", "audio-interruption takes begin|end"},
        {"3 music", "music takes playing|paused|stopped|song ID|library"},
        {"3 music louder", "music takes playing|paused|stopped|song ID|library"},
        {"3 music song", "music takes playing|paused|stopped|song ID|library"},
        {"3 music song -4", "music takes playing|paused|stopped|song ID|library"},
        {"3 music playing now", "\"now\" follows the step (music takes playing|paused|stopped|song ID|library)"},
    };
    // Each bad line is placed second, behind a good step. That proves the line number in the
    // error, and that the good step read before the failure does not reach the caller's list.
    for (const auto& entry : bad) {
        // The list starts with one default step, so a parser that cleared it or added to it before
        // failing would change the size from 1.
        std::vector<InputStep> steps{InputStep{}};
        std::string error;
        EXPECT_FALSE(ParseInputScript(std::string("1 active\n") + entry.line + "\n", steps, error)) << entry.line;
        EXPECT_EQ(error.rfind("input script line 2 is not understood (", 0), 0u) << error;
        EXPECT_NE(error.find(entry.reason), std::string::npos) << error;
        EXPECT_NE(error.find(std::string("): ") + entry.line), std::string::npos) << error;
        EXPECT_EQ(steps.size(), 1u) << "a refused script leaves the steps as they were";
    }
}

// A view that records the touches it gets.
class TouchView : public UIView {
public:
    void touchesBegan(const UITouchSet& touches, const UIEvent*) override { Record("began", touches); }
    void touchesMoved(const UITouchSet& touches, const UIEvent*) override { Record("moved", touches); }
    void touchesEnded(const UITouchSet& touches, const UIEvent*) override { Record("ended", touches); }
    void touchesCancelled(const UITouchSet& touches, const UIEvent*) override { Record("cancelled", touches); }

    // One entry for a touch, as "began 10,50": the kind, then the point in this view's own
    // coordinates with the fractions cut off.
    std::vector<std::string> calls;
    // Runs parallel to calls: identities[i] is the touch object behind calls[i]. The tests compare
    // these pointers to see whether a finger keeps its object.
    std::vector<const UITouch*> identities;
    std::function<void()> onTouch; // called at each touch, before it is recorded

private:
    void Record(const char* kind, const UITouchSet& touches) {
        // The callback comes first so that a test can note frame counts as they stand at the
        // moment of the touch. It runs once for a call, however many touches the set holds.
        if (onTouch) {
            onTouch();
        }
        for (const UITouch* touch : touches) {
            // Asking for the point relative to this view shifts it by the view's origin: with the
            // view at y = 100, a touch at (10, 150) in the window is recorded as 10,50.
            const CGPoint point = touch->locationInView(this);
            calls.push_back(std::string(kind) + " " + std::to_string(static_cast<int>(point.x)) + "," +
                            std::to_string(static_cast<int>(point.y)));
            identities.push_back(touch);
        }
    }
};

// Gives a test virtual time, a key window of 320 x 480 and a recording view that covers it from y
// = 100 down. Steps that a test carries out through a second UIApplication still arrive at this
// window and view.
class ScriptedInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock is switched for the whole process, not for this fixture, which is why TearDown
        // has to switch it back.
        RunLoopClock::useVirtualTime();
        window = std::make_shared<UIWindow>();
        window->initWithFrame(CGRect{0, 0, 320, 480});
        view = std::make_shared<TouchView>();
        // The strip of 100 points left free above the view lets a test press the window without
        // pressing the view.
        view->initWithFrame(CGRect{0, 100, 320, 380});
        window->addSubview(view);
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        window.reset();
        UIScreen::resetScreens();
        RunLoopClock::useSystemTime();
    }

    UIApplication application{std::make_unique<UIApplicationDelegate>(), RunSettings{}};
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<TouchView> view;
};

TEST_F(ScriptedInputTest, AFingerGoesToTheViewItPressedUntilItIsLifted) {
    application.sendTouch(UITouchPhase::Began, 1, CGPoint{10, 150});
    application.sendTouch(UITouchPhase::Began, 2, CGPoint{20, 50}); // above the view: the window's
    application.sendTouch(UITouchPhase::Moved, 1, CGPoint{15, 20}); // followed outside the view
    application.sendTouch(UITouchPhase::Ended, 1, CGPoint{15, 20});
    application.sendTouch(UITouchPhase::Moved, 1, CGPoint{15, 20}); // lifted: nothing
    application.sendTouch(UITouchPhase::Began, 3, CGPoint{30, 200});
    application.sendTouch(UITouchPhase::Cancelled, 3, CGPoint{30, 200});
    // Finger 1 stays with the view after it leaves it, so its later points are still given
    // relative to the view: y = 20 becomes 20 - 100 = -80. Finger 2 is missing because it pressed
    // the window, and the move after the lift adds nothing.
    EXPECT_THAT(view->calls,
                ElementsAre("began 10,50", "moved 15,-80", "ended 15,-80", "began 30,100", "cancelled 30,100"));
    // The touch that ends is the same object as the one that began, so a view may recognise a
    // finger by its pointer.
    EXPECT_EQ(view->identities[0], view->identities[2]);
}

// A tap on a text field starts editing it, and the script's typing goes into the field tapped last; the view
// under the fields hears none of their touches. The fields are turned a quarter about their centres, as the game
// turns them for a landscape screen: side by side and upright, their unturned frames would overlap.
TEST_F(ScriptedInputTest, ATapOnATurnedTextFieldMakesItTheOneTyping) {
    std::shared_ptr<UITextField> fields[2];
    // Turned about its centre, a field of 150 x 26 becomes 26 wide and 150 high. The first covers
    // x 218 to 244 and the second x 178 to 204, both y 120 to 270. Unturned they would cover x 156
    // to 306 and x 116 to 266, and so overlap.
    for (int i = 0; i < 2; ++i) {
        fields[i] = std::make_shared<UITextField>();
        fields[i]->initWithFrame(CGRect{0, 0, 150, 26});
        fields[i]->setCenter(CGPoint{static_cast<float>(231 - 40 * i), 195});
        fields[i]->setTransform(CGAffineTransform::rotation(1.570796f));
        view->addSubview(fields[i]);
    }
    // Takes points in the view's coordinates, as the fields' centres are. Touches are sent in
    // window coordinates, and the view starts 100 points down, hence the added 100.
    const auto tap = [&](float x, float y) {
        application.sendTouch(UITouchPhase::Began, 1, CGPoint{x, y + 100});
        application.sendTouch(UITouchPhase::Ended, 1, CGPoint{x, y + 100});
    };
    // y = 140 is inside the turned field (120 to 270) but outside its unturned frame (182 to 208),
    // so the hit test has to apply the transform.
    tap(231, 140);
    EXPECT_EQ(UITextField::firstResponder(), fields[0].get());
    application.typeText("anna");
    tap(191, 250);
    EXPECT_EQ(UITextField::firstResponder(), fields[1].get()) << "the first field gave the keyboard up";
    application.typeText("pw");
    EXPECT_EQ(fields[0]->text(), "anna");
    EXPECT_EQ(fields[1]->text(), "pw");
    // Both taps went to fields, which lie on top of the view, so the view has heard of neither.
    EXPECT_TRUE(view->calls.empty());
    // Beside the turned field, inside its unturned frame: the view below takes the touch.
    fields[1]->resignFirstResponder();
    // x = 280 lies in the first field's unturned frame, which reaches to 306, but right of the
    // turned field, which ends at 244.
    tap(280, 195);
    EXPECT_EQ(UITextField::firstResponder(), nullptr);
    // The two calls are the press and the lift of this one tap.
    EXPECT_EQ(view->calls.size(), 2u);
    // A disabled field takes no editing.
    fields[0]->setEnabled(false);
    // The tap hits the middle of the first field, so a miss cannot be the reason that no field
    // starts editing.
    tap(231, 195);
    EXPECT_EQ(UITextField::firstResponder(), nullptr);
}

// Runs the application to its end while a game thread reports up to maxFrames frames one after the other.
void RunWithGameFrames(UIApplication& application, int maxFrames) {
    // Shared by both threads, hence atomic. It lets the program thread leave its loop early when
    // the application ends before maxFrames frames were reported.
    std::atomic<bool> stop{false};
    std::thread program([&] {
        for (int frame = 0; frame < maxFrames && !stop.load(); ++frame) {
            UIApplication::countFrame();
            std::this_thread::yield();
        }
    });
    // The run loop stays on the calling thread, as the main thread's does in the game, while the
    // frames come from the other one.
    application.run();
    // The flag must be set before the join, or the join would wait for the rest of the frames. The
    // join in turn must come before the return, because the thread holds references to stop and
    // maxFrames.
    stop.store(true);
    program.join();
}

TEST_F(ScriptedInputTest, ProgramFramesDriveTheScriptAndTheLimit) {
    RunSettings settings;
    settings.frames = 6;
    std::string error;
    ASSERT_TRUE(ParseInputScript("2 touch-began 1 10 150\n3 touch-ended 1 10 150\n", settings.input, error));
    UIApplication counted(std::make_unique<UIApplicationDelegate>(), settings);
    // From here the application's frames are those reported through countFrame. The thread that
    // reports them starts later, inside RunWithGameFrames.
    counted.useProgramFrames();
    // 20 frames are offered against a limit of 6, so the run is ended by the limit and not by a
    // lack of frames.
    RunWithGameFrames(counted, 20);
    EXPECT_TRUE(counted.isTerminated());
    EXPECT_GE(counted.frameCount(), 6u);
    EXPECT_THAT(view->calls, ElementsAre("began 10,50", "ended 10,50"));
}

// The program's frames wait at a step's frame until the script has carried the step out, also when they reach that
// frame while the script is busy with something else: here an alert that nobody answers, closed with its default
// button, during whose close the frames run on from 2 to the step's frame 4.
TEST_F(ScriptedInputTest, FramesThatReachAStepWhileTheScriptIsBusyWaitForIt) {
    RunSettings settings;
    settings.frames = 20;
    std::string error;
    ASSERT_TRUE(ParseInputScript("4 touch-began 1 10 150\n", settings.input, error)) << error;
    UIApplication counted(std::make_unique<UIApplicationDelegate>(), settings);
    counted.useProgramFrames();
    // The program thread reports frames until passed reaches this number, so the test decides how
    // far the frames may run: to 2 at first, then to 4 from inside the alert's callback.
    std::atomic<uint64_t> target{2};
    std::atomic<uint64_t> passed{0}; // frames the program thread has gone past
    std::atomic<bool> stop{false};
    std::thread program([&] {
        while (!stop.load()) {
            if (passed.load() < target.load()) {
                UIApplication::countFrame();
                // Counted after countFrame returns. While a frame is held back inside countFrame,
                // frameCount() already includes it and passed does not; the checks at the end rest
                // on that difference of one.
                ++passed;
            } else {
                std::this_thread::yield();
            }
        }
    });
    // Frames 1 and 2 must be over before the alert is shown, so that the frames stand still at 2
    // until the callback raises the target.
    while (passed.load() < 2) {
        std::this_thread::yield();
    }
    struct RunOn : UIAlertViewDelegate {
        void alertViewClickedButtonAtIndex(UIAlertView&, int) override {
            // Runs on the main thread while the alert closes, so the script cannot go on
            // meanwhile. The callback lets the frames run to 4 and waits until frame 4 is counted;
            // it must not wait for passed, which stays at 3 until the step is carried out.
            target.store(4);
            while (application.frameCount() < 4) {
                std::this_thread::yield();
            }
        }
        RunOn(std::atomic<uint64_t>& target, const UIApplication& application)
            : target(target), application(application) {}
        std::atomic<uint64_t>& target;
        const UIApplication& application;
    } runOn(target, counted);
    UIAlertView::create("busy", "", &runOn, "OK")->show();
    uint64_t passedAtTouch = 0;
    uint64_t frameAtTouch = 0;
    view->onTouch = [&] {
        passedAtTouch = passed.load();
        frameAtTouch = counted.frameCount();
    };
    // This one pass both closes the unanswered alert and carries out the step that became due
    // during the closing.
    counted.runOnce(RunLoopClock::now());
    stop.store(true);
    program.join();
    EXPECT_THAT(view->calls, ElementsAre("began 10,50"));
    EXPECT_EQ(frameAtTouch, 4u);
    // Frames 1 to 3 have returned and frame 4 is counted but still held, so passed is 3 at the
    // touch. A value of 4 would mean that the program went on before its input arrived.
    EXPECT_EQ(passedAtTouch, 3u) << "the frames went past the step's frame before it was carried out";
}

// A wait holds the script until the game's player is in play; the steps after it keep their distance to the wait's
// frame. A second wait already over moves nothing, and without a play hook a wait does not hold the script.
TEST_F(ScriptedInputTest, AWaitHoldsTheStepsAfterItUntilThePlayerIsInPlay) {
    RunSettings settings;
    settings.frames = 30;
    std::string error;
    ASSERT_TRUE(ParseInputScript("2 wait play\n4 touch-began 1 10 150\n5 wait play\n7 touch-ended 1 10 150\n",
                                 settings.input, error))
        << error;
    UIApplication counted(std::make_unique<UIApplicationDelegate>(), settings);
    counted.useProgramFrames();
    std::vector<uint64_t> asked;
    // The hook is true from frame 10 on. The first wait, due at 2, therefore ends 8 frames late
    // and moves what follows by 8: the touch from 4 to 12, the second wait from 5 to 13 and the
    // lift from 7 to 15.
    platform::app::SetScriptPlayHook([&] {
        asked.push_back(counted.frameCount());
        return counted.frameCount() >= 10;
    });
    RunWithGameFrames(counted, 60);
    // The hook is kept outside this test and refers to its locals asked and counted, so it has to
    // be removed before they go out of scope.
    platform::app::SetScriptPlayHook(nullptr);
    EXPECT_THAT(view->calls, ElementsAre("began 10,50", "ended 10,50"));
    // Asked at every frame from 2 until the player came at 10, then once more for the second wait (due at 13).
    ASSERT_GE(asked.size(), 2u);
    EXPECT_EQ(asked.front(), 2u);
    // The last entry belongs to the second wait, so the one before it is the question that ended
    // the first.
    EXPECT_EQ(asked[asked.size() - 2], 10u);
    EXPECT_EQ(asked.back(), 13u);

    // No hook: the wait is passed at its frame.
    RunSettings unhooked;
    unhooked.frames = 10;
    ASSERT_TRUE(ParseInputScript("2 wait play\n4 touch-began 1 10 150\n", unhooked.input, error)) << error;
    UIApplication alone(std::make_unique<UIApplicationDelegate>(), unhooked);
    alone.useProgramFrames();
    RunWithGameFrames(alone, 30);
    // The list was not cleared: two calls from the first run and the single press of this one.
    EXPECT_EQ(view->calls.size(), 3u);
}

// A screen wait holds the script until the game's menus show that screen in front, asked with the screen's id;
// without a screen hook it does not hold the script.
TEST_F(ScriptedInputTest, AScreenWaitHoldsTheStepsAfterItUntilThatScreenIsInFront) {
    RunSettings settings;
    settings.frames = 30;
    std::string error;
    ASSERT_TRUE(
        ParseInputScript("2 wait screen 8110\n4 touch-began 1 10 150\n5 touch-ended 1 10 150\n", settings.input, error))
        << error;
    // The word after wait is kept in answer and tells a screen wait from a play wait.
    ASSERT_EQ(settings.input[0].answer, "screen");
    UIApplication counted(std::make_unique<UIApplicationDelegate>(), settings);
    counted.useProgramFrames();
    std::vector<int32_t> asked;
    uint64_t touchedAt = 0;
    // Zero stands for no touch yet, so the frame of the press is kept and the later lift does not
    // overwrite it.
    view->onTouch = [&] { touchedAt = touchedAt == 0 ? counted.frameCount() : touchedAt; };
    platform::app::SetScriptScreenHook([&](int32_t screen) {
        asked.push_back(screen);
        // The wait is due at 2 and ends at 12, a shift of 10 frames, which moves the press from 4
        // to 14 and the lift from 5 to 15.
        return counted.frameCount() >= 12;
    });
    RunWithGameFrames(counted, 60);
    platform::app::SetScriptScreenHook(nullptr);
    EXPECT_THAT(view->calls, ElementsAre("began 10,50", "ended 10,50"));
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front(), 8110);
    EXPECT_EQ(touchedAt, 14u) << "the touch keeps its distance of two frames to the wait's end";

    view->calls.clear();
    RunSettings unhooked;
    unhooked.frames = 10;
    ASSERT_TRUE(ParseInputScript("2 wait screen 8110\n4 touch-began 1 10 150\n", unhooked.input, error)) << error;
    UIApplication alone(std::make_unique<UIApplicationDelegate>(), unhooked);
    alone.useProgramFrames();
    RunWithGameFrames(alone, 30);
    EXPECT_THAT(view->calls, ElementsAre("began 10,50"));
}

// Under virtual time a hold (a page on its way) stops the program's frames at the count they had reached, whatever
// the main thread does meanwhile; its end on another thread wakes the main thread, and the frames run on to the
// limit.
TEST_F(ScriptedInputTest, AVirtualClockHoldStopsTheFramesUntilItEnds) {
    RunSettings settings;
    settings.frames = 8;
    UIApplication counted(std::make_unique<UIApplicationDelegate>(), settings);
    counted.useProgramFrames();
    // Taken before the program thread starts, so that already its first frame meets the hold.
    auto hold = std::make_unique<VirtualClockHold>();
    std::atomic<int> passed{0}; // frames the program thread has gone past
    std::thread program([&] {
        for (int frame = 0; frame < 8; ++frame) {
            UIApplication::countFrame();
            ++passed;
        }
    });
    // Once the count is 1 the program thread has entered its first countFrame, and the passes
    // below really run against a frame that is being held.
    while (counted.frameCount() < 1) {
        std::this_thread::yield();
    }
    for (int pass = 0; pass < 5; ++pass) {
        counted.runOnce(RunLoopClock::now());
    }
    // The first frame is counted but its countFrame has not returned, so the count is 1 and passed
    // is still 0.
    EXPECT_EQ(counted.frameCount(), 1u);
    EXPECT_EQ(passed.load(), 0);
    std::thread([&] { hold.reset(); }).join();
    counted.run();
    // The thread has no stop flag and reports exactly the 8 frames of the limit. The join returns
    // only if the last countFrame does too, so reaching the limit must not leave the program
    // waiting.
    program.join();
    EXPECT_TRUE(counted.isTerminated());
    EXPECT_EQ(passed.load(), 8);
}

TEST_F(ScriptedInputTest, SensorStepsReachTheMotionManagers) {
    platform::motion::CMMotionManager manager;
    manager.startDeviceMotionUpdates();
    InputStep step;
    step.action = InputAction::Motion;
    step.values[0] = 0.5;
    step.values[1] = 0.25;
    step.values[2] = 0.125;
    // perform carries the step out at once, without a script, a frame or the run loop.
    application.perform(step);
    const auto motion = manager.deviceMotion();
    ASSERT_TRUE(motion.has_value());
    // The values are in the script's order of roll, pitch and yaw, so yaw comes from values[2].
    EXPECT_DOUBLE_EQ(motion->attitude.roll, 0.5);
    EXPECT_DOUBLE_EQ(motion->attitude.yaw, 0.125);
    manager.stopDeviceMotionUpdates();
    // A step that arrives after the updates were stopped must not bring a reading back.
    application.perform(step);
    EXPECT_FALSE(manager.deviceMotion().has_value());
}

TEST_F(ScriptedInputTest, ControlStepsGoToTheInstalledHook) {
    std::vector<std::string> heard;
    platform::app::SetScriptControlHook(
        [&heard](const std::string& name, float x, float y) { heard.push_back(name + " " + std::to_string(x + y)); });
    InputStep step;
    step.action = InputAction::Control;
    step.answer = "look";
    step.values[0] = 0.5;
    step.values[1] = 0.25;
    application.perform(step);
    // The hook holds a reference to heard and is removed before that list goes out of scope. The
    // second perform then must leave the list at one entry.
    platform::app::SetScriptControlHook(nullptr);
    application.perform(step); // without a hook: logged and dropped
    EXPECT_THAT(heard, ElementsAre("look 0.750000"));
}

// An interruption reaches the session's listener; the music steps drive the user's music player and library,
// whose notifications reach their observers.
TEST_F(ScriptedInputTest, InterruptionAndMusicStepsReachTheSessionAndTheMusicPlayer) {
    // Static, so that the listener can reach it without a capture. It keeps its contents between
    // runs of the test, hence the clear.
    static std::vector<uint32_t> interruptions;
    interruptions.clear();
    platform::audio::ResetAudioSessionForTests();
    ASSERT_EQ(platform::audio::AudioSessionInitialize(
                  nullptr, nullptr, [](void*, uint32_t state) { interruptions.push_back(state); }, nullptr),
              0);
    std::vector<std::string> notifications;
    auto& center = platform::net::NotificationCenter::defaultCenter();
    std::vector<int> observers;
    for (const char* name : {platform::media::kMPMusicPlayerControllerPlaybackStateDidChangeNotification,
                             platform::media::kMPMusicPlayerControllerNowPlayingItemDidChangeNotification,
                             platform::media::kMPMediaLibraryDidChangeNotification}) {
        // The observers write into the local list, so their numbers are kept and each one is
        // removed again before the test ends.
        observers.push_back(center.addObserver(name, [&notifications, name] { notifications.push_back(name); }));
    }
    auto* player = platform::media::MPMusicPlayerController::iPodMusicPlayer();
    auto* library = platform::media::MPMediaLibrary::defaultMediaLibrary();
    // The player is shared, so state from earlier use is dropped first. Playback and library
    // notifications are then switched on separately, before the steps run.
    player->resetForTests();
    player->beginGeneratingPlaybackNotifications();
    library->beginGeneratingLibraryChangeNotifications();

    std::vector<InputStep> steps;
    std::string error;
    ASSERT_TRUE(ParseInputScript("1 audio-interruption begin\n2 audio-interruption end\n3 music playing\n"
                                 "4 music song 42\n5 music library\n",
                                 steps, error));
    // The steps are performed directly one after the other, so their order counts here and their
    // frame numbers do not.
    for (const InputStep& step : steps) {
        application.perform(step);
    }
    // The listener is told 1 for the beginning of the interruption and 0 for its end.
    EXPECT_THAT(interruptions, ElementsAre(1u, 0u));
    EXPECT_EQ(player->playbackState(), platform::media::MPMusicPlaybackStatePlaying);
    ASSERT_TRUE(player->nowPlayingItem().has_value());
    EXPECT_EQ(player->nowPlayingItem()->persistentID, 42u);
    EXPECT_THAT(notifications, ElementsAre(platform::media::kMPMusicPlayerControllerPlaybackStateDidChangeNotification,
                                           platform::media::kMPMusicPlayerControllerNowPlayingItemDidChangeNotification,
                                           platform::media::kMPMediaLibraryDidChangeNotification));
    for (const int observer : observers) {
        center.removeObserver(observer);
    }
    player->resetForTests();
    library->resetForTests();
    platform::audio::ResetAudioSessionForTests();
}

TEST(RunQueuedFunctionsUntil, RunsQueuedWorkButNoTimersAndEndsWhenTheConditionHolds) {
    RunLoopClock::useSystemTime();
    NSRunLoop& loop = NSRunLoop::currentRunLoop();
    loop.reopen();
    bool timerFired = false;
    // With a delay of zero the timer is due at once. That it stays silent during the wait shows
    // that timers are passed over, not that its time had not come.
    loop.addTimer(NSTimer::timer(0.0, false, [&](NSTimer&) { timerFired = true; }));
    std::atomic<bool> done{false};
    std::atomic<bool> ranOnLoop{false};
    // The other thread goes on only after its function has run on the waiting loop, so done can
    // become true only if queued work is carried out during the wait.
    std::thread other([&] {
        loop.perform([&] { ranOnLoop.store(true); });
        while (!ranOnLoop.load()) {
            std::this_thread::yield();
        }
        done.store(true);
        // Setting done does not by itself rouse a sleeping loop. The wake-up comes after the
        // store, so the loop finds the condition true when it looks again.
        loop.wakeUp();
    });
    EXPECT_TRUE(loop.runQueuedFunctionsUntil([&] { return done.load(); }));
    other.join();
    EXPECT_TRUE(ranOnLoop.load());
    EXPECT_FALSE(timerFired);
    EXPECT_FALSE(loop.runQueuedFunctionsUntil([] { return false; }, 0.01)) << "the time-out ends the wait";
    // An ordinary pass fires the timer, so the two waits held it back without dropping it.
    loop.runOnce(RunLoopClock::now());
    EXPECT_TRUE(timerFired);
}

} // namespace
