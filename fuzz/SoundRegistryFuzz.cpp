// The sound registry: sound keys to clip paths, as screens look them up.
#include "app/sound/SFXManager.hpp"
#include "fuzz/FuzzInput.hpp"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pbfuzz::Quiet();
    // NOTE: no world, so nothing is played; what is read and looked up is the registry's.
    app::SFXManager sounds;
    sounds.ReadRegistry(pbfuzz::Text(data, size));
    std::vector<std::string> keys;
    for (const auto& [key, value] : sounds.jClass.items()) {
        keys.push_back(key);
    }
    for (const std::string& key : keys) {
        (void)sounds.GetValue(key);
    }
    (void)sounds.GetValue("ButtonClick");
    return 0;
}
