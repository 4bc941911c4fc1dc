// The configuration file.
#include "engine/platform/Config.hpp"
#include "fuzz/FuzzInput.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pbfuzz::Quiet();
    engine::Config config;
    // The lookup runs only once the text has loaded, so it works on the fuzzed entries.
    if (config.LoadText(pbfuzz::Text(data, size), "fuzz")) {
        (void)config.GetString("email.apiToken");
    }
    return 0;
}
