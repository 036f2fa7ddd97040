/*
 * Looks up payload texts by key and parses a payload from one line of KEY=VALUE items. The parser
 * cuts the text into items, dropping quotes on the way, then splits each item into key and value.
 */
#include "platform/app/NotificationPayload.h"

namespace platform::app {

const std::string* NotificationPayload::find(const std::string& key) const {
    const auto found = m_values.find(key);
    // Points into the map, so it holds only while that entry and the payload's map live.
    return found != m_values.end() ? &found->second : nullptr;
}

std::string NotificationPayload::valueForKey(const std::string& key) const {
    const std::string* value = find(key);
    return value != nullptr ? *value : std::string();
}

bool ParseNotificationPayload(const std::string& text, NotificationPayload& payload, std::string& error) {
    // Filled apart from the caller's payload, which therefore stays unchanged when a later item
    // fails.
    NotificationPayload parsed;
    std::size_t at = 0;
    while (true) {
        at = text.find_first_not_of(" \t\r\n", at);
        if (at == std::string::npos) {
            break;
        }
        // One item: runs to the next blank outside quotes; the quotes themselves are dropped.
        std::string item;
        bool quoted = false;
        for (; at < text.size(); ++at) {
            const char c = text[at];
            if (c == '"') {
                quoted = !quoted;
            } else if (!quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
                break;
            } else {
                item += c;
            }
        }
        if (quoted) {
            error = "the notification has an open quote";
            return false;
        }
        // The first "=" splits the item, so a=b=c gives key a and value b=c; a repeated key keeps
        // its last value.
        const std::size_t equals = item.find('=');
        if (equals == std::string::npos || equals == 0) {
            error = "the notification item \"" + item + "\" is not KEY=VALUE";
            return false;
        }
        parsed.setValue(item.substr(0, equals), item.substr(equals + 1));
    }
    payload = std::move(parsed);
    return true;
}

} // namespace platform::app
