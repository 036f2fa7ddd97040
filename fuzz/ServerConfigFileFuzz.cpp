// The saved service settings ("serverConfig.sav") from arbitrary bytes: every line read keeps within the
// key and value bounds, and writing what was read and reading it again gives back the same values.
#include "BKXPlayer/src/Online/ServerConfigFiles.h"
#include "BKXPlayer/src/Online/ServerConfigStore.h"
#include "FuzzProperty.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

int FuzzServerConfigFile(const uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ServerConfigStore store;
    for (const ConfigLine& line : ParseSavedServerConfig(text)) {
        RequireProperty(line.key.size() <= 31 && line.value.size() <= 255, "keys and values keep their bounds");
        RequireProperty(line.key.find('\n') == std::string::npos && line.value.find('\n') == std::string::npos,
                        "a line holds no line end");
        store.SetValue(line.key, line.value);
    }
    const std::vector<ConfigLine> again = ParseSavedServerConfig(FormatSavedServerConfig(store, 113, 5));
    RequireProperty(again.size() >= 3 && again[2].key == "Date" && again[2].value == "113-5",
                    "the header lines come first");
    for (size_t i = 3; i < again.size(); ++i) {
        RequireProperty(store.GetValue(again[i].key) == again[i].value, "a saved value reads back as it was");
    }
    return 0;
}
