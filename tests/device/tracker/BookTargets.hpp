#pragma once
// The 37 bundled pages, in the order the target set creates them, and their target files loaded
// from the shipped folder; shared by the tracker tests and the tracker benchmark.
#include "device/tracker/ImageTarget.hpp"
#include "device/tracker/ImageTracker.hpp"

#include <opencv2/core.hpp>

#include <memory>
#include <string>
#include <vector>

namespace pbtest {

struct BookPage {
    std::string name;
    std::string pack;
    std::string TargetPath() const { return pack + "/" + name + ".etd"; }
    std::string PicturePath() const {
        return std::string(PB_SOURCE_DIR) + "/assets/book/" + pack + "/" + name + ".png";
    }
};

inline std::vector<BookPage> BookPages() {
    std::vector<BookPage> pages{{"ARmerker0", "pack1"}, {"game_sound", "pack1"}};
    for (int i = 1; i <= 17; ++i) {
        pages.push_back({cv::format("marker%03d", i), "pack1"});
    }
    for (int i = 1; i <= 18; ++i) {
        pages.push_back({cv::format("Brightmoor_markers_%02d", i), "pack2"});
    }
    return pages;
}

// One target per bundled page with its shipped data source set (not yet loaded).
inline std::vector<std::unique_ptr<device::ImageTarget>> BookTargets() {
    std::vector<std::unique_ptr<device::ImageTarget>> targets;
    for (const BookPage& p : BookPages()) {
        auto t = std::make_unique<device::ImageTarget>();
        t->SetDataSource(device::TargetPathKind::StreamingAssets, p.TargetPath());
        targets.push_back(std::move(t));
    }
    return targets;
}

// A tracker with every bundled target attached (the targets go first, detaching themselves).
struct AttachedBook {
    AttachedBook() : targets(BookTargets()) {
        for (auto& t : targets) {
            tracker.Attach(*t);
        }
    }
    // Stopping loses every page, so each test starts with nothing tracked.
    void Restart() {
        tracker.Stop();
        tracker.Start();
    }
    device::ImageTarget* Target(const std::string& name) const {
        for (const auto& t : targets) {
            if (t->Name() == name) {
                return t.get();
            }
        }
        return nullptr;
    }
    std::vector<std::string> Tracked() const {
        std::vector<std::string> names;
        for (const auto& t : targets) {
            if (t->IsTracked()) {
                names.push_back(t->Name());
            }
        }
        return names;
    }

    device::ImageTracker tracker;
    std::vector<std::unique_ptr<device::ImageTarget>> targets;
};

} // namespace pbtest
