/*
 * Holds typed settings in memory and moves them to and from a line-based text file. Reads and
 * changes take the store's lock and load the file on first use, changes set a flag, and
 * synchronize writes the whole map when that flag is set. The typed getters build on objectForKey,
 * which returns a copy, so they work on the value after the lock is released.
 */
#include "platform/app/NSUserDefaults.h"

#include "platform/app/NSBundle.h"
#include "platform/app/WriteFileAtomically.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace platform::app {

namespace {

// One line per value: a type letter, a tab, the key, a tab, the value. Tabs, line feeds and
// backslashes in keys and texts are written as \t, \n and \\.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

std::string Unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A lone backslash at the very end has nothing to escape and is kept as it is.
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[++i];
            // Any other escaped character stands for itself, which also turns a double backslash
            // back into one.
            out += next == 't' ? '\t' : next == 'n' ? '\n' : next;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::optional<NSUserDefaults::Value> ParseValue(char type, const std::string& text) {
    // A damaged line is skipped.
    const char* begin = text.c_str();
    char* end = nullptr;
    switch (type) {
    case 'b':
        return NSUserDefaults::Value(text == "1");
    case 'i': {
        const long long number = std::strtoll(begin, &end, 10);
        // The number must fill the whole text: "12" is read, while "12x" and an empty text give no
        // value.
        return end != begin && *end == '\0' ? std::optional<NSUserDefaults::Value>(number) : std::nullopt;
    }
    case 'd': {
        const double number = std::strtod(begin, &end);
        return end != begin && *end == '\0' ? std::optional<NSUserDefaults::Value>(number) : std::nullopt;
    }
    case 's':
        return NSUserDefaults::Value(Unescape(text));
    default:
        return std::nullopt;
    }
}

std::string FormatValue(const NSUserDefaults::Value& value) {
    std::ostringstream out;
    // 17 significant digits are enough for a double to read back as exactly the same value.
    out.precision(17);
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>) {
                out << "b\t" << (v ? "1" : "0");
            } else if constexpr (std::is_same_v<T, long long>) {
                out << "i\t" << v;
            } else if constexpr (std::is_same_v<T, double>) {
                out << "d\t" << v;
            } else {
                out << "s\t" << Escape(v);
            }
        },
        value);
    return out.str();
}

} // namespace

NSUserDefaults& NSUserDefaults::standardUserDefaults() {
    static NSUserDefaults defaults;
    return defaults;
}

void NSUserDefaults::resetStandardUserDefaults() {
    NSUserDefaults& defaults = standardUserDefaults();
    // The lock covers all three fields, so another thread can't see the map emptied but still
    // marked as loaded. Changes not yet written by synchronize are dropped.
    std::lock_guard<std::mutex> hold(defaults.m_lock);
    defaults.m_values.clear();
    defaults.m_loaded = false;
    defaults.m_changed = false;
}

std::string NSUserDefaults::storagePath() {
    const std::string home = NSHomeDirectory();
    return home.empty() ? std::string() : home + "/Library/Preferences/UserDefaults.txt";
}

std::map<std::string, NSUserDefaults::Value> NSUserDefaults::parseText(std::string_view text) {
    std::map<std::string, Value> values;
    while (!text.empty()) {
        const std::size_t lineEnd = text.find('\n');
        // Without a closing line feed lineEnd is npos, and substr then takes the rest of the text,
        // so an unfinished last line is still read.
        const std::string line(text.substr(0, lineEnd));
        text.remove_prefix(lineEnd == std::string_view::npos ? text.size() : lineEnd + 1);
        // type, tab, key, tab, value
        const std::size_t keyEnd = line.size() < 2 ? std::string::npos : line.find('\t', 2);
        if (line.size() < 2 || line[1] != '\t' || keyEnd == std::string::npos) {
            continue;
        }
        if (auto value = ParseValue(line[0], line.substr(keyEnd + 1))) {
            values[Unescape(line.substr(2, keyEnd - 2))] = std::move(*value);
        }
    }
    return values;
}

std::string NSUserDefaults::formatText(const std::map<std::string, Value>& values) {
    std::string text;
    for (const auto& [key, value] : values) {
        const std::string formatted = FormatValue(value);
        text += formatted[0];
        text += '\t';
        text += Escape(key);
        // FormatValue gives the letter, a tab and the value, so the key goes in between: the
        // letter is taken from index 0 above, and the rest from index 1 brings its own tab along.
        text.append(formatted, 1);
        text += '\n';
    }
    return text;
}

// The caller must hold m_lock, since this fills m_values and sets m_loaded without locking.
void NSUserDefaults::loadIfNeeded() {
    if (m_loaded) {
        return;
    }
    // Set before the path is known, so a missing sandbox also counts as loaded: the store then
    // works from memory and looks for a file again only after a reset.
    m_loaded = true;
    const std::string path = storagePath();
    if (path.empty()) {
        return;
    }
    std::ifstream in(path, std::ios::binary);
    // A file that can't be opened yields no characters, and so an empty map.
    m_values = parseText(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
}

std::optional<NSUserDefaults::Value> NSUserDefaults::objectForKey(const std::string& key) {
    std::lock_guard<std::mutex> hold(m_lock);
    loadIfNeeded();
    const auto found = m_values.find(key);
    if (found == m_values.end()) {
        return std::nullopt;
    }
    return found->second;
}

bool NSUserDefaults::boolForKey(const std::string& key) {
    // Goes through the integer, so a stored 0.5 is cut to 0 and answers false.
    return integerForKey(key) != 0;
}

long long NSUserDefaults::integerForKey(const std::string& key) {
    // objectForKey takes m_lock itself and the mutex is not recursive, so this must not be called
    // with the lock held.
    const auto value = objectForKey(key);
    if (!value) {
        return 0;
    }
    if (const bool* flag = std::get_if<bool>(&*value)) {
        return *flag ? 1 : 0;
    }
    if (const long long* number = std::get_if<long long>(&*value)) {
        return *number;
    }
    if (const double* real = std::get_if<double>(&*value)) {
        // The cast drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
        return static_cast<long long>(*real);
    }
    return 0;
}

double NSUserDefaults::doubleForKey(const std::string& key) {
    const auto value = objectForKey(key);
    if (value && std::holds_alternative<double>(*value)) {
        return std::get<double>(*value);
    }
    // Booleans and integers are converted by integerForKey, which also turns a text or a missing
    // key into 0.
    return static_cast<double>(integerForKey(key));
}

std::string NSUserDefaults::stringForKey(const std::string& key) {
    const auto value = objectForKey(key);
    if (value && std::holds_alternative<std::string>(*value)) {
        return std::get<std::string>(*value);
    }
    return {};
}

void NSUserDefaults::setObject(const std::string& key, Value value) {
    std::lock_guard<std::mutex> hold(m_lock);
    loadIfNeeded();
    const auto found = m_values.find(key);
    // Variants are equal only when they hold the same type, so replacing true with the integer 1
    // counts as a change, while storing the same value again causes no later write.
    if (found != m_values.end() && found->second == value) {
        return;
    }
    m_values[key] = std::move(value);
    m_changed = true;
}

void NSUserDefaults::removeObjectForKey(const std::string& key) {
    std::lock_guard<std::mutex> hold(m_lock);
    loadIfNeeded();
    if (m_values.erase(key) != 0) {
        m_changed = true;
    }
}

bool NSUserDefaults::synchronize() {
    std::lock_guard<std::mutex> hold(m_lock);
    loadIfNeeded();
    const std::string path = storagePath();
    if (path.empty()) {
        return false;
    }
    // The file already holds every value: nothing to write.
    if (!m_changed) {
        return true;
    }
    // The lock is held during the write, so no change can slip in between formatting the values
    // and clearing the flag.
    if (!WriteFileAtomically(path, formatText(m_values), path + ".new")) {
        return false;
    }
    m_changed = false;
    return true;
}

} // namespace platform::app
