#pragma once
// Drawing-library surfaces made from textures, kept while the texture lives and remade when
// its version changes.
#include "engine/assets/Texture.hpp"

#include <cairo.h>

#include <memory>
#include <unordered_map>

namespace engine {

class SurfaceCache {
  public:
    SurfaceCache() = default;
    ~SurfaceCache();
    SurfaceCache(const SurfaceCache&) = delete;
    SurfaceCache& operator=(const SurfaceCache&) = delete;

    // The texture as a surface (ARGB32 premultiplied, or RGB24 for RGB textures); null when empty.
    cairo_surface_t* Get(const std::shared_ptr<Texture>& texture);
    // Drops surfaces of textures that are gone.
    void Prune();

    // Copies texture pixels into a surface of the same size.
    static cairo_surface_t* Convert(const Texture& texture);
    static void Fill(cairo_surface_t* surface, const Texture& texture);

  private:
    struct Entry {
        std::weak_ptr<Texture> texture;
        uint64_t version;
        cairo_surface_t* surface;
    };
    std::unordered_map<const Texture*, Entry> entries_;
};

} // namespace engine
