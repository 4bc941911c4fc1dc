// The camera events of a script.
#include "device/camera/CameraScript.hpp"
#include "fuzz/FuzzInput.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pbfuzz::Quiet();
    auto script = device::CameraScript::Parse(pbfuzz::Text(data, size));
    (void)script;
    return 0;
}
