// Animator controllers.
#include "engine/anim/AnimatorController.hpp"
#include "fuzz/FuzzInput.hpp"

// Whatever ParseText gives back is dropped, since only a crash while parsing counts as a failure.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pbfuzz::Quiet();
    auto controller = engine::AnimatorController::ParseText(pbfuzz::Text(data, size));
    (void)controller;
    return 0;
}
