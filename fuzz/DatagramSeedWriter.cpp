// Writes the seeds of the datagram fuzz target into the folder given: a discovery, an acknowledgement with
// held ids, a ping, a variable message with a 2-byte payload and a reliable join request, as a peer sends them,
// and, as the fuzzer found them, a start of the match (18) whose times lie past any clock and host pings whose
// values overflow a round trip worked out in 32 bits.
#include "WriteSeed.h"

namespace {

std::string Datagram(std::initializer_list<int> bytes) {
    std::string text;
    for (const int byte : bytes) {
        text.push_back(static_cast<char>(byte));
    }
    return text;
}

} // namespace

bool WriteDatagramSeeds(const std::filesystem::path& folder) {
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"discover.bin", Datagram({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x0a, 0xb2, 0x58, 0x28})},
        {"ack.bin", Datagram({0x00, 0x05, 0, 0, 0, 0x07, 0, 0, 0, 0x07, 0, 0, 0, 0x0f})},
        {"ping.bin", Datagram({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0d, 0, 0, 0, 2, 0, 0, 0, 0x28})},
        {"variable.bin", Datagram({1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0x18, 0x00, 0x05, 0x12, 0x34})},
        {"join.bin", Datagram({1,    0,    0,    0,    0,    0,    0,    0,    0,   0,   0,   0,   0,   0x03, 0x00,
                               0x1e, 0x0a, 0xb2, 0x58, 0x28, 0x02, 0x04, 0x02, 'p', 'l', 'a', 'y', 'e', 'r',  0,
                               0,    0,    0,    0,    0,    0,    0,    0,    0,   0,   0,   0,   0})},
        {"start_past_any_clock.bin",
         Datagram({0x00, 0x05, 0x08, 0x00, 0x00, 0x19, 0x19, 0x19, 0x19, 0x19, 0x19, 0x19, 0x19, 0x19, 0x19, 0x19, 0x10,
                   0x12, 0x33, 0x8c, 0x8c, 0x09, 0x63, 0xdb, 0x34, 0x3e, 0x8c, 0x0a, 0x63, 0x09, 0x7f, 0x00, 0x00, 0x0f})},
        {"ping_past_any_round_trip.bin",
         Datagram({0x00, 0x3a, 0x00, 0x1b, 0x3d, 0xa1, 0xa1, 0x0d, 0x0d, 0x0d, 0x0d, 0x0d, 0x0d, 0x8d, 0x0d, 0x0d,
                   0x0d, 0x0d, 0x0d, 0xa1, 0xa1, 0x0d, 0x21, 0x84, 0x21, 0x08, 0xc7, 0x7f, 0x00, 0x00, 0x0d, 0x27,
                   0x00, 0x00, 0x18, 0x00, 0x0d, 0x00, 0x00, 0x00, 0x0d, 0x21, 0x27, 0x1d, 0x3a, 0x00, 0x08, 0x28})},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
