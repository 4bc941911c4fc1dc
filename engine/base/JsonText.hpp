#pragma once
// JSON from outside bytes, parsed with limits so that no later walk over the document can be
// driven deeper or longer than they allow. Errors give the origin, the line and the column.
#include "engine/base/OutsideFile.hpp"
#include "engine/base/Result.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

struct JsonLimits {
    int maxDepth = 256;                   // nested objects and arrays
    size_t maxString = size_t{4} << 20;   // bytes in one string or key
    size_t maxElements = size_t{1} << 20; // members of one object or array
};

// `origin` names the text in errors ("config.json: line 3, column 7: ...").
Result<nlohmann::json> ParseJson(std::string_view text, std::string_view origin,
                                 const JsonLimits& limits = {});
Result<nlohmann::ordered_json> ParseOrderedJson(std::string_view text, std::string_view origin,
                                                const JsonLimits& limits = {});

// ReadOutsideFile, then ParseJson.
Result<nlohmann::json> ReadJsonFile(const std::filesystem::path& file, FileKind kind,
                                    const JsonLimits& limits = {});

} // namespace engine
