/*
 * Writes target data to a checksummed binary file and reads it back mostly in place. One layout
 * function derives the section offsets from the header counts for both directions, so writer and
 * reader agree on them. Loading maps the file, checks header, checksum and sizes, and copies out
 * name, keypoints and views, while descriptors, patch and PNG stay pointers into the mapping, kept
 * alive by a shared owner inside the target. The reference picture is decoded only when first
 * asked for. Encoding reuses the stored PNG if there is one.
 */
#include "device/tracker/TargetData.hpp"

#include "engine/base/PlatformLog.hpp"

#include <opencv2/imgproc.hpp>
#include <png.h>
#include <zlib.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>

namespace device {

// Reads and writes the private parts of TargetData for the file functions.
struct TargetFileAccess {
    // png must point into the memory that storage owns; the two are set together so the pointer
    // cannot outlive its bytes.
    static void Attach(TargetData& data, std::shared_ptr<const void> storage, const uint8_t* png,
                       size_t pngSize) {
        data.storage_ = std::move(storage);
        data.png_ = png;
        data.pngSize_ = pngSize;
    }
    static std::pair<const uint8_t*, size_t> Png(const TargetData& data) {
        return {data.png_, data.pngSize_};
    }
};

namespace {

// Version 2 layout, little-endian. A 64-byte header, then the sections, each starting at a
// multiple of 64 bytes (zero padding between them):
//   name (bytes), keypoints (x, y, size, angle, response as f32, octave as i32: 24 bytes each),
//   views (1 byte each), descriptors (32 bytes each), patch (PatchWidth x patchHeight bytes),
//   the reference picture as a grey PNG.
// The checksum (CRC-32) covers everything after its own field, the rest of the header included.
constexpr std::array<uint8_t, 4> Magic{'P', 'B', 'E', 'T'};
constexpr size_t HeaderSize = 64;
// 4 + 4 + 8 + 4 bytes. The checksum field itself sits at 16 to 19, so the sum starts at byte 20.
constexpr size_t ChecksumEnd = 20; // magic, version, payload size, checksum
constexpr size_t SectionAlign = 64;
constexpr size_t KeypointBytes = 24;
constexpr size_t DescriptorBytes = 32;
// NOTE: generous bounds that no real page reaches; they stop a damaged count from asking for
// gigabytes before the checksum has been compared.
constexpr uint32_t MaxNameLength = 256;
constexpr uint32_t MaxSide = 8192;
constexpr uint32_t MaxFeatures = 200000;
constexpr uint64_t MaxFileSize = uint64_t{64} << 20;

// Offsets are not part of the header; LayOut derives them from these counts. Encode fills only the
// fields LayOut needs and writes the rest straight into the bytes.
struct Header {
    uint32_t version = 0;
    uint64_t payloadSize = 0;
    uint32_t checksum = 0;
    uint32_t nameLength = 0;
    uint32_t featureCount = 0;
    uint32_t width = 0, height = 0;
    uint32_t patchHeight = 0;
    uint32_t pngSize = 0;
    float physicalWidth = 0;
};

struct Layout {
    size_t name, keypoints, views, descriptors, patch, png, end;
};

// Rounds up to the next multiple of 64: 64 stays 64, 65 becomes 128.
size_t AlignUp(size_t n) {
    return (n + SectionAlign - 1) / SectionAlign * SectionAlign;
}

// Example: a 5-byte name and 10 features put the name at 64, keypoints at 128 (from 69), views at
// 384 (from 368), descriptors at 448 (from 394) and the patch at 768. The end is not rounded, so
// the file stops with the last PNG byte.
Layout LayOut(const Header& h) {
    Layout l{};
    l.name = HeaderSize;
    l.keypoints = AlignUp(l.name + h.nameLength);
    l.views = AlignUp(l.keypoints + size_t(h.featureCount) * KeypointBytes);
    l.descriptors = AlignUp(l.views + h.featureCount);
    l.patch = AlignUp(l.descriptors + size_t(h.featureCount) * DescriptorBytes);
    l.png = AlignUp(l.patch + size_t(TargetData::PatchWidth) * h.patchHeight);
    l.end = l.png + h.pngSize;
    return l;
}

// SetImage sizes the patch with this and DecodeBytes demands the same result from the stored size,
// so a change in the rounding would make existing files unreadable. The width must not be zero.
int PatchHeight(cv::Size size) {
    return std::max(1, static_cast<int>(
                           std::lround(double(TargetData::PatchWidth) * size.height / size.width)));
}

// Writes the low byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<uint8_t>(v >> (8 * i));
    }
}
// Each byte is widened to unsigned before the shift; as a plain int, a top byte of 0x80 or more
// would be shifted into the sign bit.
uint32_t Get32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
// Stores the float's bit pattern, so a value comes back exactly as it was.
void PutF32(uint8_t* p, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    Put32(p, v);
}
float GetF32(const uint8_t* p) {
    const uint32_t v = Get32(p);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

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
    // Anything but a non-empty 8-bit single-channel picture gives an empty result. The call with
    // null memory writes nothing and only reports the size needed for the buffer.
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

cv::Mat DecodeGreyPng(const uint8_t* data, size_t size, cv::Size expected) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (data == nullptr || !png_image_begin_read_from_memory(&image, data, size)) {
        return {};
    }
    // The pixel buffer below is sized from expected, not from the PNG, so a picture of other
    // dimensions must be refused before it is read. Leaving early means releasing libpng's read
    // state by hand.
    if (image.width != static_cast<png_uint_32>(expected.width) ||
        image.height != static_cast<png_uint_32>(expected.height)) {
        png_image_free(&image);
        return {};
    }
    // Set after the header has been read, because that step fills in the file's own format; this
    // one asks for conversion to 8-bit grey.
    image.format = PNG_FORMAT_GRAY;
    cv::Mat grey(expected, CV_8UC1);
    if (!png_image_finish_read(&image, nullptr, grey.data, static_cast<png_int_32>(grey.step[0]),
                               nullptr)) {
        png_image_free(&image);
        return {};
    }
    return grey;
}

// Reads up to byte 52, so the caller must have checked for a full header first. The 64-bit payload
// size is stored as two 32-bit halves, the low one first.
Header ReadHeader(const uint8_t* p) {
    Header h;
    h.version = Get32(p + 4);
    h.payloadSize = uint64_t{Get32(p + 8)} | uint64_t{Get32(p + 12)} << 32;
    h.checksum = Get32(p + 16);
    h.nameLength = Get32(p + 24);
    h.featureCount = Get32(p + 28);
    h.width = Get32(p + 32);
    h.height = Get32(p + 36);
    h.patchHeight = Get32(p + 40);
    h.pngSize = Get32(p + 44);
    h.physicalWidth = GetF32(p + 48);
    return h;
}

// Checks and reads a whole file held in `storage` (bytes..bytes+size).
engine::Result<TargetData> DecodeBytes(const uint8_t* bytes, size_t size,
                                       std::shared_ptr<const void> storage) {
    // The length is tested first, so the magic and version reads stay inside the bytes, and an
    // empty input ends here.
    if (size < ChecksumEnd || std::memcmp(bytes, Magic.data(), Magic.size()) != 0) {
        return engine::Error{"not a target data file"};
    }
    const uint32_t version = Get32(bytes + 4);
    // Comes before the remaining header checks, so a file of another version is reported as such
    // and not as damaged.
    if (version != TargetData::Version) {
        return engine::Error{"target file version " + std::to_string(version) +
                             " cannot be read (this build reads version " +
                             std::to_string(TargetData::Version) +
                             "); compile the page again with pb_targetc"};
    }
    if (size < HeaderSize) {
        return engine::Error{"truncated header"};
    }
    const Header h = ReadHeader(bytes);
    if (h.payloadSize != size - HeaderSize) {
        return engine::Error{"truncated or oversized file"};
    }
    // Covers the padding and the later header fields too, so a changed byte anywhere after the
    // field is noticed before the counts are used.
    if (Crc32(bytes + ChecksumEnd, size - ChecksumEnd) != h.checksum) {
        return engine::Error{"checksum mismatch"};
    }
    // A matching checksum only shows that the bytes are as written, so the values still need their
    // limits. The negated comparison also refuses a NaN width, which is not greater than zero.
    if (h.nameLength == 0 || h.nameLength > MaxNameLength || h.width == 0 || h.height == 0 ||
        h.width > MaxSide || h.height > MaxSide || h.featureCount > MaxFeatures ||
        !(h.physicalWidth > 0) || !std::isfinite(h.physicalWidth)) {
        return engine::Error{"bad header fields"};
    }
    TargetData data;
    data.size = cv::Size(static_cast<int>(h.width), static_cast<int>(h.height));
    if (h.patchHeight != static_cast<uint32_t>(PatchHeight(data.size))) {
        return engine::Error{"bad patch size"};
    }
    const Layout l = LayOut(h);
    // The sections follow one another up to l.end, so this ties the offsets used below to the
    // bytes really held.
    if (l.end != size) {
        return engine::Error{"sections do not fill the file"};
    }
    data.name.assign(reinterpret_cast<const char*>(bytes + l.name), h.nameLength);
    data.physicalWidth = h.physicalWidth;
    const int count = static_cast<int>(h.featureCount);
    data.keypoints.resize(h.featureCount);
    for (int i = 0; i < count; ++i) {
        const uint8_t* k = bytes + l.keypoints + size_t(i) * KeypointBytes;
        cv::KeyPoint& kp = data.keypoints[i];
        kp.pt = {GetF32(k), GetF32(k + 4)};
        kp.size = GetF32(k + 8);
        kp.angle = GetF32(k + 12);
        kp.response = GetF32(k + 16);
        kp.octave = static_cast<int32_t>(Get32(k + 20));
        // Written as a negation so that NaN coordinates fail as well. Code that sorts features
        // into page cells relies on points lying inside the picture.
        if (!(kp.pt.x >= 0 && kp.pt.y >= 0 && kp.pt.x < data.size.width &&
              kp.pt.y < data.size.height)) {
            return engine::Error{"feature outside the reference image"};
        }
    }
    data.views.assign(bytes + l.views, bytes + l.views + h.featureCount);
    // NOTE: read in place; the storage outlives every copy of the data.
    data.descriptors = count > 0 ? cv::Mat(count, static_cast<int>(DescriptorBytes), CV_8U,
                                           const_cast<uint8_t*>(bytes + l.descriptors))
                                 : cv::Mat(0, static_cast<int>(DescriptorBytes), CV_8U);
    // Like the descriptors, this only points into the storage, which Load maps read-only. To
    // change the contents, give the Mat new memory instead of writing through it.
    data.patch = cv::Mat(static_cast<int>(h.patchHeight), TargetData::PatchWidth, CV_8U,
                         const_cast<uint8_t*>(bytes + l.patch));
    // Hands over the owner of the bytes; on the error returns above it is released instead. The
    // PNG is not decoded here, so a broken picture shows only in Image().
    TargetFileAccess::Attach(data, std::move(storage), bytes + l.png, h.pngSize);
    return data;
}

} // namespace

// Counts the leading run of zero views, not all of them: 0, 0, 1, 0 gives 2. Face-on features must
// therefore come first.
int TargetData::FrontalCount() const {
    int n = 0;
    while (n < static_cast<int>(views.size()) && views[n] == 0) {
        ++n;
    }
    return n;
}

// Stops at the first flagged feature, whatever follows it, so flagged ones must stand at the end,
// as DropSharedFeatures leaves them.
int TargetData::RecognitionCount() const {
    int n = 0;
    while (n < static_cast<int>(views.size()) && !(views[n] & LayoutFlag)) {
        ++n;
    }
    return n;
}

// Decodes on the first call and keeps the result. pictureTried_ makes a failed decode happen and
// be logged once; later calls return the empty picture at once.
const cv::Mat& TargetData::Image() const {
    if (image_.empty() && png_ != nullptr && !pictureTried_) {
        pictureTried_ = true;
        image_ = DecodeGreyPng(png_, pngSize_, size);
        if (image_.empty()) {
            engine::PlatformLog::Error("target " + name + ": reference picture cannot be decoded");
        }
    }
    return image_;
}

// grey must not be empty, as the patch height divides by its width. Its pixels are shared, not
// copied, so the caller should not write to them afterwards. Clearing png_ makes Encode compress
// the new picture instead of reusing the old PNG.
void TargetData::SetImage(cv::Mat grey) {
    image_ = std::move(grey);
    png_ = nullptr;
    pngSize_ = 0;
    size = image_.size();
    cv::resize(image_, patch, cv::Size(PatchWidth, PatchHeight(size)), 0, 0, cv::INTER_AREA);
}

uint32_t Crc32(const uint8_t* data, size_t size) {
    uLong c = crc32(0L, Z_NULL, 0);
    // zlib takes lengths as 32-bit counts.
    while (size > 0) {
        // Pieces of at most 1 GiB fit zlib's count type; the running value carries over, so the
        // result equals one pass over all the bytes.
        const uInt n = static_cast<uInt>(std::min<size_t>(size, 1u << 30));
        c = crc32(c, data, n);
        data += n;
        size -= n;
    }
    return static_cast<uint32_t>(c);
}

namespace TargetFile {

// For DecodeBytes to accept the result, the name must have 1 to 256 bytes, the points must lie
// inside the picture, and the patch must have the height PatchHeight gives for data.size. The
// descriptors need one 32-byte row per keypoint.
std::vector<uint8_t> Encode(const TargetData& data) {
    std::vector<uint8_t> encoded;
    auto [png, pngSize] = TargetFileAccess::Png(data);
    // Data read from a file still has its PNG, which is copied as it is. Otherwise encoded holds
    // the new one and must live until the copy into out.
    if (png == nullptr) {
        encoded = EncodeGreyPng(data.Image());
        png = encoded.data();
        pngSize = encoded.size();
    }
    Header h;
    h.nameLength = static_cast<uint32_t>(data.name.size());
    h.featureCount = static_cast<uint32_t>(data.keypoints.size());
    h.width = static_cast<uint32_t>(data.size.width);
    h.height = static_cast<uint32_t>(data.size.height);
    h.patchHeight = static_cast<uint32_t>(data.patch.rows);
    h.pngSize = static_cast<uint32_t>(pngSize);
    const Layout l = LayOut(h);
    // Zero-filled, so padding and unused header bytes are fixed and equal data gives equal files.
    std::vector<uint8_t> out(l.end, 0);
    uint8_t* b = out.data();
    std::memcpy(b, Magic.data(), Magic.size());
    Put32(b + 4, TargetData::Version);
    const uint64_t payload = l.end - HeaderSize;
    Put32(b + 8, static_cast<uint32_t>(payload));
    Put32(b + 12, static_cast<uint32_t>(payload >> 32));
    Put32(b + 20, static_cast<uint32_t>(HeaderSize));
    Put32(b + 24, h.nameLength);
    Put32(b + 28, h.featureCount);
    Put32(b + 32, h.width);
    Put32(b + 36, h.height);
    Put32(b + 40, h.patchHeight);
    Put32(b + 44, h.pngSize);
    PutF32(b + 48, data.physicalWidth);
    std::memcpy(b + l.name, data.name.data(), data.name.size());
    for (size_t i = 0; i < data.keypoints.size(); ++i) {
        const cv::KeyPoint& k = data.keypoints[i];
        uint8_t* p = b + l.keypoints + i * KeypointBytes;
        PutF32(p, k.pt.x);
        PutF32(p + 4, k.pt.y);
        PutF32(p + 8, k.size);
        PutF32(p + 12, k.angle);
        PutF32(p + 16, k.response);
        Put32(p + 20, static_cast<uint32_t>(k.octave));
        b[l.views + i] = i < data.views.size() ? data.views[i] : 0;
        std::memcpy(b + l.descriptors + i * DescriptorBytes,
                    data.descriptors.ptr<uint8_t>(static_cast<int>(i)), DescriptorBytes);
    }
    // Copied row by row, since the rows of a Mat need not be adjacent in memory.
    for (int y = 0; y < data.patch.rows; ++y) {
        std::memcpy(b + l.patch + size_t(y) * TargetData::PatchWidth, data.patch.ptr<uint8_t>(y),
                    TargetData::PatchWidth);
    }
    if (pngSize > 0) {
        std::memcpy(b + l.png, png, pngSize);
    }
    // Must come last: it sums everything after its own field, so a later write there would make
    // the file fail its check.
    Put32(b + 16, Crc32(b + ChecksumEnd, out.size() - ChecksumEnd));
    return out;
}

// The result points into its bytes, so they are copied first and the caller's vector may go away.
// The shared pointer refers to the data but owns the whole vector.
engine::Result<TargetData> Decode(const std::vector<uint8_t>& bytes) {
    auto copy = std::make_shared<const std::vector<uint8_t>>(bytes);
    const uint8_t* p = copy->data();
    const size_t n = copy->size();
    return DecodeBytes(p, n, std::shared_ptr<const void>(copy, p));
}

engine::Status Save(const TargetData& data, const std::filesystem::path& path) {
    // Built before the open below empties the file, because data may be mapped from that very
    // path.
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
    // NOTE: a regular file only, opened without blocking (a FIFO put in its place cannot hang
    // the caller), and no larger than any target file can be.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return engine::Error{"cannot open " + path.string() + ": " + std::strerror(errno)};
    }
    struct stat st {};
    // Asks the open descriptor rather than the path, so the answer is about the file that will be
    // mapped.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        const char* what = S_ISDIR(st.st_mode)                          ? "a folder"
                           : S_ISFIFO(st.st_mode)                       ? "a FIFO"
                           : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                           : S_ISSOCK(st.st_mode)                       ? "a socket"
                                                                        : "no regular file";
        return engine::Error{path.string() + ": refused, it is " + what + ", not a target file"};
    }
    const auto size = static_cast<uint64_t>(st.st_size);
    if (size > MaxFileSize) {
        ::close(fd);
        return engine::Error{path.string() + ": too large for a target file"};
    }
    // mmap refuses a length of zero, so an empty file takes the failure path directly. The mapping
    // stays valid after the descriptor is closed.
    void* map = size > 0 ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
    ::close(fd);
    if (map == MAP_FAILED) {
        return engine::Error{path.string() + ": not a target data file"};
    }
    // Owns the mapping from here on, so a failed decode unmaps it as well; the length is captured
    // because munmap needs it.
    std::shared_ptr<const void> storage(
        map, [size](const void* p) { ::munmap(const_cast<void*>(p), size); });
    engine::Result<TargetData> data =
        DecodeBytes(static_cast<const uint8_t*>(map), size, std::move(storage));
    if (!data) {
        return engine::Error{path.string() + ": " + data.ErrorText()};
    }
    return data;
}

} // namespace TargetFile

} // namespace device
