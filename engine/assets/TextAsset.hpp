#pragma once
// A text resource (.json, .txt, .csv, .tsv, .xml) as loaded, for components that keep one.
#include "engine/base/Result.hpp"

#include <filesystem>
#include <string>

namespace engine {

struct TextAsset {
    using AssetTag = void;

    std::string name;
    std::string path; // the resource path it was loaded by
    std::string text;
};

// The whole file as bytes.
Result<std::string> ReadTextFile(const std::filesystem::path& file);

} // namespace engine
