/*
 * Plays RIFF/WAVE sounds by parsing the header once per decoder and handing each cursor's work to
 * a sub-decoder chosen by format tag. The cursor's constructor does the checks: header,
 * decodability, then the sub-decoder's own validity, and a failure at one of them leaves a zero
 * format. After that the cursor only forwards. Cursors point into the decoder's header, so the
 * decoder must outlive them.
 */
#include "sonq/src/DecoderMSWav.h"

#include "sonq/src/SonqLog.h"
#include "sonq/src/SonqMemory.h"
#include "sonq/src/WavSubDecoderIMAADPCM.h"
#include "sonq/src/WavSubDecoderMSADPCM.h"
#include "sonq/src/WavSubDecoderPCM.h"

namespace sonq {
namespace {

WavSubDecoder* MakeSubDecoder(StreamCursor* streamCursor, const WavHeader* header) {
    switch (header->formatTag) {
    case kWavFormatPcm:
        return NewPooled<WavSubDecoderPCM>(streamCursor, header);
    case kWavFormatMsAdpcm:
        return NewPooled<WavSubDecoderMSADPCM>(streamCursor, header);
    case kWavFormatImaAdpcm:
        return NewPooled<WavSubDecoderIMAADPCM>(streamCursor, header);
    // An unknown tag gives null, which the cursor treats like a sub-decoder that failed.
    default:
        return nullptr;
    }
}

} // namespace

DecoderMSWav::~DecoderMSWav() {
    ClearWavHeader(m_header);
}

DecoderCursorInterface* DecoderMSWav::CreateCursor(StreamCursor* streamCursor) {
    return NewPooled<DecoderMSWavCursor>(this, streamCursor);
}

const WavHeader* DecoderMSWav::ParsedHeader(StreamCursor& streamCursor) {
    // Once parsed, later calls leave the stream cursor untouched. A failed parse keeps the flag
    // set, so the next cursor tries again with its own stream.
    if (m_needsParsing) {
        // Starts from an empty header, so nothing is mixed in from an earlier attempt.
        ClearWavHeader(m_header);
        if (!ParseWavHeader(streamCursor, m_header)) {
            ClearWavHeader(m_header);
            return nullptr;
        }
        m_needsParsing = false;
    }
    return &m_header;
}

DecoderMSWavCursor::DecoderMSWavCursor(DecoderMSWav* decoder, StreamCursor* streamCursor)
    : DecoderCursorInterface(decoder, streamCursor) {
    m_header = streamCursor != nullptr ? decoder->ParsedHeader(*streamCursor) : nullptr;
    if (m_header == nullptr) {
        MarkFailed();
        return;
    }
    if (!IsDecodableWavHeader(*m_header)) {
        MarkFailed();
        return;
    }
    m_subDecoder = MakeSubDecoder(streamCursor, m_header);
    if (m_subDecoder == nullptr || !m_subDecoder->IsValid()) {
        // The sub-decoder said why; a cursor without one is never decoded from.
        Delete(m_subDecoder);
        m_subDecoder = nullptr;
        MarkFailed();
        return;
    }
    // The format is taken from the sub-decoder and not from the header, because it describes the
    // PCM that comes out: ADPCM data has fewer bits per sample in the file.
    channels = m_subDecoder->channels;
    sampleRate = m_subDecoder->sampleRate;
    bitsPerSample = m_subDecoder->bitsPerSample;
    length = m_subDecoder->length;
}

DecoderMSWavCursor::~DecoderMSWavCursor() {
    Delete(m_subDecoder);
}

int DecoderMSWavCursor::Decode(void* buffer, int bytes) {
    if (m_subDecoder == nullptr) {
        LogAssertion("Not MSWav subdecoder, cannot decode");
        return 0;
    }
    return m_subDecoder->Decode(buffer, bytes);
}

bool DecoderMSWavCursor::HasData() {
    // Answers false without logging when there is no sub-decoder, unlike the calls around it.
    return m_subDecoder != nullptr && m_subDecoder->HasData();
}

int DecoderMSWavCursor::Seek(int frame) {
    if (m_subDecoder == nullptr) {
        LogAssertion("Not MSWav subdecoder, cannot Seek");
        return -1;
    }
    return m_subDecoder->Seek(frame);
}

void DecoderMSWavCursor::SetLoop(bool enabled) {
    loop = enabled;
    if (m_subDecoder == nullptr) {
        LogAssertion("Not MSWav subdecoder, cannot SetLoop");
        return;
    }
    // The sub-decoder has a loop flag of its own and does the decoding, so setting only the
    // cursor's flag would not reach it.
    m_subDecoder->loop = enabled;
}

DecoderInterface* WavDecoderFactory(void* /*params*/) {
    return New<DecoderMSWav>();
}

} // namespace sonq
