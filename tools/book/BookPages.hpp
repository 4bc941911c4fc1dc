#pragma once
// The pages of the printed book: their target names, the folder each image sits in, and their
// printed page numbers. The order is the order the targets are created in.
#include <string>
#include <vector>

namespace book {

struct PageInfo {
    std::string name;   // target name, also the image's file name without extension
    std::string folder; // "pack1" or "pack2"
    int number = 0;     // printed page number, 1-based
};

const std::vector<PageInfo>& BookPages();

} // namespace book
