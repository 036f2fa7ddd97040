// The tracking queues' files from arbitrary bytes: the first two 16-bit little-endian words give the sizes of
// the normal queue's and the priority queue's files, the rest is the batch file. A tracker reads them as the
// game starts, queues one more event and writes them back as it ends, and a second tracker reads back what
// the first kept, the new event included.
#include "FuzzProperty.h"
#include "bkot/TrackingManager.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using bkot::TrackingManager;

// A folder of this process for the queue files, made for each input and removed after it.
const std::filesystem::path& TrackingFuzzFolder() {
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vesk-tracking-fuzz-" + std::to_string(getpid()));
    return folder;
}

void WriteQueueFile(const char* name, std::string_view bytes) {
    std::ofstream(TrackingFuzzFolder() / name, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

constexpr const char* kTrackingFuzzDefinitions = R"(<events><event id="300" batchable="false"><p>a</p></event></events>)";
constexpr const char* kTrackingFuzzNewEvent = "\"a\" : 7";

std::vector<std::string> TextsOf(const std::vector<TrackingManager::Message>& messages) {
    std::vector<std::string> texts;
    for (const TrackingManager::Message& message : messages) {
        texts.push_back(message.text);
    }
    return texts;
}

} // namespace

int FuzzTrackingQueues(const uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::size_t parts[2] = {0, 0};
    for (std::size_t& part : parts) {
        if (rest.size() >= 2) {
            part = static_cast<uint8_t>(rest[0]) | static_cast<std::size_t>(static_cast<uint8_t>(rest[1])) << 8;
            rest.remove_prefix(2);
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(TrackingFuzzFolder(), ignored);
    std::filesystem::create_directories(TrackingFuzzFolder(), ignored);
    const std::string_view normal = rest.substr(0, std::min(parts[0], rest.size()));
    rest.remove_prefix(normal.size());
    const std::string_view priority = rest.substr(0, std::min(parts[1], rest.size()));
    rest.remove_prefix(priority.size());
    WriteQueueFile("tracking_data1.dat", normal);
    WriteQueueFile("prio_tracking_data.dat", priority);
    WriteQueueFile("batched_tracked_events.dat", rest);

    TrackingManager::SetDocumentFolder(TrackingFuzzFolder().string());
    std::vector<std::string> first;
    std::vector<std::string> firstPriority;
    const auto makeTracker = [] {
        return std::make_unique<TrackingManager>("1.0", 1, -1, kTrackingFuzzDefinitions,
                                                 std::strlen(kTrackingFuzzDefinitions));
    };
    {
        const auto tracker = makeTracker();
        first = TextsOf(tracker->GetNormalMessages());
        firstPriority = TextsOf(tracker->GetPriorityMessages());
        tracker->AddEvent(300, 0, {7});
        tracker->Update(16);
    }
    {
        const auto again = makeTracker();
        RequireProperty(TextsOf(again->GetPriorityMessages()) == firstPriority, "priority messages are kept");
        const std::vector<std::string> texts = TextsOf(again->GetNormalMessages());
        RequireProperty(texts.size() >= first.size(), "queued messages are kept");
        for (std::size_t index = 0; index < first.size(); ++index) {
            // The new event may join a package read, after its events.
            RequireProperty(texts[index].rfind(first[index], 0) == 0, "queued messages are kept");
        }
        if (first.size() < static_cast<std::size_t>(TrackingManager::kMessagesLoaded)) {
            bool found = false;
            for (const std::string& text : texts) {
                found = found || text.find(kTrackingFuzzNewEvent) != std::string::npos;
            }
            RequireProperty(found, "an event queued after a damaged file is read back");
        }
    }
    TrackingManager::SetDocumentFolder("");
    std::filesystem::remove_all(TrackingFuzzFolder(), ignored);
    return 0;
}
