#pragma once

#include "sonq/src/WavSubDecoderADPCM.h"

namespace sonq {

// IMA ADPCM (format tag 17), 1 to 8 channels. On the vector path mono decodes two consecutive blocks at
// once and stereo its two channels at once.
class WavSubDecoderIMAADPCM : public WavSubDecoderADPCM {
public:
    WavSubDecoderIMAADPCM(StreamCursor* streamCursor, const WavHeader* header);

protected:
    int DecodeBlocks(const uint8_t* raw, const int* blockBytes, int blocks, int16_t* out, int maxFrames) override;

private:
    int DecodeBlocksOnLanes(const uint8_t* raw, const int* blockBytes, int blocks, int16_t* out, int maxFrames);
};

} // namespace sonq
