/*
 * Builds the list of 37 pages once, on the first call, and returns that same vector from then on;
 * a page's number is its place in the list.
 */
#include "tools/book/BookPages.hpp"

#include <cstdio>

namespace book {

namespace {

std::string Numbered(const char* prefix, int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s%02d", prefix, n);
    return buf;
}

std::vector<PageInfo> MakePages() {
    std::vector<PageInfo> pages;
    pages.push_back({"ARmerker0", "pack1", 0});
    pages.push_back({"game_sound", "pack1", 0});
    for (int i = 1; i <= 17; ++i) {
        // The prefix brings a zero of its own: 1 gives "marker001", 17 gives "marker017".
        pages.push_back({Numbered("marker0", i), "pack1", 0});
    }
    for (int j = 1; j <= 18; ++j) {
        pages.push_back({Numbered("Brightmoor_markers_", j), "pack2", 0});
    }
    for (size_t i = 0; i < pages.size(); ++i) {
        pages[i].number = static_cast<int>(i) + 1;
    }
    return pages;
}

} // namespace

const std::vector<PageInfo>& BookPages() {
    static const std::vector<PageInfo> pages = MakePages();
    return pages;
}

} // namespace book
