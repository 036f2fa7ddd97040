/*
 * Paints pictures one at a time, encodes them as MPEG-4 and puts the packets into an MP4 file.
 * WriteMovie sets up the container, stream and encoder, then has Paint fill one reused frame and
 * Encode pass it through, and a last Encode without a frame drains the encoder before the trailer.
 * Owning pointers release the libav objects on each early return.
 */
#include "tools/media/MovieWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
}

#include <memory>

namespace tools {

namespace {

// avformat_free_context does not close the file, so it is closed first. pb is still null when
// setup fails before the file is opened.
struct OutputCloser {
    void operator()(AVFormatContext* context) const {
        if (context->pb != nullptr) {
            avio_closep(&context->pb);
        }
        avformat_free_context(context);
    }
};
struct CodecFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

// A grey picture with a bright bar whose place follows the picture's index.
void Paint(AVFrame& frame, int index) {
    // The bar is 16 pixels wide and repeats every 128. At index 0 it covers x 0 to 15 and at index
    // 1 x 112 to 127, so it steps 16 pixels left a picture and is back in place after 8.
    for (int y = 0; y < frame.height; ++y) {
        // Rows are found by linesize, which can be larger than the width because of padding.
        uint8_t* row = frame.data[0] + y * frame.linesize[0];
        for (int x = 0; x < frame.width; ++x) {
            row[x] = ((x / 16 + index) % 8 == 0) ? 235 : 64;
        }
    }
    // The two chroma planes have half the width and height in YUV420P; 128 is their neutral value,
    // which keeps the picture grey.
    for (int plane = 1; plane < 3; ++plane) {
        for (int y = 0; y < frame.height / 2; ++y) {
            uint8_t* row = frame.data[plane] + y * frame.linesize[plane];
            for (int x = 0; x < frame.width / 2; ++x) {
                row[x] = 128;
            }
        }
    }
}

// Sends a picture (or, with none, the end) and writes every packet the encoder gives back.
bool Encode(AVCodecContext& codec, AVFormatContext& output, AVStream& stream, AVFrame* frame) {
    if (avcodec_send_frame(&codec, frame) < 0) {
        return false;
    }
    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    while (true) {
        const int received = avcodec_receive_packet(&codec, packet.get());
        // EAGAIN means the encoder wants another picture before it gives more, EOF that it is
        // drained after the null frame. Both end this call successfully, and a picture may yield
        // no packet at all.
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) {
            return true;
        }
        if (received < 0) {
            return false;
        }
        // Every packet lasts one picture: without it the container would cut the last one off.
        packet->duration = 1;
        // Turns times from pictures into the stream's ticks, the duration included, so that must
        // be set before. At 25 pictures a second and a stream tick of 1/12800, picture 3 goes from
        // 3 to 1536.
        av_packet_rescale_ts(packet.get(), codec.time_base, stream.time_base);
        packet->stream_index = stream.index;
        if (av_interleaved_write_frame(&output, packet.get()) < 0) {
            return false;
        }
    }
}

} // namespace

bool WriteMovie(const std::string& path, int width, int height, int frames, int framesPerSecond, std::string& error) {
    // The size must be even because the chroma planes hold one sample for each 2 x 2 pixels.
    if (width <= 0 || height <= 0 || width % 2 != 0 || height % 2 != 0 || frames <= 0 || framesPerSecond <= 0) {
        error = "a movie needs an even size, pictures and a rate";
        return false;
    }
    AVFormatContext* made = nullptr;
    if (avformat_alloc_output_context2(&made, nullptr, "mp4", path.c_str()) < 0 || made == nullptr) {
        error = "no MP4 writer";
        return false;
    }
    std::unique_ptr<AVFormatContext, OutputCloser> output(made);
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    AVStream* stream = avformat_new_stream(output.get(), nullptr);
    std::unique_ptr<AVCodecContext, CodecFreer> codec(encoder != nullptr ? avcodec_alloc_context3(encoder) : nullptr);
    if (stream == nullptr || !codec) {
        error = "no MPEG-4 encoder";
        return false;
    }
    codec->width = width;
    codec->height = height;
    codec->time_base = AVRational{1, framesPerSecond};
    codec->framerate = AVRational{framesPerSecond, 1};
    codec->pix_fmt = AV_PIX_FMT_YUV420P;
    codec->gop_size = 12;
    codec->bit_rate = 400000;
    // MP4 keeps the codec's headers once in the container, not in the packets; the encoder must
    // know this before it is opened.
    if ((output->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    // The parameters are copied after opening, when the encoder has filled in its header data.
    if (avcodec_open2(codec.get(), encoder, nullptr) < 0 ||
        avcodec_parameters_from_context(stream->codecpar, codec.get()) < 0) {
        error = "the encoder cannot be opened";
        return false;
    }
    // Only a wish: avformat_write_header may choose another time base, which is why Encode
    // rescales with the stream's own.
    stream->time_base = codec->time_base;
    if (avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) {
        error = "the file cannot be made";
        return false;
    }
    if (avformat_write_header(output.get(), nullptr) < 0) {
        error = "the header cannot be written";
        return false;
    }
    std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
    frame->format = codec->pix_fmt;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame.get(), 0) < 0) {
        error = "no picture memory";
        return false;
    }
    for (int index = 0; index < frames; ++index) {
        // The encoder may still hold a reference to the last picture's buffer; this gives the
        // frame a buffer of its own before Paint overwrites it.
        if (av_frame_make_writable(frame.get()) < 0) {
            error = "no picture memory";
            return false;
        }
        Paint(*frame, index);
        frame->pts = index;
        if (!Encode(*codec, *output, *stream, frame.get())) {
            error = "a picture cannot be encoded";
            return false;
        }
    }
    // Held-back packets must be written before the trailer, which completes the MP4's index of
    // samples.
    if (!Encode(*codec, *output, *stream, nullptr) || av_write_trailer(output.get()) < 0) {
        error = "the movie cannot be finished";
        return false;
    }
    return true;
}

} // namespace tools
