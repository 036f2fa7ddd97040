// The e-mail composer against the social web application's stand-in: recipients picked from the
// address book or typed reach the page's address with every value intact, and the strip lays the
// tokens out in rows, grows and scrolls as the build says.
#include "social/KelvoComposerRequests.h"
#include "social/KelvoMailComposer.h"
#include "social/SendMailViewController.h"
#include "social/SendMailViewControllerIPad.h"

#include "platform/ui/ScriptedActions.h"
#include "tests/social/KelvoComposerFixture.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;
constexpr const char* kInvitePath = "/kelvo/friends/show-invite-email";

// The fixture opens the composer through the main controller, as the application does, and reads
// the result from the requests that reach the service. The strip tests further down make a
// composer directly and need no service.
template <class Controller> class KelvoMailComposerTest : public kelvo_tests::KelvoComposerTest<Controller> {
protected:
    using Composer = std::remove_pointer_t<decltype(Controller::sharedSingleton().sendMailViewController())>;

    void SetUp() override {
        kelvo_tests::KelvoComposerTest<Controller>::SetUp();
        // Sorted by display name: "A&B=C" and "Ann " in section A, "Bob Cole" in section B.
        this->sandbox.Write("address-book.txt", "person first=Ann|email=ann%40x.test\n"
                                                "person last=A%26B%3DC|email=ab%40x.test\n"
                                                "person first=Bob|last=Cole|email=bob%40x.test|email=b2%40x.test\n"
                                                "person first=Nomail\n");
        this->service.setPage(kInvitePath, "Invite", {{"sSubject", "Play with me"}});
    }
    // The composer opened for the invitation page, its subject read.
    Composer& OpenInvite() {
        // The subject is read from the page's sSubject field once the page has loaded. Returning
        // earlier would let a test press Send on a page that is not ready. The composer stays
        // owned by the controller, and just a reference is handed out.
        this->Start();
        this->social().sendMail(true, "1", kInvitePath);
        Composer& composer = *this->social().sendMailViewController();
        EXPECT_TRUE(this->RunUntil([&] { return composer.subject() == "Play with me"; }));
        return composer;
    }
    // Goes through the picker as a user would: open, tap the rows as section and row, then Done,
    // which turns the picks into recipients. It returns nothing because ASSERT_NE needs a void
    // function.
    static void Pick(Composer& composer, const std::vector<platform::ui::NSIndexPath>& rows) {
        composer.showPicker();
        ASSERT_NE(composer.mailController(), nullptr);
        for (const auto& row : rows) {
            composer.mailController()->myTableView().selectRowByTap(row);
        }
        composer.doneSelectMail();
    }
    // Makes a person with a last name and no first name, so the display name is that name alone
    // with no space added.
    static platform::social::ABRecordRef Named(const std::string& last) {
        auto person = platform::social::ABPersonCreate();
        person->lastName = last;
        person->emails = {last + "@x.test"};
        return person;
    }
    // Gives the fields of the POST numbered nth, counted from 0. The page's own load is a GET to
    // the same path, so the method has to be checked too.
    Fields SentFields(int nth = 0) {
        int seen = 0;
        for (const auto& request : this->service.requests()) {
            if (request.path == kInvitePath && request.method == "POST" && seen++ == nth) {
                return request.fields;
            }
        }
        return {};
    }
};

TYPED_TEST_SUITE(KelvoMailComposerTest, kelvo_tests::KelvoBuilds);

TYPED_TEST(KelvoMailComposerTest, SendPostsEveryAddressThenEveryNameWithTheValuesIntact) {
    auto& composer = this->OpenInvite();
    EXPECT_TRUE(this->social().browserHaveActivity() == false);
    // "A&B=C" and "Ann " picked, then "x@y" half typed when Send is pressed.
    this->Pick(composer, {{0, 0}, {0, 1}});
    ASSERT_TRUE(composer.startAddMail());
    // No separator follows the text, so the entry is still open when Send is pressed. Send has to
    // end it first, or "x@y" would be missing from the request.
    ASSERT_TRUE(platform::ui::Type(composer.textFieldForEdit(), "x@y"));
    // The container is fetched before sending because the composer leaves it at once, and its
    // superview is null afterwards.
    platform::app::UIView* container = composer.view()->superview();
    composer.doneSendMail();
    EXPECT_EQ(composer.view()->superview(), nullptr) << "closed at once";
    ASSERT_NE(container, nullptr);
    ASSERT_FALSE(container->layerTransitions().empty());
    EXPECT_EQ(container->layerTransitions().back().type, "reveal");
    EXPECT_EQ(container->layerTransitions().back().subtype, "fromBottom");
    ASSERT_TRUE(this->WaitForRequest(kInvitePath));
    // All addresses come before all names, and the two groups share one order, so the first name
    // belongs to the first address. The typed entry has no name and uses its text for both. The
    // "&" and "=" of the second group would split the form if they were not escaped.
    EXPECT_EQ(this->SentFields(), (Fields{{"email[]", "ab@x.test"},
                                          {"email[]", "ann@x.test"},
                                          {"email[]", "x@y"},
                                          {"name[]", "A&B=C"},
                                          {"name[]", "Ann "},
                                          {"name[]", "x@y"}}));
}

TYPED_TEST(KelvoMailComposerTest, NoRecipientsShowsTheAlertAndSendsNothing) {
    auto& composer = this->OpenInvite();
    composer.doneSendMail();
    EXPECT_EQ(this->TakeAlert(), "Please select at least one recipient");
    EXPECT_NE(composer.view()->superview(), nullptr) << "stays open";
    EXPECT_FALSE(composer.isSending());
    // An entry ended with nothing typed adds nothing either.
    ASSERT_TRUE(composer.startAddMail());
    EXPECT_FALSE(composer.startAddMail());
    EXPECT_TRUE(composer.recipients().empty());
}

TYPED_TEST(KelvoMailComposerTest, APersonPickedInTwoOpeningsIsSentTwiceAndCancelClosesOnlyThePicker) {
    auto& composer = this->OpenInvite();
    // Section 1, row 0 is Bob Cole. He is picked again below in a new opening of the picker, and
    // nothing merges the two.
    this->Pick(composer, {{1, 0}});
    // Cancel while the picker is open: only the picker goes, with its picks.
    composer.showPicker();
    // This pick of "Ann " must vanish with the cancelled picker. The count of two recipients
    // further down would be three if it had stayed.
    composer.mailController()->myTableView().selectRowByTap({0, 1});
    EXPECT_EQ(composer.mailBar().topItem()->title, "Choose mail");
    composer.cancelSelectMail();
    EXPECT_EQ(composer.mailController(), nullptr);
    EXPECT_EQ(composer.mailBar().topItem()->title, "New message");
    EXPECT_NE(composer.view()->superview(), nullptr);
    this->Pick(composer, {{1, 0}});
    ASSERT_EQ(composer.recipients().size(), 2u);
    composer.doneSendMail();
    ASSERT_TRUE(this->WaitForRequest(kInvitePath));
    // The first of Bob's two addresses, twice.
    EXPECT_EQ(this->SentFields(), (Fields{{"email[]", "bob@x.test"},
                                          {"email[]", "bob@x.test"},
                                          {"name[]", "Bob Cole"},
                                          {"name[]", "Bob Cole"}}));
}

TYPED_TEST(KelvoMailComposerTest, TheGameIdIsOnePathSegmentAndALongAnswerIsCutUnlogged) {
    this->Start();
    // The slashes of the id "7/../x" are escaped as %2F before it replaces the %@, so the id
    // cannot add segments to the path or climb out of it.
    const std::string gamePage = "/kelvo/games/recommend-via-mail/id/7%2F..%2Fx";
    // 10 shifted left by 20 is 10,485,760 bytes, more than the composer keeps of an answer. The
    // single repeated letter makes any part of it easy to find in a log.
    std::string big(10u << 20, 'Z');
    this->service.setRawPage(gamePage, big);
    this->social().sendMail(false, "7/../x", "/kelvo/games/recommend-via-mail/id/%@");
    auto& composer = *this->social().sendMailViewController();
    // The same large page answers the first load, so the test lets that finish before it sends.
    ASSERT_TRUE(this->RunUntil([&] { return !composer.myWebView().isLoading(); }));
    EXPECT_EQ(this->service.lastRequestFor(gamePage).method, "GET");
    composer.addSelectedMails({this->Named("Lee")});
    ::testing::internal::CaptureStderr();
    composer.doneSendMail();
    ASSERT_TRUE(this->RunUntil([&] { return !composer.isSending(); }));
    const std::string logged = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(this->service.lastRequestFor(gamePage).method, "POST");
    // The size equals the cap exactly, which shows that the answer was cut there and neither
    // dropped nor kept whole.
    EXPECT_EQ(composer.receivedData().size(), kKelvoAnswerCap);
    EXPECT_EQ(logged.find("ZZZZ"), std::string::npos);
}

TYPED_TEST(KelvoMailComposerTest, TypedEntriesEndAtSeparatorsAndATappedTokenGoes) {
    auto& composer = this->OpenInvite();
    platform::app::UITextField& field = composer.textFieldForEdit();
    // "ab c;d,e" then return: four addresses, the separators in none of them.
    ASSERT_TRUE(composer.startAddMail());
    // The keys go in one at a time, as from a keyboard, because the separator ends the entry at
    // the moment it is inserted.
    for (const char* key : {"a", "b", " "}) {
        field.insertText(key);
    }
    EXPECT_FALSE(composer.isAddingMail());
    for (const char* part : {"c", "d"}) {
        ASSERT_TRUE(composer.startAddMail());
        field.insertText(part);
        // Each separator needs an entry of its own, since ending one closes the field: "c" ends
        // with a semicolon and "d" with a comma.
        field.insertText(std::string(part) == "c" ? ";" : ",");
    }
    ASSERT_TRUE(composer.startAddMail());
    field.insertText("e");
    field.pressReturn();
    ASSERT_EQ(composer.recipientsTextFieldsArray().size(), 4u);
    std::vector<std::string> texts;
    for (const auto& token : composer.recipientsTextFieldsArray()) {
        texts.push_back(token->text());
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"ab", "c", "d", "e"}));
    // The typing field follows its text: 10 a character plus 20.
    ASSERT_TRUE(composer.startAddMail());
    field.insertText("wxyz");
    // Four characters give 4 * 10 + 20 = 60.
    EXPECT_EQ(field.frame().width, 60.0f);
    // A tap on the first token ends the entry (one more recipient) and removes the token.
    auto first = composer.recipientsTextFieldsArray().front();
    // Becoming first responder is how a token learns of a tap. It returns false because the token
    // never takes the focus, it just removes itself.
    EXPECT_FALSE(first->becomeFirstResponder());
    texts.clear();
    for (const auto& token : composer.recipientsTextFieldsArray()) {
        texts.push_back(token->text());
    }
    // The open entry "wxyz" was added at the end before "ab" was taken out, so the count is four
    // both before and after the tap.
    EXPECT_EQ(texts, (std::vector<std::string>{"c", "d", "e", "wxyz"}));
    ASSERT_EQ(composer.recipients().size(), 4u);
    EXPECT_EQ(composer.recipientsTextFieldsArray().front()->frame().x, 40.0f) << "pulled back";
}

TEST(KelvoMailStripPhone, RowsGrowthScrollingAndTheWidestToken) {
    // Each character advances 10/17 of the font size, so at 17 points it is 10 wide and the widths
    // below can be worked out by hand. Ten characters make 10 * 10 + 20 = 120.
    platform::ui::SetTextMetrics(std::make_shared<platform::ui::FixedAdvanceTextMetrics>(10.0f / 17.0f));
    SendMailViewController composer;
    auto person = [](const std::string& last) {
        auto made = platform::social::ABPersonCreate();
        made->lastName = last;
        return made;
    };
    auto& strip = composer.recipientStrip();
    // Two 120-wide tokens fill the first row (40 and 165); the third wraps to (8, 36).
    composer.addSelectedMails({person("aaaaaaaaaa"), person("bbbbbbbbbb")});
    EXPECT_FALSE(strip.isScrollEnabled());
    composer.addSelectedMails({person("cccccccccc")});
    // This is a reference to the composer's own array, so the indexes below follow each later
    // addition and removal.
    const auto& tokens = composer.recipientsTextFieldsArray();
    // The first token starts at 40 and is 120 wide, and a gap of 5 gives 165. The second ends at
    // 285, so a third of 120 cannot fit in a width of 320.
    EXPECT_EQ(tokens[1]->frame().x, 165.0f);
    EXPECT_EQ(tokens[2]->frame().x, 8.0f);
    EXPECT_EQ(tokens[2]->frame().y, 36.0f);
    EXPECT_EQ(strip.contentSize().height, 96.0f);
    // On the phone the strip keeps its height of 65 when a second row comes. Just the content
    // grows, to 96, and that is why scrolling is switched on.
    EXPECT_EQ(strip.frame().height, 65.0f);
    EXPECT_TRUE(strip.isScrollEnabled());
    EXPECT_EQ(composer.openAddressBookButton().frame().y, 6.0f) << "the button stays on the first row";
    EXPECT_EQ(composer.addButtonTouchArea().frame().y, -1.0f);
    // A display name wider than the widest token gives exactly the widest token.
    composer.addSelectedMails({person(std::string(40, 'w'))});
    // Forty characters would need 40 * 10 + 20 = 420, so the width is cut to the limit of 290.
    EXPECT_EQ(tokens[3]->frame().width, 290.0f);
    // Removing the first two pulls the rest back onto one row... the widest one still wraps.
    tokens[0]->becomeFirstResponder();
    // The same line is repeated on purpose. Once the first token is gone the second has moved to
    // index 0, so this removes that one.
    tokens[0]->becomeFirstResponder();
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0]->text(), "cccccccccc");
    EXPECT_EQ(tokens[0]->frame().x, 40.0f);
    // After the remaining token the next place is 40 + 120 + 5 = 165, and 165 + 290 = 455 does not
    // fit, so the wide token starts a row of its own.
    EXPECT_EQ(tokens[1]->frame().x, 8.0f);
    tokens[1]->becomeFirstResponder();
    // With one token left there is a single row again, so the content shrinks back to the strip's
    // 65 and scrolling goes off.
    EXPECT_FALSE(strip.isScrollEnabled());
    EXPECT_EQ(strip.contentSize().height, 65.0f);
    // The text metrics are shared by the process. Without this reset the next tests would measure
    // with the fixed advance.
    platform::ui::SetTextMetrics(nullptr);
}

TEST(KelvoMailStripPad, ASecondRowGrowsTheStripAndTheThirdScrolls) {
    platform::ui::SetTextMetrics(std::make_shared<platform::ui::FixedAdvanceTextMetrics>(10.0f / 17.0f));
    SendMailViewControllerIPad composer;
    auto person = [](int characters) {
        auto made = platform::social::ABPersonCreate();
        made->lastName = std::string(static_cast<std::size_t>(characters), 'n');
        return made;
    };
    auto& strip = composer.recipientStrip();
    // 280-wide tokens: two a row in portrait (40, 325; 610 + 280 is past 740), three in landscape.
    composer.addSelectedMails({person(26), person(26), person(26)});
    const auto& tokens = composer.recipientsTextFieldsArray();
    EXPECT_EQ(tokens[2]->frame().y, 40.0f);
    EXPECT_EQ(strip.frame().height, 70.0f) << "one by one: no growth on the second row";
    // Adding tokens one by one does not resize the iPad strip. The refresh lays out all of them
    // again and sets the height, from 70 to 100 for two rows.
    composer.refreshRecipientsList();
    EXPECT_EQ(strip.frame().height, 100.0f);
    EXPECT_EQ(strip.contentSize().height, 100.0f);
    EXPECT_FALSE(strip.isScrollEnabled());
    composer.addSelectedMails({person(26), person(26)});
    // Five tokens at two a row make three rows, and the rows are 30 apart, at 10, 40 and 70.
    EXPECT_EQ(tokens[4]->frame().y, 70.0f);
    composer.refreshRecipientsList();
    // The strip stops growing at 100. The third row goes into the content height instead, and the
    // strip scrolls.
    EXPECT_EQ(strip.frame().height, 100.0f);
    EXPECT_EQ(strip.contentSize().height, 160.0f);
    EXPECT_TRUE(strip.isScrollEnabled());
    // Landscape: three a row.
    composer.updateOrientation(false);
    EXPECT_EQ(tokens[2]->frame().y, 10.0f);
    EXPECT_EQ(tokens[3]->frame().y, 40.0f);
    EXPECT_EQ(composer.openAddressBookButton().frame().x, 994.0f);
    platform::ui::SetTextMetrics(nullptr);
}

TEST(KelvoMailStripFont, TokensFitTheirTextInDejaVu) {
    // Null drops any fixed metrics, so this test measures with a real font, where the letters have
    // different widths.
    platform::ui::SetTextMetrics(nullptr);
    SendMailViewController composer;
    auto person = platform::social::ABPersonCreate();
    person->firstName = "Wilhelmina";
    person->lastName = "Quartermaine";
    composer.addSelectedMails({person});
    const auto& token = *composer.recipientsTextFieldsArray().front();
    const auto metrics = platform::ui::CurrentTextMetrics();
    const float text = metrics->widthOf(token.text(), platform::ui::UIFont::systemFontOfSize(17.0f));
    // Guards the two checks below: if the metrics gave a width near 0, a token could pass them
    // without fitting its text.
    EXPECT_GT(text, 50.0f);
    EXPECT_GE(token.frame().width, text);
    // The token must hold its text but may be at most 20 wider, the same margin that the
    // fixed-width tests add to each token.
    EXPECT_LE(token.frame().width, text + 20.0f);
}

} // namespace
