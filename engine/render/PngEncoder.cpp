/*
 * Turns a texture into a complete PNG in memory and, on request, on disk. EncodePng filters the
 * rows into one buffer, compresses that buffer as a single zlib stream and wraps it in an IHDR,
 * one IDAT and an IEND chunk. WritePng encodes before it opens a file, so an encoding error leaves
 * the disk untouched. Failures come back as Error values with a short text.
 */
#include "engine/render/PngEncoder.hpp"

#include <libdeflate.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace engine {
namespace {

// Most significant byte first, the order PNG uses: 258 is stored as 0, 0, 1, 2.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// The length counts the data alone, while the checksum covers the type and the data; `start` is
// therefore taken after the length is written.
void Chunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size) {
    PutU32(out, static_cast<uint32_t>(size));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    uint32_t crc = libdeflate_crc32(0, out.data() + start, size + 4);
    PutU32(out, crc);
}

// Picks the neighbour (a left, b above, c above left) nearest to a + b - c; ties go to a, then b.
// With 10, 20 and 15 the estimate is 15, so c wins.
uint8_t Paeth(int a, int b, int c) {
    int p = a + b - c;
    int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Stores differences modulo 256 from the unfiltered neighbours: 3 after 5 gives 254, and a reader
// gets 3 back from 254 + 5. Neighbours left of the first pixel or above the first row (`prev`
// null) count as 0.
void FilterRow(PngFilter f, const uint8_t* row, const uint8_t* prev, size_t n, int bpp,
               uint8_t* out) {
    switch (f) {
    case PngFilter::None:
        std::copy(row, row + n, out);
        return;
    case PngFilter::Sub:
        for (size_t i = 0; i < n; ++i) {
            out[i] = static_cast<uint8_t>(row[i] - (i >= size_t(bpp) ? row[i - bpp] : 0));
        }
        return;
    case PngFilter::Up:
        for (size_t i = 0; i < n; ++i) {
            out[i] = static_cast<uint8_t>(row[i] - (prev ? prev[i] : 0));
        }
        return;
    case PngFilter::Average:
        for (size_t i = 0; i < n; ++i) {
            // Held as int so the sum keeps its ninth bit: 255 and 255 average to 255.
            int a = i >= size_t(bpp) ? row[i - bpp] : 0, b = prev ? prev[i] : 0;
            out[i] = static_cast<uint8_t>(row[i] - ((a + b) >> 1));
        }
        return;
    case PngFilter::Paeth:
        for (size_t i = 0; i < n; ++i) {
            int a = i >= size_t(bpp) ? row[i - bpp] : 0, b = prev ? prev[i] : 0;
            int c = prev && i >= size_t(bpp) ? prev[i - bpp] : 0;
            out[i] = static_cast<uint8_t>(row[i] - Paeth(a, b, c));
        }
        return;
    }
}

// Frees the compressor on each way out of EncodePng, the failing ones included.
struct CompressorDeleter {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

} // namespace

Result<std::vector<uint8_t>> EncodePng(const Texture& t, const PngOptions& options) {
    int bpp = t.Channels();
    if (t.width <= 0 || t.height <= 0 ||
        t.pixels.size() < t.Stride() * static_cast<size_t>(t.height)) {
        return Error{"cannot encode an empty or short image as PNG"};
    }
    size_t stride = t.Stride();
    // One extra byte per row holds the filter's number in front of the row's data.
    std::vector<uint8_t> filtered((stride + 1) * static_cast<size_t>(t.height));
    for (int y = 0; y < t.height; ++y) {
        uint8_t* out = filtered.data() + (stride + 1) * static_cast<size_t>(y);
        // The enum's values are PNG's own filter numbers, so they must not be renumbered.
        out[0] = static_cast<uint8_t>(options.filter);
        FilterRow(options.filter, t.Row(y), y > 0 ? t.Row(y - 1) : nullptr, stride, bpp, out + 1);
    }
    std::unique_ptr<libdeflate_compressor, CompressorDeleter> comp(
        libdeflate_alloc_compressor(std::clamp(options.level, 1, 12)));
    if (!comp) {
        return Error{"cannot start the PNG compressor"};
    }
    // The bound is the worst case for this input size, so incompressible pixels still fit.
    std::vector<uint8_t> zdata(libdeflate_zlib_compress_bound(comp.get(), filtered.size()));
    size_t zsize = libdeflate_zlib_compress(comp.get(), filtered.data(), filtered.size(),
                                            zdata.data(), zdata.size());
    if (zsize == 0) {
        return Error{"PNG compression failed"};
    }

    std::vector<uint8_t> png;
    // The framing takes 57 bytes (8 signature, 25 IHDR, 12 around IDAT, 12 IEND), so 64 avoids a
    // second allocation.
    png.reserve(zsize + 64);
    static constexpr uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    png.insert(png.end(), Signature, Signature + 8);
    std::vector<uint8_t> ihdr;
    PutU32(ihdr, static_cast<uint32_t>(t.width));
    PutU32(ihdr, static_cast<uint32_t>(t.height));
    ihdr.push_back(8);                                      // bit depth
    ihdr.push_back(t.format == PixelFormat::RGB24 ? 2 : 6); // RGB or RGBA
    ihdr.push_back(0);                                      // deflate
    ihdr.push_back(0);                                      // adaptive filtering
    ihdr.push_back(0);                                      // no interlace
    Chunk(png, "IHDR", ihdr.data(), ihdr.size());
    // `zsize` and not zdata.size(), which is the larger worst-case bound.
    Chunk(png, "IDAT", zdata.data(), zsize);
    Chunk(png, "IEND", nullptr, 0);
    return png;
}

Status WritePng(const Texture& texture, const std::string& path, const PngOptions& options) {
    auto png = EncodePng(texture, options);
    if (!png) {
        return Error{png.ErrorText()};
    }
    std::string temp = path + ".part";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        return Error{"cannot write " + path};
    }
    bool ok = std::fwrite(png->data(), 1, png->size(), f) == png->size();
    // fclose stands first so that it runs even after a short write; it also flushes, so a full
    // disk may show up only here.
    ok = std::fclose(f) == 0 && ok;
    std::error_code ec;
    if (ok) {
        std::filesystem::rename(temp, path, ec);
    }
    if (!ok || ec) {
        std::filesystem::remove(temp, ec);
        return Error{"cannot write " + path};
    }
    return Status::Success();
}

} // namespace engine
