/*
 * Turns a notification into one line of text. User info comes out in the map's key order, each
 * entry followed by a separator: "(a = 1; b = 2; )".
 */
#include "platform/cloud/NSNotification.h"

namespace platform::cloud {

std::string NSNotification::userInfoDescription() const {
    std::string text = "(";
    for (const auto& [key, value] : userInfo) {
        text += key + " = " + value + "; ";
    }
    return text + ")";
}

std::string NSNotification::description() const {
    std::string text = "NSConcreteNotification name = " + name;
    if (!userInfo.empty()) {
        text += "; userInfo = " + userInfoDescription();
    }
    return text;
}

} // namespace platform::cloud
