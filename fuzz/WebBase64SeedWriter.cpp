// Writes the seeds of the web base64 decoder's fuzz target: the writer's texts of a few byte runs, with
// and without padding, a text with a symbol outside the alphabet and one of padding only.
#include "WriteSeed.h"
#include "tools/bkwebtools/WebBase64Writer.h"

bool WriteWebBase64Seeds(const std::filesystem::path& folder) {
    const std::string bytes = "catalogue \x00\xFF\x80 answer";
    const auto* raw = reinterpret_cast<const uint8_t*>(bytes.data());
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"three.txt", vesk::tools::WriteWebBase64(raw, 3)},
        {"four.txt", vesk::tools::WriteWebBase64(raw, 4)},
        {"five-padded.txt", vesk::tools::WriteWebBase64(raw, 5, true)},
        {"all.txt", vesk::tools::WriteWebBase64(raw, bytes.size())},
        {"bad-symbol.txt", "abc+defg"},
        {"padding-only.txt", "===="},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
