#pragma once

#include "sonq/src/WavSubDecoder.h"

namespace sonq {

// Plain PCM (format tag 1), delivered as stored; the data chunks play one after the other.
class WavSubDecoderPCM : public WavSubDecoder {
public:
    WavSubDecoderPCM(StreamCursor* streamCursor, const WavHeader* header);

    int Decode(void* buffer, int bytes) override;
    int Seek(int frame) override;
    bool HasData() override;

private:
    int32_t m_frameBytes = 0;
    int32_t m_blockAlign = 0;
};

} // namespace sonq
