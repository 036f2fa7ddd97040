// The web service's answers behind the stand-in's sign-in switches, as the records the program reads: the
// configuration with and without a later version, the tournament matches with and without the waiting prize, the
// prize claim, and the login taken or refused with the service's code of an unknown user.
#include "tools/online/SignInRoadAnswers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tools::online::ConfigReply;
using tools::online::LoginReply;
using tools::online::PrizeClaimReply;
using tools::online::PrizesReply;

TEST(SignInRoadAnswersTest, EachSwitchChangesItsRecordAndNothingElse) {
    const struct {
        const char* name;
        std::string reply;
        const char* record;
    } cases[] = {
        {"configuration", ConfigReply("https://127.0.0.1:9/", false),
         "f|1|r|s|XplayerURL|https://127.0.0.1:9/|type|1|XPPHPVerNo|3||"},
        {"configuration with a later version", ConfigReply("https://127.0.0.1:9/", true),
         "f|1|r|s|XplayerURL|https://127.0.0.1:9/|type|1|XPPHPVerNo|3|latest|9.9.9||"},
        {"no prize", PrizesReply(false), "g|171|r|s|"},
        // Prize 11 of tournament 2, kind 8 (coins), its text, 500 of them.
        {"a prize", PrizesReply(true), "g|171|r|s|11^2^8^coins^500|"},
        {"the claim", PrizeClaimReply(), "g|172|r|s|"},
        {"login", LoginReply("bob", "tok", false), "f|15|r|s|u|bob|t|7|tk|tok|"},
        {"an unknown user", LoginReply("bob", "tok", true), "f|15|r|e|67|"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.reply, c.record) << c.name;
    }
}

} // namespace
