#pragma once

#include "platform/cloud/NSNotification.h"

#include <optional>
#include <string>

// A thin wrapper of the iCloud key-value store: values set and read by key, each change synchronised,
// and the changes another device made logged.
class BKKeyValueStore {
public:
    // Takes the default store, observes its external changes, synchronises and logs what it holds.
    BKKeyValueStore();
    BKKeyValueStore(const BKKeyValueStore&) = delete;
    BKKeyValueStore& operator=(const BKKeyValueStore&) = delete;
    ~BKKeyValueStore();

    void setICloudValue(const std::string& value, const std::string& key);
    // None when the store has no value for the key.
    std::optional<std::string> getICloudValueForKey(const std::string& key) const;
    // Removes every key the store holds.
    void clearStore();
    void kvStoreDidChange(const platform::cloud::NSNotification& notification);

private:
    int m_observer = 0;
};
