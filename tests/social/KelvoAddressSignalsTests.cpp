/*
 * Checks the functions that read meaning out of the addresses a web view visits.
 * KelvoServiceDomain reduces the service's address to a domain, and KelvoClassifySignal takes that
 * domain to decide whether an address is an order to the application or an ordinary page.
 * KelvoReadMarkers works on the address alone and picks out hints for the next page change. The
 * tests are tables of addresses with their expected results, and no page is loaded.
 */
#include "social/KelvoAddressSignals.h"

#include <gtest/gtest.h>

namespace {

TEST(KelvoAddressSignalsTest, SignalsActOnlyForTheServiceHostAndTheirPath) {
    // The first label is dropped from a host of three, so social.example.com and example.com
    // itself both count as the service.
    const std::string domain = KelvoServiceDomain("https://social.example.com");
    EXPECT_EQ(domain, "example.com");
    // A two-label host or a dotted address is the domain itself: no bare top-level domain, no
    // neighbouring address.
    EXPECT_EQ(KelvoServiceDomain("https://social.test:8443"), "social.test");
    EXPECT_EQ(KelvoServiceDomain("http://127.0.0.1:1"), "127.0.0.1");
    // Cut down to its last label, social.test would leave "test", and other.test would then pass
    // as the same service.
    EXPECT_EQ(KelvoClassifySignal("https://other.test/kelvo/account/signal-upload",
                                  KelvoServiceDomain("https://social.test"), false),
              KelvoSignal::None);
    EXPECT_EQ(KelvoClassifySignal("https://10.0.0.1/kelvo/account/signal-upload",
                                  KelvoServiceDomain("https://127.0.0.1"), false),
              KelvoSignal::None);
    // The upload path matches in any case, with a query after it, and the download path with a
    // closing slash. The photo signal is stricter: its name in capitals is no signal. The email
    // search counts only as a clicked link, while upload and download need no click. A longer last
    // segment such as logoutx does not match.
    const struct {
        const char* address;
        bool linkClicked;
        KelvoSignal expected;
    } cases[] = {
        {"https://social.example.com/kelvo/account/signal-upload", false, KelvoSignal::Upload},
        {"https://SOCIAL.example.com/KELVO/ACCOUNT/SIGNAL-UPLOAD?x=1", false, KelvoSignal::Upload},
        {"https://example.com/kelvo/account/signal-download/", false, KelvoSignal::Download},
        {"https://social.example.com/kelvo/account/signal-choose-photo", false, KelvoSignal::ChoosePhoto},
        {"https://social.example.com/kelvo/account/SIGNAL-CHOOSE-PHOTO", false, KelvoSignal::None},
        {"https://social.example.com/kelvo/account/signal-user-camera", true, KelvoSignal::UseCamera},
        {"https://social.example.com/kelvo/logout", true, KelvoSignal::Logout},
        {"https://social.example.com/kelvo/logoutx", true, KelvoSignal::None},
        {"https://social.example.com/kelvo/friends/signal-email-search", true, KelvoSignal::EmailSearch},
        {"https://social.example.com/kelvo/friends/signal-email-search", false, KelvoSignal::None},
        {"https://social.example.com/kelvo/friends/show-invite-email", true, KelvoSignal::InviteEmail},
        // Another host, one that only ends like the domain, or a signal inside a query or fragment.
        {"https://evil.test/kelvo/account/signal-upload", false, KelvoSignal::None},
        {"https://notexample.com/kelvo/account/signal-upload", false, KelvoSignal::None},
        {"https://example.com.evil.test/kelvo/account/signal-upload", false, KelvoSignal::None},
        {"https://example.com@evil.test/kelvo/account/signal-upload", false, KelvoSignal::None},
        {"https://evil.test/?next=example.com/kelvo/account/signal-upload", false, KelvoSignal::None},
        {"https://social.example.com/page?go=/kelvo/account/signal-upload", false, KelvoSignal::None},
        {"https://social.example.com/page#/kelvo/logout", true, KelvoSignal::None},
        {"/kelvo/account/signal-upload", false, KelvoSignal::None},
        {"", false, KelvoSignal::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KelvoClassifySignal(c.address, domain, c.linkClicked), c.expected) << c.address;
    }
    // Without a service nothing is a signal.
    EXPECT_EQ(KelvoClassifySignal("https://social.example.com/kelvo/logout", KelvoServiceDomain(""), true),
              KelvoSignal::None);
}

TEST(KelvoAddressSignalsTest, MarkersSteerTheNextPageChange) {
    const struct {
        const char* address;
        // An empty optional means that the address says nothing on the matter, which is different
        // from a 0 that was asked for.
        std::optional<int32_t> transition;
        std::optional<int32_t> pagesToRemove;
        bool noBackground;
    } cases[] = {
        {"https://s.example.com/kelvo/?transition=transition_left", 2, std::nullopt, false},
        {"https://s.example.com/kelvo/?transition=NO_TRANSITION", 0, std::nullopt, false},
        {"https://s.example.com/kelvo/?transition=no_transition&x", std::nullopt, std::nullopt, false},
        {"https://s.example.com/kelvo/messages/sent/iDelete=1", std::nullopt, 1, false},
        {"https://s.example.com/kelvo/?iDelete=x", std::nullopt, 0, false},
        {"https://s.example.com/kelvo/?iDelete=99999999999999", std::nullopt, INT32_MAX, false},
        {"https://s.example.com/kelvo/?bNoBackground=1&transition=transition_left", 0, std::nullopt, true},
        {"https://s.example.com/kelvo/", std::nullopt, std::nullopt, false},
    };
    // The transition is read in any case, but no_transition followed by &x is not recognised.
    // iDelete is found in the path as well as in the query; a value that is no number gives 0, and
    // one too large stops at INT32_MAX. bNoBackground=1 wins over the transition beside it:
    // transition_left alone gives 2, together they give 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        const KelvoAddressMarkers markers = KelvoReadMarkers(c.address);
        EXPECT_EQ(markers.transition, c.transition);
        EXPECT_EQ(markers.pagesToRemove, c.pagesToRemove);
        EXPECT_EQ(markers.noBackground, c.noBackground);
    }
    // Query and fragment are both cut, so the values of data and enc do not reach a log.
    EXPECT_EQ(KelvoLoggableAddress("https://s.example.com/kelvo/?data=abc&enc=2#x"), "https://s.example.com/kelvo/");
}

} // namespace
