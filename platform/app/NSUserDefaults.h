#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace platform::app {

// The application's user defaults: a small typed key/value store kept in the sandbox in
// "Library/Preferences/UserDefaults.txt". Read on first use; written by synchronize, which the
// application also calls when it enters the background or terminates. Safe from any thread.
class NSUserDefaults {
public:
    using Value = std::variant<bool, long long, double, std::string>;

    static NSUserDefaults& standardUserDefaults();
    // Forgets the values in memory; the next use reads the current sandbox's file again.
    static void resetStandardUserDefaults();
    // The file of the current sandbox; empty without a sandbox.
    static std::string storagePath();

    // The file's text: one value a line, a type letter (b, i, d, s), a tab, the key, a tab, the value;
    // tabs, line feeds and backslashes in keys and texts escaped as \t, \n and \\. A damaged line is
    // skipped, and a later line of a key wins.
    static std::map<std::string, Value> parseText(std::string_view text);
    static std::string formatText(const std::map<std::string, Value>& values);

    std::optional<Value> objectForKey(const std::string& key);
    // Numbers convert to each other; a missing key or a text answers false, 0 or empty.
    bool boolForKey(const std::string& key);
    long long integerForKey(const std::string& key);
    double doubleForKey(const std::string& key);
    std::string stringForKey(const std::string& key);

    void setObject(const std::string& key, Value value);
    void setBool(const std::string& key, bool value) { setObject(key, value); }
    void setInteger(const std::string& key, long long value) { setObject(key, value); }
    void setDouble(const std::string& key, double value) { setObject(key, value); }
    void setString(const std::string& key, const std::string& value) { setObject(key, value); }
    void removeObjectForKey(const std::string& key);

    // Writes every value to the file when one changed since the file was read or written (a new file,
    // synced to the disk and renamed over the old one); true without writing when none did. False when
    // the write failed (the values stay to be written by the next call).
    bool synchronize();

private:
    void loadIfNeeded();

    std::mutex m_lock;
    bool m_loaded = false;
    bool m_changed = false; // a value set or removed since the file was read or written
    std::map<std::string, Value> m_values;
};

} // namespace platform::app
