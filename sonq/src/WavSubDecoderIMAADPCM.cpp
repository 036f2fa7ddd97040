#include "sonq/src/WavSubDecoderIMAADPCM.h"

#include "sonq/src/ImaAdpcm.h"
#include "sonq/src/MixState.h"
#include "sonq/src/SonqLog.h"

#include <algorithm>

namespace sonq {

WavSubDecoderIMAADPCM::WavSubDecoderIMAADPCM(StreamCursor* streamCursor, const WavHeader* header)
    : WavSubDecoderADPCM(streamCursor, header) {
    if (!IsValid()) {
        return;
    }
    if (channels > kImaMaxChannels || m_blockAlign < kImaHeaderBytesPerChannel * channels) {
        Log(kLogBadCall, "IMA ADPCM needs 1 to %d channels and blocks longer than their header", kImaMaxChannels);
        MarkInvalid();
        return;
    }
    CheckBlockSplit(kImaHeaderBytesPerChannel);
    const bool vector = IsVectorUnitAvailable() && channels <= 2;
    // Whole samples of every channel: (block align - header) × 2 / channels + 1 when the data splits evenly
    // into groups, and what the blocks really hold when it does not (so that seeks stay exact).
    const int framesPerBlock = ImaAdpcmBlockFrames(m_blockAlign, channels);
    SetUpBlocks(framesPerBlock, vector && channels == 1 ? 2 : 1, vector);
}

int WavSubDecoderIMAADPCM::DecodeBlocks(const uint8_t* raw, const int* blockBytes, int blocks, int16_t* out,
                                        int maxFrames) {
    if (UsesVectorPath()) {
        return DecodeBlocksOnLanes(raw, blockBytes, blocks, out, maxFrames);
    }
    return DecodeImaAdpcmBlock(raw, blockBytes[0], channels, out, std::min(maxFrames, FramesPerBlock()));
}

int WavSubDecoderIMAADPCM::DecodeBlocksOnLanes(const uint8_t* raw, const int* blockBytes, int blocks, int16_t* out,
                                               int maxFrames) {
    // Every block is decoded whole from its zero-padded copy, each lane into a region of its own; the frames
    // a block really holds are kept.
    const int wholeRounds = (m_blockAlign - kImaHeaderBytesPerChannel * channels + 4 * channels - 1) / (4 * channels);
    const int regionFrames = FramesPerBlock() + 8;
    ImaAdpcmLane lanes[2];
    int frames[2] = {};
    for (int lane = 0; lane < 2; ++lane) {
        // Mono: lane = block, its words consecutive; without a second block the second lane repeats the
        // first. Stereo: lane = channel of the one block.
        const int block = channels == 1 && lane < blocks ? lane : 0;
        const int channel = channels == 1 ? 0 : lane;
        const uint8_t* head = raw + static_cast<size_t>(m_rawStride) * block + kImaHeaderBytesPerChannel * channel;
        frames[lane] = lane < blocks || channels == 2
                           ? std::min(ImaAdpcmBlockFrames(blockBytes[block], channels), FramesPerBlock())
                           : 0;
        int16_t* target = channels == 1 ? out + lane * regionFrames : out + channel;
        lanes[lane].words = head + kImaHeaderBytesPerChannel * channels;
        lanes[lane].wordStride = 4 * channels;
        lanes[lane].predictor = static_cast<int16_t>(head[0] | head[1] << 8);
        lanes[lane].stepIndex = head[2];
        lanes[lane].out = target + channels; // the header's sample is the block's first frame
        lanes[lane].outStride = channels;
        target[0] = lanes[lane].predictor;
    }
    // No lane decodes past the frames its block's bytes hold or the frames still wanted (eight a round after the
    // header's): a huge block size over a short data chunk or a short sound decodes only those, as the block path
    // does, not the whole block at each loop.
    const int heldFrames = std::min(std::max(frames[0], frames[1]), maxFrames);
    const int rounds = std::min(wholeRounds, (std::max(0, heldFrames - 1) + 7) / 8);
    DecodeImaAdpcmLanes(lanes, rounds);
    const int first = std::min(frames[0], maxFrames);
    if (channels == 2) {
        return first;
    }
    const int second = std::max(0, std::min(frames[1], maxFrames - first));
    std::copy(out + regionFrames, out + regionFrames + second, out + first);
    return first + second;
}

} // namespace sonq
