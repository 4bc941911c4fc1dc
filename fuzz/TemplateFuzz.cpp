// Object templates, loaded through the asset service from a folder of their own and
// instantiated when they load.
#include "engine/RegisterTypes.hpp"
#include "engine/assets/Assets.hpp"
#include "engine/assets/ObjectTemplate.hpp"
#include "fuzz/FuzzInput.hpp"
#include "tests/support/HeadlessWorld.hpp"
#include "tests/support/TempFolder.hpp"

#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pbfuzz::Quiet();
    // Type registration and the folder are set up once per process and shared by all inputs.
    static pbtest::TempFolder* folder = [] {
        engine::RegisterTypes();
        auto* f = new pbtest::TempFolder();
        std::filesystem::create_directories(f->Path() / "Resources");
        return f;
    }();
    // A new world for each input keeps the objects of one template away from the next.
    pbtest::HeadlessWorld headless;
    auto& assets = headless.world.GetService<engine::Assets>();
    assets.SetRoot(folder->Path());
    // The temporary stream closes at the end of this statement, so the file is complete before
    // LoadTemplate reads it.
    std::ofstream(folder->Path() / "Resources" / "Fuzz.json", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    auto loaded = assets.LoadTemplate("Fuzz");
    if (loaded) {
        (void)engine::Instantiate(headless.world, **loaded);
        // Runs the world for a step with the new objects in it.
        headless.Step();
    }
    return 0;
}
