// The RIFF/WAVE decoder over arbitrary bytes: a file is either refused (channels 0) or decodes whole
// frames, never more than asked nor past its length, the same samples on the block path and the vector
// path, and seeks inside its length land where decoding from the start would.
#include "sonq/src/DecoderMSWav.h"
#include "sonq/src/MixState.h"
#include "sonq/src/SonqLog.h"
#include "sonq/src/StreamMemory.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Everything a cursor gives from its position, in calls of an odd size; traps when a call breaks the contract.
std::vector<uint8_t> wavFuzzDecodeRest(sonq::DecoderCursorInterface& cursor) {
    const int frameBytes = cursor.FrameBytes();
    std::vector<uint8_t> bytes;
    uint8_t buffer[1000];
    for (int got; (got = cursor.Decode(buffer, sizeof buffer)) > 0;) {
        if (got > static_cast<int>(sizeof buffer) || got % frameBytes != 0) {
            __builtin_trap();
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
        if (bytes.size() > static_cast<size_t>(cursor.length) * frameBytes) {
            __builtin_trap();
        }
    }
    return bytes;
}

// One pass over the file on one decoding path: the whole sound, then from a frame in its middle.
std::vector<uint8_t> wavFuzzDecodePath(const uint8_t* data, std::size_t size, bool vector) {
    sonq::SetVectorUnitAvailable(vector);
    sonq::StreamMemoryParams params{data, static_cast<int32_t>(size), 0, 0};
    sonq::StreamMemory stream(&params);
    sonq::DecoderMSWav decoder;
    std::vector<uint8_t> result;
    sonq::StreamCursor* streamCursor = stream.CreateCursor();
    if (streamCursor == nullptr) {
        return result;
    }
    sonq::DecoderCursorInterface* cursor = decoder.CreateCursor(streamCursor);
    if (cursor != nullptr && cursor->channels > 0) {
        result = wavFuzzDecodeRest(*cursor);
        const int middle = cursor->length / 2;
        if (cursor->Seek(middle) == 0) {
            const std::vector<uint8_t> rest = wavFuzzDecodeRest(*cursor);
            const size_t offset = static_cast<size_t>(middle) * cursor->FrameBytes();
            // Data shorter than the length promises: a seek past it finds nothing more.
            const bool past = offset > result.size();
            if ((past && !rest.empty()) ||
                (!past && rest != std::vector<uint8_t>(result.begin() + offset, result.end()))) {
                __builtin_trap();
            }
        }
        cursor->SetLoop(true);
        uint8_t buffer[256];
        for (int call = 0; call < 4 && cursor->HasData(); ++call) {
            cursor->Decode(buffer, sizeof buffer);
        }
    }
    decoder.DestroyCursor(cursor);
    stream.DestroyCursor(streamCursor);
    return result;
}

} // namespace

int FuzzWavDecoder(const uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    sonq::SetLogSink([](const std::string&) {});
    const std::vector<uint8_t> blocks = wavFuzzDecodePath(data, size, false);
    const std::vector<uint8_t> lanes = wavFuzzDecodePath(data, size, true);
    if (blocks != lanes) {
        __builtin_trap();
    }
    sonq::SetLogSink({});
    return 0;
}
