/*
 * Writes textures and stereo samples into an MP4 file with H.264 pictures and AAC sound. Create
 * opens the encoders and writes the header; AddPicture and AddSound then feed them, and Finish
 * drains them and writes the index. Pictures lead: sound waits in pendingSound_ until the pictures
 * reach its time, so the two streams stay close together in the file. Packets of both streams pass
 * through Encode, which drains the encoder after each frame. Without a successful Finish the
 * destructor deletes the file.
 */
#include "engine/video/ffmpeg/FilmEncoder.hpp"

#include "engine/video/ffmpeg/FilmInput.hpp"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <system_error>

namespace engine::video {

FilmWriterResult FilmEncoder::Create(const std::filesystem::path& file, const FilmShape& shape) {
    // Sizes must be even because the 4:2:0 format stores colour at half the width and height.
    // Quality is the encoder's constant rate factor, where 0 is best and 51 worst.
    if (shape.width <= 0 || shape.height <= 0 || shape.width % 2 || shape.height % 2 ||
        shape.frameRate <= 0 || shape.soundRate < 0 || shape.quality < 0 || shape.quality > 51) {
        return Error{"film " + file.string() + ": the pictures need an even size and a rate"};
    }
    std::unique_ptr<FilmEncoder> out(new FilmEncoder());
    out->file_ = file;
    out->shape_ = shape;
    // NOTE: "file:" so that a name with a colon is never taken for another protocol; the index
    // is moved to the front by reading the file back under this name.
    const std::string url = "file:" + file.string();
    int rc = avformat_alloc_output_context2(&out->format_, nullptr, "mp4", url.c_str());
    if (rc < 0 || !out->format_) {
        return Error{"film " + file.string() + ": " + ErrorText(rc)};
    }
    // NOTE: no version strings or times in the file, so the same input gives the same bytes.
    out->format_->flags |= AVFMT_FLAG_BITEXACT;
    out->packet_ = av_packet_alloc();
    if (!out->packet_) {
        return Error{"film " + file.string() + ": out of memory"};
    }
    // Both encoders are opened before the header is written, because the header describes each
    // stream with parameters known only after opening. A sound rate of 0 means a film without
    // sound, and audio_ then stays null.
    if (Status s = out->OpenVideo(); !s) {
        return Error{s.ErrorText()};
    }
    if (shape.soundRate > 0) {
        if (Status s = out->OpenAudio(); !s) {
            return Error{s.ErrorText()};
        }
    }
    rc = avio_open(&out->format_->pb, url.c_str(), AVIO_FLAG_WRITE);
    if (rc < 0) {
        return Error{"cannot write film " + file.string() + ": " + ErrorText(rc)};
    }
    AVDictionary* options = nullptr;
    // The index goes first, so a player can start before the whole file is read.
    av_dict_set(&options, "movflags", "+faststart", 0);
    rc = avformat_write_header(out->format_, &options);
    // The library leaves the entries it did not use in the dictionary, so it is freed whether or
    // not the header was written.
    av_dict_free(&options);
    if (rc < 0) {
        return Error{"film " + file.string() + ": " + ErrorText(rc)};
    }
    out->headerWritten_ = true;
    return std::unique_ptr<FilmWriter>(std::move(out));
}

Status FilmEncoder::OpenVideo() {
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec) {
        return Error{"film " + file_.string() + ": the film library has no H.264 encoder"};
    }
    videoStream_ = avformat_new_stream(format_, nullptr);
    video_ = avcodec_alloc_context3(codec);
    picture_ = av_frame_alloc();
    if (!videoStream_ || !video_ || !picture_) {
        return Error{"film " + file_.string() + ": out of memory"};
    }
    video_->width = shape_.width;
    video_->height = shape_.height;
    // One tick is one picture, so a timestamp is simply the picture's number: number 50 at 25 a
    // second is at 2 s.
    video_->time_base = {1, shape_.frameRate};
    video_->framerate = {shape_.frameRate, 1};
    video_->pix_fmt = AV_PIX_FMT_YUV420P;
    // At most two seconds between key frames, which limits how far a player must decode after a
    // jump.
    video_->gop_size = shape_.frameRate * 2;
    // These tags describe what the scaler in AddPicture produces by default, BT.601 colours in
    // limited range. Changing one without the other makes players show wrong colours.
    video_->color_range = AVCOL_RANGE_MPEG;
    video_->colorspace = AVCOL_SPC_SMPTE170M;
    video_->color_primaries = AVCOL_PRI_SMPTE170M;
    video_->color_trc = AVCOL_TRC_SMPTE170M;
    // NOTE: one thread, so the encoder's decisions (and the bytes) never depend on timing.
    video_->thread_count = 1;
    video_->flags |= AV_CODEC_FLAG_BITEXACT;
    // Private encoder options take effect only if set before the encoder is opened in Start.
    av_opt_set(video_->priv_data, "preset", "slow", 0);
    av_opt_set(video_->priv_data, "tune", "animation", 0);
    av_opt_set(video_->priv_data, "profile", "main", 0);
    av_opt_set_double(video_->priv_data, "crf", shape_.quality, 0);
    if (Status s = Start(video_, codec, videoStream_, "H.264"); !s) {
        return s;
    }
    picture_->format = video_->pix_fmt;
    picture_->width = shape_.width;
    picture_->height = shape_.height;
    // The format and size must be set first, as the buffer is laid out from them.
    int rc = av_frame_get_buffer(picture_, 0);
    return rc < 0 ? Failed("picture buffer", rc) : Status::Success();
}

// Shared by both streams. The global header flag must be set before opening, as it makes the
// encoder put its setup data in the stream parameters, where MP4 needs it, and not in the packets.
// The parameters are copied after opening, when that data exists. The time base is only a proposal
// that the header may replace, hence the rescaling in Encode.
Status FilmEncoder::Start(AVCodecContext* context, const AVCodec* codec, AVStream* stream,
                          const char* what) {
    if (format_->oformat->flags & AVFMT_GLOBALHEADER) {
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    int rc = avcodec_open2(context, codec, nullptr);
    if (rc < 0) {
        return Failed(std::string("cannot start the ") + what + " encoder", rc);
    }
    rc = avcodec_parameters_from_context(stream->codecpar, context);
    if (rc < 0) {
        return Failed(std::string(what) + " parameters", rc);
    }
    stream->time_base = context->time_base;
    return Status::Success();
}

Status FilmEncoder::OpenAudio() {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec) {
        return Error{"film " + file_.string() + ": the film library has no AAC encoder"};
    }
    audioStream_ = avformat_new_stream(format_, nullptr);
    audio_ = avcodec_alloc_context3(codec);
    sound_ = av_frame_alloc();
    if (!audioStream_ || !audio_ || !sound_) {
        return Error{"film " + file_.string() + ": out of memory"};
    }
    // Planar floats: left and right in separate buffers, which is why EncodeSound splits the
    // pairs.
    audio_->sample_fmt = AV_SAMPLE_FMT_FLTP;
    audio_->sample_rate = shape_.soundRate;
    audio_->bit_rate = shape_.soundBitRate;
    audio_->time_base = {1, shape_.soundRate};
    av_channel_layout_default(&audio_->ch_layout, 2);
    audio_->flags |= AV_CODEC_FLAG_BITEXACT;
    if (Status s = Start(audio_, codec, audioStream_, "AAC"); !s) {
        return s;
    }
    sound_->format = audio_->sample_fmt;
    // The encoder fixes its block size when it is opened, so this cannot be read before Start.
    sound_->nb_samples = audio_->frame_size;
    sound_->sample_rate = audio_->sample_rate;
    int rc = av_channel_layout_copy(&sound_->ch_layout, &audio_->ch_layout);
    if (rc >= 0) {
        rc = av_frame_get_buffer(sound_, 0);
    }
    return rc < 0 ? Failed("sound buffer", rc) : Status::Success();
}

// Works at any stage of construction, since the members start out null or are tested. The file is
// closed before it is removed, because some systems refuse to delete an open file.
FilmEncoder::~FilmEncoder() {
    av_freep(&source_[0]);
    sws_freeContext(scaler_);
    av_frame_free(&picture_);
    av_frame_free(&sound_);
    av_packet_free(&packet_);
    avcodec_free_context(&video_);
    avcodec_free_context(&audio_);
    if (format_) {
        if (format_->pb) {
            avio_closep(&format_->pb);
        }
        avformat_free_context(format_);
    }
    if (!finished_) {
        std::error_code ec;
        std::filesystem::remove(file_, ec);
    }
}

Status FilmEncoder::Failed(const std::string& what, int code) {
    return Error{"film " + file_.string() + ": " + what + ": " + ErrorText(code)};
}

// Sends one frame, or null to flush at the end, and writes every packet that is ready. One frame
// may give no packet or several, as the encoder looks ahead, so needing more input counts as
// success.
Status FilmEncoder::Encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
    int rc = avcodec_send_frame(codec, frame);
    if (rc < 0) {
        return Failed("encoding", rc);
    }
    for (;;) {
        rc = avcodec_receive_packet(codec, packet_);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) {
            return Status::Success();
        }
        if (rc < 0) {
            return Failed("encoding", rc);
        }
        if (packet_->duration <= 0 && codec == video_) {
            // NOTE: every picture lasts one frame; without it the index cuts the last one short.
            packet_->duration = 1;
        }
        // The encoder counts in its own time base, the file in the stream's: picture 3 at 25 a
        // second becomes 1536 if the stream counts in 1/12800.
        av_packet_rescale_ts(packet_, codec->time_base, stream->time_base);
        packet_->stream_index = stream->index;
        // The muxer takes over the packet's data and leaves it blank, so packet_ can be used again
        // without releasing it here.
        rc = av_interleaved_write_frame(format_, packet_);
        if (rc < 0) {
            return Failed("writing", rc);
        }
    }
}

Status FilmEncoder::AddPicture(const Texture& picture) {
    if (finished_) {
        return Error{"film " + file_.string() + " is already finished"};
    }
    if (picture.width != shape_.width || picture.height != shape_.height ||
        picture.pixels.size() < picture.Stride() * static_cast<size_t>(picture.height)) {
        return Error{"film " + file_.string() + ": a picture of the wrong size"};
    }
    AVPixelFormat from = picture.format == PixelFormat::RGB24 ? AV_PIX_FMT_RGB24 : AV_PIX_FMT_RGBA;
    scaler_ = sws_getCachedContext(scaler_, picture.width, picture.height, from, shape_.width,
                                   shape_.height, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr,
                                   nullptr);
    // The encoder may still hold the previous picture's buffer; this call gives the frame a fresh
    // one in that case, so that picture is not overwritten. A missing scaler is turned into an
    // error code for the shared check below.
    int rc = scaler_ ? av_frame_make_writable(picture_) : AVERROR(ENOMEM);
    // The size is fixed for the whole film, so this buffer is made again only when the pixel
    // format changes.
    if (rc >= 0 && (!source_[0] || sourceFormat_ != from)) {
        // NOTE: the scaler reads whole blocks of pixels, so it reads from rows padded for it.
        av_freep(&source_[0]);
        rc = av_image_alloc(source_, sourceStride_, shape_.width, shape_.height, from, 64);
        sourceFormat_ = from;
    }
    if (rc < 0) {
        return Failed("picture conversion", rc);
    }
    av_image_copy_plane(source_[0], sourceStride_[0], picture.pixels.data(),
                        static_cast<int>(picture.Stride()), static_cast<int>(picture.Stride()),
                        picture.height);
    sws_scale(scaler_, source_, sourceStride_, 0, picture.height, picture_->data,
              picture_->linesize);
    // Numbered from 0 and counted up at once, so pictures_ / frameRate below is the end of this
    // picture: after the 25th at 25 a second, sound up to 1.0 s may follow.
    picture_->pts = pictures_++;
    if (Status s = Encode(video_, videoStream_, picture_); !s) {
        return s;
    }
    return EncodeSound(static_cast<double>(pictures_) / shape_.frameRate, false);
}

Status FilmEncoder::AddSound(std::span<const float> stereo) {
    if (finished_) {
        return Error{"film " + file_.string() + " is already finished"};
    }
    if (!audio_) {
        return Error{"film " + file_.string() + " was started without sound"};
    }
    // Sound may be added ahead of its pictures; what is not due yet stays here for later
    // AddPicture calls or Finish.
    pendingSound_.insert(pendingSound_.end(), stereo.begin(), stereo.end());
    return EncodeSound(static_cast<double>(pictures_) / shape_.frameRate, false);
}

// Encodes waiting sound in blocks of the encoder's size. Normally it stops when less than a full
// block is left or the next block starts after `until`; with `all`, that time is ignored and
// everything goes out.
Status FilmEncoder::EncodeSound(double until, bool all) {
    if (!audio_) {
        return Status::Success();
    }
    const int size = audio_->frame_size;
    for (;;) {
        // Counts stereo pairs: 2500 waiting floats are 1250 pairs, so with blocks of 1024 one is
        // encoded and 226 pairs wait.
        size_t left = (pendingSound_.size() - soundRead_) / 2;
        if (left == 0 || (!all && left < static_cast<size_t>(size)) ||
            (!all && static_cast<double>(soundFrames_) / shape_.soundRate > until)) {
            break;
        }
        // Smaller than a full block only for the last one, under `all`; the encoder accepts a
        // short block only at the end.
        int n = static_cast<int>(std::min<size_t>(left, static_cast<size_t>(size)));
        int rc = av_frame_make_writable(sound_);
        if (rc < 0) {
            return Failed("sound buffer", rc);
        }
        auto* l = reinterpret_cast<float*>(sound_->data[0]);
        auto* r = reinterpret_cast<float*>(sound_->data[1]);
        const float* in = pendingSound_.data() + soundRead_;
        for (int i = 0; i < n; ++i) {
            l[i] = in[2 * i];
            r[i] = in[2 * i + 1];
        }
        sound_->nb_samples = n;
        // Timestamps count stereo pairs, matching the time base of one over the sound rate.
        sound_->pts = soundFrames_;
        soundFrames_ += n;
        soundRead_ += static_cast<size_t>(n) * 2;
        if (Status s = Encode(audio_, audioStream_, sound_); !s) {
            return s;
        }
    }
    // Encoded sound is dropped now and then, so the buffer stays small.
    if (soundRead_ > (size_t{1} << 20)) {
        pendingSound_.erase(pendingSound_.begin(),
                            pendingSound_.begin() + static_cast<ptrdiff_t>(soundRead_));
        soundRead_ = 0;
    }
    return Status::Success();
}

// The order matters: waiting sound goes first, then both encoders are flushed with null, then the
// index is written, since it must cover every packet. A second call after success does nothing.
Status FilmEncoder::Finish() {
    if (finished_) {
        return Status::Success();
    }
    if (pictures_ == 0) {
        return Error{"film " + file_.string() + " has no pictures"};
    }
    if (Status s = EncodeSound(0, true); !s) {
        return s;
    }
    if (Status s = Encode(video_, videoStream_, nullptr); !s) {
        return s;
    }
    if (audio_) {
        if (Status s = Encode(audio_, audioStream_, nullptr); !s) {
            return s;
        }
    }
    int rc = av_write_trailer(format_);
    if (rc < 0) {
        return Failed("writing the index", rc);
    }
    // Closing writes out buffered data and can fail, for example on a full disk, so its result is
    // checked as well.
    rc = avio_closep(&format_->pb);
    if (rc < 0) {
        return Failed("closing", rc);
    }
    // Set last, so that a failure in an earlier step still makes the destructor remove the
    // incomplete file.
    finished_ = true;
    return Status::Success();
}

} // namespace engine::video
