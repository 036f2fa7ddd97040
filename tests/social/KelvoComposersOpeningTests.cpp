// The social frame opens its message and e-mail composers and its action sheet from pages, page
// buttons and links, with the settings the page gives, on both builds.
#include "social/KelvoActionSheet.h"
#include "social/KelvoMailComposer.h"
#include "social/KelvoMessageComposer.h"
#include "social/kelvoViewController.h"
#include "social/kelvoViewControllerIPad.h"

#include "platform/app/NSBundle.h"
#include "platform/app/NSRunLoop.h"
#include "platform/app/UIAlertView.h"
#include "platform/ui/ScriptedActions.h"
#include "tests/social/KelvoTestBundle.h"
#include "tests/support/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>

namespace {

using kelvo_tests::Page;
using platform::app::NSRunLoop;
using vesk::testing::LocalHttpServer;

// Drives the social frame from outside, through links, page buttons and direct calls, and checks
// what its message composer, mail composer and action sheet received. A local server answers from
// the pages map; tests put small pages there whose script variables carry the settings, then open
// them in the top web view and press the frame's buttons. The controller under test is a
// singleton, so its state outlives a test unless TearDown quits the frame. Start has to come
// before any page or button step, because those use the web views of a running frame.
template <class Controller> class KelvoComposersOpeningTest : public ::testing::Test {
protected:
    // The server member is built before SetUp runs, so its base address is known when the bundle
    // is written.
    void SetUp() override {
        platform::app::NSBundle::setSandboxDirectory(sandbox.Root().string());
        kelvo_tests::WriteKelvoBundle(sandbox, server.base());
        gameView->initWithFrame(platform::app::CGRect{0, 0, 480, 320});
    }
    // The frame is quit first, while its sandbox is still set. Alerts are closed too, so that one
    // left open by a failed test does not show in the next.
    void TearDown() override {
        social().quitKELVO();
        platform::app::UIAlertView::dismissAll();
        platform::app::NSBundle::setSandboxDirectory("");
    }

    static Controller& social() { return Controller::sharedSingleton(); }
    static constexpr bool kPad = std::is_same_v<Controller, kelvoViewControllerIPad>;
    void Start() {
        // The iPad build takes one more argument. With a plain if, both calls would be compiled
        // for each controller and one would not fit; the discarded branch of if constexpr is not
        // instantiated.
        if constexpr (kPad) {
            social().startKELVO(0, gameView.get(), nullptr, "", 1, false);
        } else {
            social().startKELVO(0, gameView.get(), nullptr, "", false);
        }
        WaitForTop();
    }
    void WaitForTop() {
        // The condition looks up the last web view afresh, so it follows a view pushed during the
        // wait. A failure after 20 seconds leaves just this helper; the calling test goes on.
        ASSERT_TRUE(NSRunLoop::currentRunLoop().runQueuedFunctionsUntil(
            [] { return !social().views().webViews.back()->isLoading(); }, 20.0));
    }
    void Serve(const std::string& path, const std::string& html) {
        // The server's handler reads the map under the same lock, so a page can be added while a
        // request is being answered.
        std::lock_guard<std::mutex> hold(lock);
        pages[path] = html;
    }
    // Opens a page that shows the button and declares the script, as a tapped link does.
    void OpenPage(const std::string& path, const std::string& button, const std::string& script) {
        // The page is stored before the click, or the request would get a 404. The button name is
        // put between double quotes unescaped, so it must not contain one.
        Serve(path, Page("Page", "var sButton = \"" + button + "\"; " + script));
        social().views().webViews.back()->clickLink(server.base() + path);
        WaitForTop();
    }
    platform::app::UIView& container() { return *social().views().container; }
    // Picks out the moveIn transitions, which mark a composer opening. The result is a copy, so
    // ask again after a further opening.
    std::vector<platform::app::CATransition> ComposerTransitions() {
        std::vector<platform::app::CATransition> found;
        for (const auto& transition : container().layerTransitions()) {
            if (transition.type == "moveIn") {
                found.push_back(transition);
            }
        }
        return found;
    }

    tests::TempSandbox sandbox;
    // The lock and the map stand before the server, so they are destroyed after it and its handler
    // can use them for as long as the server exists.
    std::mutex lock;
    std::map<std::string, std::string> pages{{"/kelvo/", Page("Home")}};
    LocalHttpServer server{[this](const LocalHttpServer::Exchange& exchange) {
        LocalHttpServer::Reply reply;
        // The query is cut off before the lookup, so /kelvo/?a=1 finds /kelvo/. Without a question
        // mark, find gives npos and substr keeps the whole target.
        const std::string path = exchange.target.substr(0, exchange.target.find('?'));
        std::lock_guard<std::mutex> hold(lock);
        const auto found = pages.find(path);
        reply.status = found != pages.end() ? 200 : 404;
        reply.body = found != pages.end() ? found->second : "";
        return reply;
    }};
    std::shared_ptr<platform::app::UIView> gameView = std::make_shared<platform::app::UIView>();
};

using Builds = ::testing::Types<kelvoViewController, kelvoViewControllerIPad>;
TYPED_TEST_SUITE(KelvoComposersOpeningTest, Builds);

// Opens three profile pages in one frame: the sheet is reused while its settings are replaced. A
// flag is true for the text 1, and false when it is missing or reads 2, x1 or 0.
TYPED_TEST(KelvoComposersOpeningTest, TheInteractButtonOpensTheSheetWithThePagesFlags) {
    this->Start();
    const struct {
        const char* script;
        bool isFriend;
        bool showAdd;
        bool showRate;
    } pages[] = {
        {"var iUserId = \"12\"; var sUserName = \"Al Bo\";", false, false, false},
        {"var iUserId = \"12\"; var sUserName = \"Al\"; var bIsFriend = \"2\"; var bShowAdd = \"x1\"; "
         "var bShowEvaluate = \"1\";",
         false, false, true},
        {"var iUserId = \"34\"; var sUserName = \"Cy\"; var bIsFriend = \"1\"; var bShowAdd = \"1\"; "
         "var bShowEvaluate = \"0\";",
         true, true, false},
    };
    int page = 0;
    decltype(this->social().interactViewController()) first = nullptr;
    for (const auto& c : pages) {
        SCOPED_TRACE(c.script);
        // The paths become profile0, profile1 and profile2. After the increment, page equals the
        // number of openings so far, which the timesShown check relies on: 1, 2, 3.
        this->OpenPage("/kelvo/friends/profile" + std::to_string(page++), "interact-friend", c.script);
        const KelvoViews& v = this->social().views();
        ASSERT_NE(v.interactFriendButton->superview(), nullptr) << "the page shows the button";
        v.interactFriendButton->sendTouchUpInside();
        auto* sheet = this->social().interactViewController();
        ASSERT_NE(sheet, nullptr);
        if (first == nullptr) {
            first = sheet;
        }
        EXPECT_EQ(sheet, first) << "the same sheet";
        EXPECT_EQ(sheet->view()->superview(), &this->container());
        const auto& s = sheet->settings();
        EXPECT_EQ(s.bIsFriend, c.isFriend);
        EXPECT_EQ(s.bShowAddFriend, c.showAdd);
        EXPECT_EQ(s.bShowRate, c.showRate);
        EXPECT_TRUE(s.bInteractFriend);
        EXPECT_FALSE(s.bRecommendGame);
        EXPECT_EQ(sheet->timesShown(), page);
    }
    EXPECT_EQ(first->settings().userIdString, "34");
    EXPECT_EQ(first->settings().userNameString, "Cy");
    EXPECT_TRUE(this->ComposerTransitions().empty()) << "the sheet plays no transition";
}

// The sheet serves both buttons, told apart by two flags: here bRecommendGame is set and
// bInteractFriend is not, the reverse of the profile pages.
TYPED_TEST(KelvoComposersOpeningTest, TheRecommendButtonOpensTheSheetForThePagesGame) {
    this->Start();
    this->OpenPage("/kelvo/games/show/id/7", "recommend-game",
                   "var iGameId = \"7\"; var sGameName = \"Vesk\"; var sMessage = \"Play it\";");
    this->social().views().recommendGameButton->sendTouchUpInside();
    auto* sheet = this->social().interactViewController();
    ASSERT_NE(sheet, nullptr);
    const auto& s = sheet->settings();
    EXPECT_EQ(s.iGameid, "7");
    EXPECT_EQ(s.sGameName, "Vesk");
    EXPECT_EQ(s.sMessage, "Play it");
    EXPECT_TRUE(s.bRecommendGame);
    EXPECT_FALSE(s.bInteractFriend);
    // The controller is shared with the other tests, so a count carried over from one of them
    // would fail here.
    EXPECT_EQ(sheet->timesShown(), 1);
    EXPECT_TRUE(this->ComposerTransitions().empty());
}

// Opens the composer fixed to one friend, then free, to show that one object is reused and nothing
// of the first use remains.
TYPED_TEST(KelvoComposersOpeningTest, MessageComposerOpensFreeOrForOneFriendAndIsResetEachTime) {
    this->Start();
    this->social().sendNewMessageToFriend("12", "Al Bo");
    auto* composer = this->social().smsController();
    ASSERT_NE(composer, nullptr);
    EXPECT_EQ(composer->view()->superview(), &this->container());
    ASSERT_EQ(composer->tokens().size(), 1u);
    EXPECT_EQ(composer->tokens()[0]->text(), "Al Bo");
    // Names and user ids are parallel arrays: entry 0 of both belongs to the one token.
    EXPECT_EQ(composer->recipientsNamesArray(), (std::vector<std::string>{"Al Bo"}));
    EXPECT_EQ(composer->recipientsUsersIdArray(), (std::vector<std::string>{"12"}));
    EXPECT_FALSE(composer->allowAddRecipients());
    EXPECT_TRUE(composer->addButton().isHidden());
    composer->smsContentView().setText("left over");

    // The new-message button of a page: the same composer, empty, recipients may be added.
    this->OpenPage("/kelvo/messages/", "send-message", "");
    this->social().views().newMessageButton->sendTouchUpInside();
    EXPECT_EQ(this->social().smsController(), composer);
    EXPECT_TRUE(composer->tokens().empty());
    EXPECT_TRUE(composer->recipientsNamesArray().empty());
    EXPECT_TRUE(composer->recipientsUsersIdArray().empty());
    EXPECT_EQ(composer->smsContentView().text(), "");
    EXPECT_TRUE(composer->allowAddRecipients());
    EXPECT_FALSE(composer->addButton().isHidden());
    EXPECT_EQ(composer->view()->superview(), &this->container());

    const auto transitions = this->ComposerTransitions();
    // One transition for each of the two openings, though both show the same composer object.
    ASSERT_EQ(transitions.size(), 2u);
    for (const auto& t : transitions) {
        EXPECT_EQ(t.subtype, "fromTop");
        EXPECT_EQ(t.duration, 0.3);
        EXPECT_EQ(t.timingFunction, "easeInEaseOut");
        EXPECT_EQ(t.key, "sendsms");
    }
    // The message text view keeps its text at the edges.
    composer->smsContentView().setContentInset({5, 5, 5, 5});
    EXPECT_EQ(composer->smsContentView().contentInset(), platform::ui::UIEdgeInsets{});
}

// The invite link is a signal to the frame: the click opens the composer at once, without a wait,
// and no page is served for that path.
TYPED_TEST(KelvoComposersOpeningTest, MailComposerOpensFromTheInviteLinkAndSurvivesClosing) {
    this->Start();
    this->social().views().webViews.back()->clickLink(this->server.base() + "/kelvo/friends/show-invite-email");
    auto* composer = this->social().sendMailViewController();
    ASSERT_NE(composer, nullptr);
    EXPECT_EQ(composer->view()->superview(), &this->container());
    EXPECT_EQ(composer->gameId(), "1");
    // Drops everything up to and including the "://". The composer's address is expected with
    // https, whatever scheme the server's base has.
    const std::string host = this->server.base().substr(this->server.base().find("://") + 3);
    EXPECT_EQ(composer->urlView(), "https://" + host + "/kelvo/friends/show-invite-email");
    EXPECT_FALSE(this->social().browserHaveActivity());
    ASSERT_EQ(this->social().views().webViews.size(), 1u) << "the signal is not loaded";
    auto transitions = this->ComposerTransitions();
    ASSERT_EQ(transitions.size(), 1u);
    EXPECT_EQ(transitions[0].key, "sendmail");
    EXPECT_EQ(transitions[0].subtype, "fromTop");
    EXPECT_EQ(transitions[0].duration, 0.3);

    // A tap on the strip starts an address entry; a drag across it scrolls instead.
    auto& strip = composer->recipientStrip();
    strip.setContentSize({strip.frame().width, 200});
    strip.setScrollEnabled(true);
    ASSERT_TRUE(platform::ui::Drag(strip, {0, -30}));
    EXPECT_FALSE(composer->isAddingMail());
    platform::app::UITouch touch(&strip, {10, 10});
    // The set holds a pointer to the touch, so setLocation changes what the next handler call
    // sees.
    const platform::app::UITouchSet touches{&touch};
    strip.touchesBegan(touches, nullptr);
    touch.setLocation({10, -20});
    strip.touchesMoved(touches, nullptr);
    strip.touchesEnded(touches, nullptr);
    // The first drag scrolls by 30, and the second, from y 10 to y -20, adds another 30.
    EXPECT_EQ(strip.contentOffset().y, 60.0f);
    EXPECT_FALSE(composer->isAddingMail());
    ASSERT_TRUE(platform::ui::Tap(strip, {10, 10}));
    EXPECT_TRUE(composer->isAddingMail());

    // Closed while it shows: its view goes, the composer stays and is reset by the next opening.
    this->social().quitKELVO();
    EXPECT_EQ(composer->view()->superview(), nullptr);
    EXPECT_EQ(this->social().interactViewController(), nullptr);
    this->Start();
    this->social().sendMail(false, "9", "/kelvo/games/recommend-via-mail/id/%@");
    EXPECT_EQ(this->social().sendMailViewController(), composer);
    EXPECT_EQ(composer->view()->superview(), &this->container());
    EXPECT_EQ(composer->gameId(), "9");
    // The address is kept as given, its %@ placeholder still unfilled.
    EXPECT_EQ(composer->urlView(), "/kelvo/games/recommend-via-mail/id/%@");
    EXPECT_FALSE(composer->isAddingMail());
    // The reference taken before quitting can still be read because the composer is the same
    // object; its 60 points of scrolling are back to 0.
    EXPECT_EQ(strip.contentOffset().y, 0.0f);
    // The first opening's transition belonged to the old container; a count of 2 here would mean
    // that the container was kept.
    transitions = this->ComposerTransitions();
    ASSERT_EQ(transitions.size(), 1u) << "a new frame";
    EXPECT_EQ(transitions[0].key, "sendmail");
}

// Starts no frame itself: sendMail and sendNewMessage are enough to get the composers. The turn to
// landscape comes after the mail composer opens and before the message composer does, so the
// orientation must reach an existing screen and also apply to one opened later. The last turn
// leaves the shared controller in portrait.
TEST(KelvoComposersPad, RotationReachesTheScreensThatExist) {
    auto& social = kelvoViewControllerIPad::sharedSingleton();
    social.sendMail(false, "1", "x");
    social.updateOrientation(false);
    ASSERT_NE(social.sendMailViewController(), nullptr);
    EXPECT_FALSE(social.sendMailViewController()->isPortrait());
    social.sendNewMessage();
    EXPECT_FALSE(social.smsController()->isPortrait());
    social.updateOrientation(true);
    EXPECT_TRUE(social.smsController()->isPortrait());
    EXPECT_TRUE(social.sendMailViewController()->isPortrait());
}

} // namespace
