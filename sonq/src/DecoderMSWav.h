#pragma once

#include "sonq/src/Decoder.h"
#include "sonq/src/WavHeader.h"

namespace sonq {

class WavSubDecoder;

// RIFF/WAVE files (decoder type 1) with plain PCM, IMA ADPCM or Microsoft ADPCM. The file's chunks are
// walked once, by the first cursor; all cursors share that header.
class DecoderMSWav : public DecoderInterface {
public:
    DecoderMSWav() = default;
    ~DecoderMSWav() override;

    DecoderCursorInterface* CreateCursor(StreamCursor* streamCursor) override;
    int GetDecoderType() override { return 1; }

    // The header, parsed from the stream on the first call that succeeds; null when parsing failed.
    const WavHeader* ParsedHeader(StreamCursor& streamCursor);

private:
    WavHeader m_header;
    bool m_needsParsing = true;
};

// One playback of a RIFF/WAVE file: forwards to the sub-decoder of its format tag.
class DecoderMSWavCursor : public DecoderCursorInterface {
public:
    DecoderMSWavCursor(DecoderMSWav* decoder, StreamCursor* streamCursor);
    ~DecoderMSWavCursor() override;

    int Decode(void* buffer, int bytes) override;
    bool HasData() override;
    int Seek(int frame) override;
    void SetLoop(bool enabled) override;

private:
    const WavHeader* m_header = nullptr;
    WavSubDecoder* m_subDecoder = nullptr; // owned; null when the file cannot be decoded
};

// The factory of decoder type 1 (no parameters).
DecoderInterface* WavDecoderFactory(void* params);

} // namespace sonq
