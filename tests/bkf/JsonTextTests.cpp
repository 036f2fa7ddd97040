/*
 * Runs a table of texts through bkf::ParseJsonText: an accepted text replaces the root and empties
 * the error, a refused one leaves its reason in the error.
 */
#include "bkf/JsonText.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <string>

namespace {

TEST(JsonTextTest, TextTheReaderGivesUpOnIsRefusedWithItsReasonAndTheRootStays) {
    // The reader's stack limit is 1,000 values deep: an answer of 1,001 nested arrays makes it throw.
    const std::string nested = std::string(1001, '[') + std::string(1001, ']');
    // Exactly at the limit, so it parses alone; as the value of "a" the enclosing object adds
    // level 1,001 and it is refused.
    const std::string deepest = std::string(1000, '[') + std::string(1000, ']');
    const struct {
        std::string text;
        bool parsed;
        const char* reason;
    } cases[] = {
        {R"({"a": [1, {"b": null}]})", true, ""},
        {"not json", false, "Syntax error"},
        {"", false, "Syntax error"},
        {nested, false, "stackLimit"},
        {R"({"a": )" + deepest + "}", false, "stackLimit"},
        {deepest, true, ""},
    };
    for (const auto& entry : cases) {
        // Both start with marker values, so an untouched root or an uncleared error shows up.
        Json::Value root("kept");
        std::string error = "stale";
        EXPECT_EQ(bkf::ParseJsonText(entry.text, root, error), entry.parsed) << entry.text.substr(0, 40);
        if (entry.parsed) {
            EXPECT_TRUE(error.empty());
            EXPECT_FALSE(root.isString());
        } else {
            EXPECT_NE(error.find(entry.reason), std::string::npos) << error;
            EXPECT_EQ(root.asString(), "kept") << "a refused text leaves the root as it was";
        }
    }
}

} // namespace
