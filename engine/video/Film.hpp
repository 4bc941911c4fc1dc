#pragma once
// Film files, read and written by the film library (FFmpeg), which is loaded on first use so a
// run that plays no film never loads it. A reader is used from one thread at a time; so is a
// writer.
#include "engine/assets/Texture.hpp"
#include "engine/base/Result.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct FilmInfo {
    int width = 0; // pixels of the pictures as stored
    int height = 0;
    double frameRate = 0; // pictures per second, 0 when the file does not say
    double duration = 0;  // seconds, 0 when unknown
    bool hasSound = false;
};

// Files bigger than this are refused before the film library sees them.
inline constexpr uintmax_t MaxFilmBytes = uintmax_t{1} << 30;
// Sound is decoded whole when a film opens; longer sound tracks are cut here.
inline constexpr double MaxFilmSoundSeconds = 600;

class FilmReader {
  public:
    virtual ~FilmReader() = default;
    virtual const FilmInfo& Info() const = 0;

    // The next picture in showing order, scaled to `picture`'s size (RGB24; set by the caller,
    // the stored size when it is empty), and its time in seconds from the film's start.
    // False at the end of the film.
    virtual Result<bool> NextPicture(Texture& picture, double& time) = 0;
    // The whole sound track as interleaved stereo floats at `rate`, from the film's start;
    // empty for a film without sound.
    virtual Result<std::vector<float>> ReadSound(int rate) = 0;
};

struct FilmShape {
    int width = 540; // even sizes: the pictures are stored with halved colour planes
    int height = 960;
    int frameRate = 30;
    int soundRate = 48000; // stereo; 0 for a film without sound
    // H.264 quality: 0 (lossless) to 51; about 18 to 28 looks good.
    int quality = 23;
    int soundBitRate = 128000;
};

class FilmWriter {
  public:
    virtual ~FilmWriter() = default;
    // One picture of the shape's size (RGB24 or RGBA32), shown for 1 / frameRate seconds.
    virtual Status AddPicture(const Texture& picture) = 0;
    // Sound to play from where the last call left off (interleaved stereo at the shape's rate).
    virtual Status AddSound(std::span<const float> stereo) = 0;
    // Writes what is pending and closes the file; the film is complete only once this succeeded.
    virtual Status Finish() = 0;
};

using FilmReaderResult = Result<std::unique_ptr<FilmReader>>;
using FilmWriterResult = Result<std::unique_ptr<FilmWriter>>;

// The film library built alongside this one.
std::filesystem::path DefaultFilmLibrary();

// Opens a film: MP4 (H.264 and AAC) and whatever else the film library reads, from a regular
// file of at most MaxFilmBytes. Nothing else is opened on the file's behalf (no links to other
// files or addresses). The library stays loaded for the life of the process.
FilmReaderResult OpenFilm(const std::filesystem::path& file,
                          const std::filesystem::path& library = DefaultFilmLibrary());
// Starts an MP4 film (H.264 pictures, AAC sound), written reproducibly: the same pictures and
// sound give the same bytes.
FilmWriterResult CreateFilm(const std::filesystem::path& file, const FilmShape& shape,
                            const std::filesystem::path& library = DefaultFilmLibrary());

// The library's entry points, looked up by these names.
inline constexpr const char* FilmOpenEntryName = "EngineFilmOpen";
inline constexpr const char* FilmCreateEntryName = "EngineFilmCreate";
using FilmOpenEntry = void (*)(const std::filesystem::path& file, FilmReaderResult& out);
using FilmCreateEntry = void (*)(const std::filesystem::path& file, const FilmShape& shape,
                                 FilmWriterResult& out);

} // namespace engine
