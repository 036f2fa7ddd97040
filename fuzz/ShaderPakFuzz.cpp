// The shader pack's map ("file.map") from arbitrary bytes: every line is read within the map, and lookups of
// names made from the input's first line find an entry or nothing.
#include "FuzzProperty.h"
#include "vantor/video/ICodeShaderManager.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

// The manager's part that reads the map; no shader is ever made here.
class FuzzCodeShaderManager : public vantor::video::ICodeShaderManager {
public:
    vantor::Ptr<vantor::video::IShader> createShader(const char*) override { return nullptr; }
};

} // namespace

int FuzzShaderPak(const uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    FuzzCodeShaderManager manager;
    manager.loadShaderPakText(text);
    RequireProperty(manager.isShaderPakLoaded(), "a map read from memory is loaded");
    const std::string_view name = text.substr(0, std::min(text.find(';'), text.size()));
    for (const uint32_t stage : {0u, 7u}) {
        if (const auto* entry = manager.findPakEntry(name.data(), name.size(), stage, "", 0, "", 0)) {
            RequireProperty(entry->file != nullptr && entry->key != nullptr, "an entry names its file and key");
        }
    }
    return 0;
}
