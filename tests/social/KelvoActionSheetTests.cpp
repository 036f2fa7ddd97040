// The friend and game action sheet: its buttons follow the page's flags, its choices open the web
// application's pages (ids as single path segments), the composers or the rate and delete alerts, and
// a page that reports a sent invitation hands the play request to the game and closes the feature.
#include "social/KelvoActionSheet.h"
#include "social/KelvoMailComposer.h"
#include "social/KelvoMessageComposer.h"
#include "social/KelvoPlayRequest.h"

#include "platform/ui/UIActionSheet.h"
#include "tests/social/KelvoComposerFixture.h"

#include <string>
#include <vector>

namespace {

using Buttons = std::vector<std::string>;

// Runs each test for every controller build in the type list. A test serves a page whose flags
// describe a person or a game, opens the sheet from it, then presses buttons by index and looks at
// the page, alert or composer that results.
template <class Controller> class KelvoActionSheetTest : public kelvo_tests::KelvoComposerTest<Controller> {
protected:
    using Sheet = std::remove_pointer_t<decltype(Controller::sharedSingleton().interactViewController())>;

    // The sheets are dismissed and the hook is removed here because both are reached through
    // static calls and would otherwise last into the next test. The hook may also hold references
    // to the finished test's locals.
    void TearDown() override {
        platform::ui::UIActionSheet::dismissAll();
        SetKelvoPlayRequestHook(nullptr);
        kelvo_tests::KelvoComposerTest<Controller>::TearDown();
    }
    // The top page names a person with the flags; the interact button opens the sheet.
    Sheet& OpenPerson(const std::string& id, const std::string& name, bool isFriend, bool rate, bool add) {
        // Each call replaces the page served at this path, so a test can open the same person
        // again with other flags.
        this->service.setPage("/kelvo/user/", "User",
                              {{"sButton", "interact"},
                               {"iUserId", id},
                               {"sUserName", name},
                               {"bIsFriend", isFriend ? "1" : "0"},
                               {"bShowEvaluate", rate ? "1" : "0"},
                               {"bShowAdd", add ? "1" : "0"}});
        // The flags arrive with the page, so it must have loaded before friendInteract builds the
        // sheet from them.
        this->social().views().webViews.back()->clickLink(this->service.base() + "/kelvo/user/");
        this->WaitForTop();
        this->social().friendInteract();
        return *this->social().interactViewController();
    }
    // No sheet, or more than one, gives an empty list, which fails the comparison with any
    // expected set of buttons.
    static Buttons Shown() {
        const auto sheets = platform::ui::UIActionSheet::visibleSheets();
        return sheets.size() == 1 ? sheets[0]->buttonTitles() : Buttons{};
    }
    // The index counts the buttons as shown, from 0, so the same choice moves when a flag hides a
    // button above it. ASSERT needs a function returning void, and a failure leaves only this
    // helper, not the test.
    static void Choose(int index) {
        const auto sheets = platform::ui::UIActionSheet::visibleSheets();
        ASSERT_EQ(sheets.size(), 1u);
        sheets[0]->clickButtonAtIndex(index);
    }
    // Presses a button of the single alert on screen. Its indexes are the alert's own and have
    // nothing to do with the sheet's.
    static void Answer(int index) {
        const auto alerts = platform::app::UIAlertView::visibleAlerts();
        ASSERT_EQ(alerts.size(), 1u);
        alerts[0]->clickButtonAtIndex(index);
    }
    // The address of the top page once it has loaded.
    std::string TopPath() {
        this->WaitForTop();
        const std::string address = this->social().views().webViews.back()->address();
        // Without the service's base the rest can be compared with a fixed path, wherever the test
        // service runs.
        return address.substr(this->service.base().size());
    }
};

TYPED_TEST_SUITE(KelvoActionSheetTest, kelvo_tests::KelvoBuilds);

TYPED_TEST(KelvoActionSheetTest, TheButtonsFollowTheFlags) {
    this->Start();
    // All three flags are set, yet there is no "Add as friend": a friend is not offered it.
    // Further down, a person who is not a friend gets neither the invitation nor "Rate", even with
    // the rate flag on.
    auto& sheet = this->OpenPerson("12", "Al", true, true, true);
    EXPECT_EQ(this->Shown(), (Buttons{"Invite to play", "Send Message", "Compare Games", "Rate", "Delete Friend",
                                      "Cancel"}));
    EXPECT_EQ(platform::ui::UIActionSheet::visibleSheets()[0]->title(), "Interact");
    EXPECT_EQ(platform::ui::UIActionSheet::visibleSheets()[0]->shownInView(), sheet.view().get());
    // Cancel: the clear view goes, nothing else.
    const std::size_t pages = this->social().views().webViews.size();
    this->Choose(5);
    EXPECT_EQ(sheet.view()->superview(), nullptr);
    EXPECT_EQ(this->social().views().webViews.size(), pages);

    this->OpenPerson("12", "Al", true, false, true);
    EXPECT_EQ(this->Shown(), (Buttons{"Invite to play", "Send Message", "Compare Games", "Delete Friend", "Cancel"}));
    // With "Rate" hidden, index 3 is "Delete Friend"; with it shown, that button is at 4. The
    // choice raises an alert rather than deleting at once.
    this->Choose(3);
    EXPECT_EQ(this->TakeAlert(), "Delete Friend");

    this->OpenPerson("12", "Al", false, true, true);
    EXPECT_EQ(this->Shown(), (Buttons{"Send Message", "Compare Games", "Add as friend", "Cancel"}));
    // Index 3 is Cancel here, which clears the sheet before the next one opens. Shown would return
    // nothing if two were visible.
    this->Choose(3);
    this->OpenPerson("12", "Al", false, true, false);
    EXPECT_EQ(this->Shown(), (Buttons{"Send Message", "Compare Games", "Cancel"}));
    // A choice of message opens the composer for this person alone.
    this->Choose(0);
    ASSERT_NE(this->social().smsController(), nullptr);
    EXPECT_EQ(this->social().smsController()->recipientsUsersIdArray(), (std::vector<std::string>{"12"}));

    // Neither flag: nothing shows and the view stays.
    sheet.setBInteractFriend(false);
    sheet.setBRecommendGame(false);
    // The view is attached by hand, as showActionSheet is called directly. Without a parent view
    // the last check could not tell whether the call had left it in place.
    this->social().views().content->addSubview(sheet.view());
    sheet.showActionSheet();
    EXPECT_TRUE(platform::ui::UIActionSheet::visibleSheets().empty());
    EXPECT_NE(sheet.view()->superview(), nullptr);
}

TYPED_TEST(KelvoActionSheetTest, RatingAndDeletingOpenTheirPagesWithTheIdAsOneSegment) {
    this->Start();
    // The id 7/../x must become 7%2F..%2Fx. With its slashes left plain, the two dots would be a
    // segment of their own and the address could resolve to another page.
    this->service.setPage("/kelvo/friends/evaluate/fid/7%2F..%2Fx/value/1/iDelete=1", "Rated up");
    this->service.setPage("/kelvo/friends/evaluate/fid/7%2F..%2Fx/value/0/iDelete=1", "Rated down");
    this->service.setPage("/kelvo/friends/delete-friend/uid/7%2F..%2Fx", "Deleted");
    this->service.setPage("/kelvo/games/compare/uid/7%2F..%2Fx", "Compared");
    this->OpenPerson("7/../x", "Al", true, true, false);
    this->Choose(3);
    // In the rating alert button 0 sends value 1, button 1 sends value 0 and button 2 is Cancel.
    this->Answer(0);
    EXPECT_EQ(this->TopPath(), "/kelvo/friends/evaluate/fid/7%2F..%2Fx/value/1/iDelete=1");
    this->OpenPerson("7/../x", "Al", true, true, false);
    this->Choose(3);
    this->Answer(1);
    EXPECT_EQ(this->TopPath(), "/kelvo/friends/evaluate/fid/7%2F..%2Fx/value/0/iDelete=1");
    // The alerts' Cancel opens nothing.
    this->OpenPerson("7/../x", "Al", true, true, false);
    // Taken after the person's page has loaded. Opening the person once more below adds one
    // request, so the total of one more means that neither Cancel sent anything.
    const int requests = this->service.requestCount();
    this->Choose(3);
    this->Answer(2);
    this->OpenPerson("7/../x", "Al", true, true, false);
    this->Choose(4);
    // The delete alert has its Cancel at 0 and the confirmation at 1, unlike the rating alert,
    // where Cancel comes last.
    this->Answer(0);
    EXPECT_EQ(this->service.requestCount(), requests + 1) << "only the person's page";
    this->OpenPerson("7/../x", "Al", true, true, false);
    this->Choose(4);
    this->Answer(1);
    EXPECT_EQ(this->TopPath(), "/kelvo/friends/delete-friend/uid/7%2F..%2Fx");
    this->OpenPerson("7/../x", "Al", true, true, false);
    this->Choose(2);
    EXPECT_EQ(this->TopPath(), "/kelvo/games/compare/uid/7%2F..%2Fx");
}

TYPED_TEST(KelvoActionSheetTest, TheGameSheetRecommendsByMailTwitterOrFacebook) {
    this->Start();
    // The space in the id shows the escaping: 4 2 has to appear as 4%202 in each address below.
    this->service.setPage("/kelvo/game/", "Game", {{"sButton", "recommend"}, {"iGameId", "4 2"}, {"sGameName", "V"}});
    this->service.setPage("/kelvo/games/recommend-via-twitter/id/4%202", "Twitter");
    this->service.setPage("/kelvo/games/show-game/gid/4%202/fb_send/yes", "Facebook");
    // Each time from the game's page, which names the game.
    auto recommend = [this] {
        this->social().views().webViews.back()->clickLink(this->service.base() + "/kelvo/game/");
        this->WaitForTop();
        this->social().recommendGame();
    };
    recommend();
    EXPECT_EQ(this->Shown(), (Buttons{"Email", "Twitter", "Facebook", "Cancel"}));
    this->Choose(1);
    EXPECT_EQ(this->TopPath(), "/kelvo/games/recommend-via-twitter/id/4%202");
    recommend();
    this->Choose(2);
    EXPECT_EQ(this->TopPath(), "/kelvo/games/show-game/gid/4%202/fb_send/yes");
    recommend();
    this->Choose(0);
    auto* composer = this->social().sendMailViewController();
    ASSERT_NE(composer, nullptr);
    // The composer keeps the id as the page gave it; the escaped form belongs to the address only.
    EXPECT_EQ(composer->gameId(), "4 2");
    // The mail page loads in the composer's own web view, not in the top page, so WaitForTop would
    // not cover it. The request can be looked up once this load is over.
    ASSERT_TRUE(this->RunUntil([&] { return !composer->myWebView().isLoading(); }));
    EXPECT_EQ(this->service.lastRequestFor("/kelvo/games/recommend-via-mail/id/4%202").method, "GET");
}

TYPED_TEST(KelvoActionSheetTest, ASentInvitationHandsThePlayRequestUpAndClosesTheFeature) {
    int32_t kind = 0;
    std::string name;
    int calls = 0;
    SetKelvoPlayRequestHook([&](int32_t k, const std::string& n) {
        kind = k;
        name = n;
        ++calls;
    });
    this->Start();
    // Without the sheet ever opened, the page changes nothing.
    this->service.setPage("/kelvo/challenges/sent", "Sent", {{"bHasSentInvitation", "1"}});
    // The page carries the sent flag, but no invitation was begun from a sheet, so the hook must
    // stay silent. The same address is opened again below, after an invitation, and then has its
    // effect.
    this->social().views().webViews.back()->clickLink(this->service.base() + "/kelvo/challenges/sent");
    this->WaitForTop();
    EXPECT_EQ(calls, 0);
    // Thirty characters, to show that the name reaches the hook whole.
    const std::string longName(30, 'n');
    this->OpenPerson("12", longName, true, false, false);
    this->service.setPage("/kelvo/challenges/create-challenge", "Challenge");
    this->Choose(0);
    this->WaitForTop();
    EXPECT_EQ(this->service.lastRequestFor("/kelvo/challenges/create-challenge").parameters.at("challenged_user_id"),
              "12");
    this->social().views().webViews.back()->clickLink(this->service.base() + "/kelvo/challenges/sent");
    // The sent page closes the feature, so the wait is for that and not for a loaded top page. The
    // hook's values are read only afterwards.
    ASSERT_TRUE(this->RunUntil([&] { return !this->social().isInKelvo(); }));
    // One call in total, counting the first visit to the sent page as well.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(name, longName) << "the game cuts it to its own size";
}

} // namespace
