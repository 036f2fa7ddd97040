#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Reply texts of the web service's user, friend and message functions, built the way the service
// writes them, so that each test case is one row of values.
namespace vesk::testing::web_replies {

// "f|FUNCTION|r|s|" and the payload.
inline std::string Success(int function, const std::string& payload) {
    return "f|" + std::to_string(function) + "|r|s|" + payload;
}

// Sub-fields joined by "^".
inline std::string Record(const std::vector<std::string>& subFields) {
    std::string text;
    for (size_t i = 0; i < subFields.size(); ++i) {
        text += (i == 0 ? "" : "^") + subFields[i];
    }
    return text;
}

// A friend: id, name, a text, the triple, a number, the state, a text, a number, a code, two short
// texts and a number.
inline std::string Friend(const std::string& id, const std::string& name, int state) {
    return Record({id, name, "t3", "1.5,2,3", "4", std::to_string(state), "t7", "8", "fr", "s10", "s11", "12"});
}

// A list payload: field 0 unused, the count, field 2 unused, one field per record; closed by "|".
inline std::string List(int count, const std::vector<std::string>& records) {
    std::string text = "0|" + std::to_string(count) + "|0|";
    for (const std::string& record : records) {
        text += record + "|";
    }
    return text;
}

// Key and value pairs, each field closed by "|".
inline std::string Pairs(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string text;
    for (const auto& [key, value] : pairs) {
        text += key + "|" + value + "|";
    }
    return text;
}

// A feed: one channel per entry with that many items (item k: id k, title "Tk", width "64" unless the
// item is the channel's last and dropWidthOfLast is set).
inline std::string Feed(const std::vector<int>& itemCounts, bool dropWidthOfLast = false) {
    std::string text = "<?xml version=\"1.0\"?><rss version=\"2.0\">";
    for (size_t c = 0; c < itemCounts.size(); ++c) {
        text += "<channel><title>C" + std::to_string(c) + "</title><link>http://news/" + std::to_string(c) +
                "</link><description>D</description>";
        for (int k = 0; k < itemCounts[c]; ++k) {
            text += "<item><id>" + std::to_string(k) + "</id><title>T" + std::to_string(k) + "</title>";
            if (!(dropWidthOfLast && k + 1 == itemCounts[c])) {
                text += "<width>64</width>";
            }
            text += "<button_left>OK</button_left></item>";
        }
        text += "</channel>";
    }
    return text + "</rss>";
}

} // namespace vesk::testing::web_replies
