// The four Facebook flows against the scripted client package and the social web application's
// stand-in: log in (the user saved and its login page), log out, post a status (tried three times at
// most without the permission) and fetch the friends (details by position, pictures without blocking,
// sorted by name without regard to case).
#include "social/KelvoFacebookSession.h"

#include "platform/social/FacebookSession.h"
#include "tests/social/KelvoComposerFixture.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using platform::social::FacebookScript;
using Fields = std::vector<std::pair<std::string, std::string>>;
using Records = std::vector<std::map<std::string, std::string>>;

// The key and the secret differ from each other, so a session made with the two swapped fails the
// check, and the log can be searched for each by itself.
constexpr const char* kKey = "5e77ed5e77ed5e77ed5e77ed5e77ed5e";
constexpr const char* kSecret = "5ec2e75ec2e75ec2e75ec2e75ec2e75e";

// Makes a successful reply that carries rows of named values, the form used for the user query,
// the friend ids and the friend details.
FacebookScript::Reply Answer(Records records) {
    FacebookScript::Reply reply;
    reply.answer.records = std::move(records);
    return reply;
}

// Makes a successful reply that is a bare text, used for the permission and status calls, which
// answer "0" or "1".
FacebookScript::Reply Text(const std::string& text) {
    FacebookScript::Reply reply;
    reply.answer.text = text;
    return reply;
}

// The script is filled in SetUp but not installed there. Each test first changes the replies it
// cares about, then calls SetFacebookScript, and starts the controller after that.
template <class Controller> class KelvoFacebookSessionTest : public kelvo_tests::KelvoComposerTest<Controller> {
protected:
    void SetUp() override {
        kelvo_tests::KelvoComposerTest<Controller>::SetUp();
        // The bundle settings are written here because they need the service's address, and before
        // any test calls Start. The short picture time-out keeps the test with the stalled picture
        // from waiting long.
        kelvo_tests::WriteKelvoBundle(this->sandbox, this->service.base(),
                                      std::string("FacebookAppKey: ") + kKey + "\nFacebookAppSecret: " + kSecret +
                                          "\nFacebookPictureTimeout: 1\n");
        this->service.setRawPage("/kelvo/friends/save-facebook-data", "saved");
        this->service.setRawPage("/kelvo/account/facebook-login", "saved");
        this->service.setPage("/kelvo/account/facebook-login/id/42/name/Ann_Lee", "Welcome");
        this->service.setPage("/kelvo/account/facebook-logout/after=yes", "Logged out");
        this->service.setPage("/kelvo/friends/search-friends", "Search");
        this->service.setPage("/kelvo/more/", "More");
        script.userId = 42;
        // The query answers with the same id as the signed-in user. The name in this row is what
        // the save requests and the login page's address are expected to carry.
        script.replies["facebook.fql.query"] = {Answer({{{"uid", "42"}, {"name", "Ann Lee"}}})};
    }
    void TearDown() override {
        // The script belongs to the process and not to the fixture, so an empty one is set here to
        // keep these replies out of the next test.
        platform::social::SetFacebookScript({});
        kelvo_tests::KelvoComposerTest<Controller>::TearDown();
    }
    void Click(const std::string& path) {
        this->social().views().webViews.back()->clickLink(this->service.base() + path);
    }
    // Counts the calls of one method in the activity since the script was last set. The status
    // test relies on that: it sees 3 calls, sets the script again and then sees 1.
    int Sent(const std::string& method) {
        int count = 0;
        for (const auto& request : platform::social::FacebookActivitySoFar().requests) {
            count += request.method() == method ? 1 : 0;
        }
        return count;
    }
    // Each match overwrites the one before, so the fields of the latest POST to the path are
    // returned, or an empty list if there was none.
    Fields LastPost(const std::string& path) {
        Fields fields;
        for (const auto& request : this->service.requests()) {
            if (request.path == path && request.method == "POST") {
                fields = request.fields;
            }
        }
        return fields;
    }
    bool SessionShown() {
        auto* session = this->social().faceBookViewController();
        // isViewLoaded is asked before view(), because in UIKit's manner view() loads the view
        // when it is missing. The check would otherwise create what it is looking for.
        return session != nullptr && session->isViewLoaded() && session->view()->superview() != nullptr;
    }

    FacebookScript script;
};

TYPED_TEST_SUITE(KelvoFacebookSessionTest, kelvo_tests::KelvoBuilds);

TYPED_TEST(KelvoFacebookSessionTest, LoggingInSavesTheUserAndOpensItsLoginPage) {
    platform::social::SetFacebookScript(this->script);
    this->Start();
    ::testing::internal::CaptureStderr();
    this->Click("/kelvo/account/facebook-login");
    // The flow runs on the run loop after the click, so the test waits for its login page to be
    // fetched. The path with id and name tells this page from the save request to the shorter
    // path.
    ASSERT_TRUE(this->RunUntil([&] {
        return this->service.lastRequestFor("/kelvo/account/facebook-login/id/42/name/Ann_Lee").method == "GET";
    }));
    ASSERT_TRUE(this->WaitForRequest("/kelvo/friends/save-facebook-data"));
    ASSERT_TRUE(this->WaitForRequest("/kelvo/account/facebook-login"));
    // The capture ends after the three requests have arrived, so the text covers the whole login.
    // It is searched below for the key and the secret, which must not be logged.
    const std::string logged = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(platform::social::FacebookActivitySoFar().loginDialogs, 1);
    EXPECT_EQ(this->LastPost("/kelvo/friends/save-facebook-data"), (Fields{{"id", "42"}, {"name", "Ann Lee"}}));
    EXPECT_EQ(this->LastPost("/kelvo/account/facebook-login"), (Fields{{"id", "42"}, {"name", "Ann Lee"}}));
    EXPECT_FALSE(this->SessionShown()) << "the flow ended";
    EXPECT_TRUE(this->social().faceBookViewController()->session().madeWith(kKey, kSecret));
    EXPECT_EQ(logged.find(kKey), std::string::npos);
    EXPECT_EQ(logged.find(kSecret), std::string::npos);
}

TYPED_TEST(KelvoFacebookSessionTest, LoggingOutWithoutAStoredLoginGoesStraightToTheLogoutPage) {
    platform::social::SetFacebookScript(this->script);
    this->Start();
    // A second page is opened first so that the drop can be seen: two pages, plus the logout page,
    // minus one, leaves two again.
    this->Click("/kelvo/more/");
    this->WaitForTop();
    ASSERT_EQ(this->social().views().webViews.size(), 2u);
    this->Click("/kelvo/account/facebook-logout");
    this->WaitForTop();
    const auto& pages = this->social().views().webViews;
    ASSERT_EQ(pages.size(), 2u) << "the logout page, one page dropped";
    EXPECT_NE(pages.back()->address().find("/kelvo/account/facebook-logout/after=yes"), std::string::npos);
    EXPECT_FALSE(this->SessionShown());
    // The script holds no stored login in this test, so the package is never asked to log out and
    // the flow goes on to the web page alone.
    EXPECT_EQ(platform::social::FacebookActivitySoFar().logouts, 0);
}

TYPED_TEST(KelvoFacebookSessionTest, FriendsAreMatchedByPositionSearchedAllAndSortedByName) {
    // A server of its own serves the pictures, because one answer must hang while the social
    // service keeps answering.
    vesk::testing::LocalHttpServer pictures([](const vesk::testing::LocalHttpServer::Exchange& exchange) {
        vesk::testing::LocalHttpServer::Reply reply;
        reply.body = kelvo_tests::Png(4, 4);
        // The stalled picture sends part of itself and then nothing.
        reply.stallAfterBody = exchange.target == "/stall.png";
        return reply;
    });
    this->script.storedLogin = true;
    // The order of these ids matters, since the details in the next reply carry no id and are
    // matched by position: the first row belongs to 11 and the second to 22.
    this->script.replies["facebook.friends.get"] = {Answer({{{"uid", "11"}}, {{"uid", "22"}}, {{"uid", "33"}}})};
    // Two entries for three friends: the third keeps its id and nothing else.
    this->script.replies["facebook.users.getinfo"] = {
        Answer({{{"name", "Carl"}, {"pic_square", pictures.base() + "/stall.png"}},
                {{"name", "bob"}, {"pic_square", pictures.base() + "/bob.png"}}})};
    platform::social::SetFacebookScript(this->script);
    this->Start();
    this->Click("/kelvo/friends/signal-facebook-search");
    ASSERT_TRUE(this->WaitForRequest("/kelvo/friends/search-friends"));
    // Friend 33 is searched for as well, though no details came back for it.
    EXPECT_EQ(this->LastPost("/kelvo/friends/search-friends"),
              (Fields{{"id[]", "11"}, {"id[]", "22"}, {"id[]", "33"}}));
    const auto activity = platform::social::FacebookActivitySoFar();
    ASSERT_EQ(this->Sent("facebook.users.getinfo"), 1);
    for (const auto& request : activity.requests) {
        if (request.method() == "facebook.users.getinfo") {
            // All ids go out in one request, each followed by a comma, the last one included.
            EXPECT_EQ(request.parameters().at("uids"), "11,22,33,");
        }
    }
    auto& session = *this->social().faceBookViewController();
    // The session's view is gone although a picture may still be loading, so the flow does not
    // wait for the pictures.
    EXPECT_FALSE(this->SessionShown());
    const auto& friends = session.facebookFriends();
    ASSERT_EQ(friends.size(), 3u);
    // Sorted without regard to case; the unnamed one first.
    EXPECT_EQ(friends[0]->uid, "33");
    EXPECT_EQ(friends[0]->name, "");
    EXPECT_EQ(friends[1]->name, "bob");
    EXPECT_EQ(friends[1]->uid, "22");
    EXPECT_EQ(friends[2]->name, "Carl");
    EXPECT_EQ(friends[2]->uid, "11");
    // The pictures come while the loop runs; the stalled one gives the placeholder after its time-out.
    ASSERT_TRUE(this->RunUntil([&] { return session.picturesLoading() == 0; }));
    EXPECT_EQ(friends[1]->pictureImage->width(), 4u);
    // The type is stripped of its reference because session is declared with auto&, and a static
    // member cannot be named through a reference type.
    EXPECT_EQ(friends[2]->pictureImage, std::remove_reference_t<decltype(session)>::PlaceholderPicture());
}

TYPED_TEST(KelvoFacebookSessionTest, AStatusRefusedForWantOfPermissionIsTriedThreeTimes) {
    this->script.storedLogin = true;
    this->script.replies["facebook.users.hasAppPermission"] = {Text("0")};
    FacebookScript::Reply refused;
    refused.failed = true;
    refused.error = {250, "permission missing"};
    // One refusal in the list serves all three tries, so each of them fails in the same way.
    this->script.replies["facebook.users.setStatus"] = {refused};
    platform::social::SetFacebookScript(this->script);
    this->Start();
    this->social().setFaceBookStatus("Playing Vesk");
    // The same session object is used for both flows, so this reference stays good for the second
    // status below.
    auto& session = *this->social().faceBookViewController();
    ASSERT_TRUE(this->RunUntil([&] { return session.statusLine() == "Problem setting status"; }));
    EXPECT_EQ(this->Sent("facebook.users.setStatus"), 3);
    // The permission is asked for once, not once for each try, so three refused tries still show a
    // single dialog.
    EXPECT_EQ(platform::social::FacebookActivitySoFar().permissionDialogs, 1);
    EXPECT_FALSE(this->SessionShown());
    // Granted: one try ends the flow.
    this->script.replies["facebook.users.hasAppPermission"] = {Text("1")};
    this->script.replies["facebook.users.setStatus"] = {Text("1")};
    // Setting the script again also starts the activity afresh, which is why one call is counted
    // below and not four.
    platform::social::SetFacebookScript(this->script);
    this->social().setFaceBookStatus("Playing Vesk");
    ASSERT_TRUE(this->RunUntil([&] { return session.statusLine() == "Status successfully set"; }));
    EXPECT_EQ(this->Sent("facebook.users.setStatus"), 1);
    for (const auto& request : platform::social::FacebookActivitySoFar().requests) {
        if (request.method() == "facebook.users.setStatus") {
            EXPECT_EQ(request.parameters().at("status"), "Playing Vesk");
        }
    }
}

// The package signs nobody in for an application made without its key or secret (a bundle without them):
// the login dialog ends unsigned and a stored login does not resume.
TEST(FacebookSessionApplication, WithoutTheKeyOrTheSecretNobodyIsSignedIn) {
    // Counts both outcomes, so that a wait can end on either and the check can tell which one
    // came.
    struct Delegate : platform::social::FBSessionDelegate {
        void sessionDidLogin(platform::social::FBSession&) override { ++logins; }
        void sessionDidNotLogin(platform::social::FBSession&) override { ++refusals; }
        int logins = 0;
        int refusals = 0;
    };
    FacebookScript script;
    // The dialog is told to succeed, so a refusal in the loop can come just from the missing key
    // or secret.
    script.loginCompletes = true;
    // Two incomplete pairs and one complete pair. The last shows that the same script does sign in
    // when nothing is missing, so the refusals are not a fault of the set-up.
    for (const auto& [key, secret] : std::vector<std::pair<std::string, std::string>>{
             {"", kSecret}, {kKey, ""}, {kKey, kSecret}}) {
        SCOPED_TRACE(key + "/" + secret);
        // A login stored by an earlier run: it resumes only for a made application.
        script.storedLogin = true;
        platform::social::SetFacebookScript(script);
        // Declared before the session that is given its address, so it is destroyed after the
        // session.
        Delegate delegate;
        const auto session = platform::social::FBSession::sessionForApplication(key, secret, &delegate);
        session->showLoginDialog();
        // The answer arrives through the run loop's queue and not from the call itself. The wait
        // ends at the first of either outcome or gives up after its limit.
        ASSERT_TRUE(platform::app::NSRunLoop::currentRunLoop().runQueuedFunctionsUntil(
            [&] { return delegate.logins + delegate.refusals > 0; }, 5.0));
        const bool made = !key.empty() && !secret.empty();
        EXPECT_EQ(delegate.logins, made ? 1 : 0);
        EXPECT_EQ(session->resume(), made) << "a stored login resumes only for a made application";
    }
    platform::social::SetFacebookScript({});
}

} // namespace
