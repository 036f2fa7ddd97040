#pragma once

#include "platform/audio/AudioSink.h"

#include <cstdio>
#include <string>

namespace platform::audio {

// A RIFF/WAVE file of 16-bit stereo PCM. The header is written at Open with sizes of 0 and the sizes at Close,
// so a finished run leaves a valid file.
class WavFileSink : public AudioSink {
public:
    explicit WavFileSink(std::string path) : m_path(std::move(path)) {}
    ~WavFileSink() override { Close(); }
    bool Open(int32_t rate) override;
    void Write(const int16_t* frames, int32_t count) override;
    void Close() override;

private:
    void WriteHeader(uint32_t dataBytes);

    std::string m_path;
    std::FILE* m_file = nullptr;
    int32_t m_rate = 0;
    uint64_t m_dataBytes = 0;
};

} // namespace platform::audio
