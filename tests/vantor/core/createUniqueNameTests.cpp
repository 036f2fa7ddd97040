/*
 * Tests the search for a free name, which appends capital letters until the caller's check accepts
 * a candidate or the length limit leaves no room. A set of taken names stands behind that check,
 * and a table pairs sets and limits with the expected result.
 */
#include "vantor/core/detail/createUniqueName.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using vantor::core::detail::createUniqueName;

// The name the registry would get with these names taken; "(null)" when none fits.
std::string uniqueName(const std::set<std::string>& taken, const char* name, std::size_t maxLength) {
    char* result =
        createUniqueName(name, maxLength, [&](const char* candidate) { return taken.count(candidate) == 0; });
    if (result == nullptr) {
        return "(null)";
    }
    // The text is copied first because the buffer belongs to the caller and is given back on the
    // next line.
    std::string copy = result;
    vantor::core::releaseProcessBuffer(result);
    return copy;
}

// Only the last letter runs, so from and to must agree in all letters before it: "AA" to "AZ"
// gives texAA to texAZ. The bare name is always included.
std::set<std::string> withSuffixes(const std::string& name, const std::string& from, const std::string& to) {
    std::set<std::string> names{name};
    for (char letter = from.back(); letter <= to.back(); ++letter) {
        names.insert(name + from.substr(0, from.size() - 1) + letter);
    }
    return names;
}

TEST(createUniqueName, AppendsCapitalLettersUntilTheNameIsFree) {
    std::set<std::string> upToZ = withSuffixes("tex", "A", "Z");
    std::set<std::string> upToAZ = upToZ;
    for (const std::string& name : withSuffixes("tex", "AA", "AZ")) {
        upToAZ.insert(name);
    }
    // In the last case "tex" is cut to "te", which is taken, and the limit of 2 leaves no room for
    // a letter.
    const struct {
        std::set<std::string> taken;
        const char* name;
        std::size_t maxLength;
        const char* expected;
    } cases[] = {
        {{}, "tex", 1015, "tex"},
        {{"tex"}, "tex", 1015, "texA"},
        {{"tex", "texA", "texB"}, "tex", 1015, "texC"},
        {upToZ, "tex", 1015, "texAA"},
        {upToAZ, "tex", 1015, "texBAA"},
        {{"tex"}, "tex", 3, "(null)"}, // no room for a suffix
        {upToZ, "tex", 4, "(null)"},   // one letter fits, two do not
        {{}, "texture", 3, "tex"},     // the name is cut to the maximum length first
        {{"te"}, "tex", 2, "(null)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(uniqueName(c.taken, c.name, c.maxLength), c.expected) << c.name << " " << c.maxLength;
    }
}

} // namespace
