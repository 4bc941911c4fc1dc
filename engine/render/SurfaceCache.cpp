/*
 * Turns textures into cairo image surfaces and keeps them for reuse, one per texture address. Get
 * looks an entry up, refills or remakes its surface when the texture's version has moved on, and
 * otherwise hands back the stored one. The cache owns its surfaces, so callers borrow the pointer
 * and must not destroy it. Entries hold textures weakly: the cache does not keep a texture alive,
 * and Prune frees what dead ones left behind.
 */
#include "engine/render/SurfaceCache.hpp"

namespace engine {

SurfaceCache::~SurfaceCache() {
    for (auto& [k, e] : entries_) {
        cairo_surface_destroy(e.surface);
    }
}

// An empty texture gives null, which Get stores like any other result; cairo_surface_destroy
// ignores null, so cleanup needs no special case.
cairo_surface_t* SurfaceCache::Convert(const Texture& t) {
    if (t.width <= 0 || t.height <= 0) {
        return nullptr;
    }
    cairo_format_t f = t.format == PixelFormat::RGB24 ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
    cairo_surface_t* s = cairo_image_surface_create(f, t.width, t.height);
    Fill(s, t);
    return s;
}

void SurfaceCache::Fill(cairo_surface_t* s, const Texture& t) {
    cairo_surface_flush(s);
    uint8_t* base = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    int w = std::min(t.width, cairo_image_surface_get_width(s));
    int h = std::min(t.height, cairo_image_surface_get_height(s));
    bool rgb = t.format == PixelFormat::RGB24;
    // A pixel buffer shorter than its stated size is not read at all; the surface keeps what it
    // held.
    if (t.pixels.size() < t.Stride() * static_cast<size_t>(t.height)) {
        return;
    }
    for (int y = 0; y < h; ++y) {
        const uint8_t* in = t.Row(y);
        auto* out = reinterpret_cast<uint32_t*>(base + static_cast<ptrdiff_t>(stride) * y);
        if (rgb) {
            for (int x = 0; x < w; ++x, in += 3) {
                out[x] = 0xFF000000u | (uint32_t(in[0]) << 16) | (uint32_t(in[1]) << 8) | in[2];
            }
        } else {
            for (int x = 0; x < w; ++x, in += 4) {
                uint32_t a = in[3];
                // Cairo expects colour already multiplied by alpha. Adding 127 rounds to nearest:
                // c = 200 with a = 128 gives 25727 / 255 = 100.
                auto pm = [a](uint32_t c) { return (c * a + 127) / 255; };
                out[x] = (a << 24) | (pm(in[0]) << 16) | (pm(in[1]) << 8) | pm(in[2]);
            }
        }
    }
    cairo_surface_mark_dirty(s);
}

cairo_surface_t* SurfaceCache::Get(const std::shared_ptr<Texture>& texture) {
    if (!texture) {
        return nullptr;
    }
    auto it = entries_.find(texture.get());
    if (it != entries_.end()) {
        Entry& e = it->second;
        if (e.texture.lock() == texture) {
            if (e.version != texture->version) {
                cairo_format_t want = texture->format == PixelFormat::RGB24 ? CAIRO_FORMAT_RGB24
                                                                            : CAIRO_FORMAT_ARGB32;
                // With size and format unchanged the pixels are rewritten in place, so the surface
                // pointer handed out earlier stays valid.
                if (e.surface && cairo_image_surface_get_width(e.surface) == texture->width &&
                    cairo_image_surface_get_height(e.surface) == texture->height &&
                    cairo_image_surface_get_format(e.surface) == want) {
                    Fill(e.surface, *texture);
                } else {
                    cairo_surface_destroy(e.surface);
                    e.surface = Convert(*texture);
                }
                e.version = texture->version;
            }
            return e.surface;
        }
        // The key is a bare address, which a new texture can take over after the old one died; the
        // weak pointer tells them apart, and the stale surface goes.
        cairo_surface_destroy(e.surface);
        entries_.erase(it);
    }
    cairo_surface_t* s = Convert(*texture);
    entries_[texture.get()] = {texture, texture->version, s};
    return s;
}

void SurfaceCache::Prune() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.texture.expired()) {
            cairo_surface_destroy(it->second.surface);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace engine
