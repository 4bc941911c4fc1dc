#pragma once
// Reads a film with the film library: pictures one at a time in showing order, converted to
// RGB24 at the size asked for, and the whole sound track at once.
#include "engine/video/Film.hpp"
#include "engine/video/ffmpeg/FilmInput.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

namespace engine::video {

class FilmDecoder : public FilmReader {
  public:
    static FilmReaderResult Open(const std::filesystem::path& file);
    ~FilmDecoder() override;

    const FilmInfo& Info() const override { return info_; }
    Result<bool> NextPicture(Texture& picture, double& time) override;
    Result<std::vector<float>> ReadSound(int rate) override;

  private:
    FilmDecoder() = default;
    // The next decoded frame into frame_; false at the end.
    Result<bool> Decode();
    void Convert(Texture& picture);

    std::unique_ptr<FilmInput> input_;
    std::unique_ptr<StreamDecoder> video_;
    FilmInfo info_;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    SwsContext* scaler_ = nullptr;
    // NOTE: the scaler writes whole blocks of pixels, past the end of rows that are not a
    // multiple of its block; it writes here, in rows padded for it, and the rows are copied.
    uint8_t* converted_[4] = {};
    int convertedStride_[4] = {};
    int convertedWidth_ = 0;
    int convertedHeight_ = 0;
    bool draining_ = false;
    bool ended_ = false;
    double lastTime_ = -1;
};

} // namespace engine::video
