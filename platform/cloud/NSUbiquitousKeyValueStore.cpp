/*
 * Holds text values in a map and stores them in one file as length-prefixed fields. Setting and
 * removing touch memory only; synchronize writes the whole map, and reload replaces the map with
 * what the file holds. One mutex guards values and observers. It is not held during file access or
 * while observers run, so an observer can call back into the store.
 */
#include "platform/cloud/NSUbiquitousKeyValueStore.h"

#include "platform/app/NSFileManager.h"
#include "platform/app/WriteFileAtomically.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>

namespace platform::cloud {

namespace {

// The file: per value its key and its text, each as a decimal length, ":" and the bytes.
std::string StorePath() {
    const std::string root = app::NSFileManager::ubiquityRoot();
    return root.empty() ? std::string() : root + "/.KeyValueStore";
}

void AppendField(std::string& out, const std::string& field) {
    // With the length in front, the bytes need no escaping, even for ":": key "a" with value "b:c"
    // gives "1:a3:b:c".
    out += std::to_string(field.size()) + ":" + field;
}

// False at the end of the data or on a malformed field.
bool ReadField(const std::string& data, std::size_t& position, std::string& field) {
    const std::size_t colon = data.find(':', position);
    // At most nine digits are accepted, which keeps the length below 1,000,000,000 and the sum
    // below free of overflow even with a 32-bit size_t.
    if (colon == std::string::npos || colon == position || colon - position > 9) {
        return false;
    }
    std::size_t length = 0;
    for (std::size_t i = position; i < colon; ++i) {
        if (data[i] < '0' || data[i] > '9') {
            return false;
        }
        length = length * 10 + static_cast<std::size_t>(data[i] - '0');
    }
    if (length > data.size() - colon - 1) {
        return false;
    }
    field = data.substr(colon + 1, length);
    // In "1:a3:b:c" the second field starts at 3, has its colon at 4 and length 3, so position
    // moves to 8. A failed read leaves position and field untouched.
    position = colon + 1 + length;
    return true;
}

} // namespace

NSUbiquitousKeyValueStore& NSUbiquitousKeyValueStore::defaultStore() {
    static NSUbiquitousKeyValueStore store;
    return store;
}

void NSUbiquitousKeyValueStore::setObject(const std::string& value, const std::string& key) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_values[key] = value;
}

std::optional<std::string> NSUbiquitousKeyValueStore::objectForKey(const std::string& key) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto value = m_values.find(key);
    return value != m_values.end() ? std::optional<std::string>(value->second) : std::nullopt;
}

void NSUbiquitousKeyValueStore::removeObjectForKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_values.erase(key);
}

std::map<std::string, std::string> NSUbiquitousKeyValueStore::dictionaryRepresentation() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_values;
}

bool NSUbiquitousKeyValueStore::synchronize() {
    const std::string path = StorePath();
    if (path.empty()) {
        return false;
    }
    std::string data;
    {
        // Only the formatting needs the lock; writing after its release keeps a slow disk from
        // holding up other callers.
        std::lock_guard<std::mutex> lock(m_mutex);
        data = formatText(m_values);
    }
    return app::WriteFileAtomically(path, data, path + ".new");
}

int NSUbiquitousKeyValueStore::addObserver(Observer observer) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_observers.emplace_back(m_nextObserver, std::move(observer));
    return m_nextObserver++;
}

void NSUbiquitousKeyValueStore::removeObserver(int id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::erase_if(m_observers, [id](const auto& entry) { return entry.first == id; });
}

void NSUbiquitousKeyValueStore::receiveExternalChange(const std::map<std::string, std::string>& values) {
    NSNotification notification;
    notification.name = NSUbiquitousKeyValueStoreDidChangeExternallyNotification;
    notification.object = this;
    notification.userInfo[NSUbiquitousKeyValueStoreChangeReasonKey] = NSUbiquitousKeyValueStoreServerChange;
    std::string keys;
    std::vector<std::pair<int, Observer>> observers;
    {
        // The values are merged, so keys not passed in stay as they are. The observers are copied
        // under the same lock because calling one with the lock held would deadlock as soon as it
        // used the store.
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& [key, value] : values) {
            m_values[key] = value;
            keys += (keys.empty() ? "" : ", ") + key;
        }
        observers = m_observers;
    }
    // Lists each key passed in, even one whose value stayed the same; keys a and b give "(a, b)".
    notification.userInfo[NSUbiquitousKeyValueStoreChangedKeysKey] = "(" + keys + ")";
    for (const auto& [id, observer] : observers) {
        observer(notification);
    }
}

void NSUbiquitousKeyValueStore::reload() {
    std::map<std::string, std::string> values;
    const std::string path = StorePath();
    std::ifstream in(path, std::ios::binary);
    if (!path.empty() && in) {
        values = parseText(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    }
    // With no root or no readable file, values is empty here and the store is cleared. Changes not
    // yet written by synchronize are lost. m_nextObserver keeps counting, so an old id cannot
    // remove an observer added later.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_values = std::move(values);
    m_observers.clear();
}

std::map<std::string, std::string> NSUbiquitousKeyValueStore::parseText(const std::string& data) {
    std::map<std::string, std::string> values;
    std::size_t position = 0;
    std::string key;
    std::string value;
    // A pair is stored only when both fields were read, so a key whose value is cut off is dropped
    // while the pairs before it stay.
    while (ReadField(data, position, key) && ReadField(data, position, value)) {
        values[key] = value;
    }
    return values;
}

std::string NSUbiquitousKeyValueStore::formatText(const std::map<std::string, std::string>& values) {
    std::string data;
    for (const auto& [key, value] : values) {
        AppendField(data, key);
        AppendField(data, value);
    }
    return data;
}

} // namespace platform::cloud
