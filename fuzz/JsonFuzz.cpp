// The JSON reader every other reader starts from.
#include "engine/base/JsonText.hpp"
#include "fuzz/FuzzInput.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pbfuzz::Quiet();
    auto doc = engine::ParseJson(pbfuzz::Text(data, size), "fuzz");
    if (doc) {
        (void)doc->dump();
    }
    auto ordered = engine::ParseOrderedJson(pbfuzz::Text(data, size), "fuzz");
    return 0;
}
