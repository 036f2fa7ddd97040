#pragma once

#include "sonq/src/Decoder.h"
#include "sonq/src/NativeSubDecoder.h"
#include "sonq/src/NativeTables.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sonq {

// The native interactive-music format, ".sqn" (decoder type 4): segments of one sample format and the
// tables that sequence them. The file is parsed once, by the first cursor; all cursors share the tables.
class DecoderNative : public DecoderInterface {
public:
    DecoderCursorInterface* CreateCursor(StreamCursor* streamCursor) override;
    int GetDecoderType() override { return 4; }

    // Parses the file when not done yet; false for a file that is not a sound native music file (a damaged
    // one also logs why). A failed parse is tried again by the next cursor.
    bool EnsureParsed(StreamCursor* streamCursor);
    const NativeTables& Tables() const { return m_tables; }

private:
    bool m_needsParsing = true;
    NativeTables m_tables;
};

// One playback: its own playlist counters and sequencer, the queue of requested states and two snapshots
// of the sequencer, so that audio decoded but not yet played can be taken back when the state changes.
class DecoderNativeCursor : public DecoderCursorInterface {
public:
    DecoderNativeCursor(DecoderNative* decoder, StreamCursor* streamCursor);

    int Decode(void* buffer, int bytes) override;
    bool HasData() override;
    void Reset() override;
    int GetRewindableBytes() override;
    void Rewind(int bytes) override;
    int Seek(int frame) override;
    void SetLoop(bool enabled) override;
    void SetInteractiveMusicState(const char* state) override;

    NativeSubDecoder* SubDecoder() { return m_subDecoder.get(); }

private:
    const NativeTables* m_tables = nullptr;
    std::unique_ptr<NativeSubDecoder> m_subDecoder;
    std::vector<int32_t> m_pending; // newest first
    std::mutex m_lock;
    int m_decodeCount = 0;
    std::unique_ptr<NativeSubDecoderState> m_olderSnapshot;
    std::unique_ptr<NativeSubDecoderState> m_newerSnapshot;
    int m_bytesSinceOlder = 0;
    int m_bytesSinceNewer = 0;
    int m_snapshotInterval = 0; // one second of audio
    int m_bytesSinceChange = 0;
};

// The factory of decoder type 4 (no parameters).
DecoderInterface* NativeDecoderFactory(void* params);

} // namespace sonq
