// The online sign-in's services over the running game's online objects, against the match web service on loopback
// (verified TLS): the prizes waiting for the player are the service's tournament-match records and claiming them
// names every listed one; the ticker's value groups come from the player's own ranking; a user request that cannot
// be sent does not hold the sign-in; the invitation accepted in the social views goes to its player through the
// message service.
#include "OnlineServicesFixture.h"

#include "Screens/MatchInvite.h"
#include "Screens/OnlineSignInServices.h"

#include <memory>
#include <string>
#include <vector>

namespace menucommandstest {
namespace {

class OnlineSignInServicesTest : public OnlineServicesTest {
protected:
    void SetUp() override {
        OnlineServicesTest::SetUp();
        const vesk::testing::LocalHttpServer::TlsFiles tls{m_certificates.server.certificatePath,
                                                           m_certificates.server.keyPath};
        // Two prizes: 500 coins from tournament 3, 250 experience points from tournament 4.
        m_prizeWeb = std::make_unique<vesk::testing::WebServiceStandIn>(
            std::string(kDefaultBlobAlphabet),
            [](const std::string& record) -> std::string {
                const std::string function = vesk::testing::WebServiceStandIn::Field(record, 1);
                if (function == "171") {
                    return "g|171|r|s|12^3^8^coins^500|13^4^7^xp^250|";
                }
                return function == "112" ? kRankingReply : "g|" + function + "|r|s|";
            },
            &tls);
        ServerConfigStore::Instance().SetValue("XplayerURL", m_prizeWeb->serviceUrl());
        hub.CreateMatchServices(true).matchWeb().SetUser("bob");
        m_services = MakeOnlineSignInServices();
    }
    void TearDown() override {
        m_services.reset();
        OnlineServicesTest::TearDown();
        m_prizeWeb.reset();
    }
    bool WebStateBecomes(int32_t state) {
        return Pump([&] { return m_services->GetWebRequestState() == state; });
    }

    std::unique_ptr<vesk::testing::WebServiceStandIn> m_prizeWeb;
    std::unique_ptr<IOnlineSignInServices> m_services;
};

TEST_F(OnlineSignInServicesTest, ThePrizesAreListedThenClaimedByTheirIds) {
    m_services->RequestPrizes();
    ASSERT_TRUE(WebStateBecomes(IOnlineSignInServices::kWebPrizesReceived));
    EXPECT_EQ(m_prizeWeb->records().back(), "g|171|i|18154|u|bob|");
    ASSERT_EQ(m_services->GetPrizeCount(), 2);
    const struct {
        int32_t index, id, tournamentId, kind, amount;
    } prizes[] = {{0, 12, 3, 8, 500}, {1, 13, 4, 7, 250}, {2, 0, 0, -1, 0}, {-1, 0, 0, -1, 0}};
    for (const auto& expected : prizes) {
        const IOnlineSignInServices::SPrize prize = m_services->GetPrize(expected.index);
        EXPECT_EQ(prize.id, expected.id) << expected.index;
        EXPECT_EQ(prize.tournamentId, expected.tournamentId) << expected.index;
        EXPECT_EQ(prize.kind, expected.kind) << expected.index << " (out of range: no kind, skipped)";
        EXPECT_EQ(prize.amount, expected.amount) << expected.index;
    }
    m_services->ClaimPrizes();
    ASSERT_TRUE(WebStateBecomes(IOnlineSignInServices::kWebClaimReceived));
    EXPECT_EQ(m_prizeWeb->records().back(), "g|172|i|18154|u|bob|p|12,13");
}

TEST_F(OnlineSignInServicesTest, TheTickerValuesAreThoseOfThePlayersOwnRanking) {
    m_services->RequestTournamentInfo(0, 1, 0);
    ASSERT_TRUE(WebStateBecomes(IOnlineSignInServices::kWebInfoReceived));
    int32_t first = 0;
    int32_t second = 0;
    int32_t third = 0;
    m_services->GetValuePair(first, second);
    EXPECT_EQ(std::vector<int32_t>({first, second}), std::vector<int32_t>({30, 60}));
    m_services->GetValueTriple(first, second, third);
    EXPECT_EQ(std::vector<int32_t>({first, second, third}), std::vector<int32_t>({8, 9, 10}));
}

// The sign-in sets a user request's progress just after asking for it; a request that could not be sent (here:
// no account signed in) counts as answered all the same, so the sign-in goes on without that text or picture.
TEST_F(OnlineSignInServicesTest, AUserRequestThatCannotBeSentCountsAsAnswered) {
    ASSERT_EQ(hub.GetKelvo(), nullptr);
    const struct {
        void (*ask)(IOnlineSignInServices&);
        int32_t sent;
    } requests[] = {
        {[](IOnlineSignInServices& services) { services.RequestUserByName("bob"); }, 4},
        {[](IOnlineSignInServices& services) { services.RequestUserAvatar(); }, 6},
        {[](IOnlineSignInServices& services) { services.RequestOnlineUserCount(); }, 8},
    };
    for (const auto& request : requests) {
        request.ask(*m_services);
        m_services->SetAccountProgress(request.sent);
        EXPECT_EQ(m_services->GetAccountProgress(), request.sent + 1) << request.sent;
    }
    EXPECT_EQ(m_services->GetOnlineUserCount(), -1) << "unknown: its ticker text is skipped";
    // A progress set with no request before it stays as set.
    m_services->SetAccountProgress(8);
    EXPECT_EQ(m_services->GetAccountProgress(), 8);
}

TEST_F(OnlineSignInServicesTest, TheSocialInvitationGoesToItsPlayer) {
    hub.GetMatchServices()->messages().SetUser("bob");
    SetPendingMatchInvite(INVITE_FROM_SOCIAL_VIEWS, "anna");
    m_services->SendMatchInvite();
    ASSERT_TRUE(Pump([&] {
        return !m_prizeWeb->records().empty() && m_prizeWeb->records().back().rfind("f|77|", 0) == 0 &&
               !hub.GetMatchServices()->messages().IsInFlight();
    }));
    EXPECT_EQ(m_prizeWeb->records().back(), "f|77|i|18154|u|bob|t|8|l||o||n|anna|");
    ResetPendingMatchInvite();
}

} // namespace
} // namespace menucommandstest
