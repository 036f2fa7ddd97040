#pragma once

namespace sonq {

class StreamCursor;

// What a stream must be before stb_vorbis may read it. stb_vorbis trusts its input in places (a damaged
// comment or setup header makes it free pointers it never set, or allocate what the header claims) and
// does not check page checksums, so every Ogg Vorbis stream is read once, whole, through libogg and
// libvorbis first: it must be complete Ogg pages from its first byte to its last, each with a right
// checksum, of one logical stream in sequence, ending with its end-of-stream page, and begin with the
// three Vorbis headers libvorbis accepts, for at most kMaxChannels channels.
struct OggVorbisCheck {
    // stb_vorbis's own channel limit.
    static constexpr int kMaxChannels = 16;
    // Header packets larger than this are refused before they are gathered (game sounds carry a few
    // kilobytes of headers; the setup header of a damaged file may claim anything).
    static constexpr int kMaxHeaderBytes = 1 << 20;

    // Null when the stream passes; otherwise why it does not, for the log. Reads from the start to the end
    // and leaves the cursor at the start.
    static const char* Refusal(StreamCursor& cursor);
};

} // namespace sonq
