#pragma once

#include "sonq/src/Decoder.h"

#include <cstdio>

struct stb_vorbis;

namespace sonq {

// Ogg Vorbis (decoder type 2), decoded by stb_vorbis reading through the stream cursor.
class DecoderVorbis : public DecoderInterface {
public:
    DecoderCursorInterface* CreateCursor(StreamCursor* streamCursor) override;
    int GetDecoderType() override { return 2; }
};

// One playback: stb_vorbis opened on a FILE whose operations go to the stream cursor, once the stream has
// passed OggVorbisCheck. stb_vorbis works in memory the cursor gives it (an arena in engine memory, grown
// for a file that needs more, at most kMaxArenaBytes). It rewinds only to the start.
class DecoderVorbisCursor : public DecoderCursorInterface {
public:
    // The arena's first size (a game sound's setup and decoding need less) and its largest.
    static constexpr int kFirstArenaBytes = 256 * 1024;
    static constexpr int kMaxArenaBytes = 16 * 1024 * 1024;

    DecoderVorbisCursor(DecoderInterface* decoder, StreamCursor* streamCursor);
    // Closes the Vorbis handle and its FILE, never the stream cursor (the engine's).
    ~DecoderVorbisCursor() override;

    int Decode(void* buffer, int bytes) override;
    bool HasData() override;
    int Seek(int frame) override;

private:
    // Opens stb_vorbis on the stream in the smallest arena that holds it; false with stb_vorbis's error.
    bool Open(int& error);
    void Close();

    FILE* m_file = nullptr;
    char* m_arena = nullptr;
    stb_vorbis* m_vorbis = nullptr;
    int32_t m_framesDelivered = 0;
};

// The factory of decoder type 2 (no parameters).
DecoderInterface* VorbisDecoderFactory(void* params);

} // namespace sonq
