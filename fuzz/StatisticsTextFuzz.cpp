// Reads arbitrary bytes as the player's statistics text from the back end. A text is either refused
// whole (nothing changes) or read; a read text's own text form reads back to the same statistics.
#include "FuzzProperty.h"
#include "Progress/CPlayerStats.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

int FuzzStatisticsText(const uint8_t* data, std::size_t size) {
    if (size > 4096) {
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CPlayerStats stats;
    const std::string before = stats.ToText();
    if (!stats.ParseText(text)) {
        RequireProperty(stats.ToText() == before, "a refused text changes nothing");
        return 0;
    }
    const std::string written = stats.ToText();
    CPlayerStats copy;
    RequireProperty(copy.ParseText(written), "the text form reads back");
    RequireProperty(copy.ToText() == written, "the text form round-trips");
    return 0;
}
