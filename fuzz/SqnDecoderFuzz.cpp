// The native interactive-music decoder (.sqn) over arbitrary bytes: a file is refused (channels 0) or plays
// within the cursor's contract while its states are requested by name between calls and the queued audio
// is taken back as the engine does on a change. A rewind within the rewindable bytes never fails.
#include "sonq/src/DecoderNative.h"
#include "sonq/src/NativeSubDecoder.h"
#include "sonq/src/SonqLog.h"
#include "sonq/src/SonqMemory.h"
#include "sonq/src/StreamMemory.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

bool sqnFuzzRewindRefused = false;

// Plays the cursor for a bounded number of calls of odd sizes, requesting the file's states in turn.
void sqnFuzzPlay(sonq::DecoderNativeCursor& cursor, const std::vector<std::string>& states) {
    const int frameBytes = cursor.FrameBytes();
    uint8_t buffer[998];
    size_t next = 0;
    for (int call = 0; call < 200 && cursor.HasData(); ++call) {
        const int asked = 100 + (call * 37) % 898;
        const int got = cursor.Decode(buffer, asked);
        if (got < 0 || got > asked || got % frameBytes != 0) {
            __builtin_trap();
        }
        if (call % 7 == 3 && !states.empty()) {
            cursor.SetInteractiveMusicState(states[next++ % states.size()].c_str());
        }
        if (call % 5 == 4) {
            const int rewindable = cursor.GetRewindableBytes();
            if (rewindable < 0) {
                __builtin_trap();
            }
            cursor.Rewind(rewindable / 2 / frameBytes * frameBytes);
            if (sqnFuzzRewindRefused) {
                __builtin_trap();
            }
        }
    }
}

} // namespace

int FuzzSqnDecoder(const uint8_t* data, std::size_t size) {
    if (size > (1u << 18)) {
        return 0;
    }
    sqnFuzzRewindRefused = false;
    sonq::SetLogSink([](const std::string& line) {
        sqnFuzzRewindRefused = sqnFuzzRewindRefused || line.find("before oldest snapshot") != std::string::npos;
    });
    sonq::StreamMemoryParams params{data, static_cast<int32_t>(size), 0, 0};
    sonq::StreamMemory stream(&params);
    sonq::DecoderInterface* decoder = sonq::NativeDecoderFactory(nullptr);
    sonq::StreamCursor* streamCursor = stream.CreateCursor();
    if (decoder != nullptr && streamCursor != nullptr) {
        sonq::DecoderCursorInterface* cursor = decoder->CreateCursor(streamCursor);
        uint8_t refused[64];
        if (cursor != nullptr && cursor->channels == 0 &&
            (cursor->HasData() || cursor->Decode(refused, sizeof refused) != 0)) {
            __builtin_trap();
        }
        if (cursor != nullptr && cursor->channels > 0) {
            std::vector<std::string> states{"no such state"};
            for (const auto& [name, number] : static_cast<sonq::DecoderNative*>(decoder)->Tables().stateNumbers) {
                states.push_back(name);
            }
            sqnFuzzPlay(*static_cast<sonq::DecoderNativeCursor*>(cursor), states);
            cursor->Reset();
            sqnFuzzPlay(*static_cast<sonq::DecoderNativeCursor*>(cursor), states);
        }
        decoder->DestroyCursor(cursor);
    }
    stream.DestroyCursor(streamCursor);
    sonq::Delete(decoder);
    sonq::FreeNativeMixAccumulator();
    sonq::SetLogSink({});
    return 0;
}
