/*
 * Serves stored PCM unchanged from a stream cursor, either copied into the caller's buffer or, on
 * a direct stream, as pointers to the bytes themselves. The decoder keeps one format, and a new
 * cursor copies it into its own fields. The play position lives in the stream cursor alone, so
 * looping means seeking that cursor back to 0 once it reports its end.
 */
#include "sonq/src/DecoderRaw.h"

#include "sonq/src/SonqMemory.h"
#include "sonq/src/Stream.h"

#include <cstdint>

namespace sonq {

DecoderRaw::DecoderRaw(const DecoderFormat* format) : m_format(format != nullptr ? *format : DecoderFormat{}) {}

DecoderCursorInterface* DecoderRaw::CreateCursor(StreamCursor* streamCursor) {
    return NewPooled<DecoderRawCursor>(this, streamCursor, m_format);
}

DecoderRawCursor::DecoderRawCursor(DecoderInterface* decoder, StreamCursor* streamCursor, const DecoderFormat& format)
    : DecoderCursorInterface(decoder, streamCursor) {
    channels = format.channels;
    sampleRate = format.sampleRate;
    bitsPerSample = format.bitsPerSample;
    length = format.length;
    if (streamCursor == nullptr) {
        MarkFailed();
    }
}

bool DecoderRawCursor::RewindAtEnd() {
    if (loop && streamCursor->IsEndOfStream()) {
        return streamCursor->Seek(0, 0) == 0;
    }
    return true;
}

int DecoderRawCursor::Decode(void* buffer, int bytes) {
    if (streamCursor == nullptr || buffer == nullptr) {
        return 0;
    }
    int done = 0;
    while (done < bytes) {
        const int read = streamCursor->Read(static_cast<uint8_t*>(buffer) + done, bytes - done);
        if (read <= 0) {
            break;
        }
        done += read;
        // Rewinding inside the loop lets one call run across the loop point: with 100 bytes left
        // and 300 asked for, 100 come from the tail and 200 from the start.
        if (!RewindAtEnd()) {
            break;
        }
    }
    return done;
}

int DecoderRawCursor::DecodeDirect(void** buffer, int bytes) {
    if (buffer == nullptr || streamCursor == nullptr) {
        return 0;
    }
    if (!streamCursor->IsDirect()) {
        return Decode(*buffer, bytes);
    }
    // Unlike Decode, a direct read is not joined across the loop point; the next call goes on from
    // the start.
    const int read = streamCursor->ReadDirect(buffer, bytes);
    RewindAtEnd();
    return read;
}

bool DecoderRawCursor::HasData() {
    if (streamCursor == nullptr) {
        return false;
    }
    RewindAtEnd();
    return !streamCursor->IsEndOfStream();
}

int DecoderRawCursor::Seek(int frame) {
    if (frame < 0 || frame > length || streamCursor == nullptr) {
        return SeekOutsideStream();
    }
    // Multiplied in 64 bits: frame 600,000,000 of 4-byte frames lies at 2,400,000,000, which the
    // check below refuses instead of wrapping.
    const int64_t offset = int64_t{frame} * FrameBytes();
    if (offset > INT32_MAX || streamCursor->Seek(static_cast<int>(offset), 0) != 0) {
        return SeekOutsideStream();
    }
    return 0;
}

bool DecoderRawCursor::IsDirect() {
    return streamCursor != nullptr && streamCursor->IsDirect();
}

DecoderInterface* RawDecoderFactory(void* params) {
    return New<DecoderRaw>(static_cast<const DecoderFormat*>(params));
}

} // namespace sonq
