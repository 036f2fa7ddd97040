/*
 * Decodes Musepack by letting libmpcdec pull bytes from the stream cursor through five callbacks.
 * Each cursor decodes one packet at a time into a float buffer, and Decode converts from there, so
 * a packet may be spread over several calls. Three counters carry the position: frames delivered
 * since the start, frames in the buffer and frames of it already used. Seek resets them together
 * with the demultiplexer.
 */
#include "sonq/src/DecoderMPC.h"

#include "sonq/src/SonqMemory.h"
#include "sonq/src/Stream.h"

#include <algorithm>
#include <cmath>

namespace sonq {
namespace {

StreamCursor* CursorOf(mpc_reader* reader) {
    return static_cast<StreamCursor*>(reader->data);
}

mpc_int32_t ReaderRead(mpc_reader* reader, void* buffer, mpc_int32_t size) {
    // A negative result from the stream becomes 0, so the library sees a read without data and not
    // a negative size.
    return std::max(0, CursorOf(reader)->Read(buffer, size));
}

mpc_bool_t ReaderSeek(mpc_reader* reader, mpc_int32_t offset) {
    // The stream cursor answers 0 for success, while the library expects a true value.
    return CursorOf(reader)->Seek(offset, 0) == 0;
}

mpc_int32_t ReaderTell(mpc_reader* reader) {
    return CursorOf(reader)->Tell();
}

// The stream's size, measured from its end; the position is kept.
mpc_int32_t ReaderGetSize(mpc_reader* reader) {
    StreamCursor* cursor = CursorOf(reader);
    const int position = cursor->Tell();
    if (cursor->Seek(0, 2) != 0) {
        return 0;
    }
    const int size = cursor->Tell();
    cursor->Seek(position, 0);
    return size;
}

mpc_bool_t ReaderCanSeek(mpc_reader* /*reader*/) {
    return 1;
}

} // namespace

DecoderMPC::DecoderMPC(const int* sampleRateOverride)
    : m_sampleRateOverride(sampleRateOverride != nullptr ? *sampleRateOverride : -1) {}

DecoderCursorInterface* DecoderMPC::CreateCursor(StreamCursor* streamCursor) {
    return New<DecoderMPCCursor>(this, streamCursor);
}

DecoderMPCCursor::DecoderMPCCursor(DecoderMPC* decoder, StreamCursor* streamCursor)
    : DecoderCursorInterface(decoder, streamCursor) {
    // The failed format is set first, so that each early return below leaves a cursor reporting 0
    // channels.
    MarkFailed();
    if (streamCursor == nullptr) {
        return;
    }
    // The reader is a member because the demultiplexer goes on calling through it for as long as
    // it lives.
    m_reader = {&ReaderRead, &ReaderSeek, &ReaderTell, &ReaderGetSize, &ReaderCanSeek, streamCursor};
    m_buffer = static_cast<float*>(PoolAlloc(sizeof(float) * kBufferFloats));
    m_demux = m_buffer != nullptr ? mpc_demux_init(&m_reader) : nullptr;
    if (m_demux == nullptr) {
        return;
    }
    mpc_streaminfo info{};
    mpc_demux_get_info(m_demux, &info);
    const mpc_int64_t samples = mpc_streaminfo_get_length_samples(&info);
    // Returning here leaves a live demultiplexer with 0 channels: Decode refuses on the channel
    // count, and the destructor still releases it. The length must also fit the 32-bit frame
    // counters.
    if (info.channels < 1 || info.channels > 2 || samples < 0 || samples > INT32_MAX) {
        return;
    }
    channels = static_cast<int32_t>(info.channels);
    sampleRate =
        decoder->SampleRateOverride() > 0 ? decoder->SampleRateOverride() : static_cast<int32_t>(info.sample_freq);
    bitsPerSample = 16;
    length = static_cast<int32_t>(samples);
}

DecoderMPCCursor::~DecoderMPCCursor() {
    if (m_demux != nullptr) {
        mpc_demux_exit(m_demux);
    }
    PoolFree(m_buffer);
}

int16_t DecoderMPCCursor::ToSample(float value) {
    if (std::isnan(value)) {
        return 0;
    }
    // The limits are tested while the value is still a float, since converting one outside the
    // integer's range is undefined. 0.5 gives 16384, while 1.0 would give 32768 and is held at
    // 32767.
    const float scaled = value * 32768.0f;
    if (scaled >= 32767.0f) {
        return 32767;
    }
    if (scaled <= -32768.0f) {
        return -32768;
    }
    return static_cast<int16_t>(static_cast<int>(scaled));
}

int DecoderMPCCursor::Decode(void* buffer, int bytes) {
    if (m_demux == nullptr || channels < 1 || buffer == nullptr) {
        return 0;
    }
    auto* out = static_cast<int16_t*>(buffer);
    // A stereo frame takes 4 bytes, so a request for 10 bytes yields 2 frames and the call answers
    // at most 8.
    const int frames = bytes / (channels * 2);
    int done = 0;
    bool decodedSinceWrap = true;
    while (done < frames) {
        if (m_framesDelivered >= length) {
            // A second rewind with nothing decoded in between ends the loop. Without that test a
            // looping sound of length 0, or one whose packets all fail, would spin here forever.
            if (!loop || !decodedSinceWrap || Seek(0) != 0) {
                break;
            }
            decodedSinceWrap = false;
            continue;
        }
        if (m_bufferFramesUsed >= m_bufferFrames) {
            mpc_frame_info frame{};
            frame.buffer = m_buffer;
            if (mpc_demux_decode(m_demux, &frame) != MPC_STATUS_OK || frame.bits == -1 || frame.samples == 0) {
                // The stream ends before its declared length: that is its end.
                m_framesDelivered = length;
                m_bufferFrames = m_bufferFramesUsed = 0;
                continue;
            }
            // The frame count is capped at what the buffer holds per channel, so the copy below
            // cannot read past its end.
            m_bufferFrames = static_cast<int32_t>(std::min<mpc_uint32_t>(frame.samples, kBufferFloats / channels));
            m_bufferFramesUsed = 0;
            continue;
        }
        // The smallest of three limits: with 100 frames wanted, 1152 in the buffer and 40 left
        // before the declared length, 40 are copied and the next pass handles the end.
        const int count = std::min({frames - done, m_bufferFrames - m_bufferFramesUsed, length - m_framesDelivered});
        const float* source = m_buffer + static_cast<size_t>(m_bufferFramesUsed) * channels;
        for (int sample = 0; sample < count * channels; ++sample) {
            out[static_cast<size_t>(done) * channels + sample] = ToSample(source[sample]);
        }
        done += count;
        m_bufferFramesUsed += count;
        m_framesDelivered += count;
        decodedSinceWrap = true;
    }
    return done * channels * 2;
}

bool DecoderMPCCursor::HasData() {
    if (m_demux == nullptr || streamCursor == nullptr) {
        return false;
    }
    // A looping cursor rewinds here already. If that fails, or the length is 0, the position stays
    // at the end and the answer is false.
    if (loop && m_framesDelivered >= length) {
        Seek(0);
    }
    return m_framesDelivered < length;
}

int DecoderMPCCursor::Seek(int frame) {
    if (frame != 0 || m_demux == nullptr) {
        return -1;
    }
    if (mpc_demux_seek_sample(m_demux, 0) != MPC_STATUS_OK) {
        return -1;
    }
    m_framesDelivered = 0;
    // Frames decoded before the seek are dropped, or they would be played ahead of the start.
    m_bufferFrames = m_bufferFramesUsed = 0;
    return 0;
}

DecoderInterface* MusepackDecoderFactory(void* params) {
    return New<DecoderMPC>(static_cast<const int*>(params));
}

} // namespace sonq
