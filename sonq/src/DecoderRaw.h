#pragma once

#include "sonq/src/Decoder.h"

namespace sonq {

// Headerless PCM (decoder type 0): the format is given when the decoder is made.
class DecoderRaw : public DecoderInterface {
public:
    // A null format gives the format 0/0/0/0.
    explicit DecoderRaw(const DecoderFormat* format);

    DecoderCursorInterface* CreateCursor(StreamCursor* streamCursor) override;
    int GetDecoderType() override { return 0; }
    const DecoderFormat* GetFormat() override { return &m_format; }

private:
    DecoderFormat m_format;
};

// Reads the PCM as stored. On a memory stream it hands out pointers into the sound's bytes (no copy).
class DecoderRawCursor : public DecoderCursorInterface {
public:
    DecoderRawCursor(DecoderInterface* decoder, StreamCursor* streamCursor, const DecoderFormat& format);

    int Decode(void* buffer, int bytes) override;
    int DecodeDirect(void** buffer, int bytes) override;
    bool HasData() override;
    int Seek(int frame) override;
    bool IsDirect() override;

private:
    // A looping cursor at the end of its stream goes back to the start; false when that fails.
    bool RewindAtEnd();
};

// The factory of decoder type 0 (parameters: a DecoderFormat, or null).
DecoderInterface* RawDecoderFactory(void* params);

} // namespace sonq
