// Target files (.etd).
#include "device/tracker/TargetData.hpp"
#include "fuzz/FuzzInput.hpp"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pbfuzz::Quiet();
    // Decode is handed a vector, so the raw input is copied into one first.
    std::vector<uint8_t> bytes(data, data + size);
    auto target = device::TargetFile::Decode(bytes);
    (void)target;
    return 0;
}
