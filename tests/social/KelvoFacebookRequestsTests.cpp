// The main controller's Facebook and friend-search requests against the social web application's
// stand-in: the saved user's posts and login page, and the searches by Facebook id or address-book
// e-mail posted into the top page, every value intact.
#include "tests/social/KelvoComposerFixture.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;
constexpr const char* kSearchPath = "/kelvo/friends/search-friends";

// Adds the answers for the Facebook pages to the composer fixture. The parent's SetUp runs first,
// and the pages are then registered on its service.
template <class Controller> class KelvoFacebookRequestsTest : public kelvo_tests::KelvoComposerTest<Controller> {
protected:
    void SetUp() override {
        kelvo_tests::KelvoComposerTest<Controller>::SetUp();
        this->service.setPage(kSearchPath, "Search");
        this->service.setRawPage("/kelvo/friends/save-facebook-data", "saved");
        this->service.setRawPage("/kelvo/account/facebook-login", "saved");
        this->service.setPage("/kelvo/account/facebook-login/id/42/name/Ann_Lee", "Welcome");
    }
    // Returns the fields of the first matching POST in requests(). That is enough here, since each
    // path has been posted to once when this is called. With no match the empty list makes the
    // comparison fail.
    Fields LastPost(const std::string& path) {
        for (const auto& request : this->service.requests()) {
            if (request.path == path && request.method == "POST") {
                return request.fields;
            }
        }
        return {};
    }
};

TYPED_TEST_SUITE(KelvoFacebookRequestsTest, kelvo_tests::KelvoBuilds);

TYPED_TEST(KelvoFacebookRequestsTest, TheUserIsSavedTwiceAndItsLoginPageOpensInTheTopPage) {
    this->Start();
    this->social().sendForSaveFacebookData("42", "Ann Lee");
    this->social().sendForSaveFacebookDataFromAutoLogin("42", "Ann Lee");
    ASSERT_TRUE(this->WaitForRequest("/kelvo/friends/save-facebook-data"));
    ASSERT_TRUE(this->WaitForRequest("/kelvo/account/facebook-login"));
    // The form keeps the space in the name, while the address of the login page further down
    // carries it as an underscore, "Ann_Lee".
    EXPECT_EQ(this->LastPost("/kelvo/friends/save-facebook-data"), (Fields{{"id", "42"}, {"name", "Ann Lee"}}));
    EXPECT_EQ(this->LastPost("/kelvo/account/facebook-login"), (Fields{{"id", "42"}, {"name", "Ann Lee"}}));
    // The login page lies under the login signal's path: the controller's own load is a page.
    const std::size_t pages = this->social().views().webViews.size();
    this->social().gotoUrlForSaveFacebookData("42", "Ann Lee");
    this->WaitForTop();
    // An unchanged count means that the login page was loaded into the page already on top and no
    // new one was pushed.
    EXPECT_EQ(this->social().views().webViews.size(), pages);
    EXPECT_EQ(this->service.lastRequestFor("/kelvo/account/facebook-login/id/42/name/Ann_Lee").method, "GET");
    EXPECT_EQ(this->social().views().webViews.back()->stringByEvaluatingJavaScriptFromString("document.title"),
              "Welcome");
}

TYPED_TEST(KelvoFacebookRequestsTest, EveryFriendIsSearchedAndEachPersonGivesItsFirstAddress) {
    this->Start();
    this->social().sendForSearchFacebookData({"11", "22"});
    ASSERT_TRUE(this->WaitForRequest(kSearchPath));
    EXPECT_EQ(this->LastPost(kSearchPath), (Fields{{"id[]", "11"}, {"id[]", "22"}}));
    this->WaitForTop();

    this->sandbox.Write("address-book.txt", "person first=Zed|email=z1%40x.test|email=z2%40x.test|email=z3%40x.test\n"
                                            "person first=Nobody\n"
                                            "person first=Amy|email=a%26b%40x.test\n");
    // The e-mail search signal of a link.
    this->social().views().webViews.back()->clickLink(this->service.base() + "/kelvo/friends/signal-email-search");
    // The count of 2 is needed because the search by ids has already reached this path. Waiting
    // for one request would return before the e-mail search was sent.
    ASSERT_TRUE(this->WaitForRequest(kSearchPath, 2));
    int seen = 0;
    for (const auto& request : this->service.requests()) {
        // The counter moves just for a POST to the search path, because && stops at the first
        // false part. It is 0 at the id search and 1 at the e-mail search, so the fields are
        // compared for the second POST.
        if (request.path == kSearchPath && request.method == "POST" && seen++ == 1) {
            EXPECT_EQ(request.fields, (Fields{{"mail[]", "a&b@x.test"}, {"mail[]", "z1@x.test"}}));
        }
    }
}

} // namespace
