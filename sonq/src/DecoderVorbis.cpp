/*
 * Decodes Ogg Vorbis to 16-bit PCM by giving stb_vorbis a FILE whose reads and seeks land on the
 * engine's stream cursor. The constructor checks the stream, opens it and fills in the format;
 * Decode, HasData and Seek then share the handle and a count of delivered frames, which is
 * compared with the length to find the end. The handle lives in the arena and reads through the
 * FILE, so the three are made and released together.
 */
#include "sonq/src/DecoderVorbis.h"

#include "sonq/src/OggVorbisCheck.h"
#include "sonq/src/SonqLog.h"
#include "sonq/src/SonqMemory.h"
#include "sonq/src/Stream.h"

// The declarations only: the library (libstb) holds the decoder.
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <climits>

namespace sonq {
namespace {

// The FILE operations stb_vorbis uses, redirected to the stream cursor (glibc's fopencookie).
ssize_t CookieRead(void* cookie, char* buffer, size_t size) {
    // The cursor takes an int, so a larger request is cut to INT_MAX; a short read is allowed
    // here.
    const int count = size < INT_MAX ? static_cast<int>(size) : INT_MAX;
    const int read = static_cast<StreamCursor*>(cookie)->Read(buffer, count);
    // A failed read is passed on as 0, which stdio takes as end of file.
    return read > 0 ? read : 0;
}

int CookieSeek(void* cookie, off64_t* offset, int whence) {
    auto* cursor = static_cast<StreamCursor*>(cookie);
    // The offset comes in as 64 bits but the cursor seeks by int. On success the cookie contract
    // wants the new absolute position written back, whatever the origin was.
    if (*offset < INT_MIN || *offset > INT_MAX || cursor->Seek(static_cast<int>(*offset), whence) != 0) {
        return -1;
    }
    *offset = cursor->Tell();
    return 0;
}

// The stream cursor belongs to the engine: closing the FILE leaves it open.
int CookieClose(void* /*cookie*/) {
    return 0;
}

} // namespace

DecoderCursorInterface* DecoderVorbis::CreateCursor(StreamCursor* streamCursor) {
    return New<DecoderVorbisCursor>(this, streamCursor);
}

DecoderVorbisCursor::DecoderVorbisCursor(DecoderInterface* decoder, StreamCursor* streamCursor)
    : DecoderCursorInterface(decoder, streamCursor) {
    // Failure is marked up front so that every early return below leaves it standing; only a
    // stream that passes all checks goes on to set its format.
    MarkFailed();
    if (streamCursor == nullptr) {
        return;
    }
    if (const char* refusal = OggVorbisCheck::Refusal(*streamCursor)) {
        Log(kLogBadCall, "Could not open vorbis stream, error %d (%s)", static_cast<int>(VORBIS_invalid_stream),
            refusal);
        return;
    }
    int error = 0;
    if (!Open(error)) {
        Log(kLogBadCall, "Could not open vorbis stream, error %d", error);
        Close();
        return;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(m_vorbis);
    const unsigned int samples = stb_vorbis_stream_length_in_samples(m_vorbis);
    // The length is kept as a signed 32-bit frame count, so a longer stream is refused rather than
    // stored as a negative length.
    if (info.channels < 1 || samples > INT32_MAX) {
        Log(kLogBadCall, "Could not open vorbis stream, error %d", error);
        Close();
        return;
    }
    channels = info.channels;
    sampleRate = static_cast<int32_t>(info.sample_rate);
    bitsPerSample = 16;
    length = static_cast<int32_t>(samples);
}

bool DecoderVorbisCursor::Open(int& error) {
    // Only memory this cursor gives: stb_vorbis then allocates and frees nothing of its own, and a header
    // that asks for more than kMaxArenaBytes is refused as out of memory.
    for (int bytes = kFirstArenaBytes; bytes <= kMaxArenaBytes; bytes *= 4) {
        // Each try starts afresh, because the failed one has used up its arena and moved the
        // stream. The sizes tried are 256 KiB, 1 MiB, 4 MiB and 16 MiB; after the last, the error
        // still says out of memory.
        Close();
        m_arena = static_cast<char*>(PoolAlloc(static_cast<size_t>(bytes)));
        if (m_arena == nullptr || streamCursor->Seek(0, 0) != 0) {
            error = VORBIS_outofmem;
            return false;
        }
        cookie_io_functions_t functions{&CookieRead, nullptr, &CookieSeek, &CookieClose};
        m_file = fopencookie(streamCursor, "rb", functions);
        if (m_file == nullptr) {
            error = VORBIS_file_open_failure;
            return false;
        }
        const stb_vorbis_alloc arena{m_arena, bytes};
        error = 0;
        // The 0 tells stb_vorbis not to close the FILE itself, which leaves that to Close().
        m_vorbis = stb_vorbis_open_file(m_file, 0, &error, &arena);
        if (m_vorbis != nullptr) {
            return true;
        }
        // Only a lack of memory can be cured by a larger arena; other errors would come back at
        // any size.
        if (error != VORBIS_outofmem) {
            return false;
        }
    }
    return false;
}

// The order matters: the handle lies inside the arena and uses the FILE, so it is closed first and
// the arena is freed last. Pointers are cleared, so the destructor can run this again after a
// failed open.
void DecoderVorbisCursor::Close() {
    if (m_vorbis != nullptr) {
        stb_vorbis_close(m_vorbis);
        m_vorbis = nullptr;
    }
    if (m_file != nullptr) {
        fclose(m_file);
        m_file = nullptr;
    }
    PoolFree(m_arena);
    m_arena = nullptr;
}

DecoderVorbisCursor::~DecoderVorbisCursor() {
    Close();
}

int DecoderVorbisCursor::Decode(void* buffer, int bytes) {
    if (m_vorbis == nullptr || channels < 1 || buffer == nullptr) {
        return 0;
    }
    // Rounds down to whole frames: 1022 bytes of stereo hold 255 frames, so 510 shorts are asked
    // for.
    const int shorts = bytes / (2 * channels) * channels;
    if (shorts <= 0) {
        return 0;
    }
    const int frames =
        stb_vorbis_get_samples_short_interleaved(m_vorbis, channels, static_cast<short*>(buffer), shorts);
    m_framesDelivered += frames;
    // At the end a looping cursor starts again for the next call; this one ends short.
    if ((frames == 0 || m_framesDelivered >= length) && loop) {
        Seek(0);
    }
    return frames * channels * 2;
}

bool DecoderVorbisCursor::HasData() {
    if (m_vorbis == nullptr || streamCursor == nullptr) {
        return false;
    }
    // Checked here as well as in Decode, since looping may be switched on after the last frame was
    // delivered.
    if (loop && m_framesDelivered >= length) {
        Seek(0);
    }
    return m_framesDelivered < length;
}

int DecoderVorbisCursor::Seek(int frame) {
    if (frame != 0) {
        LogAssertion("Vorbis decoder can only seek to 0");
        if (frame > length || frame < 0) {
            Log(kLogBadValue, "Decoder seek failed : position is outside stream");
        }
        return -1;
    }
    if (m_vorbis == nullptr || stb_vorbis_seek_start(m_vorbis) == 0) {
        return -1;
    }
    // Cleared only once the rewind has worked, so a failed one leaves the count matching the old
    // position.
    m_framesDelivered = 0;
    return 0;
}

DecoderInterface* VorbisDecoderFactory(void* /*params*/) {
    return New<DecoderVorbis>();
}

} // namespace sonq
