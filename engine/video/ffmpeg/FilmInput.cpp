/*
 * Opens one film file for libavformat and sets up a decoder for one of its streams.
 * FilmInput::Open checks the opened file, wraps its descriptor in an AVIOContext that calls back
 * into Read and Seek, and lets the library probe the film through that. StreamDecoder::Open then
 * works on the resulting format context, so the FilmInput has to live as long as that context is
 * read. Failures come back as an Error with text, and a half-built object is cleaned up by its
 * destructor.
 */
#include "engine/video/ffmpeg/FilmInput.hpp"

#include "engine/video/Film.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine::video {

namespace {

constexpr int BufferSize = 64 * 1024;

// NOTE: a film never opens another resource (playlists, references, image sequences): what
// would be read is only ever the one file that was checked.
int RefuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
    return AVERROR(EPERM);
}

} // namespace

std::string ErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

Result<std::unique_ptr<FilmInput>> FilmInput::Open(const std::filesystem::path& file) {
    const std::string name = file.string();
    std::unique_ptr<FilmInput> in(new FilmInput());
    in->file_ = file;
    // NOTE: non-blocking, so a pipe or device put in the film's place cannot hold the open.
    in->fd_ = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (in->fd_ < 0) {
        return Error{"cannot open film " + name + ": " + std::strerror(errno)};
    }
    struct stat st {};
    // The check is made on the open descriptor, not on the path, so it holds for the very file
    // that is read later.
    if (fstat(in->fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        return Error{"film " + name + " is not a regular file"};
    }
    if (static_cast<uintmax_t>(st.st_size) > MaxFilmBytes) {
        return Error{"film " + name + " is too big (" + std::to_string(st.st_size) + " bytes)"};
    }
    in->size_ = st.st_size;

    auto* buffer = static_cast<uint8_t*>(av_malloc(BufferSize));
    // The callbacks get the object's raw address, which stays valid when the unique_ptr is
    // returned, as only the pointer moves.
    in->io_ = buffer ? avio_alloc_context(buffer, BufferSize, 0, in.get(), &Read, nullptr, &Seek)
                     : nullptr;
    if (!in->io_) {
        // Reached with or without a buffer; av_free accepts null.
        av_free(buffer);
        return Error{"film " + name + ": out of memory"};
    }
    AVFormatContext* format = avformat_alloc_context();
    if (!format) {
        return Error{"film " + name + ": out of memory"};
    }
    // The input has to be in place before avformat_open_input, which then reads through it and
    // does not open the name itself.
    format->pb = in->io_;
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    format->io_open = &RefuseOpen;
    // On failure the context is freed and set to null; our input stays ours to free.
    int rc = avformat_open_input(&format, name.c_str(), nullptr, nullptr);
    if (rc < 0) {
        return Error{"film " + name + " is not a film: " + ErrorText(rc)};
    }
    in->format_ = format;
    rc = avformat_find_stream_info(format, nullptr);
    if (rc < 0) {
        return Error{"film " + name + " has no readable streams: " + ErrorText(rc)};
    }
    // The start time counts in units of AV_TIME_BASE, a millionth of a second: 1500000 gives an
    // origin of 1.5. An unknown start leaves it at 0.
    if (format->start_time != AV_NOPTS_VALUE) {
        in->origin_ = static_cast<double>(format->start_time) / AV_TIME_BASE;
    }
    return in;
}

// The format goes first because it still points at io_. The buffer is freed through io_ because
// the library may have replaced the one allocated in Open.
FilmInput::~FilmInput() {
    if (format_) {
        avformat_close_input(&format_);
    }
    if (io_) {
        av_freep(&io_->buffer);
        avio_context_free(&io_);
    }
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

int FilmInput::Read(void* self, uint8_t* buffer, int size) {
    auto* in = static_cast<FilmInput*>(self);
    for (;;) {
        ssize_t n = ::read(in->fd_, buffer, static_cast<size_t>(size));
        if (n > 0) {
            return static_cast<int>(n);
        }
        // The library wants its own end code here, not a count of zero.
        if (n == 0) {
            return AVERROR_EOF;
        }
        if (errno != EINTR) {
            return AVERROR(errno);
        }
    }
}

int64_t FilmInput::Seek(void* self, int64_t offset, int whence) {
    auto* in = static_cast<FilmInput*>(self);
    // A size query must not move the file position. AVSEEK_FORCE is only a hint that lseek does
    // not know, so it is masked off below.
    if (whence & AVSEEK_SIZE) {
        return in->size_;
    }
    off_t at = ::lseek(in->fd_, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : static_cast<int64_t>(at);
}

Result<std::unique_ptr<StreamDecoder>> StreamDecoder::Open(AVFormatContext* format,
                                                           AVMediaType type) {
    const AVCodec* codec = nullptr;
    int index = av_find_best_stream(format, type, -1, -1, &codec, 0);
    const char* kind = av_get_media_type_string(type);
    if (index < 0 || !codec) {
        return Error{std::string("no ") + kind + " stream that can be decoded"};
    }
    auto out = std::make_unique<StreamDecoder>();
    out->stream = index;
    out->codec = avcodec_alloc_context3(codec);
    if (!out->codec) {
        return Error{"out of memory"};
    }
    int rc = avcodec_parameters_to_context(out->codec, format->streams[index]->codecpar);
    if (rc >= 0) {
        // NOTE: one thread: the intro's pictures decode many times faster than they play, and
        // the decoding thread's cost stays what one core measures.
        out->codec->thread_count = 1;
        out->codec->pkt_timebase = format->streams[index]->time_base;
        rc = avcodec_open2(out->codec, codec, nullptr);
    }
    if (rc < 0) {
        return Error{std::string("cannot decode the ") + kind + " stream: " + ErrorText(rc)};
    }
    // Opening a second decoder on the same format context would discard the first one's stream, so
    // each needs a context of its own.
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (static_cast<int>(i) != index) {
            format->streams[i]->discard = AVDISCARD_ALL;
        }
    }
    return out;
}

StreamDecoder::~StreamDecoder() {
    avcodec_free_context(&codec);
}

} // namespace engine::video
