/*
 * Holds what the sub-decoders of the different formats share: their starting state and the step
 * from one data chunk to the next.
 */
#include "sonq/src/WavSubDecoder.h"

#include "sonq/src/Stream.h"
#include "sonq/src/WavHeader.h"

namespace sonq {

WavSubDecoder::WavSubDecoder(StreamCursor* streamCursor, const WavHeader* header)
    : streamCursor(streamCursor), header(header) {}

void WavSubDecoder::MarkInvalid() {
    channels = 0;
    sampleRate = 0;
    bitsPerSample = 0;
    length = 0;
}

bool WavChunkAdvance(WavSubDecoder& subDecoder) {
    const WavDataChunk* next =
        subDecoder.currentChunk == nullptr ? subDecoder.header->dataChunks : subDecoder.currentChunk->next;
    subDecoder.currentChunk = next;
    subDecoder.chunkBytesRead = 0;
    if (next == nullptr) {
        subDecoder.chunkSize = 0;
        return false;
    }
    // The stored offset is the chunk header's: a header at 36 puts the data at 44.
    subDecoder.streamCursor->Seek(next->offset + 8, 0);
    subDecoder.chunkSize = next->size;
    return true;
}

} // namespace sonq
