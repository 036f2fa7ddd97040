// String tables from arbitrary bytes, appended to a table that holds one good set: a refused set leaves
// the table as it was; an accepted one hands out 0-terminated texts inside its buffer and finds its keys.
#include "FuzzProperty.h"
#include "StringTableFuzzInput.h"

#include "HUD/CStringTable.h"
#include "vantor/io/CMemoryReadFile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Wraps strings as in-memory files, loads a known good set through them and then the set split
// from the input into the same table. Load returns 0 for an accepted set, and that result decides
// which properties are checked: the unchanged first set, or the bounds of the texts and keys now
// in the table.
vantor::Ptr<vantor::io::IReadFile> OpenStringTableFile(const std::string& bytes, const char* name) {
    return vantor::io::createMemoryReadFile(bytes.data(), static_cast<int32_t>(bytes.size()), name, false);
}

int LoadStringTableFiles(CStringTable& table, const std::string& texts, const std::string& offsets,
                         const std::string& keys) {
    // The three files are temporaries that live until Load returns.
    return table.Load(*OpenStringTableFile(texts, "t.bin"), *OpenStringTableFile(offsets, "t.off"),
                      *OpenStringTableFile(keys, "t_map.bin"));
}

} // namespace

int FuzzStringTable(const uint8_t* data, std::size_t size) {
    if (size > (1u << 18)) {
        return 0;
    }
    const SStringTableFuzzInput input = SStringTableFuzzInput::Split(data, size);
    CStringTable table;
    // The explicit length keeps the final zero byte, which a plain C string constructor would
    // drop; the sets below need theirs for the same reason.
    const std::string goodTexts("ok\0", 3);
    RequireProperty(LoadStringTableFiles(table, goodTexts, std::string("\x01\x00\x03\x00", 4),
                                         std::string("\x01\x00\x04\x00STR_", 8)) == 0,
                    "the first set loads");
    if (LoadStringTableFiles(table, input.texts, input.offsets, input.keys) != 0) {
        RequireProperty(table.GetStringCount() == 1 && table.GetKeyCount() == 1 && table.GetTextSize() == 3 &&
                            std::strcmp(table.GetString(0), "ok") == 0,
                        "a refused set changes nothing");
        return 0;
    }
    // The good set holds 3 bytes, so 10 bytes of input texts must give 13.
    RequireProperty(table.GetTextSize() == 3 + input.texts.size(), "the texts are appended whole");
    for (int index = 0; index < table.GetStringCount(); ++index) {
        const char* text = table.GetString(index);
        RequireProperty(std::strlen(text) <= table.GetTextSize(), "a text ends inside the buffer");
    }
    // Small on purpose: a key of eight or more letters has to be cut to seven and its terminator.
    char key[8];
    for (int index = 0; index < table.GetKeyCount(); ++index) {
        table.GetKeyName(index, key, sizeof(key));
        RequireProperty(std::strlen(key) < sizeof(key), "a key copy ends inside its buffer");
    }
    // The input may bring its own "STR_", and the earlier key must still win.
    RequireProperty(table.GetIndexByKey("STR_") == 0, "the first set's key is found first");
    return 0;
}
