// Writes the seeds of the vehicle messages fuzz target: a selector byte (0 state, 1 full state, 2 gun, 3 knock-back,
// 4 run-over damage) and a well-formed message after it.
#include "WriteSeed.h"

namespace {

std::string Seed(std::initializer_list<int> bytes) {
    std::string text;
    for (const int byte : bytes) {
        text.push_back(static_cast<char>(byte));
    }
    return text;
}

} // namespace

bool WriteVehicleMessagesSeeds(const std::filesystem::path& folder) {
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"state.bin", Seed({0, 0, 0, 110, 0, 120, 0, 130, 0, 0, 0, 0, 0x69, 0x78, 0, 0x40, 0x20, 0, 0})},
        {"full_state.bin", Seed({1, 0, 0, 105, 0, 106, 0, 107, 0, 0, 64, 255, 3, 255, 0, 0, 0, 7})},
        {"gun.bin", Seed({2, 0, 0x03, 0xE8, 0, 0, 0x88, 0xB8, 0, 0, 0x08, 0x02, 0x23, 0x28})},
        {"knock_back.bin", Seed({3, 0, 0, 0, 0, 0, 0, 0, 0, 0x41, 0, 0, 0x40, 0x40})},
        {"run_over.bin", Seed({4, 0, 0, 0, 0, 0xA0, 0x42})},
        {"run_over_by_driver.bin", Seed({4, 1, 0, 0, 0, 0xA0, 0x42})},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
