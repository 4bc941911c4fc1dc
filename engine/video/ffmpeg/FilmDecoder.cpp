/*
 * Decodes a film's video stream picture by picture into RGB24 textures, and its sound track in one
 * go into interleaved stereo floats. Open sets up the input and the video decoder; NextPicture
 * then pulls a frame through Decode, works out its time from the film's origin and has Convert
 * scale and copy it. ReadSound opens the file again with a decoder of its own, so it leaves the
 * picture position alone. Both paths receive frames first, feed packets when the decoder asks for
 * more, and drain it at the end of the file.
 */
#include "engine/video/ffmpeg/FilmDecoder.hpp"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>

namespace engine::video {

namespace {

// Stream times are whole counts of the stream's time base: 45000 in units of 1/90000 is 0.5 s.
double Seconds(int64_t ts, AVRational base) {
    return static_cast<double>(ts) * av_q2d(base);
}

// Frees what the library allocated, on every way out.
struct Resampler {
    SwrContext* swr = nullptr;
    ~Resampler() { swr_free(&swr); }
};
// The allocation can fail and leave a null pointer, so users test it before the first use; freeing
// null is harmless. The same goes for Packet.
struct Frame {
    AVFrame* frame = av_frame_alloc();
    ~Frame() { av_frame_free(&frame); }
};
struct Packet {
    AVPacket* packet = av_packet_alloc();
    ~Packet() { av_packet_free(&packet); }
};

} // namespace

FilmReaderResult FilmDecoder::Open(const std::filesystem::path& file) {
    auto input = FilmInput::Open(file);
    if (!input) {
        return Error{input.ErrorText()};
    }
    // Owned from the start, so each early return below runs the destructor on whatever has been
    // set up by then.
    std::unique_ptr<FilmDecoder> out(new FilmDecoder());
    out->input_ = std::move(input.Value());
    AVFormatContext* format = out->input_->Format();
    // This only looks for a stream and opens no sound decoder; one that cannot be decoded shows up
    // as an error in ReadSound.
    bool hasSound = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
    auto video = StreamDecoder::Open(format, AVMEDIA_TYPE_VIDEO);
    if (!video) {
        return Error{"film " + file.string() + ": " + video.ErrorText()};
    }
    out->video_ = std::move(video.Value());
    const AVCodecContext* codec = out->video_->codec;
    if (codec->width <= 0 || codec->height <= 0) {
        return Error{"film " + file.string() + " has pictures of no size"};
    }
    const AVStream* stream = format->streams[out->video_->stream];
    AVRational rate = av_guess_frame_rate(format, const_cast<AVStream*>(stream), nullptr);
    out->info_.width = codec->width;
    out->info_.height = codec->height;
    // An unknown rate is stored as 0, which the code that divides by it tests for first. A rate of
    // 30000/1001 becomes about 29.97.
    out->info_.frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
    // The container counts its duration in microseconds, so 12500000 becomes 12.5 s; an unknown
    // duration becomes 0.
    out->info_.duration = format->duration != AV_NOPTS_VALUE
                              ? static_cast<double>(format->duration) / AV_TIME_BASE
                              : 0;
    out->info_.hasSound = hasSound;
    out->packet_ = av_packet_alloc();
    out->frame_ = av_frame_alloc();
    if (!out->packet_ || !out->frame_) {
        return Error{"film " + file.string() + ": out of memory"};
    }
    return std::unique_ptr<FilmReader>(std::move(out));
}

// Also runs on a half-built decoder, which works because these calls accept null. The converted
// picture is one allocation, so freeing its first plane frees it whole.
FilmDecoder::~FilmDecoder() {
    av_freep(&converted_[0]);
    sws_freeContext(scaler_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
}

// Loops until the decoder yields a frame, since one packet may give none: codecs hold pictures
// back to put them in showing order. Once ended_ is set, further calls return false without
// touching the library.
Result<bool> FilmDecoder::Decode() {
    AVCodecContext* codec = video_->codec;
    AVFormatContext* format = input_->Format();
    while (!ended_) {
        int rc = avcodec_receive_frame(codec, frame_);
        if (rc == 0) {
            return true;
        }
        if (rc == AVERROR_EOF) {
            ended_ = true;
            break;
        }
        if (rc != AVERROR(EAGAIN)) {
            return Error{"film " + input_->File().string() + ": " + ErrorText(rc)};
        }
        // The decoder wants more input but the file has none left, so this is the end as well.
        if (draining_) {
            ended_ = true;
            break;
        }
        rc = av_read_frame(format, packet_);
        if (rc == AVERROR_EOF) {
            draining_ = true;
            // An empty packet tells the decoder that no more input follows, so it releases the
            // pictures it still holds.
            rc = avcodec_send_packet(codec, nullptr);
        } else if (rc < 0) {
            return Error{"film " + input_->File().string() + " breaks off: " + ErrorText(rc)};
        } else {
            // Packets of other streams, such as sound, are read and dropped. The packet is
            // released either way, because the decoder keeps its own reference to what it needs.
            if (packet_->stream_index == video_->stream) {
                rc = avcodec_send_packet(codec, packet_);
            }
            av_packet_unref(packet_);
        }
        // NOTE: a damaged picture is skipped, as players do; a film that is nothing but
        // damage ends without pictures and is reported by the caller.
        if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_INVALIDDATA && rc != AVERROR_EOF) {
            return Error{"film " + input_->File().string() + ": " + ErrorText(rc)};
        }
    }
    return false;
}

Result<bool> FilmDecoder::NextPicture(Texture& picture, double& time) {
    auto decoded = Decode();
    if (!decoded || !decoded.Value()) {
        return decoded;
    }
    const AVStream* stream = input_->Format()->streams[video_->stream];
    // A picture without a timestamp is placed one picture length after the last: after 0.40 s at
    // 25 a second it gets 0.44. If the very first one has none, -1 + 0.04 is negative and the
    // limit below turns it into 0.
    int64_t ts = frame_->best_effort_timestamp;
    double t = ts != AV_NOPTS_VALUE ? Seconds(ts, stream->time_base) - input_->Origin()
                                    : lastTime_ + (info_.frameRate > 0 ? 1 / info_.frameRate : 0);
    // NOTE: times never go back, so a picture with a damaged time is shown in its place.
    time = std::max(t, lastTime_ < 0 ? 0.0 : lastTime_);
    lastTime_ = time;
    Convert(picture);
    av_frame_unref(frame_);
    return true;
}

// The texture passed in chooses the output size: an RGB24 texture with a size keeps it and the
// frame is scaled to fit it exactly. An empty texture, or one of another format, is replaced by
// one of the frame's own size.
void FilmDecoder::Convert(Texture& picture) {
    if (picture.width <= 0 || picture.height <= 0 || picture.format != PixelFormat::RGB24) {
        picture = Texture(frame_->width, frame_->height, PixelFormat::RGB24);
    } else if (picture.pixels.size() != picture.Stride() * static_cast<size_t>(picture.height)) {
        picture.pixels.assign(picture.Stride() * static_cast<size_t>(picture.height), 0);
    }
    if (convertedWidth_ != picture.width || convertedHeight_ != picture.height) {
        av_freep(&converted_[0]);
        // Cleared before allocating, so that after a failure the sizes do not claim a buffer that
        // is gone, and the next picture tries again.
        convertedWidth_ = convertedHeight_ = 0;
        if (av_image_alloc(converted_, convertedStride_, picture.width, picture.height,
                           AV_PIX_FMT_RGB24, 64) < 0) {
            return;
        }
        convertedWidth_ = picture.width;
        convertedHeight_ = picture.height;
    }
    auto source = static_cast<AVPixelFormat>(frame_->format);
    // Returns the same scaler while sizes and format stay the same and builds a new one when they
    // change, so a film may change its picture size midway.
    scaler_ = sws_getCachedContext(scaler_, frame_->width, frame_->height, source, picture.width,
                                   picture.height, AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr,
                                   nullptr);
    if (!scaler_) {
        return;
    }
    // Frames not marked BT.709 use the library's default coefficients. The wrong matrix or range
    // would shift colours or wash out black and white. This is set for every picture because the
    // scaler above may be new; 1 << 16 is 1.0 in fixed point, meaning unchanged contrast and
    // saturation.
    int space = frame_->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT;
    int fullRange = frame_->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
    sws_setColorspaceDetails(scaler_, sws_getCoefficients(space), fullRange,
                             sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    sws_scale(scaler_, frame_->data, frame_->linesize, 0, frame_->height, converted_,
              convertedStride_);
    // Copies the pixels without the padding: a picture 101 wide has 303 bytes of pixels in each
    // padded row of 320.
    av_image_copy_plane(picture.pixels.data(), static_cast<int>(picture.Stride()), converted_[0],
                        convertedStride_[0], static_cast<int>(picture.Stride()), picture.height);
}

// A film without sound, or a rate of zero or less, gives an empty vector and not an error. The
// samples come out as left, right, left, right.
Result<std::vector<float>> FilmDecoder::ReadSound(int rate) {
    std::vector<float> out;
    if (!info_.hasSound || rate <= 0) {
        return out;
    }
    // NOTE: a second reading of the file, so sound and pictures each read at their own pace.
    auto input = FilmInput::Open(input_->File());
    if (!input) {
        return Error{input.ErrorText()};
    }
    AVFormatContext* format = input.Value()->Format();
    auto audio = StreamDecoder::Open(format, AVMEDIA_TYPE_AUDIO);
    if (!audio) {
        return Error{"film " + input_->File().string() + ": " + audio.ErrorText()};
    }
    AVCodecContext* codec = audio.Value()->codec;
    const AVStream* stream = format->streams[audio.Value()->stream];
    const std::string name = input_->File().string();

    Resampler resampler;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    int rc =
        swr_alloc_set_opts2(&resampler.swr, &stereo, AV_SAMPLE_FMT_FLT, rate, &codec->ch_layout,
                            codec->sample_fmt, codec->sample_rate, 0, nullptr);
    if (rc < 0 || swr_init(resampler.swr) < 0) {
        return Error{"film " + name + ": cannot convert its sound"};
    }
    // Counted in floats, two per moment of sound: a limit of 10 s at 48000 would be 960000. It
    // bounds the memory a long film can take.
    const size_t limit = static_cast<size_t>(MaxFilmSoundSeconds * rate) * 2;
    Frame frame;
    Packet packet;
    if (!frame.frame || !packet.packet) {
        return Error{"film " + name + ": out of memory"};
    }
    bool placed = false;
    // Converts one frame and appends it; null flushes the resampler. Only the first call places
    // the sound: at 48000, a start of 0.5 s puts 24000 silent pairs in front, and a start of -0.02
    // s drops the first 960 pairs.
    auto take = [&](AVFrame* f) {
        if (!placed && f && f->best_effort_timestamp != AV_NOPTS_VALUE) {
            // The first sound's place on the film's clock: silence before it, or cut.
            double at = Seconds(f->best_effort_timestamp, stream->time_base) - input_->Origin();
            if (at > 0) {
                out.assign(static_cast<size_t>(std::lround(at * rate)) * 2, 0.0f);
            } else if (at < 0) {
                swr_drop_output(resampler.swr, static_cast<int>(std::lround(-at * rate)));
            }
        }
        placed = true;
        // The library gives an upper bound here, so the vector grows by that much and is cut back
        // below to what was really made. A negative result counts as nothing made.
        int room = swr_get_out_samples(resampler.swr, f ? f->nb_samples : 0);
        if (room <= 0) {
            return;
        }
        size_t at = out.size();
        out.resize(at + static_cast<size_t>(room) * 2);
        uint8_t* dst[1] = {reinterpret_cast<uint8_t*>(out.data() + at)};
        int made = swr_convert(resampler.swr, dst, room,
                               f ? const_cast<const uint8_t**>(f->extended_data) : nullptr,
                               f ? f->nb_samples : 0);
        out.resize(at + static_cast<size_t>(std::max(made, 0)) * 2);
    };
    bool draining = false;
    while (out.size() < limit) {
        rc = avcodec_receive_frame(codec, frame.frame);
        if (rc == 0) {
            take(frame.frame);
            av_frame_unref(frame.frame);
            continue;
        }
        // While draining, a request for more input also means the end; without this test the loop
        // would go on reading past the end of the file.
        if (rc == AVERROR_EOF || (rc == AVERROR(EAGAIN) && draining)) {
            break;
        }
        if (rc != AVERROR(EAGAIN)) {
            return Error{"film " + name + ": " + ErrorText(rc)};
        }
        rc = av_read_frame(format, packet.packet);
        if (rc == AVERROR_EOF) {
            draining = true;
            avcodec_send_packet(codec, nullptr);
            continue;
        }
        if (rc < 0) {
            return Error{"film " + name + " breaks off: " + ErrorText(rc)};
        }
        if (packet.packet->stream_index == audio.Value()->stream) {
            rc = avcodec_send_packet(codec, packet.packet);
            // Damaged sound packets are skipped like damaged pictures; other errors give up the
            // whole track.
            if (rc < 0 && rc != AVERROR_INVALIDDATA && rc != AVERROR(EAGAIN)) {
                av_packet_unref(packet.packet);
                return Error{"film " + name + ": " + ErrorText(rc)};
            }
        }
        av_packet_unref(packet.packet);
    }
    // At the limit the tail would be cut off anyway, so it is not fetched.
    if (out.size() < limit) {
        take(nullptr); // what the resampler still holds
    }
    // The last frame may have run past the limit, since the loop tests it only between frames.
    out.resize(std::min(out.size(), limit));
    return out;
}

} // namespace engine::video
