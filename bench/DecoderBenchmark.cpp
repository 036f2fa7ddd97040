// The audio engine's decoders against the libraries' own loops on the same sounds in memory (a stereo
// 44.1 kHz tone of 5 seconds): Ogg Vorbis through the stream cursor against a bare
// stb_vorbis_get_samples_short_interleaved loop on stb_vorbis_open_memory; Musepack against a bare
// mpc_demux_decode loop; plain PCM, IMA ADPCM and Microsoft ADPCM RIFF/WAVE files against libsndfile's
// sf_readf_short. Each iteration decodes the whole sound from its start in blocks of 4,096 frames.
// The Vorbis and Musepack files are made by oggenc and mpcenc; without them those rows report an error.
// The native music decoder (.sqn) plays the tone as one segment: in PCM against a plain copy of the same
// frames into a 32-bit accumulator, and in IMA ADPCM against the WAV decoder on the same blocks.
#include "sonq/src/DecoderMPC.h"
#include "sonq/src/DecoderMSWav.h"
#include "sonq/src/DecoderNative.h"
#include "sonq/src/DecoderVorbis.h"
#include "sonq/src/SonqMemory.h"
#include "sonq/src/StreamMemory.h"

#include "tools/sound/ReferenceSoundTools.h"
#include "tools/sound/SqnWriter.h"
#include "tools/sound/WavWriter.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>
// The declarations only: the library (libstb) holds the decoder.
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace vesk::bench::decoder {
namespace {

constexpr int kRate = 44100;
// This makes 220,500 frames, or 441,000 samples over two channels. In blocks of 4,096 frames that
// is 53 full blocks (217,088 frames) and a last one of 3,412, so the loops below also meet a short
// block.
constexpr int kFrames = 5 * kRate;
constexpr int kBlockFrames = 4096;

// The encoded forms of one tone, shared by the benchmarks below. An empty ogg or mpc string means
// that its encoder gave no file; the code that uses them tests for empty and reports an error
// instead of decoding.
struct Sounds {
    std::string pcm;
    std::string ima;
    std::string ms;
    std::string ogg;
    std::string mpc;
    std::vector<int16_t> tone;
    std::string nativePcm;
    std::string nativeIma;

    // The function-local static runs Make once, on the first call. The benchmarks call Get before
    // their timed loops, so the encoding isn't counted in a measured time. The references handed
    // out stay valid until the program exits.
    static const Sounds& Get() {
        static const Sounds sounds = Make();
        return sounds;
    }

private:
    static Sounds Make() {
        Sounds sounds;
        const std::vector<int16_t> tone = tools::SineWave(kFrames, 2, kRate, 440, 16000);
        sounds.pcm = tools::PcmWav(tone, 2, kRate);
        // The same 2,048-byte block size goes into the native IMA ADPCM sound below, so that both
        // decoders unpack equal blocks.
        sounds.ima = tools::ImaAdpcmWav(tone, 2, kRate, 2048);
        sounds.ms = tools::MsAdpcmWav(tone, 2, kRate, 2048);
        sounds.tone = tone;
        // The format tag and the block size must match the bytes: tag 1 with plain samples, where
        // a block is one frame of 2 channels x 2 bytes = 4, and tag 17 with IMA ADPCM in blocks of
        // 2,048.
        sounds.nativePcm = NativeMusic(tools::SampleBytes(tone), 1, 4);
        sounds.nativeIma = NativeMusic(tools::EncodeImaAdpcm(tone, 2, 2048), 17, 2048);
        // The two encoders work from file to file, so the PCM WAV is written out first and their
        // results are read back into memory. The folder is removed only after both reads, and no
        // decoder touches the disk.
        const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vesk-decoder-benchmark";
        std::filesystem::create_directories(folder);
        const std::string wav = (folder / "tone.wav").string();
        tools::WriteSoundFile(wav, sounds.pcm);
        if (tools::EncodeOggVorbis(wav, (folder / "tone.ogg").string())) {
            sounds.ogg = tools::ReadSoundFile((folder / "tone.ogg").string());
        }
        if (tools::EncodeMusepack(wav, (folder / "tone.mpc").string())) {
            sounds.mpc = tools::ReadSoundFile((folder / "tone.mpc").string());
        }
        std::filesystem::remove_all(folder);
        return sounds;
    }
    // One state playing the tone once, as one segment of the given encoding.
    static std::string NativeMusic(std::string data, uint16_t formatTag, uint16_t blockAlign) {
        // The segment's length is stated as kFrames and not worked out from the data, so the bytes
        // passed in must encode the two-channel tone of that length.
        tools::SqnFile file;
        file.formatTag = formatTag;
        file.channels = 2;
        file.sampleRate = kRate;
        file.blockAlign = blockAlign;
        file.segments = {{std::move(data), kFrames, {}}};
        file.states = {{0, "tone"}};
        file.playlists = {{0, 1}};
        file.groups = {{0, 0, 0, 1, -1}};
        file.entries = {{0, 0, 0}};
        return tools::SqnBytes(file);
    }
};

// One of our decoders over a memory stream: decodes the whole sound per iteration.
// A native cursor starts over by Reset (it does not seek).
void DecodeWithCursor(benchmark::State& state, const std::string& bytes, sonq::DecoderInterface* decoder) {
    // The function takes over the decoder and deletes it on both ways out. The caller's factory
    // call has already run when the bytes turn out to be empty, hence the delete here too.
    if (bytes.empty() || decoder == nullptr) {
        state.SkipWithError("the sound could not be made");
        sonq::Delete(decoder);
        return;
    }
    sonq::StreamMemoryParams params{bytes.data(), static_cast<int32_t>(bytes.size()), 0, 0};
    sonq::StreamMemory stream(&params);
    sonq::StreamCursor* streamCursor = stream.CreateCursor();
    sonq::DecoderCursorInterface* cursor = decoder->CreateCursor(streamCursor);
    // Decode is given its room in bytes: 4 x 4,096 = 16,384, which is what these 8,192 16-bit
    // samples take up. A stereo frame is 4 bytes, so the returned byte count divided by 4 gives
    // frames.
    std::vector<int16_t> block(2 * kBlockFrames);
    int64_t frames = 0;
    const bool native = decoder->GetDecoderType() == 4;
    for (auto _ : state) {
        if (native) {
            cursor->Reset();
        } else {
            cursor->Seek(0);
        }
        // Zero or a negative result ends the sound, so a decoding error looks like an early end
        // here. The frame total runs on over the iterations, and the check after the loop catches
        // what is missing.
        for (int got; (got = cursor->Decode(block.data(), 4 * kBlockFrames)) > 0;) {
            frames += got / 4;
        }
        benchmark::DoNotOptimize(block.data());
    }
    // The division by 4 above holds only for two channels, so that is checked as well. Each
    // iteration may on average fall short by up to 2,048 frames, about one ADPCM block: 10
    // iterations must give at least 10 x 218,452 = 2,184,520 frames.
    if (cursor->channels != 2 || frames < int64_t{kFrames - 2048} * state.iterations()) {
        state.SkipWithError("the decoder did not give the whole sound");
    }
    state.SetItemsProcessed(frames);
    // The order matters: the decoder's cursor was made on the stream cursor and is destroyed
    // through the decoder, so it goes first, then the stream cursor, and the decoder last.
    decoder->DestroyCursor(cursor);
    stream.DestroyCursor(streamCursor);
    sonq::Delete(decoder);
}

void BM_Decoder_Vorbis_Cursor(benchmark::State& state) {
    DecodeWithCursor(state, Sounds::Get().ogg, sonq::VorbisDecoderFactory(nullptr));
}

void BM_Decoder_Vorbis_StbMemoryLoop(benchmark::State& state) {
    const std::string& ogg = Sounds::Get().ogg;
    int error = 0;
    // stb_vorbis reads from the caller's memory without copying it; the string belongs to the
    // static Sounds and so outlives the handle. An empty string skips the open and takes the same
    // error path as a failed one.
    stb_vorbis* vorbis = ogg.empty() ? nullptr
                                     : stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(ogg.data()),
                                                              static_cast<int>(ogg.size()), &error, nullptr);
    if (vorbis == nullptr) {
        state.SkipWithError("stb_vorbis could not open the sound");
        return;
    }
    std::vector<short> block(2 * kBlockFrames);
    int64_t frames = 0;
    for (auto _ : state) {
        // One handle is rewound for each iteration, which keeps opening the file and setting up
        // its codebooks out of the time.
        stb_vorbis_seek_start(vorbis);
        // The room is given in shorts over both channels (8,192), but the result counts samples
        // per channel, so it is added as frames without dividing.
        for (int got;
             (got = stb_vorbis_get_samples_short_interleaved(vorbis, 2, block.data(), 2 * kBlockFrames)) > 0;) {
            frames += got;
        }
        benchmark::DoNotOptimize(block.data());
    }
    state.SetItemsProcessed(frames);
    stb_vorbis_close(vorbis);
}

void BM_Decoder_Musepack_Cursor(benchmark::State& state) {
    DecodeWithCursor(state, Sounds::Get().mpc, sonq::MusepackDecoderFactory(nullptr));
}

// libmpcdec's reader over the bytes in memory.
struct MemoryReader {
    mpc_reader reader{};
    const std::string* bytes = nullptr;
    int32_t position = 0;

    // The callbacks are plain function pointers and can't capture anything, so they find their
    // object through the reader's data field.
    static MemoryReader* Of(mpc_reader* reader) { return static_cast<MemoryReader*>(reader->data); }
    explicit MemoryReader(const std::string& source) : bytes(&source) {
        reader.read = [](mpc_reader* r, void* buffer, mpc_int32_t size) -> mpc_int32_t {
            MemoryReader* self = Of(r);
            // The count is cut to what is left: with 1,000 bytes, position 990 and a request for
            // 64, it is 10. At the end it is 0 and the position stays put.
            const int32_t count =
                std::max(0, std::min<int32_t>(size, static_cast<int32_t>(self->bytes->size()) - self->position));
            std::memcpy(buffer, self->bytes->data() + self->position, static_cast<size_t>(count));
            self->position += count;
            return count;
        };
        reader.seek = [](mpc_reader* r, mpc_int32_t offset) -> mpc_bool_t {
            MemoryReader* self = Of(r);
            // An offset equal to the size is accepted, and the next read then gives 0 bytes. A
            // refused seek leaves the position as it was.
            if (offset < 0 || offset > static_cast<int32_t>(self->bytes->size())) {
                return 0;
            }
            self->position = offset;
            return 1;
        };
        reader.tell = [](mpc_reader* r) -> mpc_int32_t { return Of(r)->position; };
        reader.get_size = [](mpc_reader* r) -> mpc_int32_t { return static_cast<mpc_int32_t>(Of(r)->bytes->size()); };
        reader.canseek = [](mpc_reader*) -> mpc_bool_t { return 1; };
        // The reader points back at this very object, so a copied or moved MemoryReader would
        // still work on the first one's position. Keep it in place for as long as a demuxer uses
        // it.
        reader.data = this;
    }
};

void BM_Decoder_Musepack_DemuxLoop(benchmark::State& state) {
    const std::string& mpc = Sounds::Get().mpc;
    MemoryReader reader(mpc);
    // The demuxer keeps the pointer to the reader, which lives until the function returns and so
    // is still there for mpc_demux_exit.
    mpc_demux* demux = mpc.empty() ? nullptr : mpc_demux_init(&reader.reader);
    if (demux == nullptr) {
        state.SkipWithError("libmpcdec could not open the sound");
        return;
    }
    // libmpcdec needs room for MPC_DECODER_BUFFER_LENGTH values in each call. They stay floats
    // here, while the cursor benchmark receives 16-bit samples, so this loop does no such
    // conversion.
    std::vector<float> buffer(MPC_DECODER_BUFFER_LENGTH);
    int64_t frames = 0;
    for (auto _ : state) {
        mpc_demux_seek_sample(demux, 0);
        for (;;) {
            mpc_frame_info frame{};
            frame.buffer = buffer.data();
            // The end of the stream is marked by bits being -1 with an OK status, so both are
            // tested. A frame with no samples doesn't end the loop.
            if (mpc_demux_decode(demux, &frame) != MPC_STATUS_OK || frame.bits == -1) {
                break;
            }
            frames += frame.samples;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(frames);
    mpc_demux_exit(demux);
}

void BM_Decoder_WavPcm_Cursor(benchmark::State& state) {
    DecodeWithCursor(state, Sounds::Get().pcm, sonq::WavDecoderFactory(nullptr));
}

void BM_Decoder_WavImaAdpcm_Cursor(benchmark::State& state) {
    DecodeWithCursor(state, Sounds::Get().ima, sonq::WavDecoderFactory(nullptr));
}

void BM_Decoder_WavMsAdpcm_Cursor(benchmark::State& state) {
    DecodeWithCursor(state, Sounds::Get().ms, sonq::WavDecoderFactory(nullptr));
}

// libsndfile's virtual I/O over the bytes in memory.
struct VirtualFile {
    // The callbacks hold no state: the position lives here, and libsndfile passes this object back
    // as their data argument. The bytes are borrowed and must outlive the open sound.
    const std::string* bytes;
    sf_count_t position = 0;

    static VirtualFile* Of(void* data) { return static_cast<VirtualFile*>(data); }
    static SF_VIRTUAL_IO Io() {
        SF_VIRTUAL_IO io{};
        io.get_filelen = [](void* data) -> sf_count_t { return static_cast<sf_count_t>(Of(data)->bytes->size()); };
        io.seek = [](sf_count_t offset, int whence, void* data) -> sf_count_t {
            VirtualFile* self = Of(data);
            const sf_count_t base = whence == SEEK_SET   ? 0
                                    : whence == SEEK_CUR ? self->position
                                                         : static_cast<sf_count_t>(self->bytes->size());
            // With 1,000 bytes, SEEK_END and -44 give 956, while SEEK_SET and 2,000 stop at 1,000.
            // The clamp keeps the position within the bytes, so the remainder worked out in read
            // can't go negative.
            self->position = std::clamp<sf_count_t>(base + offset, 0, static_cast<sf_count_t>(self->bytes->size()));
            return self->position;
        };
        io.read = [](void* buffer, sf_count_t count, void* data) -> sf_count_t {
            VirtualFile* self = Of(data);
            const sf_count_t available =
                std::min<sf_count_t>(count, static_cast<sf_count_t>(self->bytes->size()) - self->position);
            std::memcpy(buffer, self->bytes->data() + self->position, static_cast<size_t>(available));
            self->position += available;
            return available;
        };
        io.write = [](const void*, sf_count_t, void*) -> sf_count_t { return 0; };
        io.tell = [](void* data) -> sf_count_t { return Of(data)->position; };
        return io;
    }
};

void DecodeWithSndfile(benchmark::State& state, const std::string& bytes) {
    // libsndfile keeps this address as its user data, so the object has to stay in place until
    // sf_close.
    VirtualFile file{&bytes};
    SF_VIRTUAL_IO io = VirtualFile::Io();
    SF_INFO info{};
    SNDFILE* sound = sf_open_virtual(&io, SFM_READ, &info, &file);
    if (sound == nullptr) {
        state.SkipWithError("libsndfile could not open the sound");
        return;
    }
    // sf_readf_short takes and returns frames, not samples. The buffer fits 4,096 frames only
    // because the sounds passed in are stereo.
    std::vector<short> block(2 * kBlockFrames);
    int64_t frames = 0;
    for (auto _ : state) {
        sf_seek(sound, 0, SEEK_SET);
        for (sf_count_t got; (got = sf_readf_short(sound, block.data(), kBlockFrames)) > 0;) {
            frames += got;
        }
        benchmark::DoNotOptimize(block.data());
    }
    state.SetItemsProcessed(frames);
    sf_close(sound);
}

void BM_Decoder_WavPcm_Sndfile(benchmark::State& state) {
    DecodeWithSndfile(state, Sounds::Get().pcm);
}

void BM_Decoder_WavImaAdpcm_Sndfile(benchmark::State& state) {
    DecodeWithSndfile(state, Sounds::Get().ima);
}

void BM_Decoder_WavMsAdpcm_Sndfile(benchmark::State& state) {
    DecodeWithSndfile(state, Sounds::Get().ms);
}

void BM_Decoder_NativePcm_Cursor(benchmark::State& state) {
    DecodeWithCursor(state, Sounds::Get().nativePcm, sonq::NativeDecoderFactory(nullptr));
}

// The least a PCM segment's decoding does: the same frames in blocks, copied into the accumulator.
void BM_Decoder_NativePcm_PlainCopy(benchmark::State& state) {
    const std::vector<int16_t>& tone = Sounds::Get().tone;
    std::vector<int32_t> accumulator(2 * kBlockFrames);
    int64_t frames = 0;
    for (auto _ : state) {
        // start and count are in samples, so a step is 8,192 and the last one copies 6,824, or
        // 3,412 frames. copy_n widens each 16-bit sample to 32 bits on the way.
        for (size_t start = 0; start < tone.size(); start += accumulator.size()) {
            const size_t count = std::min(accumulator.size(), tone.size() - start);
            std::copy_n(tone.begin() + static_cast<std::ptrdiff_t>(start), count, accumulator.begin());
            frames += static_cast<int64_t>(count / 2);
            // This stands inside the block loop because each block overwrites the one before; with
            // a single call at the end the compiler could drop the earlier copies.
            benchmark::DoNotOptimize(accumulator.data());
        }
    }
    state.SetItemsProcessed(frames);
}

void BM_Decoder_NativeImaAdpcm_Cursor(benchmark::State& state) {
    DecodeWithCursor(state, Sounds::Get().nativeIma, sonq::NativeDecoderFactory(nullptr));
}

// Each cursor benchmark is followed by its reference, so that the pairs stand together in the
// results. The native IMA ADPCM one has no partner beside it: compare it with
// BM_Decoder_WavImaAdpcm_Cursor.
BENCHMARK(BM_Decoder_Vorbis_Cursor);
BENCHMARK(BM_Decoder_Vorbis_StbMemoryLoop);
BENCHMARK(BM_Decoder_Musepack_Cursor);
BENCHMARK(BM_Decoder_Musepack_DemuxLoop);
BENCHMARK(BM_Decoder_WavPcm_Cursor);
BENCHMARK(BM_Decoder_WavPcm_Sndfile);
BENCHMARK(BM_Decoder_WavImaAdpcm_Cursor);
BENCHMARK(BM_Decoder_WavImaAdpcm_Sndfile);
BENCHMARK(BM_Decoder_WavMsAdpcm_Cursor);
BENCHMARK(BM_Decoder_WavMsAdpcm_Sndfile);
BENCHMARK(BM_Decoder_NativePcm_Cursor);
BENCHMARK(BM_Decoder_NativePcm_PlainCopy);
BENCHMARK(BM_Decoder_NativeImaAdpcm_Cursor);

} // namespace
} // namespace vesk::bench::decoder

// This defines main, so it stands outside the namespaces and may occur only once in a program.
// Benchmarks in other files linked into the same program register themselves during static
// initialisation and run from here too.
BENCHMARK_MAIN();
