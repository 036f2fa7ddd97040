// Reads arbitrary bytes as the player's statistics text from the back end. A text is either refused
// whole (nothing changes) or read; a read text's own text form reads back to the same statistics.
#include "Progress/CPlayerStats.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Require(bool condition, const char* property) {
    if (!condition) {
        std::fprintf(stderr, "property broken: %s\n", property);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size > 4096) {
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CPlayerStats stats;
    const std::string before = stats.ToText();
    if (!stats.ParseText(text)) {
        Require(stats.ToText() == before, "a refused text changes nothing");
        return 0;
    }
    const std::string written = stats.ToText();
    CPlayerStats copy;
    Require(copy.ParseText(written), "the text form reads back");
    Require(copy.ToText() == written, "the text form round-trips");
    return 0;
}
