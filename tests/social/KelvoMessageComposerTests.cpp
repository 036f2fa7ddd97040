// The message composer against the social web application's stand-in: friends picked from the
// friend list in selection mode, the message posted with every value intact and the sent page
// opened; the strip's rows, growth and add button, and the message field's growth.
#include "social/KelvoMessageComposer.h"

#include "social/SendSmsViewController.h"
#include "social/SendSmsViewControllerIPad.h"

#include "tests/social/KelvoComposerFixture.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;
constexpr const char* kSendPath = "/kelvo/messages/send-message";
constexpr const char* kSentPath = "/kelvo/messages/sent/iDelete=1";

template <class Controller> class KelvoMessageComposerTest : public kelvo_tests::KelvoComposerTest<Controller> {
protected:
    using Composer = std::remove_pointer_t<decltype(Controller::sharedSingleton().smsController())>;

    void SetUp() override {
        kelvo_tests::KelvoComposerTest<Controller>::SetUp();
        this->service.setFriendList({{"Al Bo", "12"}, {"Cy", "34"}});
        this->service.setRawPage(kSendPath, "sent");
        this->service.setPage(kSentPath, "Sent");
    }
    Composer& OpenNew() {
        this->Start();
        this->social().sendNewMessage();
        return *this->social().smsController();
    }
    // The friend list opened and loaded; the close button goes when it has loaded.
    void OpenFriends(Composer& composer) {
        composer.showFriends();
        EXPECT_TRUE(this->social().browserHaveActivity());
        EXPECT_NE(composer.closeButton().superview(), nullptr);
        ASSERT_TRUE(this->RunUntil([&] { return !composer.myWebView().isLoading(); }));
        EXPECT_EQ(composer.closeButton().superview(), nullptr);
        EXPECT_FALSE(this->social().browserHaveActivity());
    }
};

TYPED_TEST_SUITE(KelvoMessageComposerTest, kelvo_tests::KelvoBuilds);

TYPED_TEST(KelvoMessageComposerTest, AMessageToTwoFriendsArrivesAndTheSentPageOpens) {
    auto& composer = this->OpenNew();
    this->OpenFriends(composer);
    const auto listRequest = this->service.lastRequestFor("/kelvo/friends/");
    EXPECT_EQ(listRequest.parameters.at("select"), "yes");
    EXPECT_EQ(listRequest.parameters.at("udid"), TypeParam::macaddress());
    composer.myWebView().clickLink(this->service.friendLink("Al Bo", "12"));
    EXPECT_EQ(composer.myWebView().superview(), nullptr);
    this->OpenFriends(composer);
    composer.myWebView().clickLink(this->service.friendLink("Cy", "34"));
    EXPECT_EQ(composer.recipientsNamesArray(), (std::vector<std::string>{"Al Bo", "Cy"}));
    EXPECT_EQ(composer.recipientsUsersIdArray(), (std::vector<std::string>{"12", "34"}));
    composer.smsContentView().setText("hi & =bye");
    composer.done();
    EXPECT_EQ(composer.view()->superview(), nullptr) << "closed at once";
    ASSERT_TRUE(this->WaitForRequest(kSendPath));
    EXPECT_EQ(this->service.lastRequestFor(kSendPath).fields,
              (Fields{{"user_id[]", "12"}, {"user_id[]", "34"}, {"message", "hi & =bye"}}));
    // The answer opens the sent page on a fresh stack.
    ASSERT_TRUE(this->RunUntil([&] {
        const auto& pages = this->social().views().webViews;
        return pages.size() == 1 && pages.back()->address().find(kSentPath) != std::string::npos &&
               !pages.back()->isLoading();
    }));
    EXPECT_EQ(this->service.lastRequestFor(kSentPath).method, "GET");
}

TYPED_TEST(KelvoMessageComposerTest, AnEmptyTextOrNoRecipientShowsTheAlertAndSendsNothing) {
    auto& composer = this->OpenNew();
    composer.done();
    EXPECT_EQ(this->TakeAlert(), "You cannot send an empty message");
    composer.recipientsNamesArray().push_back("Cy");
    composer.recipientsUsersIdArray().push_back("34");
    composer.addTextFieldWithString("Cy");
    composer.done();
    EXPECT_EQ(this->TakeAlert(), "You cannot send an empty message");
    EXPECT_NE(composer.view()->superview(), nullptr);
    // A fixed recipient's token removed by a tap: the text alone is not enough.
    this->social().sendNewMessageToFriend("12", "Al Bo");
    EXPECT_TRUE(composer.addButton().isHidden());
    ASSERT_EQ(composer.tokens().size(), 1u);
    EXPECT_FALSE(composer.tokens()[0]->becomeFirstResponder());
    EXPECT_TRUE(composer.tokens().empty());
    EXPECT_TRUE(composer.recipientsUsersIdArray().empty());
    composer.smsContentView().setText("hi");
    composer.done();
    EXPECT_EQ(this->TakeAlert(), "Please select at least one recipient");
    EXPECT_EQ(this->service.lastRequestFor(kSendPath).method, "");
}

TYPED_TEST(KelvoMessageComposerTest, FriendLinksAreDecodedBoundedAndOnlyTheServicesBackSignalCloses) {
    auto& composer = this->OpenNew();
    this->OpenFriends(composer);
    auto& list = composer.myWebView();
    // An id alone, a too long name, a foreign back signal: ignored, the list stays.
    list.clickLink(this->service.base() + "/kelvo/friends/pick/user_id=7");
    list.clickLink(this->service.friendLink(std::string(200, 'n'), "7"));
    list.clickLink("https://evil.example/" + std::string(vesk::testing::SocialStandIn::kHost) + "/kelvo/signal-back");
    EXPECT_NE(list.superview(), nullptr);
    EXPECT_TRUE(composer.recipientsUsersIdArray().empty());
    list.clickLink(this->service.base() + "/kelvo/friends/pick/user_name=Al%20Bo&user_id=7");
    EXPECT_EQ(composer.recipientsNamesArray(), (std::vector<std::string>{"Al Bo"}));
    EXPECT_EQ(composer.recipientsUsersIdArray(), (std::vector<std::string>{"7"}));
    EXPECT_EQ(composer.tokens()[0]->text(), "Al Bo");
    // The service's back signal closes the list without a pick.
    this->OpenFriends(composer);
    list.clickLink(this->service.base() + "/kelvo/signal-back");
    EXPECT_EQ(list.superview(), nullptr);
    EXPECT_EQ(composer.recipientsUsersIdArray().size(), 1u);
}

// The strip of both builds: tokens 10 points a character plus 20.
template <class Composer> void CheckMessageStrip(float restHeight, float overflowHeight, float touchAreaRise) {
    platform::ui::SetTextMetrics(std::make_shared<platform::ui::FixedAdvanceTextMetrics>(10.0f / 17.0f));
    Composer composer;
    composer.initArrays();
    auto add = [&](const std::string& name) {
        composer.recipientsNamesArray().push_back(name);
        composer.recipientsUsersIdArray().push_back(name);
        composer.addTextFieldWithString(name);
    };
    auto& strip = composer.recipientsScrollView();
    EXPECT_EQ(strip.frame().height, restHeight);
    // 40 + 120 + 5 + 120: the next 120 goes past 292 (and reaches 740 on the iPad only later).
    const int perRow = Composer::StripGeometryFor(true).rowEnd > 300 ? 5 : 2;
    for (int i = 0; i < perRow + 1; ++i) {
        add(std::string(10, static_cast<char>('a' + i)));
    }
    const auto& wrapped = *composer.tokens().back();
    EXPECT_EQ(wrapped.frame().x, 8.0f);
    EXPECT_EQ(wrapped.frame().y, 36.0f);
    EXPECT_EQ(composer.addButton().frame().y, 36.0f);
    EXPECT_EQ(composer.addButtonTouchArea().frame().y, 36.0f - touchAreaRise);
    EXPECT_EQ(strip.frame().height, overflowHeight);
    EXPECT_EQ(strip.contentSize().height, 66.0f);
    EXPECT_FALSE(strip.isScrollEnabled());
    // A third row scrolls.
    for (int i = 0; i < perRow; ++i) {
        add("zzzzzzzzzz");
    }
    EXPECT_EQ(composer.tokens().back()->frame().y, 66.0f);
    EXPECT_EQ(strip.contentSize().height, 96.0f);
    EXPECT_TRUE(strip.isScrollEnabled());
    // A name wider than any token: exactly 290, on the iPad too.
    add(std::string(40, 'w'));
    EXPECT_EQ(composer.tokens().back()->frame().width, 290.0f);
    // Removals back to one row; the last token removed leaves the add button on the first row.
    while (composer.tokens().size() > 1) {
        composer.tokens().back()->becomeFirstResponder();
    }
    EXPECT_EQ(strip.frame().height, restHeight);
    EXPECT_EQ(composer.recipientsNamesArray().size(), 1u);
    composer.tokens().front()->becomeFirstResponder();
    EXPECT_EQ(composer.addButton().frame().y, 6.0f);
    EXPECT_TRUE(composer.recipientsUsersIdArray().empty());
    platform::ui::SetTextMetrics(nullptr);
}

TEST(KelvoMessageStrip, PhoneRowsGrowthAndTheAddButton) {
    CheckMessageStrip<SendSmsViewController>(41.0f, 71.0f, 7.0f);
}

TEST(KelvoMessageStrip, PadRowsGrowthAndTheAddButton) {
    CheckMessageStrip<SendSmsViewControllerIPad>(56.0f, 86.0f, 14.0f);
}

TEST(KelvoMessageText, ThePhoneFieldGrowsFromTwoToSixLinesThenScrolls) {
    platform::ui::SetTextMetrics(std::make_shared<platform::ui::FixedAdvanceTextMetrics>(10.0f / 17.0f));
    SendSmsViewController composer;
    auto& field = composer.smsContentView();
    const float bandBottom = composer.backgroundView().frame().y + composer.backgroundView().frame().height;
    ASSERT_EQ(composer.lineHeight(), 21);
    field.setText("one line");
    composer.textViewDidChange();
    EXPECT_EQ(field.frame().height, 52.0f);
    field.setText("a\nb\nc");
    composer.textViewDidChange();
    EXPECT_EQ(field.frame().height, 73.0f);
    EXPECT_EQ(composer.backgroundView().frame().y + composer.backgroundView().frame().height, bandBottom);
    EXPECT_FALSE(field.isScrollEnabled());
    // A final line feed counts one line more.
    field.setText("a\nb\nc\n");
    composer.textViewDidChange();
    EXPECT_EQ(field.frame().height, 94.0f);
    field.setText("1\n2\n3\n4\n5\n6\n7");
    composer.textViewDidChange();
    EXPECT_TRUE(field.isScrollEnabled());
    EXPECT_EQ(field.frame().height, 94.0f) << "no growth past six lines";
    // Emptied: the field keeps its height.
    field.setText("");
    composer.textViewDidChange();
    EXPECT_EQ(field.frame().height, 94.0f);
    platform::ui::SetTextMetrics(nullptr);
}

} // namespace
