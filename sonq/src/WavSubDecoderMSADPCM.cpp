/*
 * Turns Microsoft ADPCM blocks into 16-bit samples for the base class, which reads the blocks and
 * hands them over a step at a time. The constructor loads the coefficient pairs from the format
 * extension, checks channels and block size, and only then lets SetUpBlocks allocate; a failed
 * check marks the sub-decoder invalid. DecodeBlocks takes one block on the plain path or fills
 * four lanes on the vector path. Both paths look predictors up in the same pair table and report a
 * bad one through the same message.
 */
#include "sonq/src/WavSubDecoderMSADPCM.h"

#include "sonq/src/MixState.h"
#include "sonq/src/SonqLog.h"
#include "sonq/src/Stream.h"
#include "sonq/src/WavHeader.h"

#include <algorithm>

namespace sonq {
namespace {

// Where the format extension starts when "fmt " directly follows the 12-byte RIFF header.
constexpr int kExtensionOffset = 36;
// Three 16-bit fields lead the extension: its size, the frames per block and the number of
// coefficient pairs.
constexpr int kExtensionFieldBytes = 6;
// Each pair takes 4 bytes. This is both the largest extension accepted and the size of the buffer
// it is read into.
constexpr int kExtensionRoom = kExtensionFieldBytes + 4 * kMsAdpcmMaxCoefficients;

// Low byte first, then reinterpreted as signed: the bytes 00 FF give 0xFF00, which is -256.
int16_t ExtensionI16(const uint8_t* bytes) {
    return static_cast<int16_t>(bytes[0] | bytes[1] << 8);
}

} // namespace

WavSubDecoderMSADPCM::WavSubDecoderMSADPCM(StreamCursor* streamCursor, const WavHeader* header)
    : WavSubDecoderADPCM(streamCursor, header) {
    if (!IsValid()) {
        return;
    }
    if (!ReadExtension()) {
        Log(kLogBadCall, "MS-ADPCM format extension does not fit its chunk or holds too many coefficients");
        MarkInvalid();
        return;
    }
    // The lane layout depends on this check: 4 / channels blocks fill the four lanes exactly only
    // for one or two channels.
    if (channels != 1 && channels != 2) {
        Log(kLogBadCall, "Only mono and stereo files are presently supported for MS-ADPCM format");
        MarkInvalid();
        return;
    }
    if (m_blockAlign < kMsAdpcmHeaderBytesPerChannel * channels) {
        Log(kLogBadCall, "MS-ADPCM blocks must be longer than their header");
        MarkInvalid();
        return;
    }
    CheckBlockSplit(kMsAdpcmHeaderBytesPerChannel);
    const bool vector = IsVectorUnitAvailable();
    // The header supplies two frames and each data byte two nibbles. A mono block of 256 bytes
    // with a 7-byte header gives 249 × 2 + 2 = 500 frames.
    const int framesPerBlock = (m_blockAlign - kMsAdpcmHeaderBytesPerChannel * channels) * 2 / channels + 2;
    SetUpBlocks(framesPerBlock, vector ? 4 / channels : 1, vector);
}

bool WavSubDecoderMSADPCM::ReadExtension() {
    const int dataPosition = streamCursor->Tell();
    // The first 16 bytes of the chunk are the plain format. Without an extension the size is 0,
    // the fields below stay zero and the file is accepted with no pairs, so its blocks play as
    // silence.
    const uint32_t size = header->fmtSize > 16 ? header->fmtSize - 16 : 0;
    if (size > kExtensionRoom) {
        return false;
    }
    uint8_t bytes[kExtensionRoom] = {};
    int read = 0;
    if (size > 0 && streamCursor->Seek(kExtensionOffset, 0) == 0) {
        read = std::max(0, streamCursor->Read(bytes, static_cast<int>(size)));
    }
    // Put back even after a failed read, because block reading expects the cursor where the
    // constructor found it.
    streamCursor->Seek(dataPosition, 0);
    m_extensionSize = ExtensionI16(bytes);
    m_extensionFramesPerBlock = ExtensionI16(bytes + 2);
    m_coefficientCount = ExtensionI16(bytes + 4);
    // The count must be covered by the bytes actually read, not by the size claimed: 7 pairs need
    // 6 + 28 = 34 bytes. The inner maximum lets a count of 0 pass when nothing was read.
    if (m_coefficientCount < 0 || m_coefficientCount > kMsAdpcmMaxCoefficients ||
        kExtensionFieldBytes + 4 * m_coefficientCount > std::max(read, kExtensionFieldBytes)) {
        return false;
    }
    for (int pair = 0; pair < m_coefficientCount; ++pair) {
        m_coefficients[pair] = {ExtensionI16(bytes + kExtensionFieldBytes + 4 * pair),
                                ExtensionI16(bytes + kExtensionFieldBytes + 4 * pair + 2)};
    }
    return true;
}

void WavSubDecoderMSADPCM::ReportBadPredictor(bool bad) {
    if (bad && !m_badPredictorReported) {
        Log(kLogBadValue, "MS-ADPCM block names a predictor the file has no coefficients for: silence");
        m_badPredictorReported = true;
    }
}

int WavSubDecoderMSADPCM::DecodeBlocks(const uint8_t* raw, const int* blockBytes, int blocks, int16_t* out,
                                       int maxFrames) {
    if (UsesVectorPath()) {
        return DecodeBlocksOnLanes(raw, blockBytes, blocks, out, maxFrames);
    }
    bool bad = false;
    // Off the vector path a step is a single block, so only the first entry of blockBytes matters.
    const int frames = DecodeMsAdpcmBlock(raw, blockBytes[0], channels, m_coefficients, m_coefficientCount, out,
                                          std::min(maxFrames, FramesPerBlock()), &bad);
    ReportBadPredictor(bad);
    return frames;
}

int WavSubDecoderMSADPCM::DecodeBlocksOnLanes(const uint8_t* raw, const int* blockBytes, int blocks, int16_t* out,
                                              int maxFrames) {
    // Four lanes: mono, one per block; stereo, block × channel. Each block is decoded whole from its
    // zero-padded copy into a region of its own, then the frames it really holds are packed together.
    const int regionSamples = (FramesPerBlock() + 8) * channels;
    // No lane decodes past the frames its block's bytes hold or the frames still wanted: a huge block size over a
    // short data chunk or a short sound decodes only those, as the block path does, not the whole block at each loop.
    int blockFrames = 0;
    for (int block = 0; block < blocks; ++block) {
        const int held = std::min(MsAdpcmBlockFrames(blockBytes[block], channels), FramesPerBlock());
        blockFrames = std::max(blockFrames, held);
    }
    // The first two frames come straight from the header and use no nibbles: with 500 frames held
    // and 100 wanted, each lane decodes 98.
    const int nibblesPerLane = std::max(0, std::min(blockFrames, maxFrames) - 2);
    MsAdpcmLane lanes[4];
    bool silent[4] = {};
    for (int lane = 0; lane < 4; ++lane) {
        const int block = lane / channels < blocks ? lane / channels : 0; // missing blocks repeat block 0
        const int channel = lane % channels;
        const uint8_t* head = raw + static_cast<size_t>(m_rawStride) * block;
        const int predictor = head[channel];
        // One bad predictor silences the whole block, so in stereo a fault in either channel mutes
        // both.
        silent[block] = silent[block] || predictor >= m_coefficientCount;
        MsAdpcmLane& state = lanes[lane];
        state.bytes = head + kMsAdpcmHeaderBytesPerChannel * channels;
        // A stereo data byte carries one nibble for each channel, the high one for channel 0, so
        // both lanes walk the same bytes.
        state.highNibbleOnly = channels == 2 && channel == 0;
        state.lowNibbleOnly = channels == 2 && channel == 1;
        // Header fields are grouped by kind, not by channel. In stereo the predictors are bytes
        // 0-1, the deltas 2-5, the newer samples 6-9 and the older samples 10-13.
        state.delta = ExtensionI16(head + channels + 2 * channel);
        state.sample1 = ExtensionI16(head + 3 * channels + 2 * channel);
        state.sample2 = ExtensionI16(head + 5 * channels + 2 * channel);
        if (predictor < m_coefficientCount) {
            state.coefficient1 = m_coefficients[predictor].first;
            state.coefficient2 = m_coefficients[predictor].second;
        }
        int16_t* region = out + static_cast<size_t>(regionSamples) * (lane / channels) + channel;
        // sample2 is the older of the two and so is played first.
        region[0] = state.sample2;
        region[channels] = state.sample1;
        state.out = region + 2 * channels;
        state.outStride = channels;
    }
    DecodeMsAdpcmLanes(lanes, nibblesPerLane);
    int frames = 0;
    bool bad = false;
    for (int block = 0; block < blocks; ++block) {
        const int held =
            std::min({MsAdpcmBlockFrames(blockBytes[block], channels), FramesPerBlock(), maxFrames - frames});
        if (held <= 0) {
            continue; // a block shorter than its header holds nothing
        }
        const int16_t* region = out + static_cast<size_t>(regionSamples) * block;
        // The target never lies beyond the block's own region, since earlier blocks add at most
        // FramesPerBlock frames each while regions are 8 frames wider. Packing in block order
        // therefore leaves later regions intact until their turn.
        int16_t* target = out + static_cast<size_t>(frames) * channels;
        if (silent[block]) {
            std::fill(target, target + held * channels, int16_t{0});
            bad = true;
        } else {
            std::copy(region, region + held * channels, target);
        }
        frames += held;
    }
    ReportBadPredictor(bad);
    return frames;
}

} // namespace sonq
