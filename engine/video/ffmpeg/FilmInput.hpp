#pragma once
// One film file opened for reading by the film library: a regular file of bounded size, read
// through our own input (no protocols, no other files opened on the film's behalf).
#include "engine/base/Result.hpp"

#include <filesystem>
#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace engine::video {

// The library's words for an error code.
std::string ErrorText(int code);

class FilmInput {
  public:
    static Result<std::unique_ptr<FilmInput>> Open(const std::filesystem::path& file);
    ~FilmInput();
    FilmInput(const FilmInput&) = delete;
    FilmInput& operator=(const FilmInput&) = delete;

    AVFormatContext* Format() const { return format_; }
    // Seconds where the film starts: stream times are counted from here.
    double Origin() const { return origin_; }
    const std::filesystem::path& File() const { return file_; }

  private:
    FilmInput() = default;
    static int Read(void* self, uint8_t* buffer, int size);
    static int64_t Seek(void* self, int64_t offset, int whence);

    std::filesystem::path file_;
    int fd_ = -1;
    int64_t size_ = 0;
    AVIOContext* io_ = nullptr;
    AVFormatContext* format_ = nullptr;
    double origin_ = 0;
};

// A decoder for the best stream of `type`, or an error naming what is missing.
struct StreamDecoder {
    int stream = -1;
    AVCodecContext* codec = nullptr;

    static Result<std::unique_ptr<StreamDecoder>> Open(AVFormatContext* format, AVMediaType type);
    ~StreamDecoder();
    StreamDecoder() = default;
    StreamDecoder(const StreamDecoder&) = delete;
    StreamDecoder& operator=(const StreamDecoder&) = delete;
};

} // namespace engine::video
