/*
 * Reads the chunk structure of a RIFF/WAVE file into a WavHeader and judges whether the result can
 * be decoded. ParseWavHeader goes from chunk to chunk, copying the fields of the kinds it knows
 * and linking a record for each "data" chunk, without reading the sound itself. It does not report
 * a malformed file: fields stay zero or dataCutShort is set, and IsDecodableWavHeader refuses on
 * those. The records belong to the header until ClearWavHeader frees them.
 */
#include "sonq/src/WavHeader.h"

#include "sonq/src/LittleEndian.h"
#include "sonq/src/SonqLog.h"
#include "sonq/src/SonqMemory.h"
#include "sonq/src/Stream.h"

#include <cstring>

namespace sonq {
namespace {

// Compares exactly four bytes with no terminator, so the trailing space of "fmt " counts.
bool IsTag(const uint8_t* bytes, const char* tag) {
    return std::memcmp(bytes, tag, 4) == 0;
}

// Moves the stream over count bytes; false when they are not all there (the file is cut short).
bool Skip(StreamCursor& stream, uint32_t count) {
    // Summed in 64 bits because a chunk size can be as large as 4294967295, which would turn
    // negative as an int and move the stream backwards.
    const int64_t target = int64_t{stream.Tell()} + count;
    return target <= INT32_MAX && stream.Seek(static_cast<int>(target), 0) == 0;
}

void ReadFormat(StreamCursor& stream, WavHeader& header, uint32_t size) {
    header.fmtSize = size;
    uint8_t fields[16] = {};
    // Stops at the chunk's own end, so a short chunk does not swallow the start of the next one.
    const int read = stream.Read(fields, size < 16 ? static_cast<int>(size) : 16);
    if (read < 16 || size < 16) {
        return; // too short to describe a sound: the format stays 0 and the file is refused
    }
    header.formatTag = ReadU16(fields);
    header.channels = ReadU16(fields + 2);
    header.sampleRate = ReadU32(fields + 4);
    header.avgBytesPerSec = ReadU32(fields + 8);
    header.blockAlign = ReadU16(fields + 12);
    header.bitsPerSample = ReadU16(fields + 14);
}

bool AppendDataChunk(WavHeader& header, int32_t offset, uint32_t size) {
    WavDataChunk* node = New<WavDataChunk>();
    if (node == nullptr) {
        return false;
    }
    node->offset = offset;
    node->size = size;
    // Points at the link to fill, either the list head or the last record's next, so the first
    // record needs no special case and file order is kept.
    WavDataChunk** end = &header.dataChunks;
    while (*end != nullptr) {
        end = &(*end)->next;
    }
    *end = node;
    return true;
}

} // namespace

bool ParseWavHeader(StreamCursor& stream, WavHeader& header) {
    const int start = stream.Tell();
    stream.Seek(0, 0);
    bool ok = true;
    bool riffSeen = false;
    while (!stream.IsEndOfStream()) {
        // A chunk header at 36 with size 5 ends at 36 + 8 + 5 = 49, so byte 49 is skipped and the
        // next header is read at 50.
        if (stream.Tell() % 2 != 0 && !Skip(stream, 1)) {
            break;
        }
        // Taken before the header is read: the record stores where the header starts, not the
        // data.
        const int chunkOffset = stream.Tell();
        uint8_t chunk[8] = {};
        if (stream.Read(chunk, 8) < 8) {
            break;
        }
        const uint32_t size = ReadU32(chunk + 4);
        bool whole = true;
        if (IsTag(chunk, "RIFF")) {
            std::memcpy(header.riffTag, chunk, 4);
            header.riffSize = size;
            uint8_t form[4] = {};
            // Only the form type is consumed. The RIFF size is not skipped, because its contents
            // are the chunks this loop visits next.
            if (stream.Read(form, 4) == 4) {
                std::memcpy(header.formType, form, 4);
            }
            riffSeen = true;
        } else if (IsTag(chunk, "fmt ")) {
            std::memcpy(header.fmtTag, chunk, 4);
            ReadFormat(stream, header, size);
            // The size test also keeps the unsigned subtraction from wrapping; a size of 18 leaves
            // 2 bytes to skip.
            whole = size <= 16 || Skip(stream, size - 16); // the extension is read by whoever needs it
        } else if (IsTag(chunk, "fact")) {
            std::memcpy(header.factTag, chunk, 4);
            header.factSize = size;
            uint8_t frames[4] = {};
            const uint32_t countBytes = size < 4 ? size : 4;
            if (stream.Read(frames, static_cast<int>(countBytes)) == 4) {
                header.factFrames = ReadU32(frames);
            }
            whole = size <= 4 || Skip(stream, size - 4);
        } else if (IsTag(chunk, "data")) {
            std::memcpy(header.dataTag, chunk, 4);
            header.dataSize = size;
            if (!AppendDataChunk(header, chunkOffset, size)) {
                ok = false;
                break;
            }
            whole = Skip(stream, size);
            // A cut-short chunk also ends the walk below, so no later chunk can clear this flag.
            header.dataCutShort = !whole;
        } else {
            whole = Skip(stream, size);
        }
        if (!riffSeen || !whole) {
            break;
        }
    }
    stream.Seek(start, 0);
    return ok;
}

void ClearWavHeader(WavHeader& header) {
    WavDataChunk* node = header.dataChunks;
    while (node != nullptr) {
        // Read before the node is deleted.
        WavDataChunk* next = node->next;
        Delete(node);
        node = next;
    }
    // Also nulls the list head, so clearing twice is harmless.
    header = WavHeader{};
}

bool IsDecodableWavHeader(const WavHeader& header) {
    const bool riffWave = std::memcmp(header.riffTag, "RIFF", 4) == 0 && std::memcmp(header.formType, "WAVE", 4) == 0;
    const uint16_t tag = header.formatTag;
    const bool knownTag = tag == kWavFormatPcm || tag == kWavFormatMsAdpcm || tag == kWavFormatImaAdpcm;
    // Plain PCM is delivered as stored: its samples must be whole bytes and a block exactly one frame, or
    // lengths, seeks and the bytes delivered would disagree (the frame's size counted wide: a header's channels
    // times its bits overflow an int).
    const bool pcmFrames = tag != kWavFormatPcm || (header.bitsPerSample > 0 && header.bitsPerSample % 8 == 0 &&
                                                    header.blockAlign == uint32_t{header.channels} * header.bitsPerSample / 8);
    // PCM with 2 channels of 16 bits needs a blockAlign of 2 * 16 / 8 = 4.
    const bool described = header.fmtSize >= 16 && header.channels > 0 && header.blockAlign > 0 && pcmFrames;
    if (!riffWave || !knownTag || !described || header.dataChunks == nullptr || header.dataCutShort) {
        LogAssertion("Could not initialize MSWav subdecoder");
        return false;
    }
    return true;
}

} // namespace sonq
