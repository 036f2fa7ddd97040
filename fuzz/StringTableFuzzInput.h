#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

// One input of the string table fuzz target: the sizes of the offsets and keys files (16 bits each,
// little-endian), then the offsets file, the keys file and the texts file. Sizes past the input are cut.
struct SStringTableFuzzInput {
    std::string offsets;
    std::string keys;
    std::string texts;

    static SStringTableFuzzInput Split(const uint8_t* data, std::size_t size) {
        SStringTableFuzzInput input;
        if (size < 4) {
            return input;
        }
        const std::string bytes(reinterpret_cast<const char*>(data) + 4, size - 4);
        const std::size_t offsetsSize = std::min<std::size_t>(data[0] | (data[1] << 8), bytes.size());
        const std::size_t keysSize = std::min<std::size_t>(data[2] | (data[3] << 8), bytes.size() - offsetsSize);
        input.offsets = bytes.substr(0, offsetsSize);
        input.keys = bytes.substr(offsetsSize, keysSize);
        input.texts = bytes.substr(offsetsSize + keysSize);
        return input;
    }

    std::string Join() const {
        std::string out;
        for (const std::size_t value : {offsets.size(), keys.size()}) {
            out.push_back(static_cast<char>(value & 0xFF));
            out.push_back(static_cast<char>((value >> 8) & 0xFF));
        }
        return out + offsets + keys + texts;
    }
};
