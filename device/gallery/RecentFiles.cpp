/*
 * Loads the whole bookmark list into memory, adds or updates the entry of one file and writes the
 * list back. A missing list counts as an empty one, while any other load error returns before
 * anything is written. GLib's objects, strings and errors are held by owning pointers, so the
 * early returns leak nothing.
 */
#include "device/gallery/RecentFiles.hpp"

#include <glib.h>

#include <memory>
#include <string>
#include <system_error>

namespace device {
namespace {

// The overloads let one deleter serve three GLib types; the pointer's type picks the matching free
// function.
struct Free {
    void operator()(GBookmarkFile* b) const { g_bookmark_file_free(b); }
    void operator()(GError* e) const { g_error_free(e); }
    void operator()(gchar* s) const { g_free(s); }
};
template <typename T> using Owned = std::unique_ptr<T, Free>;

engine::Error Failed(const std::filesystem::path& list, const GError* error) {
    return engine::Error{"recent files " + list.string() + ": " +
                         (error ? error->message : "unknown error")};
}

} // namespace

engine::Status AddRecentFile(const std::filesystem::path& list, const std::filesystem::path& file,
                             std::string_view mimeType, std::string_view application) {
    Owned<GBookmarkFile> bookmarks(g_bookmark_file_new());
    GError* raw = nullptr;
    if (!g_bookmark_file_load_from_file(bookmarks.get(), list.c_str(), &raw)) {
        Owned<GError> error(raw);
        if (!g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_NOENT)) {
            return Failed(list, error.get());
        }
    }
    // The load error, if there was one, is freed by now, and GLib wants a null error pointer on
    // entry.
    raw = nullptr;
    // GLib makes a URI from an absolute path only.
    Owned<gchar> uri(g_filename_to_uri(std::filesystem::absolute(file).c_str(), nullptr, &raw));
    if (!uri) {
        return Failed(list, Owned<GError>(raw).get());
    }
    std::string name(application), mime(mimeType);
    // NOTE: GLib quotes the command line itself.
    std::string exec = name + " %u";
    // Creates the entry when the list has none for this URI.
    g_bookmark_file_set_mime_type(bookmarks.get(), uri.get(), mime.c_str());
    g_bookmark_file_add_application(bookmarks.get(), uri.get(), name.c_str(), exec.c_str());
    // The code is not read: if the folder could not be made, the write below fails and reports it.
    std::error_code ec;
    std::filesystem::create_directories(list.parent_path(), ec);
    if (!g_bookmark_file_to_file(bookmarks.get(), list.c_str(), &raw)) {
        return Failed(list, Owned<GError>(raw).get());
    }
    return engine::Status::Success();
}

} // namespace device
