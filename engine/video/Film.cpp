/*
 * Opens and creates films by looking up an entry function by name in the film library and letting
 * it fill in the result. When the lookup gives no entry, the caller gets an Error that names the
 * film and carries the lookup's reason.
 */
#include "engine/video/Film.hpp"

#include "engine/base/PluginLibrary.hpp"

namespace engine {

std::filesystem::path DefaultFilmLibrary() {
#ifdef PB_PLUGIN_ENGINE_VIDEO_FFMPEG
    return PluginFile(PB_PLUGIN_ENGINE_VIDEO_FFMPEG, "libengine_video_ffmpeg.so");
#else
    return PluginFile(nullptr, "libengine_video_ffmpeg.so");
#endif
}

FilmReaderResult OpenFilm(const std::filesystem::path& file, const std::filesystem::path& library) {
    std::string why;
    auto entry = reinterpret_cast<FilmOpenEntry>(PluginEntry(library, FilmOpenEntryName, why));
    if (!entry) {
        return Error{"film " + file.string() + " needs the film library: " + why};
    }
    // Starts out as an error, so an entry that returns without setting it still reads as a
    // failure.
    FilmReaderResult out = Error{"film " + file.string() + " did not open"};
    entry(file, out);
    return out;
}

FilmWriterResult CreateFilm(const std::filesystem::path& file, const FilmShape& shape,
                            const std::filesystem::path& library) {
    std::string why;
    auto entry = reinterpret_cast<FilmCreateEntry>(PluginEntry(library, FilmCreateEntryName, why));
    if (!entry) {
        return Error{"film " + file.string() + " needs the film library: " + why};
    }
    // As in OpenFilm, the error stands unless the entry replaces it.
    FilmWriterResult out = Error{"film " + file.string() + " was not started"};
    entry(file, shape, out);
    return out;
}

} // namespace engine
