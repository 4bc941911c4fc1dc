#include "device/tracker/TargetData.hpp"

#include "engine/base/OutsideFile.hpp"

#include <png.h>

#include <array>
#include <cstring>
#include <fstream>

namespace device {

namespace {

constexpr std::array<uint8_t, 4> Magic{'P', 'B', 'E', 'T'};
constexpr size_t HeaderSize = 4 + 4 + 8 + 4;
constexpr size_t DescriptorBytes = 32;
// NOTE: generous bounds that no real page reaches; they stop a damaged length from asking for
// gigabytes before the checksum has been compared.
constexpr uint32_t MaxNameLength = 256;
constexpr uint32_t MaxSide = 8192;
constexpr uint32_t MaxFeatures = 200000;

class Writer {
  public:
    void U8(uint8_t v) { bytes.push_back(v); }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        }
    }
    void U64(uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        }
    }
    void F32(float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        U32(v);
    }
    void Raw(const uint8_t* p, size_t n) { bytes.insert(bytes.end(), p, p + n); }

    std::vector<uint8_t> bytes;
};

class Reader {
  public:
    Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
    bool Ok() const { return ok_; }
    size_t Left() const { return n_ - at_; }
    uint8_t U8() { return Take(1) ? p_[at_ - 1] : 0; }
    uint32_t U32() {
        if (!Take(4)) {
            return 0;
        }
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            v |= static_cast<uint32_t>(p_[at_ - 4 + i]) << (8 * i);
        }
        return v;
    }
    uint64_t U64() {
        uint64_t lo = U32();
        uint64_t hi = U32();
        return lo | (hi << 32);
    }
    float F32() {
        uint32_t v = U32();
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    }
    const uint8_t* Raw(size_t n) { return Take(n) ? p_ + at_ - n : nullptr; }

  private:
    bool Take(size_t n) {
        if (!ok_ || n > n_ - at_) {
            ok_ = false;
            return false;
        }
        at_ += n;
        return true;
    }
    const uint8_t* p_;
    size_t n_;
    size_t at_ = 0;
    bool ok_ = true;
};

// NOTE: the reference image is stored as a grey PNG, written and read with libpng directly so the
// tracker does not pull in every image and video codec.
std::vector<uint8_t> EncodeGreyPng(const cv::Mat& grey) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(grey.cols);
    image.height = static_cast<png_uint_32>(grey.rows);
    image.format = PNG_FORMAT_GRAY;
    auto stride = static_cast<png_int_32>(grey.step[0]);
    png_alloc_size_t size = 0;
    std::vector<uint8_t> png;
    if (grey.empty() || grey.type() != CV_8UC1 ||
        !png_image_write_to_memory(&image, nullptr, &size, 0, grey.data, stride, nullptr)) {
        return png;
    }
    png.resize(size);
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, grey.data, stride, nullptr)) {
        png.clear();
    }
    png.resize(size);
    return png;
}

cv::Mat DecodeGreyPng(const uint8_t* data, size_t size, uint32_t width, uint32_t height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        return {};
    }
    if (image.width != width || image.height != height) {
        png_image_free(&image);
        return {};
    }
    image.format = PNG_FORMAT_GRAY;
    cv::Mat grey(static_cast<int>(height), static_cast<int>(width), CV_8UC1);
    if (!png_image_finish_read(&image, nullptr, grey.data, static_cast<png_int_32>(grey.step[0]),
                               nullptr)) {
        png_image_free(&image);
        return {};
    }
    return grey;
}

std::vector<uint8_t> EncodePayload(const TargetData& data) {
    Writer w;
    w.U32(static_cast<uint32_t>(data.name.size()));
    w.Raw(reinterpret_cast<const uint8_t*>(data.name.data()), data.name.size());
    w.F32(data.physicalWidth);
    w.U32(static_cast<uint32_t>(data.image.cols));
    w.U32(static_cast<uint32_t>(data.image.rows));
    std::vector<uint8_t> png = EncodeGreyPng(data.image);
    w.U32(static_cast<uint32_t>(png.size()));
    w.Raw(png.data(), png.size());
    w.U32(static_cast<uint32_t>(data.keypoints.size()));
    for (size_t i = 0; i < data.keypoints.size(); ++i) {
        const cv::KeyPoint& k = data.keypoints[i];
        w.F32(k.pt.x);
        w.F32(k.pt.y);
        w.F32(k.size);
        w.F32(k.angle);
        w.F32(k.response);
        w.U32(static_cast<uint32_t>(k.octave));
        w.U8(i < data.views.size() ? data.views[i] : 0);
        w.Raw(data.descriptors.ptr<uint8_t>(static_cast<int>(i)), DescriptorBytes);
    }
    return std::move(w.bytes);
}

engine::Result<TargetData> DecodePayload(Reader& r) {
    TargetData data;
    uint32_t nameLength = r.U32();
    if (!r.Ok() || nameLength == 0 || nameLength > MaxNameLength) {
        return engine::Error{"bad name length"};
    }
    const uint8_t* name = r.Raw(nameLength);
    if (name == nullptr) {
        return engine::Error{"truncated name"};
    }
    data.name.assign(reinterpret_cast<const char*>(name), nameLength);
    data.physicalWidth = r.F32();
    uint32_t width = r.U32();
    uint32_t height = r.U32();
    uint32_t pngSize = r.U32();
    if (!r.Ok() || !(data.physicalWidth > 0) || width == 0 || height == 0 || width > MaxSide ||
        height > MaxSide || pngSize > r.Left()) {
        return engine::Error{"bad header fields"};
    }
    const uint8_t* png = r.Raw(pngSize);
    data.image = DecodeGreyPng(png, pngSize, width, height);
    if (data.image.empty() || data.image.cols != static_cast<int>(width) ||
        data.image.rows != static_cast<int>(height)) {
        return engine::Error{"bad reference image"};
    }
    uint32_t count = r.U32();
    constexpr size_t FeatureBytes = 6 * 4 + 1 + DescriptorBytes;
    if (!r.Ok() || count > MaxFeatures || count * FeatureBytes != r.Left()) {
        return engine::Error{"bad feature count"};
    }
    data.keypoints.resize(count);
    data.views.resize(count);
    data.descriptors.create(static_cast<int>(count), DescriptorBytes, CV_8U);
    for (uint32_t i = 0; i < count; ++i) {
        cv::KeyPoint& k = data.keypoints[i];
        k.pt.x = r.F32();
        k.pt.y = r.F32();
        k.size = r.F32();
        k.angle = r.F32();
        k.response = r.F32();
        k.octave = static_cast<int>(r.U32());
        data.views[i] = r.U8();
        std::memcpy(data.descriptors.ptr<uint8_t>(static_cast<int>(i)), r.Raw(DescriptorBytes),
                    DescriptorBytes);
        if (!(k.pt.x >= 0 && k.pt.y >= 0 && k.pt.x < width && k.pt.y < height)) {
            return engine::Error{"feature outside the reference image"};
        }
    }
    return data;
}

} // namespace

int TargetData::FrontalCount() const {
    int n = 0;
    while (n < static_cast<int>(views.size()) && views[n] == 0) {
        ++n;
    }
    return n;
}

int TargetData::RecognitionCount() const {
    int n = 0;
    while (n < static_cast<int>(views.size()) && !(views[n] & LayoutFlag)) {
        ++n;
    }
    return n;
}

uint32_t Crc32(const uint8_t* data, size_t size) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}

namespace TargetFile {

std::vector<uint8_t> Encode(const TargetData& data) {
    std::vector<uint8_t> payload = EncodePayload(data);
    Writer w;
    w.Raw(Magic.data(), Magic.size());
    w.U32(TargetData::Version);
    w.U64(payload.size());
    w.U32(Crc32(payload.data(), payload.size()));
    w.Raw(payload.data(), payload.size());
    return std::move(w.bytes);
}

engine::Result<TargetData> Decode(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < HeaderSize || std::memcmp(bytes.data(), Magic.data(), Magic.size()) != 0) {
        return engine::Error{"not a target data file"};
    }
    Reader header(bytes.data() + 4, HeaderSize - 4);
    uint32_t version = header.U32();
    uint64_t size = header.U64();
    uint32_t crc = header.U32();
    if (version != TargetData::Version) {
        return engine::Error{"unsupported version " + std::to_string(version)};
    }
    if (size != bytes.size() - HeaderSize) {
        return engine::Error{"truncated or oversized file"};
    }
    const uint8_t* payload = bytes.data() + HeaderSize;
    if (Crc32(payload, size) != crc) {
        return engine::Error{"checksum mismatch"};
    }
    Reader r(payload, size);
    try {
        return DecodePayload(r);
    } catch (const cv::Exception& e) {
        return engine::Error{std::string("bad reference image: ") + e.what()};
    }
}

engine::Status Save(const TargetData& data, const std::filesystem::path& path) {
    std::vector<uint8_t> bytes = Encode(data);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        return engine::Error{"cannot write " + path.string()};
    }
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        return engine::Error{"cannot write " + path.string()};
    }
    return engine::Status::Success();
}

engine::Result<TargetData> Load(const std::filesystem::path& path) {
    auto read = engine::ReadOutsideFile(path, engine::FileKinds::Target);
    if (!read) {
        return engine::Error{read.ErrorText()};
    }
    std::vector<uint8_t> bytes(read->begin(), read->end());
    engine::Result<TargetData> data = Decode(bytes);
    if (!data) {
        return engine::Error{path.string() + ": " + data.ErrorText()};
    }
    return data;
}

} // namespace TargetFile

} // namespace device
