// Writes the seeds of the NPC command stream fuzz target: well-formed streams after the message's type and length
// (the host's time, groups of NPC 100, the end mark).
#include "WriteSeed.h"

bool WriteNpcCommandsSeeds(const std::filesystem::path& folder) {
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"layer_filter.bin", fuzzseeds::SeedBytes({0, 0, 1, 0, 0x80, 100, 5, 0xFF})},
        {"states_and_turn.bin", fuzzseeds::SeedBytes({0, 0, 1, 0, 0x80, 100, 0, 2, 3, 1, 2, 3, 1, 12, 0x7F, 0xFF, 0x7F, 0xFF, 0xFF, 0xFE,
                                      0xFF})},
        {"move_and_jump.bin", fuzzseeds::SeedBytes({0, 0, 2, 0, 0x80, 100, 13, 0, 0, 0, 7, 0x80, 0, 0x80, 0, 0x80, 0, 0x10, 0, 0x10, 0,
                                    0x10, 0, 23, 0x80, 0, 0x80, 0, 0x80, 0, 0x90, 0, 0x80, 0, 0x80, 0, 0, 0, 1, 0,
                                    0xFF})},
        {"transition_and_mixer.bin", fuzzseeds::SeedBytes({0, 0, 3, 0, 0x80, 100, 8, 1, 255, 12, 9, 1, 128, 27, 1, 2, 0x01, 0x2C,
                                           20, 0, 255, 0xFF})},
        {"unknown_npc.bin", fuzzseeds::SeedBytes({0, 0, 1, 0, 0x80, 101, 25, 0, 0, 0, 0, 0, 0, 0x80, 100, 5, 0xFF})},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
