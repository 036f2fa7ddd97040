// Writes the seeds of the checksum list fuzz target into the folder given: name lists, checksum lists with
// signed and unsigned numbers, and scrambled file-system lists with their marker, whole and cut.
#include "WriteSeed.h"

#include "vantor/io/ChecksumListScramble.h"

#include <cstdint>
#include <cstring>

namespace {

// The fuzz target's form of a scrambled list: the key's four bytes, then the list scrambled with it.
std::string ScrambledChecksumList(const std::string& records, int32_t key) {
    std::string bytes = records + vantor::io::kChecksumListMarker;
    vantor::io::scrambleChecksumList(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), key);
    std::string keyBytes(4, '\0');
    std::memcpy(keyBytes.data(), &key, 4);
    return keyBytes + bytes;
}

} // namespace

bool WriteChecksumListSeeds(const std::filesystem::path& folder) {
    const std::string records = "menu data/menu.bin 305419896\nlevel maps/a.lvc -1\nbad x.bin +12\nend y.bin";
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"names.txt", "gol.bin effects.bin\n\tmaps/sample.lvc  "},
        {"checksums.txt", "gol.bin 4294967295 effects.bin -2147483648 x.bin 4294967296 y.bin 12z last"},
        {"list.crc", ScrambledChecksumList(records, 1457)},
        {"list-cut.crc", ScrambledChecksumList(records, -7).substr(0, 20)},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
