// Input scripts, parsed and then fed for a few frames.
#include "engine/input/InputScript.hpp"
#include "fuzz/FuzzInput.hpp"
#include "tests/support/HeadlessWorld.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pbfuzz::Quiet();
    auto script = engine::InputScript::Parse(pbfuzz::Text(data, size));
    if (!script) {
        return 0;
    }
    // Made for the first script that parses, then shared by every later input.
    static pbtest::HeadlessWorld* headless = new pbtest::HeadlessWorld();
    engine::Input& input = headless->world.GetService<engine::Input>();
    input.AddSource(&*script);
    for (int frame = 0; frame < 4 && !script->Finished(); ++frame) {
        headless->world.Step(0.5f);
    }
    // The script is a local while the world lives on, so its address must be taken out before
    // returning.
    input.RemoveSource(&*script);
    return 0;
}
