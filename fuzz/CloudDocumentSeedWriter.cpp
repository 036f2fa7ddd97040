// Writes the seeds of the iCloud document's fuzz target into the folder given: copies of a save (a date,
// then a sealed container) with a finite date, an infinite one and a date but a damaged container, and
// the bare date.
#include "tools/bundle/SampleSaveSealKey.h"
#include "WriteSeed.h"

#include "Data/CDataStream.h"
#include "Data/CSaveCipher.h"

#include <cstring>
#include <limits>
#include <string>

namespace {

std::string SaveCopySeed(const CSaveCipher& cipher, double date) {
    CDataStream stream(64);
    stream.WriteInt(1234);
    stream.WriteInt(5678);
    cipher.SealStream(stream);
    std::string bytes(8, '\0');
    std::memcpy(bytes.data(), &date, 8);
    for (const uint32_t word : {5u, static_cast<uint32_t>(stream.GetSize())}) {
        for (int byte = 0; byte < 4; ++byte) {
            bytes.push_back(static_cast<char>(word >> (8 * byte)));
        }
    }
    return bytes.append(stream.GetData(), static_cast<std::size_t>(stream.GetSize()));
}

} // namespace

bool WriteCloudDocumentSeeds(const std::filesystem::path& folder) {
    CSaveCipher cipher;
    cipher.Init(*ParseSaveSealKey(tools::kSampleSaveSealKey));
    const std::string copy = SaveCopySeed(cipher, 1.4e9);
    std::string damaged = copy;
    damaged[20] ^= 0x40;
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"copy.dat", copy},
        {"infinite-date.dat", SaveCopySeed(cipher, std::numeric_limits<double>::infinity())},
        {"damaged.dat", damaged},
        {"date-only.dat", copy.substr(0, 8)},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
