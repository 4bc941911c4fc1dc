// Loads every object template under <assets>/Resources and reports the ones that fail, one line
// each; exits 1 when any failed. A .json file is taken for a template when it sits under
// Prefabs/ or its top level has "components" or "children" (other .json files are text).
#include "app/RegisterTypes.hpp"
#include "device/RegisterTypes.hpp"
#include "engine/RegisterTypes.hpp"
#include "engine/assets/Assets.hpp"
#include "engine/base/PlatformLog.hpp"
#include "engine/scene/World.hpp"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool LooksLikeTemplate(const fs::path& relative, const fs::path& file) {
    if (*relative.begin() == "Prefabs") {
        return true;
    }
    auto text = engine::ReadTextFile(file);
    if (!text) {
        return true; // let the load report it
    }
    auto j = nlohmann::json::parse(*text, nullptr, false);
    return j.is_discarded() ||
           (j.is_object() && (j.contains("components") || j.contains("children")));
}

// Resource paths (no extension) of the templates under `resources`, sorted.
std::vector<std::string> FindTemplates(const fs::path& resources) {
    std::vector<std::string> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(resources, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::path& file = it->path();
        std::string name = file.filename().string();
        if (!it->is_regular_file() || file.extension() != ".json" ||
            name.ends_with(".sprite.json")) {
            continue;
        }
        fs::path relative = file.lexically_relative(resources);
        if (LooksLikeTemplate(relative, file)) {
            found.push_back(relative.replace_extension().generic_string());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Checks that the object templates under <assets>/Resources load"};
    std::string root;
    std::vector<std::string> paths;
    bool quiet = false;
    cli.add_option("--root", root, "Assets folder (default: $PB_ASSETS, else the source tree's)");
    cli.add_option("paths", paths, "Resource paths to check (default: every template)");
    cli.add_flag("-q,--quiet", quiet, "Print failures only");
    CLI11_PARSE(cli, argc, argv);

    engine::PlatformLog::SetConsole(false);
    engine::RegisterTypes();
    device::RegisterTypes();
    app::RegisterTypes();
    // NOTE: a checker keeps the temporary folders and empty configuration a world starts with,
    // so loading templates reads and writes none of the user's things.
    engine::World world;
    auto& assets = world.GetService<engine::Assets>();
    if (!root.empty()) {
        assets.SetRoot(root);
    }
    if (paths.empty()) {
        paths = FindTemplates(assets.Root() / "Resources");
    }
    int failed = 0;
    for (const std::string& path : paths) {
        auto loaded = assets.LoadTemplate(path);
        if (!loaded) {
            ++failed;
            std::cout << "FAIL " << path << ": " << loaded.ErrorText() << "\n";
        } else if (!quiet) {
            std::cout << "ok   " << path << "\n";
        }
        // NOTE: one template at a time, so a broken one cannot hide behind a cached one.
        assets.UnloadUnused();
    }
    std::cout << paths.size() << " templates checked, " << failed << " failed\n";
    return failed == 0 ? 0 : 1;
}
