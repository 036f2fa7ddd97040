/*
 * Turns ADPCM blocks into 16-bit PCM, leaving the decoding of the blocks themselves to
 * DecodeBlocks. BlockStep reads a few blocks into m_raw and has them decoded into m_out; Decode
 * copies frames from there and calls BlockStep again once they are used up. SetUpBlocks must
 * succeed first, since it provides the buffers and the block length. The byte position in the data
 * chunk and framesDelivered describe the same place in two units, so Seek sets both.
 */
#include "sonq/src/WavSubDecoderADPCM.h"

#include "sonq/src/SonqLog.h"
#include "sonq/src/SonqMemory.h"
#include "sonq/src/Stream.h"
#include "sonq/src/WavHeader.h"

#include <algorithm>
#include <cstring>

namespace sonq {

WavSubDecoderADPCM::WavSubDecoderADPCM(StreamCursor* streamCursor, const WavHeader* header)
    : WavSubDecoder(streamCursor, header) {
    channels = header->channels;
    sampleRate = static_cast<int32_t>(header->sampleRate);
    bitsPerSample = 16;
    // The length comes from the "fact" chunk, not from the data size; when it is 0, Decode
    // delivers nothing.
    length = header->factFrames <= INT32_MAX ? static_cast<int32_t>(header->factFrames) : 0;
    m_blockAlign = header->blockAlign;
    if (streamCursor == nullptr) {
        MarkInvalid();
        return;
    }
    // Leaves the stream on the first data byte, which becomes the base of Seek's offsets.
    WavChunkAdvance(*this);
    m_dataStart = streamCursor->Tell();
}

WavSubDecoderADPCM::~WavSubDecoderADPCM() {
    PoolFree(m_raw);
    PoolFree(m_out);
}

bool WavSubDecoderADPCM::SetUpBlocks(int framesPerBlock, int blocksPerStep, bool vector) {
    m_framesPerBlock = framesPerBlock;
    m_blocksPerStep = blocksPerStep;
    m_vector = vector;
    // Room for a block padded to whole 4-byte words of every channel, so kernels may read whole words.
    const int wordBytes = 4 * channels;
    // With a blockAlign of 70 and 2 channels, a word group is 8 bytes: 70 rounds up to 72, and one
    // spare group makes 80.
    m_rawStride = (m_blockAlign + wordBytes - 1) / wordBytes * wordBytes + wordBytes;
    m_raw = static_cast<uint8_t*>(PoolAlloc(static_cast<size_t>(m_rawStride) * blocksPerStep));
    // Up to 8 frames more than a block holds: a padded block decodes whole groups.
    m_out = static_cast<int16_t*>(
        PoolAlloc(sizeof(int16_t) * static_cast<size_t>(framesPerBlock + 8) * channels * blocksPerStep));
    // A block length of 0 must invalidate the decoder, because Seek divides by it.
    if (m_raw == nullptr || m_out == nullptr || framesPerBlock <= 0) {
        MarkInvalid();
        return false;
    }
    return true;
}

void WavSubDecoderADPCM::CheckBlockSplit(int headerBytesPerChannel) const {
    // Counts the 4-bit samples after the block headers, two to a byte. With 3 channels, 4 header
    // bytes each and a blockAlign of 64, (64 - 12) * 2 = 104 does not divide by 3.
    if ((m_blockAlign - headerBytesPerChannel * channels) * 2 % channels != 0) {
        Log(kLogBadCall, "Block size of adpcm is not compatible with %d channels, may cause seek issues", channels);
    }
}

int WavSubDecoderADPCM::BlockStep() {
    int blockBytes[4] = {};
    int blocks = 0;
    for (; blocks < m_blocksPerStep && DataLeft(); ++blocks) {
        uint8_t* raw = m_raw + static_cast<size_t>(m_rawStride) * blocks;
        // The last block may be short: with 768 of 1000 bytes read and a blockAlign of 256, only
        // 232 are wanted.
        const int wanted = static_cast<int>(std::min<uint32_t>(chunkSize - m_dataBytesRead, m_blockAlign));
        const int read = std::max(0, streamCursor->Read(raw, wanted));
        if (read == 0) {
            m_dataBytesRead = chunkSize; // the file ends before its data chunk does
            break;
        }
        m_dataBytesRead += read;
        // Clears the rest of the slot so that padding holds zeros, not bytes from an earlier step.
        std::memset(raw + read, 0, m_rawStride - read);
        blockBytes[blocks] = read;
    }
    const int maxFrames = std::max(0, length - framesDelivered);
    m_framesHeld = blocks > 0 ? DecodeBlocks(m_raw, blockBytes, blocks, m_out, maxFrames) : 0;
    m_framesUsed = 0;
    return m_framesHeld;
}

int WavSubDecoderADPCM::Decode(void* buffer, int bytes) {
    if (!IsValid() || buffer == nullptr || bytes <= 0) {
        return 0;
    }
    auto* out = static_cast<int16_t*>(buffer);
    // Whole frames only: 10 bytes of stereo hold 2 frames, so 8 bytes are written.
    const int frames = bytes / (channels * 2);
    int done = 0;
    bool decodedSinceWrap = true; // a loop over data that gives no frames must not spin
    while (done < frames) {
        if (m_framesUsed >= m_framesHeld) {
            if (DataLeft() && framesDelivered < length) {
                BlockStep();
                continue;
            }
            if (framesDelivered < length) {
                Log(kLogBadValue, "Reached end of file but still waiting for samples, missing : %d",
                    length - framesDelivered);
            }
            if (!loop || !decodedSinceWrap || Seek(0) != 0) {
                break;
            }
            decodedSinceWrap = false;
            continue;
        }
        const int count = std::min(frames - done, m_framesHeld - m_framesUsed);
        std::memcpy(out + static_cast<size_t>(done) * channels, m_out + static_cast<size_t>(m_framesUsed) * channels,
                    sizeof(int16_t) * count * channels);
        m_framesUsed += count;
        framesDelivered += count;
        done += count;
        decodedSinceWrap = true;
    }
    return done * channels * 2;
}

int WavSubDecoderADPCM::Seek(int frame) {
    if (!IsValid() || frame < 0 || frame > length) {
        Log(kLogBadValue, "Decoder seek failed : position is outside stream");
        return -1;
    }
    // The end itself is refused too, but without a log.
    if (frame == length) {
        return -1;
    }
    // With 505 frames per block, frame 1200 lies in block 2, which starts at frame 1010; the first
    // 190 decoded frames are then skipped.
    const int block = frame / m_framesPerBlock;
    const int64_t offset = int64_t{block} * m_blockAlign;
    if (offset > chunkSize || streamCursor->Seek(static_cast<int>(m_dataStart + offset), 0) != 0) {
        Log(kLogBadValue, "Decoder seek failed : position is outside stream");
        return -1;
    }
    m_dataBytesRead = static_cast<uint32_t>(offset);
    // BlockStep takes its frame limit from this, so it holds the block's first frame during the
    // call and the wanted frame only afterwards.
    framesDelivered = block * m_framesPerBlock;
    BlockStep();
    m_framesUsed = std::min(frame - framesDelivered, m_framesHeld);
    framesDelivered = frame;
    return 0;
}

bool WavSubDecoderADPCM::HasData() {
    if (!IsValid() || streamCursor == nullptr) {
        return false;
    }
    const bool bufferUsed = m_framesUsed >= m_framesHeld;
    // Asking can move the decoder: a looping one at its end is rewound here, so the answer below
    // is about the next pass.
    if (loop && (framesDelivered >= length || (!DataLeft() && bufferUsed))) {
        Seek(0);
    }
    return framesDelivered < length && (DataLeft() || m_framesUsed < m_framesHeld);
}

} // namespace sonq
