#include "tools/online/SignInRoadAnswers.h"

namespace tools::online {

namespace {

// A version later than any the program calls itself.
constexpr const char* kLaterVersion = "9.9.9";
// One prize: id 11 of tournament 2, of kind 8 (coins), 500 of them.
constexpr const char* kCoinPrize = "11^2^8^coins^500|";
// The service's code of a user name it does not know.
constexpr const char* kUnknownUserCode = "67";

} // namespace

std::string ConfigReply(const std::string& webUrl, bool newerVersion) {
    std::string reply = "f|1|r|s|XplayerURL|" + webUrl + "|type|1|XPPHPVerNo|3|";
    if (newerVersion) {
        reply += "latest|" + std::string(kLaterVersion) + "|";
    }
    return reply + "|";
}

std::string PrizesReply(bool prize) {
    return "g|171|r|s|" + std::string(prize ? kCoinPrize : "");
}

std::string PrizeClaimReply() {
    return "g|172|r|s|";
}

std::string LoginReply(const std::string& user, const std::string& token, bool unknownUser) {
    if (unknownUser) {
        return "f|15|r|e|" + std::string(kUnknownUserCode) + "|";
    }
    return "f|15|r|s|u|" + user + "|t|7|tk|" + token + "|";
}

} // namespace tools::online
