#pragma once
// Tools that write into the source tree (the book's pages, the target files) name the tracked
// files they would overwrite and leave them alone unless told --force.
#include <filesystem>
#include <vector>

namespace tools {

// The files among `outputs` that exist and that git tracks in the source tree. Without git, every
// existing file under the source tree counts.
std::vector<std::filesystem::path> TrackedAmong(const std::vector<std::filesystem::path>& outputs);

// True when nothing tracked would be overwritten, or `force`; otherwise prints the files and how
// to go on to stderr and returns false.
bool MayOverwrite(const char* tool, const std::vector<std::filesystem::path>& outputs, bool force);

} // namespace tools
