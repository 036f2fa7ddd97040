/*
 * Turns a track's position into samples for the sequencer base class: a direct copy for 16-bit
 * PCM, one decoded block at a time for the two ADPCM formats. ReadFrames maps the frame position
 * to a file offset, reads through the stream cursor that all tracks share and returns the frames
 * it gave; it leaves moving the position to its caller. ADPCM tracks hold a block buffer by slot
 * number, so overlapping tracks do not overwrite each other's decoded block. The factory at the
 * end picks the class from the format tag.
 */
#include "sonq/src/ImaAdpcm.h"
#include "sonq/src/MsAdpcm.h"
#include "sonq/src/NativeSubDecoder.h"
#include "sonq/src/SonqLog.h"
#include "sonq/src/Stream.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace sonq {

namespace {

// Reads length bytes at an absolute offset of the file, seeking only when the stream is elsewhere.
int ReadAt(StreamCursor* stream, int64_t offset, void* buffer, int length) {
    // Seek takes an int, so a larger offset is refused before the cast could wrap it.
    if (offset > INT32_MAX || length <= 0) {
        return 0;
    }
    // Overlapping tracks share this cursor, so another track's read may have moved it since the
    // last call.
    if (stream->Tell() != offset && stream->Seek(static_cast<int>(offset), 0) != 0) {
        return 0;
    }
    return stream->Read(buffer, length);
}

// 16-bit PCM: a track's frames are copied straight from the file.
class NativeSubDecoderPCM : public NativeSubDecoder {
public:
    using NativeSubDecoder::NativeSubDecoder;

protected:
    int ReadFrames(NativeTrack& track, int16_t* out, int frames) override {
        const NativeSegment& segment = m_tables.segments[static_cast<size_t>(track.segment)];
        const int32_t frameBytes = m_tables.blockAlign;
        const int32_t stored = static_cast<int32_t>(segment.bytes / static_cast<uint32_t>(frameBytes));
        // Both the table's frame count and the whole frames that fit in the segment's bytes limit
        // the read. With 4-byte frames, 4002 bytes store 1000 frames, so at position 990 at most
        // 10 are given even if the table says 1200.
        frames = std::min(frames, std::min(segment.frames, stored) - track.position);
        if (frames <= 0 || track.position < 0) {
            return 0;
        }
        const int64_t offset = int64_t{m_tables.dataOffset} + segment.offset + int64_t{track.position} * frameBytes;
        const int read = ReadAt(m_stream, offset, out, frames * frameBytes);
        // A frame cut off by a short read is not counted: 10 bytes of 4-byte frames give 2.
        track.byteOffset = (track.position + read / frameBytes) * frameBytes;
        return read / frameBytes;
    }
    int32_t BytesForFrame(int32_t frame) const override { return frame * m_tables.blockAlign; }
};

// IMA and Microsoft ADPCM: each sounding track decodes one block at a time into a block buffer of its own.
class NativeSubDecoderADPCM : public NativeSubDecoder {
public:
    NativeSubDecoderADPCM(const NativeTables& tables, StreamCursor* stream, NativePlaylistSet playlists,
                          int32_t framesPerBlock)
        : NativeSubDecoder(tables, stream, std::move(playlists)), m_framesPerBlock(framesPerBlock),
          m_rawBlock(static_cast<size_t>(tables.blockAlign)) {
        for (BlockBuffer& buffer : m_buffers) {
            buffer.samples.resize(static_cast<size_t>(framesPerBlock * tables.channels));
        }
    }

protected:
    // Decodes one raw block, which may be shorter than blockAlign at the end of a segment, into
    // interleaved samples and returns the frames decoded.
    virtual int DecodeRawBlock(const uint8_t* block, int bytes, int16_t* out) = 0;

    // Gives no more than the rest of the current block, so a short count does not mean the end of
    // the segment. With 1017 frames per block, a request for 512 at position 1000 returns 17; the
    // next block follows once the position has moved on.
    int ReadFrames(NativeTrack& track, int16_t* out, int frames) override {
        BlockBuffer& buffer = m_buffers[static_cast<size_t>(track.slot >= 0 ? track.slot : kSpareSlot)];
        if (track.resync) {
            buffer.block = -1; // decode the block at the position again
            track.resync = false;
        }
        const NativeSegment& segment = m_tables.segments[static_cast<size_t>(track.segment)];
        const int32_t block = track.position / m_framesPerBlock;
        // Segment and block together identify the buffer's content, since block numbers start
        // again in each segment. This also lets tracks without a slot share the spare buffer:
        // whichever finds another's block there loads its own. The identity is set before reading,
        // so a block that could not be read counts as loaded with 0 frames.
        if (buffer.segment != track.segment || buffer.block != block) {
            buffer.segment = track.segment;
            buffer.block = block;
            buffer.frames = 0;
            const int64_t blockOffset = int64_t{block} * m_tables.blockAlign;
            // The last block may be short: in 2500 bytes with 1024-byte blocks, block 2 starts at
            // 2048 and has 452 bytes.
            const int64_t length = std::min<int64_t>(int64_t{segment.bytes} - blockOffset, m_tables.blockAlign);
            const int read = length > 0 ? ReadAt(m_stream, int64_t{m_tables.dataOffset} + segment.offset + blockOffset,
                                                 m_rawBlock.data(), static_cast<int>(length))
                                        : 0;
            buffer.frames = read > 0 ? DecodeRawBlock(m_rawBlock.data(), read, buffer.samples.data()) : 0;
            // Drops frames decoded past the segment's end. With 2500 frames and 1017 per block,
            // block 2 starts at frame 2034 and keeps at most 466.
            buffer.frames = std::min(buffer.frames, segment.frames - block * m_framesPerBlock);
        }
        const int32_t inBlock = track.position - block * m_framesPerBlock;
        const int available = std::min(frames, buffer.frames - inBlock);
        if (available <= 0) {
            return 0;
        }
        const int channels = m_tables.channels;
        std::memcpy(out, buffer.samples.data() + static_cast<size_t>(inBlock * channels),
                    static_cast<size_t>(available * channels) * sizeof(int16_t));
        track.byteOffset = BytesForFrame(track.position + available);
        return available;
    }
    // Dividing first rounds down to the start of the block that holds the frame; a position inside
    // a block has no byte offset of its own.
    int32_t BytesForFrame(int32_t frame) const override { return frame / m_framesPerBlock * m_tables.blockAlign; }
    // Clearing the block number forces a fresh decode for the new owner. On -1 the track plays
    // through the spare buffer.
    int32_t AcquireBlockBuffer() override {
        for (size_t slot = 0; slot < kSlots; ++slot) {
            if (!m_buffers[slot].inUse) {
                m_buffers[slot].inUse = true;
                m_buffers[slot].block = -1;
                return static_cast<int32_t>(slot);
            }
        }
        return -1;
    }
    void ReleaseBlockBuffer(int32_t slot) override {
        if (slot >= 0 && slot < static_cast<int32_t>(kSlots)) {
            // The sample vector is moved out and back in, because it is sized only in the
            // constructor and the next decode writes straight into it.
            m_buffers[static_cast<size_t>(slot)] = BlockBuffer{false, -1, -1, 0,
                                                                std::move(m_buffers[static_cast<size_t>(slot)].samples)};
        }
    }
    // Slot ownership is rebuilt from the restored tracks, not from earlier acquire calls. All
    // buffers are cleared first, since they may still hold blocks from before the restore.
    void AfterRestore() override {
        for (BlockBuffer& buffer : m_buffers) {
            buffer.inUse = false;
            buffer.block = -1;
        }
        for (size_t role = 1; role <= 3; ++role) {
            const NativeTrack& track = Track(static_cast<int>(role));
            if (track.slot >= 0 && track.slot < static_cast<int32_t>(kSlots)) {
                m_buffers[static_cast<size_t>(track.slot)].inUse = true;
            }
        }
    }

    int32_t m_framesPerBlock;

private:
    static constexpr size_t kSlots = 3;
    static constexpr size_t kSpareSlot = 3; // for a track that found no free slot
    struct BlockBuffer {
        bool inUse = false;
        int32_t segment = -1;
        int32_t block = -1;
        int32_t frames = 0;
        std::vector<int16_t> samples;
    };
    std::array<BlockBuffer, kSlots + 1> m_buffers;
    std::vector<uint8_t> m_rawBlock;
};

class NativeSubDecoderIMAADPCM : public NativeSubDecoderADPCM {
public:
    // Each channel's 4-byte header carries one sample and each remaining byte two. Stereo blocks
    // of 1024 bytes give (1024 - 8) * 2 / 2 + 1 = 1017 frames.
    NativeSubDecoderIMAADPCM(const NativeTables& tables, StreamCursor* stream, NativePlaylistSet playlists)
        : NativeSubDecoderADPCM(tables, stream, std::move(playlists),
                                (tables.blockAlign - 4 * tables.channels) * 2 / tables.channels + 1) {}

protected:
    int DecodeRawBlock(const uint8_t* block, int bytes, int16_t* out) override {
        return DecodeImaAdpcmBlock(block, bytes, m_tables.channels, out, m_framesPerBlock);
    }
};

class NativeSubDecoderMSADPCM : public NativeSubDecoderADPCM {
public:
    NativeSubDecoderMSADPCM(const NativeTables& tables, StreamCursor* stream, NativePlaylistSet playlists)
        : NativeSubDecoderADPCM(tables, stream, std::move(playlists), tables.msSamplesPerBlock) {}

protected:
    int DecodeRawBlock(const uint8_t* block, int bytes, int16_t* out) override {
        bool badPredictor = false;
        return DecodeMsAdpcmBlock(block, bytes, m_tables.channels, m_tables.msCoefficients.data(),
                                  static_cast<int>(m_tables.msCoefficients.size()), out, m_framesPerBlock,
                                  &badPredictor);
    }
};

} // namespace

std::unique_ptr<NativeSubDecoder> MakeNativeSubDecoder(const NativeTables& tables, StreamCursor* stream,
                                                       const NativePlaylistSet& playlists) {
    // Must come first: the check below and the IMA constructor both divide by the channel count.
    if (tables.channels <= 0 || tables.channels > 8) {
        return nullptr;
    }
    const int header = tables.formatTag == kNativeMsAdpcm ? 7 : 4;
    // Only warns; the decoder is still made. IMA with 3 channels and 1024-byte blocks is logged,
    // as 2024 samples do not divide evenly by 3.
    if ((tables.formatTag == kNativeImaAdpcm || tables.formatTag == kNativeMsAdpcm) &&
        (tables.blockAlign - header * tables.channels) * 2 % tables.channels != 0) {
        Log(kLogBadCall, "Block size of adpcm is not compatible with %d channels, may cause seek issues",
            tables.channels);
    }
    switch (tables.formatTag) {
    case kNativePcm:
        return std::make_unique<NativeSubDecoderPCM>(tables, stream, playlists);
    case kNativeImaAdpcm:
        return std::make_unique<NativeSubDecoderIMAADPCM>(tables, stream, playlists);
    case kNativeMsAdpcm:
        return std::make_unique<NativeSubDecoderMSADPCM>(tables, stream, playlists);
    default:
        return nullptr;
    }
}

} // namespace sonq
