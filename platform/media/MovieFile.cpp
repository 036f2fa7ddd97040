/*
 * Reads a movie's picture size and duration and checks that a first picture decodes. The steps
 * form a chain: open the container, read its streams, pick the video stream and its decoder, take
 * the figures, open the decoder, decode. The first step that fails ends the read through Invalid
 * with its reason. The libav objects are held in unique_ptrs, so these early returns release them.
 */
#include "platform/media/MovieFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <memory>

namespace platform::media {

namespace {

struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

MovieFileInfo Invalid(std::string reason) {
    MovieFileInfo info;
    info.error = std::move(reason);
    return info;
}

// Decodes until the first picture comes out or the file ends.
bool DecodeFirstPicture(AVFormatContext& format, int stream, AVCodecContext& codec) {
    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
    if (!packet || !frame) {
        return false;
    }
    bool flushed = false;
    while (true) {
        // A picture is asked for before input is fed: EAGAIN means the decoder needs more, and it
        // may take several packets before the first picture comes out.
        const int received = avcodec_receive_frame(&codec, frame.get());
        if (received == 0) {
            return true;
        }
        // Once the drain has begun there is nothing left to send, so the first answer without a
        // picture ends the loop.
        if (received != AVERROR(EAGAIN) || flushed) {
            return false;
        }
        const int read = av_read_frame(&format, packet.get());
        if (read < 0) {
            avcodec_send_packet(&codec, nullptr); // end of file: drain what the decoder holds
            flushed = true;
            continue;
        }
        const bool ours = packet->stream_index == stream;
        const int sent = ours ? avcodec_send_packet(&codec, packet.get()) : 0;
        // av_read_frame hands over a new reference each time, so the packet is released before its
        // reuse, whether it was sent or belonged to another stream.
        av_packet_unref(packet.get());
        if (sent < 0 && sent != AVERROR(EAGAIN)) {
            return false;
        }
    }
}

} // namespace

MovieFileInfo ReadMovieFile(const std::string& path) {
    av_log_set_level(AV_LOG_QUIET);
    AVFormatContext* opened = nullptr;
    if (avformat_open_input(&opened, path.c_str(), nullptr, nullptr) < 0) {
        return Invalid("the movie cannot be opened");
    }
    // Ownership starts only here: when opening fails, libavformat frees the context itself.
    std::unique_ptr<AVFormatContext, FormatCloser> format(opened);
    if (avformat_find_stream_info(format.get(), nullptr) < 0) {
        return Invalid("the movie's streams cannot be read");
    }
    const AVCodec* decoder = nullptr;
    const int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (stream < 0 || decoder == nullptr) {
        return Invalid("the movie has no picture stream it can decode");
    }
    const AVStream& video = *format->streams[stream];
    MovieFileInfo info;
    info.width = video.codecpar->width;
    info.height = video.codecpar->height;
    // The stream's own duration is preferred, counted in its time base: 90000 ticks of 1/30000
    // give 3.0 seconds. Otherwise the container's is used, in AV_TIME_BASE units: 2500000 gives
    // 2.5. With neither, it stays 0.0 and is refused below.
    if (video.duration > 0 && video.time_base.den > 0) {
        info.durationSeconds = static_cast<double>(video.duration) * av_q2d(video.time_base);
    } else if (format->duration > 0) {
        info.durationSeconds = static_cast<double>(format->duration) / AV_TIME_BASE;
    }
    if (info.width <= 0 || info.height <= 0 || !(info.durationSeconds > 0.0)) {
        return Invalid("the movie has no picture size or duration");
    }
    std::unique_ptr<AVCodecContext, CodecFreer> codec(avcodec_alloc_context3(decoder));
    if (!codec || avcodec_parameters_to_context(codec.get(), video.codecpar) < 0 ||
        avcodec_open2(codec.get(), decoder, nullptr) < 0) {
        return Invalid("the movie's decoder cannot be opened");
    }
    if (!DecodeFirstPicture(*format, stream, *codec)) {
        return Invalid("the movie's first picture does not decode");
    }
    info.valid = true;
    return info;
}

} // namespace platform::media
