// The social bridge's trophy-list reader from arbitrary text, and the award choice over a full set of
// flags: one entry per record, no award reaching past the flags, every text bounded.
#include "FuzzProperty.h"
#include "social/TrophyList.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

int FuzzKelvoTrophyList(const uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<kelvo::TrophyInfo> list = kelvo::ParseTrophyList(text);
    const auto records = static_cast<std::size_t>(std::count(text.begin(), text.end(), '|')) + 1;
    RequireProperty(text.empty() ? list.empty() : list.size() == records, "one entry per record");
    constexpr std::size_t kFlags = 1005;
    static const std::vector<uint8_t> allEarned(kFlags, 1);
    const kelvo::TrophyAwards awards = kelvo::SelectTrophyAwards(list, allEarned.data(), allEarned.size());
    RequireProperty(awards.ids.size() == std::min(list.size(), kFlags), "every flag compared, none beyond");
    for (const kelvo::TrophyInfo& entry : list) {
        RequireProperty(entry.name.size() <= 127 && entry.description.size() <= 127 && entry.picture.size() <= 127,
                        "texts are bounded");
    }
    return 0;
}
