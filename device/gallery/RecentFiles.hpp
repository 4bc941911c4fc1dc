#pragma once
// The freedesktop list of recently used files (recently-used.xbel), which file choosers and
// file managers show. Read and written with GLib's bookmark file, as the desktop's own programs
// do. A list that does not read is somebody else's to mend: it is left as it is.
#include "engine/base/Result.hpp"

#include <filesystem>
#include <string_view>

namespace device {

engine::Status AddRecentFile(const std::filesystem::path& list, const std::filesystem::path& file,
                             std::string_view mimeType, std::string_view application);

} // namespace device
