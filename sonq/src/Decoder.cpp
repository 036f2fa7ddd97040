/*
 * Supplies the behaviour decoders share unless they override it, and the frame arithmetic that
 * keeps their output to whole frames. A failed cursor has a zero format, which makes its frame
 * size 0 and each rounded request 0 as well.
 */
#include "sonq/src/Decoder.h"

#include "sonq/src/SonqLog.h"
#include "sonq/src/SonqMemory.h"

#include <cstdint>

namespace sonq {

void DecoderInterface::DestroyCursor(DecoderCursorInterface* cursor) {
    Delete(cursor);
}

int DecoderCursorInterface::DecodeDirect(void** buffer, int bytes) {
    return buffer != nullptr ? Decode(*buffer, bytes) : 0;
}

void DecoderCursorInterface::Reset() {
    Seek(0);
}

int DecoderCursorInterface::FrameBytes() const {
    // The format comes from the sound's header: a product too large for an int is no frame size.
    const int64_t bytes = channels > 0 && bitsPerSample > 0 ? int64_t{channels} * bitsPerSample / 8 : 0;
    return bytes <= INT32_MAX ? static_cast<int>(bytes) : 0;
}

int DecoderCursorInterface::WholeFrameBytes(int bytes) const {
    const int frameBytes = FrameBytes();
    // The integer division drops the partial frame: with 4-byte frames a request for 10 bytes
    // becomes 8. Testing frameBytes first avoids dividing by zero.
    return frameBytes > 0 && bytes > 0 ? bytes / frameBytes * frameBytes : 0;
}

void DecoderCursorInterface::MarkFailed() {
    channels = 0;
    sampleRate = 0;
    bitsPerSample = 0;
    length = 0;
}

int DecoderCursorInterface::SeekOutsideStream() {
    Log(kLogBadValue, "Decoder seek failed : position is outside stream");
    return -1;
}

} // namespace sonq
