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

// One playback: stb_vorbis opened on a FILE whose operations go to the stream cursor. It rewinds only to
// the start.
class DecoderVorbisCursor : public DecoderCursorInterface {
public:
    DecoderVorbisCursor(DecoderInterface* decoder, StreamCursor* streamCursor);
    // Closes the Vorbis handle and its FILE, never the stream cursor (the engine's).
    ~DecoderVorbisCursor() override;

    int Decode(void* buffer, int bytes) override;
    bool HasData() override;
    int Seek(int frame) override;

private:
    FILE* m_file = nullptr;
    stb_vorbis* m_vorbis = nullptr;
    int32_t m_framesDelivered = 0;
};

// The factory of decoder type 2 (no parameters).
DecoderInterface* VorbisDecoderFactory(void* params);

} // namespace sonq
