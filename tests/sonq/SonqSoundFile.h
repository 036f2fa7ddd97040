#pragma once

#include "sonq/src/Decoder.h"
#include "sonq/src/SonqMemory.h"
#include "sonq/src/Stream.h"
#include "sonq/src/StreamMemory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace sonq_test {

// A sound's bytes in a memory stream with one decoder of a given type, and the cursors made on it (each on
// its own stream cursor), destroyed with it.
class SoundFile {
public:
    using Factory = sonq::DecoderInterface* (*)(void*);

    SoundFile(std::string bytes, Factory factory, void* parameters = nullptr)
        : m_bytes(std::move(bytes)), m_params{m_bytes.data(), static_cast<int32_t>(m_bytes.size()), 0, 0},
          m_stream(&m_params), m_decoder(factory(parameters)) {}
    ~SoundFile() {
        for (auto it = m_cursors.rbegin(); it != m_cursors.rend(); ++it) {
            m_decoder->DestroyCursor(it->second);
            m_stream.DestroyCursor(it->first);
        }
        sonq::Delete(m_decoder);
    }
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    // A new cursor on the sound (channels 0 when the sound cannot be decoded).
    sonq::DecoderCursorInterface& NewCursor() {
        sonq::StreamCursor* streamCursor = m_stream.CreateCursor();
        m_cursors.emplace_back(streamCursor, m_decoder->CreateCursor(streamCursor));
        return *m_cursors.back().second;
    }
    sonq::DecoderInterface& Decoder() { return *m_decoder; }

private:
    std::string m_bytes;
    sonq::StreamMemoryParams m_params;
    sonq::StreamMemory m_stream;
    sonq::DecoderInterface* m_decoder;
    std::vector<std::pair<sonq::StreamCursor*, sonq::DecoderCursorInterface*>> m_cursors;
};

// Decodes 16-bit samples until a call gives nothing (or the limit is reached), asking for bytesPerCall each time.
inline std::vector<int16_t> DecodeSamples(sonq::DecoderCursorInterface& cursor, int bytesPerCall,
                                          size_t limit = 1 << 22) {
    std::vector<int16_t> samples;
    std::vector<int16_t> buffer(static_cast<size_t>(bytesPerCall) / 2 + 1);
    while (samples.size() < limit) {
        const int bytes = cursor.Decode(buffer.data(), bytesPerCall);
        if (bytes <= 0) {
            break;
        }
        samples.insert(samples.end(), buffer.begin(), buffer.begin() + bytes / 2);
    }
    return samples;
}

// The largest difference between two sample sequences of one length.
inline int LargestDifference(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
    int largest = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        largest = std::max(largest, std::abs(a[i] - b[i]));
    }
    return largest;
}

} // namespace sonq_test
