#pragma once
// Writes an MP4 film with the film library: H.264 pictures (libx264) and AAC sound, sound
// interleaved with the pictures as they come, bit-exact so a tool makes the same file each run.
#include "engine/video/Film.hpp"

#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace engine::video {

class FilmEncoder : public FilmWriter {
  public:
    static FilmWriterResult Create(const std::filesystem::path& file, const FilmShape& shape);
    // Without a finish the file is incomplete, so it is removed.
    ~FilmEncoder() override;

    Status AddPicture(const Texture& picture) override;
    Status AddSound(std::span<const float> stereo) override;
    Status Finish() override;

  private:
    FilmEncoder() = default;
    Status OpenVideo();
    Status OpenAudio();
    // Opens an encoder set up by the caller and gives its stream the encoder's parameters.
    Status Start(AVCodecContext* context, const AVCodec* codec, AVStream* stream, const char* what);
    // Sends `frame` (null: the end) to `codec` and writes every packet that comes out.
    Status Encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame);
    // Encodes sound while it is not ahead of `until` seconds (all of it with `all`).
    Status EncodeSound(double until, bool all);
    Status Failed(const std::string& what, int code);

    std::filesystem::path file_;
    FilmShape shape_;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* video_ = nullptr;
    AVCodecContext* audio_ = nullptr;
    AVStream* videoStream_ = nullptr;
    AVStream* audioStream_ = nullptr;
    AVFrame* picture_ = nullptr;
    AVFrame* sound_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsContext* scaler_ = nullptr;
    uint8_t* source_[4] = {};
    int sourceStride_[4] = {};
    AVPixelFormat sourceFormat_ = AV_PIX_FMT_NONE;
    std::vector<float> pendingSound_; // interleaved stereo not yet encoded
    size_t soundRead_ = 0;            // floats of pendingSound_ already encoded
    int64_t pictures_ = 0;
    int64_t soundFrames_ = 0; // sound samples (per channel) encoded
    bool headerWritten_ = false;
    bool finished_ = false;
};

} // namespace engine::video
