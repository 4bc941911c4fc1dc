#pragma once
// The network subsystem's small shared types: the two enumerations of a request, the ordered
// pairs that become an address's query, and a downloaded asset bundle.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace app {

enum class HTTPMethod { Get = 0, Post = 1 };

enum class RequestType {
    RT_Get = 0,
    RT_GetAssetBundle = 1,
    RT_GetAudioClip = 2,
    RT_GetTexture = 3
};

// Keys and values in the order they were added; the query keeps that order.
using NetworkHeaders = std::vector<std::pair<std::string, std::string>>;

// FIXME: the engine has no bundle format yet; a downloaded bundle is kept as its bytes.
struct AssetBundle {
    std::string name;
    std::vector<uint8_t> bytes;
};

} // namespace app
