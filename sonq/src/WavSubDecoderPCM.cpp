/*
 * Delivers the stored samples of all data chunks as one continuous stream. The constructor adds up
 * the whole frames of the chunks to get the length, Decode copies bytes and moves from chunk to
 * chunk, and Seek finds a frame by walking the chunks again from the first. The current chunk, the
 * bytes read from it and the frames delivered describe one position and must change together.
 */
#include "sonq/src/WavSubDecoderPCM.h"

#include "sonq/src/SonqLog.h"
#include "sonq/src/Stream.h"
#include "sonq/src/WavHeader.h"

#include <algorithm>

namespace sonq {

WavSubDecoderPCM::WavSubDecoderPCM(StreamCursor* streamCursor, const WavHeader* header)
    : WavSubDecoder(streamCursor, header) {
    channels = header->channels;
    sampleRate = static_cast<int32_t>(header->sampleRate);
    bitsPerSample = header->bitsPerSample;
    m_frameBytes = channels * bitsPerSample / 8;
    m_blockAlign = header->blockAlign;
    // Later code uses frame size and block align interchangeably, which holds only because they
    // are equal here: 16-bit stereo needs a block align of 4.
    if (streamCursor == nullptr || m_frameBytes <= 0 || m_blockAlign != m_frameBytes) {
        MarkInvalid();
        return;
    }
    // A chunk's bytes after its last whole frame are not played.
    int64_t frames = 0;
    for (const WavDataChunk* chunk = header->dataChunks; chunk != nullptr; chunk = chunk->next) {
        frames += chunk->size / m_frameBytes;
    }
    // The sum is kept in 64 bits so that it can be checked before it is narrowed to the 32-bit
    // length.
    if (frames > INT32_MAX) {
        MarkInvalid();
        return;
    }
    length = static_cast<int32_t>(frames);
    WavChunkAdvance(*this);
}

int WavSubDecoderPCM::Decode(void* buffer, int bytes) {
    if (!IsValid() || buffer == nullptr) {
        return 0;
    }
    auto* out = static_cast<uint8_t*>(buffer);
    // Only whole frames are requested: 10 bytes at 4 bytes a frame become 8.
    const int request = bytes / m_blockAlign * m_blockAlign;
    int done = 0;
    // A wrap that reads nothing before the next one would spin: a loop wraps once per byte read.
    bool readSinceWrap = true;
    const auto wrap = [&]() {
        const bool wrapped = readSinceWrap && Seek(0) == 0;
        readSinceWrap = false;
        return wrapped;
    };
    while (done < request) {
        if (framesDelivered >= length) {
            if (!loop || !wrap()) {
                break;
            }
            continue;
        }
        // Cuts the chunk as the constructor did when counting: 1003 bytes at 4 bytes a frame play
        // as 1000.
        const uint32_t chunkFrameBytes = chunkSize / m_frameBytes * m_frameBytes;
        if (currentChunk == nullptr || chunkBytesRead >= chunkFrameBytes) {
            if (!WavChunkAdvance(*this)) {
                if (!loop) {
                    // The chunks ran out before the counted length. Marking everything delivered
                    // makes HasData report the end.
                    framesDelivered = length;
                    break;
                }
                if (!wrap()) {
                    break;
                }
            }
            continue;
        }
        const int wanted = static_cast<int>(std::min<uint32_t>(request - done, chunkFrameBytes - chunkBytesRead));
        const int read = streamCursor->Read(out + done, wanted);
        if (read <= 0) {
            break;
        }
        readSinceWrap = true;
        done += read;
        chunkBytesRead += read;
        framesDelivered += read / m_frameBytes;
    }
    return done;
}

int WavSubDecoderPCM::Seek(int frame) {
    if (!IsValid() || frame < 0 || frame > length) {
        Log(kLogBadValue, "Decoder seek failed : position is outside stream");
        return -1;
    }
    framesDelivered = 0;
    currentChunk = nullptr;
    WavChunkAdvance(*this);
    int left = frame;
    // Whole chunks are skipped until the frame falls inside one. With chunks of 100 and 50 frames,
    // frame 120 skips the first and moves 20 frames into the second.
    while (left > 0 && currentChunk != nullptr) {
        const int chunkFrames = static_cast<int>(chunkSize / m_blockAlign);
        if (left < chunkFrames) {
            streamCursor->Seek(left * m_blockAlign, 1);
            chunkBytesRead = left * m_blockAlign;
            framesDelivered += left;
            break;
        }
        framesDelivered += chunkFrames;
        left -= chunkFrames;
        WavChunkAdvance(*this);
    }
    return 0;
}

bool WavSubDecoderPCM::HasData() {
    if (!IsValid() || streamCursor == nullptr) {
        return false;
    }
    // A looping sound rewinds here, so it reports data again unless its length is zero.
    if (framesDelivered >= length && loop) {
        Seek(0);
    }
    return framesDelivered < length;
}

} // namespace sonq
