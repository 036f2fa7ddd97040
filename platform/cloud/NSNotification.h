#pragma once

#include <map>
#include <string>

namespace platform::cloud {

// A notification of the cloud facilities: its name, the object that posted it and its user info.
struct NSNotification {
    std::string name;
    const void* object = nullptr;
    std::map<std::string, std::string> userInfo;

    // The user info as "(key = value; ...)" (no braces: the debug channel reads braces as markup).
    std::string userInfoDescription() const;
    // "NSConcreteNotification name = <name>", then the user info when there is any.
    std::string description() const;
};

} // namespace platform::cloud
