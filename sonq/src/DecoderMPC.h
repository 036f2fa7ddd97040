#pragma once

#include "sonq/src/Decoder.h"

#include <mpc/mpcdec.h>

namespace sonq {

// Musepack (decoder type 3), decoded by libmpcdec reading through the stream cursor.
class DecoderMPC : public DecoderInterface {
public:
    // The sample rate to report instead of the stream's, or null (the stream's own).
    explicit DecoderMPC(const int* sampleRateOverride);

    DecoderCursorInterface* CreateCursor(StreamCursor* streamCursor) override;
    int GetDecoderType() override { return 3; }

    int SampleRateOverride() const { return m_sampleRateOverride; }

private:
    int m_sampleRateOverride = -1;
};

// One playback: a demultiplexer over the stream cursor decoding a frame at a time into a float buffer,
// delivered as 16-bit samples. It rewinds only to the start.
class DecoderMPCCursor : public DecoderCursorInterface {
public:
    DecoderMPCCursor(DecoderMPC* decoder, StreamCursor* streamCursor);
    ~DecoderMPCCursor() override;

    int Decode(void* buffer, int bytes) override;
    bool HasData() override;
    int Seek(int frame) override;

    // A decoded sample as 16 bits: scaled by 32768, saturated at both ends, NaN giving 0.
    static int16_t ToSample(float value);

private:
    static constexpr int kBufferFloats = MPC_DECODER_BUFFER_LENGTH; // the largest frame of two channels

    int32_t m_framesDelivered = 0;
    int32_t m_bufferFrames = 0;
    int32_t m_bufferFramesUsed = 0;
    mpc_demux* m_demux = nullptr;
    mpc_reader m_reader{};
    float* m_buffer = nullptr;
};

// The factory of decoder type 3 (parameters: an int sample rate override, or null).
DecoderInterface* MusepackDecoderFactory(void* params);

} // namespace sonq
