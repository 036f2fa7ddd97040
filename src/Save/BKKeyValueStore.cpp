/*
 * Forwards keyed strings to the default iCloud key-value store and keeps no copy of its own.
 * Writes and removals go to the store first and are followed by a synchronize. An observer
 * registered at construction stays until destruction, and the external changes it reports are only
 * logged.
 */
#include "Save/BKKeyValueStore.h"

#include "platform/cloud/NSUbiquitousKeyValueStore.h"

#include "bkf/DebugOutput.h"

#include <map>

namespace cloud = platform::cloud;

namespace {

cloud::NSUbiquitousKeyValueStore& Store() {
    return cloud::NSUbiquitousKeyValueStore::defaultStore();
}

std::string Describe(const std::map<std::string, std::string>& values) {
    cloud::NSNotification holder;
    holder.userInfo = values;
    return holder.userInfoDescription();
}

} // namespace

BKKeyValueStore::BKKeyValueStore() {
    // The callback captures this, so the object must stay at its address while registered; the
    // deleted copy operations and the destructor's removeObserver see to that.
    m_observer = Store().addObserver([this](const cloud::NSNotification& notification) {
        if (notification.name == cloud::NSUbiquitousKeyValueStoreDidChangeExternallyNotification) {
            kvStoreDidChange(notification);
        }
    });
    Store().synchronize();
    bkf::Printf("\n\n\ninit BKKeyValueStore:%s\n\n\n", Describe(Store().dictionaryRepresentation()).c_str());
}

BKKeyValueStore::~BKKeyValueStore() {
    Store().removeObserver(m_observer);
}

void BKKeyValueStore::setICloudValue(const std::string& value, const std::string& key) {
    Store().setObject(value, key);
    Store().synchronize();
}

std::optional<std::string> BKKeyValueStore::getICloudValueForKey(const std::string& key) const {
    return Store().objectForKey(key);
}

void BKKeyValueStore::clearStore() {
    for (const auto& [key, value] : Store().dictionaryRepresentation()) {
        Store().removeObjectForKey(key);
    }
    // One synchronize after the loop covers all the removals.
    Store().synchronize();
}

void BKKeyValueStore::kvStoreDidChange(const cloud::NSNotification& notification) {
    bkf::Printf("\n\n\nkvStoreDidChange:%s\n\n\n", notification.userInfoDescription().c_str());
}
