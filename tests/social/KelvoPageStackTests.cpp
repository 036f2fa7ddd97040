/*
 * Runs the page stack of both controller classes against a local HTTP server and checks what the
 * views, the saved login and the native bridge hold afterwards. A test registers HTML under a
 * path, starts the controller, then opens pages or clicks links and pumps the run loop until the
 * top web view has stopped loading. Checks on titles, buttons and dropped pages come after that
 * wait, because the controller acts on a page's content when its load ends. The controller and the
 * bridge are singletons, so tests reset or compare their state instead of assuming a fresh one.
 */
#include "social/kelvoViewController.h"
#include "social/kelvoViewControllerIPad.h"

#include "bkf/DebugOutput.h"
#include "platform/app/NSBundle.h"
#include "platform/app/NSRunLoop.h"
#include "platform/ui/ScriptedActions.h"
#include "tests/social/KelvoTestBundle.h"
#include "tests/support/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>

namespace {

using kelvo_tests::Page;
using vesk::testing::LocalHttpServer;

// The fixture is a template so that the same tests cover both controller classes; only the start
// call differs between them.
template <class Controller> class KelvoPageStackTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::app::NSBundle::setSandboxDirectory(sandbox.Root().string());
        // The server's address goes into the bundle, so that the controller's start page comes
        // from this test's server.
        kelvo_tests::WriteKelvoBundle(sandbox, server.base());
        gameView->initWithFrame(platform::app::CGRect{0, 0, 480, 320});
    }
    void TearDown() override {
        // The controller outlives the test, so it is quit here; otherwise its page stack would
        // carry over into the next one.
        social().quitKELVO();
        platform::app::NSBundle::setSandboxDirectory("");
    }

    static Controller& social() { return Controller::sharedSingleton(); }
    void Serve(const std::string& path, const std::string& html) {
        // The server's handler takes the same lock, as a page can be added or replaced while a
        // request is being answered.
        std::lock_guard<std::mutex> hold(lock);
        pages[path] = html;
    }
    void Start() {
        // The two start calls take different arguments. With if constexpr the branch not taken is
        // discarded for each class, so it need not compile there.
        if constexpr (std::is_same_v<Controller, kelvoViewControllerIPad>) {
            social().startKELVO(0, gameView.get(), nullptr, "", 1, false);
        } else {
            social().startKELVO(0, gameView.get(), nullptr, "", false);
        }
        WaitForTop();
    }
    // Opens the path as a new top page and waits for it.
    void Open(const std::string& path, bool clearStack = false) {
        // gotoUrlAddress takes no address, so the pending one has to be set before the call.
        Controller::setPendingPageAddress(server.base() + path);
        social().gotoUrlAddress(clearStack);
        WaitForTop();
    }
    void WaitForTop() {
        // A failed assertion leaves only this function, not the calling test. The failure is
        // recorded, and the caller goes on with its next line.
        ASSERT_TRUE(platform::app::NSRunLoop::currentRunLoop().runQueuedFunctionsUntil(
            [] { return !social().views().webViews.back()->isLoading(); }, 20.0));
    }
    const KelvoViews& views() const { return social().views(); }
    // A view counts as shown when the page area is its direct parent, whatever its hidden flag
    // says.
    bool Shows(const std::shared_ptr<platform::app::UIView>& view) const {
        return view->superview() == views().content.get();
    }

    // The lock and the pages are declared before the server because its handler uses both: they
    // exist before it starts and are destroyed after it.
    std::mutex lock;
    std::map<std::string, std::string> pages{{"/kelvo/", Page("Home")}};
    LocalHttpServer server{[this](const std::string& pathAndQuery) -> std::unique_ptr<std::string> {
        std::lock_guard<std::mutex> hold(lock);
        // The query is cut off, so "/kelvo/friends/?transition=transition_left" finds
        // "/kelvo/friends/". Without a '?', find gives npos and substr keeps the whole path.
        const auto found = pages.find(pathAndQuery.substr(0, pathAndQuery.find('?')));
        return found != pages.end() ? std::make_unique<std::string>(found->second) : nullptr;
    }};
    tests::TempSandbox sandbox;
    std::shared_ptr<platform::app::UIView> gameView = std::make_shared<platform::app::UIView>();
};

using Builds = ::testing::Types<kelvoViewController, kelvoViewControllerIPad>;
TYPED_TEST_SUITE(KelvoPageStackTest, Builds);

TYPED_TEST(KelvoPageStackTest, PagesPushAndGoBackWithTitlesAndSlides) {
    this->Serve("/a", Page("Friends", "var sButton = \"add-friend\";"));
    this->Serve("/b", Page("Profile"));
    this->Start();
    const KelvoViews& v = this->views();
    EXPECT_EQ(v.title->text(), "Home");
    EXPECT_EQ(v.webViews[0]->superview(), v.content.get());
    EXPECT_EQ(v.blankView->superview(), nullptr);
    EXPECT_TRUE(v.backButton->isHidden());

    this->Open("/a");
    this->Open("/b");
    ASSERT_EQ(v.webViews.size(), 3u);
    // The titles list holds the covered pages only, one fewer than the web views. The top page's
    // title is in the title label, and the last entry of the list is the back caption.
    EXPECT_EQ(this->social().webPagesTitles(), (std::vector<std::string>{"Home", "Friends"}));
    EXPECT_EQ(v.title->text(), "Profile");
    EXPECT_EQ(v.backLabel->text(), "Friends");
    EXPECT_FALSE(v.backButton->isHidden());
    // Only the top page is on screen; the covered ones wait off it.
    EXPECT_EQ(v.webViews[1]->superview(), nullptr);
    EXPECT_EQ(v.content->layerTransitions().back().subtype, "fromRight");

    // The back button pops the top page and shows the one below, unreloaded, sliding from the left.
    const int loads = v.webViews[1]->loadCount();
    v.backButton->sendTouchUpInside();
    ASSERT_EQ(v.webViews.size(), 2u);
    EXPECT_EQ(v.webViews[1]->superview(), v.content.get());
    EXPECT_EQ(v.webViews[1]->loadCount(), loads);
    EXPECT_EQ(v.title->text(), "Friends");
    EXPECT_EQ(v.backLabel->text(), "Home");
    EXPECT_TRUE(this->Shows(v.addFriendsButton));
    EXPECT_EQ(v.content->layerTransitions().back().subtype, "fromLeft");
    EXPECT_EQ(this->social().transition(), 1);

    this->social().goBack();
    EXPECT_EQ(v.webViews.size(), 1u);
    EXPECT_TRUE(this->social().webPagesTitles().empty());
    EXPECT_TRUE(v.backButton->isHidden());
    EXPECT_FALSE(v.backButton->isEnabled());
    // Back with one page only resets.
    this->social().setPagesToRemove(3);
    // The count of 3 is larger than the stack. Going back must neither remove the last page nor
    // leave the count to act on a later load.
    this->social().goBack();
    EXPECT_EQ(v.webViews.size(), 1u);
    EXPECT_EQ(this->social().pagesToRemove(), 0);
}

TYPED_TEST(KelvoPageStackTest, AFinishedPageDropsThePagesBelowItAsAsked) {
    this->Serve("/a", Page("A"));
    this->Serve("/b", Page("B"));
    this->Serve("/c", Page("C"));
    this->Start();
    const KelvoViews& v = this->views();
    this->Open("/a");
    // The count is set before the page is opened, since it is used up when that page finishes:
    // Home, A, B with 1 to remove becomes Home, B.
    this->social().setPagesToRemove(1);
    this->Open("/b");
    // Three pages, one removed below the top: Home and B stay, the back caption is Home's.
    ASSERT_EQ(v.webViews.size(), 2u);
    EXPECT_EQ(this->social().webPagesTitles(), (std::vector<std::string>{"Home"}));
    EXPECT_EQ(v.backLabel->text(), "Home");
    EXPECT_EQ(this->social().pagesToRemove(), 0);

    // Asking for more than there is stops at the top page: of Home, B and C only C stays, and no
    // title is left for a back caption.
    this->social().setPagesToRemove(9);
    this->Open("/c");
    ASSERT_EQ(v.webViews.size(), 1u);
    EXPECT_EQ(v.webViews[0]->stringByEvaluatingJavaScriptFromString("document.title"), "C");
    EXPECT_TRUE(this->social().webPagesTitles().empty());
    EXPECT_TRUE(v.backButton->isHidden());

    this->Open("/a");
    // With clearStack the pages below go without any count being set: C and A are dropped and B
    // remains.
    this->Open("/b", true);
    EXPECT_EQ(v.webViews.size(), 1u);
    EXPECT_TRUE(this->social().webPagesTitles().empty());
    EXPECT_EQ(v.title->text(), "B");
}

TYPED_TEST(KelvoPageStackTest, PageButtonsFollowTheWholeButtonNameInAnyCase) {
    // The whole name decides, not a part of it: "LOGIN" matches in capitals while "loginx" shows
    // nothing. "close-window" brings two buttons at once.
    const struct {
        const char* button;
        bool close;
        bool info;
        bool edit;
    } cases[] = {
        {"LOGIN", true, false, false},        {"loginx", false, false, false}, {"close-window", true, true, false},
        {"Edit-Account", false, false, true}, {"", false, false, false},
    };
    this->Start();
    const KelvoViews& v = this->views();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // The same path is served with another button each round. Buttons left over from the round
        // before would show up in the checks of the next.
        this->Serve("/p", Page("P", std::string("var sButton = \"") + c.button + "\";"));
        this->Open("/p");
        EXPECT_EQ(this->Shows(v.closeButton), c.close);
        EXPECT_EQ(this->Shows(v.infoButton), c.info);
        EXPECT_EQ(this->Shows(v.editButton), c.edit);
        EXPECT_EQ(this->Shows(v.editLabel), c.edit);
    }
}

TYPED_TEST(KelvoPageStackTest, PagesHandTheLoginTheUserAndTheCountsToTheNativeSide) {
    using Bridge = typename TypeParam::Bridge;
    // The counts come in three forms: a plain number, a number above 99, and an empty string,
    // which must read as 0.
    this->Serve("/kelvo/", Page("Home", "var sUserUid = \"u-1\"; var iUserId = \"7\"; var iInboxMessages = 3;"
                                        "var iFriendsMessages = 120; var iGamesMessages = '';"));
    this->Serve("/again", Page("Again", "var sUserUid = \"u-2\"; var iUserId = \"8\";"));
    this->Serve("/login", Page("Welcome", "var strPassword = \"hunter2\"; var strUserName = \"soldier\";"
                                          "var blnRememberMe = \"1\";"));
    // Cleared before the start, because the first page already raises it.
    Bridge::Obtain().uploadTrophiesPending.store(0);
    // Debug output is switched on so that the captured log has the lines to search; the earlier
    // setting is put back once the log is taken.
    const bool was = bkf::SetDebugOutputEnabled(true);
    testing::internal::CaptureStdout();
    this->Start();
    const KelvoViews& v = this->views();
    EXPECT_EQ(Bridge::Obtain().userUid(), "u-1");
    EXPECT_EQ(Bridge::Obtain().userId(), "7");
    EXPECT_EQ(Bridge::Obtain().uploadTrophiesPending.load(), 1);
    EXPECT_FALSE(this->social().mustUploadTrophies());
    EXPECT_EQ(v.badge[1]->count(), 3);
    EXPECT_EQ(v.badge[2]->count(), 120);
    EXPECT_EQ(v.badge[3]->count(), 0);

    // A second page with a user asks no second upload in this visit.
    Bridge::Obtain().uploadTrophiesPending.store(0);
    this->Open("/again");
    EXPECT_EQ(Bridge::Obtain().uploadTrophiesPending.load(), 0);
    // The second page names "u-2", yet the user of the first page stays in the bridge for the rest
    // of the visit.
    EXPECT_EQ(Bridge::Obtain().userUid(), "u-1");

    this->Open("/login");
    const std::string log = testing::internal::GetCapturedStdout();
    bkf::SetDebugOutputEnabled(was);
    EXPECT_EQ(this->social().userName(), "soldier");
    EXPECT_TRUE(this->social().autologin());
    char name[16] = {};
    char password[16] = {};
    ASSERT_TRUE(this->social().ReadUserInfo(name, sizeof(name), password, sizeof(password)));
    EXPECT_STREQ(name, "soldier");
    EXPECT_STREQ(password, "hunter2");
    // Neither the password nor the sealed start query reaches the log.
    EXPECT_EQ(log.find("hunter2"), std::string::npos);
    EXPECT_EQ(log.find("data="), std::string::npos);
}

TYPED_TEST(KelvoPageStackTest, LinksArePushedAndSignalsOfTheServiceBecomeActions) {
    using Bridge = typename TypeParam::Bridge;
    this->Serve("/a", Page("A"));
    this->Serve("/kelvo/messages/sent/iDelete=1", Page("Sent"));
    this->Serve("/kelvo/friends/", Page("Friends"));
    this->Start();
    this->social().setSaveFileName("save.dat");
    const KelvoViews& v = this->views();
    this->Open("/a");

    // A clicked link becomes a new page; its marker drops the page below once it has loaded.
    v.webViews.back()->clickLink(this->server.base() + "/kelvo/messages/sent/iDelete=1");
    // The push happens at once, so there are three pages before the load ends. Only after the wait
    // is A, the page below, gone.
    ASSERT_EQ(v.webViews.size(), 3u);
    this->WaitForTop();
    ASSERT_EQ(v.webViews.size(), 2u);
    EXPECT_EQ(this->social().webPagesTitles(), (std::vector<std::string>{"Home"}));
    EXPECT_EQ(v.title->text(), "Sent");

    v.webViews.back()->clickLink(this->server.base() + "/kelvo/friends/?transition=transition_left");
    this->WaitForTop();
    EXPECT_EQ(v.content->layerTransitions().back().subtype, "fromLeft");
    EXPECT_EQ(v.webViews.size(), 3u);

    // A redirect or a form post stays in its page.
    const auto top = v.webViews.back();
    // loadRequest stands for a navigation without a click, which loads in the same web view
    // instead of pushing a new one.
    top->loadRequest(this->server.base() + "/a");
    this->WaitForTop();
    EXPECT_EQ(v.webViews.back(), top);
    EXPECT_EQ(v.webViews.size(), 3u);

    // Signals of another host, or inside a query, are ordinary links.
    Bridge& bridge = Bridge::Obtain();
    // The bridge is shared with other tests, so the flag may already be set; it is compared with
    // its earlier value and not with false.
    const bool uploadBefore = bridge.uploadRequested();
    v.webViews.back()->clickLink("http://localhost:" + std::to_string(this->server.port()) +
                                 "/kelvo/account/signal-upload");
    this->WaitForTop();
    v.webViews.back()->clickLink(this->server.base() + "/a?next=/kelvo/account/signal-upload");
    this->WaitForTop();
    EXPECT_EQ(bridge.uploadRequested(), uploadBefore);
    // Both links were pushed as ordinary pages: three before, five now.
    EXPECT_EQ(v.webViews.size(), 5u);

    // The service's own signals act and are not loaded, whatever the case of the path.
    const std::size_t pages = v.webViews.size();
    // Counted before the signals. An unchanged number afterwards shows that neither of them was
    // requested from the server.
    const int requests = this->server.requestCount();
    v.webViews.back()->clickLink(this->server.base() + "/KELVO/ACCOUNT/SIGNAL-UPLOAD");
    EXPECT_TRUE(bridge.uploadRequested());
    EXPECT_EQ(bridge.requestedFileName(), "save.dat");
    // A signal is caught on a plain load as well, not only on a clicked link.
    v.webViews.back()->loadRequest(this->server.base() + "/kelvo/account/signal-download");
    EXPECT_TRUE(bridge.downloadRequested());
    EXPECT_EQ(v.webViews.size(), pages);
    EXPECT_EQ(this->server.requestCount(), requests);
}

TYPED_TEST(KelvoPageStackTest, ALogoutForgetsTheStayLoggedInChoiceAndStillLoads) {
    // Saved before the start, so that the logout has a stored choice to forget.
    ASSERT_TRUE(this->social().SaveUserInfo(true, "soldier", "secret"));
    this->Serve("/kelvo/logout", Page("Bye"));
    this->Start();
    EXPECT_TRUE(this->social().autologin());
    this->views().webViews.back()->clickLink(this->server.base() + "/kelvo/logout");
    this->WaitForTop();
    EXPECT_EQ(this->views().title->text(), "Bye");
    char name[16] = {};
    char password[16] = {};
    // Reading still succeeds after the logout: the name is kept for the next login and only the
    // password comes back empty.
    ASSERT_TRUE(this->social().ReadUserInfo(name, sizeof(name), password, sizeof(password)));
    EXPECT_STREQ(name, "soldier");
    EXPECT_STREQ(password, "");
}

} // namespace
