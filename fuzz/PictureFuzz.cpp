// Pictures (PNG and JPEG) as the asset loader and the picture-folder camera decode them.
#include "engine/assets/JpegReader.hpp"
#include "engine/assets/PngReader.hpp"
#include "fuzz/FuzzInput.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pbfuzz::Quiet();
    auto picture = engine::DecodeImage(data, size);
    auto png = engine::DecodePng(data, size);
    (void)picture;
    (void)png;
    return 0;
}
