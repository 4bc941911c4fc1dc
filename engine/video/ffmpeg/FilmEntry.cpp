// The film library's entry points: the video module asks them for film readers and writers.
#include "engine/video/Film.hpp"
#include "engine/video/ffmpeg/FilmDecoder.hpp"
#include "engine/video/ffmpeg/FilmEncoder.hpp"

extern "C" {
#include <libavutil/log.h>
}

namespace {

// NOTE: errors come back as results with the file's name; the library's own console chatter
// about damaged streams would only repeat them.
void Quiet() {
    static const bool done = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)done;
}

} // namespace

extern "C" [[gnu::visibility("default")]] void EngineFilmOpen(const std::filesystem::path& file,
                                                              engine::FilmReaderResult& out) {
    Quiet();
    out = engine::video::FilmDecoder::Open(file);
}

extern "C" [[gnu::visibility("default")]] void EngineFilmCreate(const std::filesystem::path& file,
                                                                const engine::FilmShape& shape,
                                                                engine::FilmWriterResult& out) {
    Quiet();
    out = engine::video::FilmEncoder::Create(file, shape);
}
