#pragma once
// What every harness shares: the libFuzzer entry point it defines, and a quiet log.
#include "engine/base/PlatformLog.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace pbfuzz {

inline std::string_view Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// NOTE: the readers log every refusal; a fuzzer calls them millions of times.
inline void Quiet() {
    static const bool once = [] {
        engine::PlatformLog::SetConsole(false);
        return true;
    }();
    (void)once;
}

} // namespace pbfuzz
