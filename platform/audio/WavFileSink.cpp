/*
 * Streams stereo samples into a WAV file, counting the data bytes as they go. Open and Close share
 * WriteHeader, which rewrites the start of the file and then returns to its end so that samples
 * are appended. A null m_file means closed, and Write and Close then do nothing.
 */
#include "platform/audio/WavFileSink.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace platform::audio {

namespace {

constexpr uint32_t kHeaderBytes = 44;
// A RIFF size field is 32 bits: the data stops growing where it would overflow.
constexpr uint64_t kMaxDataBytes = std::numeric_limits<uint32_t>::max() - kHeaderBytes;

void Put16(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void Put32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

} // namespace

bool WavFileSink::Open(int32_t rate) {
    // Finishes any file still open before the path is truncated for a new one.
    Close();
    m_file = std::fopen(m_path.c_str(), "wb");
    if (m_file == nullptr) {
        std::fprintf(stderr, "[audio] cannot write %s\n", m_path.c_str());
        return false;
    }
    m_rate = rate;
    m_dataBytes = 0;
    WriteHeader(0);
    return true;
}

void WavFileSink::WriteHeader(uint32_t dataBytes) {
    uint8_t header[kHeaderBytes] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    // The RIFF size leaves out its own first 8 bytes: 1000 frames are 4000 data bytes, giving 4036
    // here.
    Put32(header + 4, dataBytes + kHeaderBytes - 8);
    Put32(header + 16, 16);                                // format chunk size
    Put16(header + 20, 1);                                 // PCM
    Put16(header + 22, 2);                                 // channels
    Put32(header + 24, static_cast<uint32_t>(m_rate));     // frames a second
    Put32(header + 28, static_cast<uint32_t>(m_rate) * 4); // bytes a second
    Put16(header + 32, 4);                                 // bytes a frame
    Put16(header + 34, 16);                                // bits a sample
    header[36] = 'd';
    header[37] = 'a';
    header[38] = 't';
    header[39] = 'a';
    Put32(header + 40, dataBytes);
    std::fseek(m_file, 0, SEEK_SET);
    std::fwrite(header, 1, sizeof(header), m_file);
    std::fseek(m_file, 0, SEEK_END);
}

void WavFileSink::Write(const int16_t* frames, int32_t count) {
    if (m_file == nullptr || count <= 0)
        return;
    const uint64_t bytes = static_cast<uint64_t>(count) * 4;
    // A buffer that would pass the limit is dropped whole, and the count stays as it was.
    if (m_dataBytes + bytes > kMaxDataBytes)
        return;
    // Little-endian samples, whatever the machine's order.
    uint8_t out[4096];
    for (int32_t frame = 0; frame < count;) {
        // The block holds 1024 frames, so 2500 frames go out as 1024, 1024 and 452.
        const int32_t run = std::min<int32_t>(count - frame, sizeof(out) / 4);
        for (int32_t i = 0; i < 2 * run; ++i)
            Put16(out + 2 * i, static_cast<uint16_t>(frames[2 * frame + i]));
        std::fwrite(out, 1, static_cast<size_t>(run) * 4, m_file);
        frame += run;
    }
    m_dataBytes += bytes;
}

void WavFileSink::Close() {
    if (m_file == nullptr)
        return;
    WriteHeader(static_cast<uint32_t>(m_dataBytes));
    std::fclose(m_file);
    // Clearing the pointer makes a second Close harmless, as when the destructor follows an
    // explicit one.
    m_file = nullptr;
}

} // namespace platform::audio
