#include "device/camera/SyntheticCamera.hpp"

#include "engine/assets/PngReader.hpp"
#include "engine/base/OutsideFile.hpp"
#include "engine/base/PlatformLog.hpp"

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <random>

namespace device {

namespace {

struct PictureSize {
    uint32_t width = 0, height = 0;
};

// A PNG picture's size from its header, without decoding it.
engine::Result<PictureSize> PngSize(const std::filesystem::path& file) {
    constexpr size_t HeadBytes = 24;
    auto bytes = engine::ReadOutsideFile(file, engine::FileKinds::Picture, HeadBytes);
    if (!bytes) {
        return engine::Error{bytes.ErrorText()};
    }
    if (bytes->size() < HeadBytes) {
        return engine::Error{"too short for a PNG picture"};
    }
    const auto* head = reinterpret_cast<const unsigned char*>(bytes->data());
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!std::equal(signature, signature + 8, head) || !std::equal(head + 12, head + 16, "IHDR")) {
        return engine::Error{"not a PNG picture"};
    }
    auto be32 = [&](int at) {
        return uint32_t{head[at]} << 24 | uint32_t{head[at + 1]} << 16 |
               uint32_t{head[at + 2]} << 8 | uint32_t{head[at + 3]};
    };
    PictureSize size{be32(16), be32(20)};
    if (size.width == 0 || size.height == 0) {
        return engine::Error{"a PNG picture without pixels"};
    }
    return size;
}

constexpr double Tau = 6.283185307179586;
constexpr double Deg = 3.14159265358979323846 / 180.0;
constexpr double NearZ = 0.05; // page widths; nearer than this the page is not drawn
constexpr float TorchGain = 1.3f;
constexpr double NoiseBankSigma = 16; // levels; scaled to the control's noise per frame

cv::Matx33d RotationX(double deg) {
    double c = std::cos(deg * Deg), s = std::sin(deg * Deg);
    // Positive angles take the page's top edge (negative y) away from the camera.
    return {1, 0, 0, 0, c, s, 0, -s, c};
}
cv::Matx33d RotationY(double deg) {
    double c = std::cos(deg * Deg), s = std::sin(deg * Deg);
    return {c, 0, s, 0, 1, 0, -s, 0, c};
}
cv::Matx33d RotationZ(double deg) {
    double c = std::cos(deg * Deg), s = std::sin(deg * Deg);
    return {c, -s, 0, s, c, 0, 0, 0, 1};
}

// A polygon of at most a few vertices, kept on the stack.
struct SmallPolygon {
    std::array<cv::Point2f, 16> p{};
    size_t n = 0;
    void Add(cv::Point2f v) {
        if (n < p.size()) {
            p[n++] = v;
        }
    }
};

double Area(const SmallPolygon& poly) {
    double a = 0;
    for (size_t i = 0; i < poly.n; ++i) {
        const cv::Point2f& u = poly.p[i];
        const cv::Point2f& v = poly.p[(i + 1) % poly.n];
        a += static_cast<double>(u.x) * v.y - static_cast<double>(v.x) * u.y;
    }
    return std::fabs(a) * 0.5;
}

// Clips against one side of the frame: axis 0 is x, 1 is y; keeps coord >= limit when `above`.
SmallPolygon ClipSide(const SmallPolygon& in, int axis, float limit, bool above) {
    SmallPolygon out;
    auto coord = [axis](cv::Point2f v) { return axis == 0 ? v.x : v.y; };
    auto inside = [&](cv::Point2f v) { return above ? coord(v) >= limit : coord(v) <= limit; };
    for (size_t i = 0; i < in.n; ++i) {
        cv::Point2f a = in.p[i], b = in.p[(i + 1) % in.n];
        if (inside(a)) {
            out.Add(a);
        }
        if (inside(a) != inside(b)) {
            float t = (limit - coord(a)) / (coord(b) - coord(a));
            out.Add(a + (b - a) * t);
        }
    }
    return out;
}

SmallPolygon ClipToFrame(SmallPolygon poly, float w, float h) {
    poly = ClipSide(poly, 0, 0, true);
    poly = ClipSide(poly, 0, w, false);
    poly = ClipSide(poly, 1, 0, true);
    return ClipSide(poly, 1, h, false);
}

} // namespace

engine::Result<std::unique_ptr<SyntheticCamera>>
SyntheticCamera::Open(const CameraOptions& options) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(options.bookFolder, ec)) {
        return engine::Error{"no book folder at " + options.bookFolder.string()};
    }
    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator it(options.bookFolder, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (it->is_regular_file() && it->path().extension() == ".png") {
            files.push_back(it->path());
        }
    }
    std::sort(files.begin(), files.end());
    // NOTE: decoding the pages was most of opening the camera, so only their sizes are read
    // now; a page is decoded the first time it is shown.
    std::vector<Page> pages;
    for (const fs::path& file : files) {
        auto size = PngSize(file);
        if (!size) {
            return engine::Error{"cannot read page image " + file.string() + ": " +
                                 size.ErrorText()};
        }
        Page page;
        page.name = file.stem().string();
        page.aspect = static_cast<float>(size->height) / static_cast<float>(size->width);
        page.file = file;
        pages.push_back(std::move(page));
    }
    if (pages.empty()) {
        return engine::Error{"no page images in " + options.bookFolder.string()};
    }
    return std::unique_ptr<SyntheticCamera>(new SyntheticCamera(options, std::move(pages)));
}

SyntheticCamera::SyntheticCamera(const CameraOptions& options,
                                 std::vector<std::pair<std::string, cv::Mat>> pages)
    : options_(options), lens_(CameraLens::FromFieldOfView(options.width, options.height,
                                                           options.horizontalFieldOfView)) {
    for (auto& [name, image] : pages) {
        Page page;
        page.name = name;
        page.aspect = static_cast<float>(image.rows) / static_cast<float>(image.cols);
        BuildPyramid(page, image);
        pages_.push_back(std::move(page));
    }
    Prepare();
}

SyntheticCamera::SyntheticCamera(const CameraOptions& options, std::vector<Page> pages)
    : options_(options), lens_(CameraLens::FromFieldOfView(options.width, options.height,
                                                           options.horizontalFieldOfView)),
      pages_(std::move(pages)) {
    Prepare();
}

void SyntheticCamera::Prepare() {
    MakeTable(options_.seed);
    cv::RNG rng(options_.seed * 0x2545F4914F6CDD1Dull + 3);
    for (cv::Mat& bank : noise_) {
        bank.create(options_.height, options_.width, CV_16SC3);
        rng.fill(bank, cv::RNG::NORMAL, 0, NoiseBankSigma);
    }
    hand_.reserve(32);
    decoded_.reserve(DecodedPagesKept + 1);
}

void SyntheticCamera::BuildPyramid(Page& page, cv::Mat image) {
    page.pyramid.clear();
    page.pyramid.push_back(std::move(image));
    while (page.pyramid.back().cols >= 128) {
        cv::Mat half;
        cv::pyrDown(page.pyramid.back(), half);
        page.pyramid.push_back(std::move(half));
    }
}

bool SyntheticCamera::Decode(Page& page) {
    if (!page.pyramid.empty()) {
        return true;
    }
    if (page.unreadable || page.file.empty()) {
        return false;
    }
    auto png = engine::ReadPngFile(page.file);
    if (!png) {
        page.unreadable = true;
        engine::PlatformLog::Warn("synthetic camera: cannot read page image " + page.file.string() +
                                  ": " + png.ErrorText());
        return false;
    }
    const engine::Texture& t = **png;
    cv::Mat view(t.height, t.width, t.Channels() == 4 ? CV_8UC4 : CV_8UC3,
                 const_cast<uint8_t*>(t.pixels.data()), t.Stride());
    cv::Mat image;
    if (t.Channels() == 4) {
        cv::cvtColor(view, image, cv::COLOR_RGBA2RGB);
    } else {
        view.copyTo(image);
    }
    BuildPyramid(page, std::move(image));
    return true;
}

int SyntheticCamera::PageIndex(std::string_view name) const {
    for (size_t i = 0; i < pages_.size(); ++i) {
        if (pages_[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

engine::Status SyntheticCamera::SetTorch(bool on) {
    torch_ = on;
    return engine::Status::Success();
}

// A wooden table with plank seams, a mug and a pencil: texture the recogniser must not mistake
// for a page.
void SyntheticCamera::MakeTable(uint64_t seed) {
    std::mt19937_64 rng(seed * 0x9E3779B97F4A7C15ull + 17);
    std::uniform_real_distribution<double> u(0, 1);
    table_.create(options_.height, options_.width, CV_8UC3);
    double phase = u(rng) * Tau, freq = 0.015 + 0.01 * u(rng);
    int plank = 90 + static_cast<int>(u(rng) * 60);
    for (int y = 0; y < table_.rows; ++y) {
        auto* row = table_.ptr<cv::Vec3b>(y);
        for (int x = 0; x < table_.cols; ++x) {
            int band = x / plank;
            double g = std::sin(y * freq + 3.0 * std::sin(x * 0.031 + band * 1.7 + phase) + band);
            double v = 0.82 + 0.12 * g + 0.04 * std::sin(y * 0.21 + x * 0.05);
            if (x % plank < 2) {
                v *= 0.55;
            }
            row[x] = cv::Vec3b(cv::saturate_cast<uchar>(168 * v), cv::saturate_cast<uchar>(118 * v),
                               cv::saturate_cast<uchar>(72 * v));
        }
    }
    cv::Point mug(static_cast<int>(u(rng) * table_.cols), static_cast<int>(u(rng) * table_.rows));
    cv::circle(table_, mug, 46, cv::Scalar(235, 235, 228), cv::FILLED, cv::LINE_AA);
    cv::circle(table_, mug, 34, cv::Scalar(120, 70, 40), cv::FILLED, cv::LINE_AA);
    cv::RotatedRect pencil(cv::Point2f(static_cast<float>(u(rng) * table_.cols),
                                       static_cast<float>(u(rng) * table_.rows)),
                           cv::Size2f(180, 12), static_cast<float>(u(rng) * 180));
    cv::Point2f pts[4];
    pencil.points(pts);
    std::vector<cv::Point> poly(pts, pts + 4);
    cv::fillConvexPoly(table_, poly, cv::Scalar(245, 200, 40), cv::LINE_AA);
}

void SyntheticCamera::Pose(double time, cv::Matx33d& rotation, cv::Vec3d& translation) const {
    const SyntheticControls& c = controls_;
    double sway = c.sway;
    double roll = c.rotation + sway * std::sin(Tau * 0.31 * time);
    double tilt = c.tilt + 0.5 * sway * std::sin(Tau * 0.23 * time + 0.7);
    double ox = c.offsetX + 0.01 * sway * std::sin(Tau * 0.19 * time + 1.3);
    double oy = c.offsetY + 0.01 * sway * std::cos(Tau * 0.27 * time);
    rotation = RotationZ(roll) * RotationX(tilt) * RotationY(c.turn);
    translation = {ox, oy, c.distance};
}

cv::Point2f SyntheticCamera::Project(const cv::Matx33d& r, const cv::Vec3d& t, double x,
                                     double y) const {
    cv::Vec3d p = r * cv::Vec3d(x, y, 0) + t;
    double z = std::max(p[2], 1e-6);
    return {static_cast<float>(lens_.fx * p[0] / z + lens_.cx),
            static_cast<float>(lens_.fy * p[1] / z + lens_.cy)};
}

void SyntheticCamera::KeepDecoded(size_t index) {
    if (pages_[index].file.empty()) {
        return; // given in memory: nothing to decode it from again
    }
    if (decoded_.empty() || decoded_.back() != index) {
        std::erase(decoded_, index);
        decoded_.push_back(index);
    }
    if (decoded_.size() > DecodedPagesKept) {
        pages_[decoded_.front()].pyramid = {};
        decoded_.erase(decoded_.begin());
    }
}

void SyntheticCamera::DrawPage(const cv::Matx33d& r, const cv::Vec3d& t, cv::Mat& out) {
    Page& page = pages_[static_cast<size_t>(controls_.page)];
    if (!Decode(page)) {
        return;
    }
    KeepDecoded(static_cast<size_t>(controls_.page));
    double hw = 0.5, hh = 0.5 * page.aspect;
    const std::array<cv::Vec2d, 4> local{{{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}}};
    for (const cv::Vec2d& l : local) {
        if ((r * cv::Vec3d(l[0], l[1], 0) + t)[2] < NearZ) {
            return;
        }
    }
    for (size_t i = 0; i < 4; ++i) {
        truth_.corners[i] = Project(r, t, local[i][0], local[i][1]);
    }
    SmallPolygon quad;
    for (const cv::Point2f& c : truth_.corners) {
        quad.Add(c);
    }
    double area = Area(quad);
    double inside =
        Area(ClipToFrame(quad, static_cast<float>(out.cols), static_cast<float>(out.rows)));
    truth_.visibleFraction = area > 0 ? static_cast<float>(inside / area) : 0.0f;
    truth_.viewFraction = static_cast<float>(inside / (static_cast<double>(out.cols) * out.rows));
    truth_.rotation = r;
    truth_.translation = t;
    if (inside <= 0) {
        return;
    }
    truth_.pageShown = true;
    truth_.page = controls_.page;
    truth_.pageName = page.name;

    // NOTE: warping from a level no larger than needed avoids the aliasing that a plain
    // bilinear warp of the full picture would give on a small page.
    double widest = std::max(cv::norm(truth_.corners[1] - truth_.corners[0]),
                             cv::norm(truth_.corners[2] - truth_.corners[3]));
    double tallest = std::max(cv::norm(truth_.corners[3] - truth_.corners[0]),
                              cv::norm(truth_.corners[2] - truth_.corners[1]));
    size_t level = 0;
    while (level + 1 < page.pyramid.size() && page.pyramid[level + 1].cols >= widest &&
           page.pyramid[level + 1].rows >= tallest) {
        ++level;
    }
    const cv::Mat& src = page.pyramid[level];
    cv::Matx33d k(lens_.fx, 0, lens_.cx, 0, lens_.fy, lens_.cy, 0, 0, 1);
    cv::Matx33d m(r(0, 0), r(0, 1), t[0], r(1, 0), r(1, 1), t[1], r(2, 0), r(2, 1), t[2]);
    cv::Matx33d a(1.0 / src.cols, 0, -hw, 0, 2 * hh / src.rows, -hh, 0, 0, 1);
    // NOTE: only the page's bounding box is warped; outside it the transparent warp leaves the
    // picture as it is anyway, and OpenCV's work and buffers grow with the area it covers.
    float x0 = static_cast<float>(out.cols), y0 = static_cast<float>(out.rows), x1 = 0, y1 = 0;
    for (const cv::Point2f& c : truth_.corners) {
        x0 = std::min(x0, c.x);
        y0 = std::min(y0, c.y);
        x1 = std::max(x1, c.x);
        y1 = std::max(y1, c.y);
    }
    cv::Rect box =
        cv::Rect(
            cv::Point(static_cast<int>(std::floor(x0)) - 1, static_cast<int>(std::floor(y0)) - 1),
            cv::Point(static_cast<int>(std::ceil(x1)) + 2, static_cast<int>(std::ceil(y1)) + 2)) &
        cv::Rect(0, 0, out.cols, out.rows);
    if (box.empty()) {
        return;
    }
    cv::Matx33d shift(1, 0, -box.x, 0, 1, -box.y, 0, 0, 1);
    cv::Mat region = out(box);
    cv::warpPerspective(src, region, shift * k * m * a, box.size(), cv::INTER_LINEAR,
                        cv::BORDER_TRANSPARENT);
}

void SyntheticCamera::DrawHand(const cv::Matx33d& r, const cv::Vec3d& t, cv::Mat& out) {
    const Page& page = pages_[static_cast<size_t>(controls_.page)];
    double hh = 0.5 * page.aspect;
    double edge = 0.5 - std::clamp(static_cast<double>(controls_.cover), 0.0, 1.0);
    hand_.clear();
    const int steps = 16;
    for (int i = 0; i <= steps; ++i) {
        double y = -hh - 0.05 + (2 * hh + 0.1) * i / steps;
        // Four rounded fingertips along the hand's edge.
        double x = edge - 0.04 * std::fabs(std::sin(i * Tau / 8.0));
        hand_.push_back(Project(r, t, x, y));
    }
    hand_.push_back(Project(r, t, 1.2, hh + 0.05));
    hand_.push_back(Project(r, t, 1.2, -hh - 0.05));
    // NOTE: the arm reaches past the page; where it would pass behind the camera it is left out
    // rather than drawn from points projected through the camera's centre.
    for (double x : {edge - 0.04, 1.2}) {
        for (double y : {-hh - 0.05, hh + 0.05}) {
            if ((r * cv::Vec3d(x, y, 0) + t)[2] < NearZ) {
                return;
            }
        }
    }
    const cv::Point* points[1] = {hand_.data()};
    int counts[1] = {static_cast<int>(hand_.size())};
    cv::fillPoly(out, points, counts, 1, cv::Scalar(222, 172, 142), cv::LINE_AA);
    cv::polylines(out, points, counts, 1, true, cv::Scalar(170, 120, 95), 2, cv::LINE_AA);
}

void SyntheticCamera::Finish(cv::Mat& out) {
    const SyntheticControls& c = controls_;
    float gain = c.light * (torch_ ? TorchGain : 1.0f);
    if (std::fabs(gain - 1.0f) > 1e-3f) {
        out.convertTo(out, -1, gain, 0);
    }
    if (c.blur > 0.05f) {
        cv::GaussianBlur(out, out, cv::Size(0, 0), c.blur);
    }
    if (c.motionBlur >= 1.5f) {
        if (c.motionBlur != streakLength_ || c.motionAngle != streakAngle_) {
            int n = static_cast<int>(std::ceil(c.motionBlur)) | 1;
            streak_ = cv::Mat::zeros(n, n, CV_32F);
            cv::Point2d dir(std::cos(c.motionAngle * Deg), std::sin(c.motionAngle * Deg));
            cv::Point2d mid(n / 2.0, n / 2.0);
            cv::line(streak_, mid - dir * (c.motionBlur / 2), mid + dir * (c.motionBlur / 2),
                     cv::Scalar(1), 1, cv::LINE_AA);
            streak_ /= cv::sum(streak_)[0];
            streakLength_ = c.motionBlur;
            streakAngle_ = c.motionAngle;
        }
        cv::filter2D(out, out, -1, streak_);
    }
    if (c.noise > 0) {
        // NOTE: drawing fresh Gaussian noise costs more than the rest of the frame; a few
        // pictures of it drawn once, picked and shifted by row per frame, look the same to a
        // recogniser and keep frames cheap and repeatable.
        uint64_t h =
            (options_.seed * 0x9E3779B97F4A7C15ull) ^ ((frameNumber_ + 1) * 0xD1B54A32D192ED03ull);
        h ^= h >> 29;
        const cv::Mat& bank = noise_[h % noise_.size()];
        int shift = static_cast<int>((h >> 8) % static_cast<uint64_t>(out.rows));
        double scale = c.noise / NoiseBankSigma;
        // NOTE: the noise is split into what brightens and what darkens, two 8-bit pictures in
        // buffers kept from frame to frame, and added with saturating 8-bit arithmetic;
        // addWeighted on the mixed types allocates its conversion buffers on every call.
        grainUp_.create(out.size(), out.type());
        grainDown_.create(out.size(), out.type());
        int rest = out.rows - shift;
        bank.rowRange(shift, out.rows).convertTo(grainUp_.rowRange(0, rest), CV_8U, scale);
        bank.rowRange(shift, out.rows).convertTo(grainDown_.rowRange(0, rest), CV_8U, -scale);
        if (shift > 0) {
            bank.rowRange(0, shift).convertTo(grainUp_.rowRange(rest, out.rows), CV_8U, scale);
            bank.rowRange(0, shift).convertTo(grainDown_.rowRange(rest, out.rows), CV_8U, -scale);
        }
        cv::add(out, grainUp_, out);
        cv::subtract(out, grainDown_, out);
    }
}

void SyntheticCamera::Render(double time, cv::Mat& out) {
    table_.copyTo(out);
    truth_.pageShown = false;
    truth_.page = -1;
    truth_.pageName.clear();
    truth_.visibleFraction = 0;
    truth_.viewFraction = 0;
    bool hasPage = controls_.bookVisible && controls_.page >= 0 &&
                   controls_.page < static_cast<int>(pages_.size());
    if (hasPage) {
        cv::Matx33d r;
        cv::Vec3d t;
        Pose(time, r, t);
        DrawPage(r, t, out);
        if (truth_.pageShown && controls_.cover > 0) {
            DrawHand(r, t, out);
        }
    }
    Finish(out);
    ++frameNumber_;
}

bool SyntheticCamera::Grab(double time, engine::Texture& frame) {
    if (frame.width != options_.width || frame.height != options_.height ||
        frame.format != engine::PixelFormat::RGB24) {
        frame = engine::Texture(options_.width, options_.height, engine::PixelFormat::RGB24);
    }
    cv::Mat view(frame.height, frame.width, CV_8UC3, frame.pixels.data());
    Render(time, view);
    ++frame.version;
    return true;
}

} // namespace device
