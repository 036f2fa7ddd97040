#pragma once

#include <string>

namespace tools::online {

// The web service's answers that steer the sign-in to its other screens, each for its own switch: the
// configuration names a later published version (--newer-version: the version notice), the tournament matches
// hold a prize waiting (--prize: the prize screen), the login refuses the name as unknown (--unknown-user: the
// unknown user's screen).
std::string ConfigReply(const std::string& webUrl, bool newerVersion);
std::string PrizesReply(bool prize);
// The claim of the prizes handed out (function 172), acknowledged.
std::string PrizeClaimReply();
// The login's answer for the record's user; its password field is never read here.
std::string LoginReply(const std::string& user, const std::string& token, bool unknownUser);

} // namespace tools::online
