// Writes the seeds of the tracking queues' fuzz target into the folder given: queue files with whole records,
// a record whose length runs far past the end, a negative length, batch records whole and cut, and a data
// file of 31 bytes whose second record is cut in its header (the first is sent, so a new event is
// queued behind the cut).
#include "WriteSeed.h"

#include <cstdint>
#include <string>

namespace {

std::string Word(int32_t value) {
    return std::string(reinterpret_cast<const char*>(&value), 4);
}

// One queued message as the queue files hold it: its id, its sent flag, the count, the length and the text.
std::string QueueRecord(int32_t id, const std::string& text, int32_t length, bool sent = false) {
    return Word(id) + std::string(1, sent ? '\1' : '\0') + Word(1) + Word(length) + text + '\0';
}

// The fuzz target's input: the sizes of the normal and the priority file, then the three files.
std::string QueueInput(const std::string& normal, const std::string& priority, const std::string& batches) {
    std::string input;
    for (const std::size_t size : {normal.size(), priority.size()}) {
        input.push_back(static_cast<char>(size & 0xFF));
        input.push_back(static_cast<char>(size >> 8 & 0xFF));
    }
    return input + normal + priority + batches;
}

} // namespace

bool WriteTrackingQueuesSeeds(const std::filesystem::path& folder) {
    const std::string header = Word(-1) + Word(3);
    const std::string batch = Word(12) + "{\"count\":1}" + '\0' + Word(4);
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"queues.bin", QueueInput(header + QueueRecord(7, "{\"first\"}", 9) + QueueRecord(8, "{\"second\"}", 10),
                                  QueueRecord(0, "{\"p\"}", 5), batch)},
        {"damaged.bin", QueueInput(header + QueueRecord(-1, "{\"a\"}", 5) + QueueRecord(-1, "{\"b\"}", 0x7FFFFFF0),
                                   QueueRecord(0, "{\"p\"}", -5), Word(0x7FFFFFF0) + "key")},
        {"cut.bin", QueueInput(header.substr(0, 6), "", batch.substr(0, 9))},
        {"cut_record.bin", QueueInput(header + QueueRecord(7, "{\"a\"}", 5, true) + QueueRecord(8, "{\"b\"}", 5).substr(0, 4),
                                      "", "")},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
