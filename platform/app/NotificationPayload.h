#pragma once

#include <map>
#include <string>

namespace platform::app {

// A push notification's payload: texts by key, nested dictionaries flattened into dotted keys
// ("aps.alert.body" is the body of the "alert" dictionary inside "aps").
class NotificationPayload {
public:
    NotificationPayload() = default;
    explicit NotificationPayload(std::map<std::string, std::string> values) : m_values(std::move(values)) {}

    // Null when the key is missing.
    const std::string* find(const std::string& key) const;
    // Empty when the key is missing.
    std::string valueForKey(const std::string& key) const;
    void setValue(const std::string& key, std::string value) { m_values[key] = std::move(value); }
    bool empty() const { return m_values.empty(); }
    const std::map<std::string, std::string>& values() const { return m_values; }

private:
    std::map<std::string, std::string> m_values;
};

// Reads "KEY=VALUE KEY=VALUE ...": items are separated by blanks; a value (or a whole item) in double
// quotes may hold blanks. False with a message for an item without "=", an empty key or an open quote.
bool ParseNotificationPayload(const std::string& text, NotificationPayload& payload, std::string& error);

} // namespace platform::app
