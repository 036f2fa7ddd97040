#pragma once

#include "platform/cloud/NSNotification.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform::cloud {

inline constexpr const char* NSUbiquitousKeyValueStoreDidChangeExternallyNotification =
    "NSUbiquitousKeyValueStoreDidChangeExternallyNotification";
inline constexpr const char* NSUbiquitousKeyValueStoreChangeReasonKey = "NSUbiquitousKeyValueStoreChangeReasonKey";
inline constexpr const char* NSUbiquitousKeyValueStoreChangedKeysKey = "NSUbiquitousKeyValueStoreChangedKeysKey";
// The change reason of another device's change.
inline constexpr const char* NSUbiquitousKeyValueStoreServerChange = "0";

// The iCloud key-value store: text values by key, kept in memory and written by synchronize to a hidden
// file of the ubiquity root (read again when the store is made), so they survive the run. Observers of
// the external-change notification hear of what another device changed (receiveExternalChange).
// Thread-safe; observers are called on the changing thread, outside the store's lock.
class NSUbiquitousKeyValueStore {
public:
    using Observer = std::function<void(const NSNotification&)>;

    static NSUbiquitousKeyValueStore& defaultStore();

    void setObject(const std::string& value, const std::string& key);
    std::optional<std::string> objectForKey(const std::string& key) const;
    void removeObjectForKey(const std::string& key);
    std::map<std::string, std::string> dictionaryRepresentation() const;
    // Writes the values out; false while iCloud is not available or the file cannot be written.
    bool synchronize();

    int addObserver(Observer observer);
    void removeObserver(int id);
    // Another device changed these values: they are taken and the observers told.
    void receiveExternalChange(const std::map<std::string, std::string>& values);

    // Forgets every value and observer and reads the file again (a new run, for tests).
    void reload();

    // The file's text: per value its key and its text, each as a decimal length, ":" and the bytes. Reading
    // stops at the first malformed field; a key given twice keeps its last value.
    static std::map<std::string, std::string> parseText(const std::string& data);
    static std::string formatText(const std::map<std::string, std::string>& values);

private:
    NSUbiquitousKeyValueStore() { reload(); }

    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_values;
    std::vector<std::pair<int, Observer>> m_observers;
    int m_nextObserver = 1;
};

} // namespace platform::cloud
