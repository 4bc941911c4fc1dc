/*
 * Renders pictures of a book page on a table, together with the truth of where the page lies. Grab
 * wraps the texture's pixels in a matrix and Render fills it: table, pose, pages, glare and hand,
 * after which Finish applies lens, light, blur, noise and compression to the whole picture. Pages
 * are decoded when first shown and kept as pyramids, a limited number at a time. Maps, kernels,
 * noise and scratch pictures are members reused from frame to frame, so one camera must not render
 * on two threads at once.
 */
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
    // Eight bytes of signature, four of chunk length and four of chunk type come first, so the
    // width starts at byte 16 and the height at byte 20, which ends at 24.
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
    // PNG stores the high byte first: 0, 0, 2, 128 gives 2 * 256 + 128 = 640. Widening before the
    // shift keeps a high byte of 128 or more out of an int's sign bit.
    auto be32 = [&](int at) {
        return uint32_t{head[at]} << 24 | uint32_t{head[at + 1]} << 16 |
               uint32_t{head[at + 2]} << 8 | uint32_t{head[at + 3]};
    };
    PictureSize size{be32(16), be32(20)};
    // The page's aspect is height divided by width, so a zero width must not get past here.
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

// The camera looks along positive z, and y points down as picture rows do. At 30 degrees the top
// edge at y = -0.5 gets z = 0.25.
cv::Matx33d RotationX(double deg) {
    double c = std::cos(deg * Deg), s = std::sin(deg * Deg);
    // Positive angles take the page's top edge (negative y) away from the camera.
    return {1, 0, 0, 0, c, s, 0, -s, c};
}
// Positive angles bring the page's right edge nearer: at 30 degrees x = 0.5 gets z = -0.25.
cv::Matx33d RotationY(double deg) {
    double c = std::cos(deg * Deg), s = std::sin(deg * Deg);
    return {c, 0, s, 0, 1, 0, -s, 0, c};
}
// With y pointing down, positive angles turn the page clockwise in the picture.
cv::Matx33d RotationZ(double deg) {
    double c = std::cos(deg * Deg), s = std::sin(deg * Deg);
    return {c, -s, 0, s, c, 0, 0, 0, 1};
}

// A polygon of at most a few vertices, kept on the stack.
struct SmallPolygon {
    // A convex quad gains at most one vertex per clipped side, so four sides make at most eight
    // and 16 leaves room. Add drops vertices beyond that.
    std::array<cv::Point2f, 16> p{};
    size_t n = 0;
    void Add(cv::Point2f v) {
        if (n < p.size()) {
            p[n++] = v;
        }
    }
};

// Shoelace formula; the sum's sign depends on the winding, hence the absolute value. The unit
// square sums to 2 and gives 1, and an empty polygon gives 0.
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
            // The ends lie on different sides, so the divisor is not zero. From x = -10 to x = 30
            // with the limit at 0, t = 10 / 40 = 0.25.
            float t = (limit - coord(a)) / (coord(b) - coord(a));
            out.Add(a + (b - a) * t);
        }
    }
    return out;
}

// Each side clips what the previous one left. A polygon wholly outside ends up without area, which
// DrawPage takes as not shown.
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
    // An error while walking the folder ends the loop and keeps the files found so far.
    for (fs::recursive_directory_iterator it(options.bookFolder, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (it->is_regular_file() && it->path().extension() == ".png") {
            files.push_back(it->path());
        }
    }
    // Directory order is unspecified; sorting by path gives each page the same index from run to
    // run.
    std::sort(files.begin(), files.end());
    // NOTE: decoding the pages was most of opening the camera, so only their sizes are read
    // now; a page is decoded the first time it is shown.
    std::vector<Page> pages;
    for (const fs::path& file : files) {
        auto size = PngSize(file);
        if (!size) {
            // One bad header fails the whole opening; skipping the file would shift the index of
            // every page after it.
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

// Pages given as pictures get their pyramid at once and have no file, which exempts them from
// being dropped later. The first level shares its pixels with the caller's matrix, since copying a
// cv::Mat copies no pixels.
SyntheticCamera::SyntheticCamera(const CameraOptions& options,
                                 std::vector<std::pair<std::string, cv::Mat>> pages)
    : options_(options), lens_(CameraLens::FromFieldOfView(options.width, options.height,
                                                           options.horizontalFieldOfView)) {
    for (auto& [name, image] : pages) {
        Page page;
        page.name = name;
        page.aspect = static_cast<float>(image.rows) / static_cast<float>(image.cols);
        BuildPyramid(page.pyramid, image);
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
        // Signed values, because the noise lies on both sides of zero. Each bank has the frame's
        // size, which the row shifting in Finish relies on.
        bank.create(options_.height, options_.width, CV_16SC3);
        rng.fill(bank, cv::RNG::NORMAL, 0, NoiseBankSigma);
    }
    // DrawHand fills in 17 points along the edge and 2 for the arm, 19 in all, so this is not
    // outgrown.
    hand_.reserve(32);
    // KeepDecoded appends before it drops the oldest, so the list can briefly hold one more than
    // the limit.
    decoded_.reserve(DecodedPagesKept + 1);
}

// Halves the picture until it is narrower than 128: a width of 600 gives levels of 600, 300, 150
// and 75. Level 0 is the full picture, so the result is never empty.
void SyntheticCamera::BuildPyramid(std::vector<cv::Mat>& levels, cv::Mat image) {
    levels.clear();
    levels.push_back(std::move(image));
    while (levels.back().cols >= 128) {
        cv::Mat half;
        cv::pyrDown(levels.back(), half);
        levels.push_back(std::move(half));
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
        // Remembered so that a bad file is tried and logged once, not on every frame that shows
        // it.
        page.unreadable = true;
        engine::PlatformLog::Warn("synthetic camera: cannot read page image " + page.file.string() +
                                  ": " + png.ErrorText());
        return false;
    }
    const engine::Texture& t = **png;
    // The view only borrows pixels that go away with the decoded texture at the end of this
    // function, so both branches below make a copy. Nothing writes through the cast pointer.
    cv::Mat view(t.height, t.width, t.Channels() == 4 ? CV_8UC4 : CV_8UC3,
                 const_cast<uint8_t*>(t.pixels.data()), t.Stride());
    cv::Mat image;
    if (t.Channels() == 4) {
        cv::cvtColor(view, image, cv::COLOR_RGBA2RGB);
    } else {
        view.copyTo(image);
    }
    BuildPyramid(page.pyramid, std::move(image));
    return true;
}

// Names are file stems, so files of the same name in two folders share one; the first in path
// order wins. Render draws no page for the -1 of an unknown name.
int SyntheticCamera::PageIndex(std::string_view name) const {
    for (size_t i = 0; i < pages_.size(); ++i) {
        if (pages_[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Only stores the wish; Finish reads it as a gain on the next picture.
engine::Status SyntheticCamera::SetTorch(bool on) {
    torch_ = on;
    return engine::Status::Success();
}

// A wooden table with plank seams, a mug and a pencil: texture the recogniser must not mistake
// for a page.
void SyntheticCamera::MakeTable(uint64_t seed) {
    // Every draw takes the next number of the sequence, so adding or moving one changes all that
    // follow for the same seed.
    std::mt19937_64 rng(seed * 0x9E3779B97F4A7C15ull + 17);
    std::uniform_real_distribution<double> u(0, 1);
    table_.create(options_.height, options_.width, CV_8UC3);
    double phase = u(rng) * Tau, freq = 0.015 + 0.01 * u(rng);
    // Planks are 90 to 149 pixels wide.
    int plank = 90 + static_cast<int>(u(rng) * 60);
    for (int y = 0; y < table_.rows; ++y) {
        auto* row = table_.ptr<cv::Vec3b>(y);
        for (int x = 0; x < table_.cols; ++x) {
            int band = x / plank;
            // The inner sine bends the grain lines, and the plank's number shifts them so that the
            // grain breaks at each seam.
            double g = std::sin(y * freq + 3.0 * std::sin(x * 0.031 + band * 1.7 + phase) + band);
            double v = 0.82 + 0.12 * g + 0.04 * std::sin(y * 0.21 + x * 0.05);
            // Until here the brightness lies between 0.66 and 0.98; two columns per plank are
            // darkened to make the seam.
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

// Depends on nothing but the time and the controls. A sway of 2 rolls the page by up to 2 degrees,
// tilts it by up to 1 and shifts it by up to 0.02 page widths, each at its own frequency so that
// the motion does not soon repeat.
void SyntheticCamera::Pose(double time, cv::Matx33d& rotation, cv::Vec3d& translation) const {
    const SyntheticControls& c = controls_;
    double sway = c.sway;
    double roll = c.rotation + sway * std::sin(Tau * 0.31 * time);
    double tilt = c.tilt + 0.5 * sway * std::sin(Tau * 0.23 * time + 0.7);
    double ox = c.offsetX + 0.01 * sway * std::sin(Tau * 0.19 * time + 1.3);
    double oy = c.offsetY + 0.01 * sway * std::cos(Tau * 0.27 * time);
    // The rightmost matrix acts first: turn, then tilt, then roll. The translation is added after
    // them, so the page rotates about its own centre.
    rotation = RotationZ(roll) * RotationX(tilt) * RotationY(c.turn);
    translation = {ox, oy, c.distance};
}

cv::Point2f SyntheticCamera::Project(const cv::Matx33d& r, const cv::Vec3d& t, double x,
                                     double y) const {
    cv::Vec3d p = r * cv::Vec3d(x, y, 0) + t;
    // The floor keeps the division finite, but a point behind the camera still lands in a
    // meaningless place, which is why DrawHand tests the depth itself.
    double z = std::max(p[2], 1e-6);
    return {static_cast<float>(lens_.fx * p[0] / z + lens_.cx),
            static_cast<float>(lens_.fy * p[1] / z + lens_.cy)};
}

// Keeps decoded_ ordered from the least to the most recently shown page: with 3, 5, 7 in the list,
// showing 5 gives 3, 7, 5, and page 3 is the next to go.
void SyntheticCamera::KeepDecoded(size_t index) {
    if (pages_[index].file.empty()) {
        return; // given in memory: nothing to decode it from again
    }
    if (decoded_.empty() || decoded_.back() != index) {
        std::erase(decoded_, index);
        decoded_.push_back(index);
    }
    if (decoded_.size() > DecodedPagesKept) {
        Page& old = pages_[decoded_.front()];
        old.pyramid = {};
        old.paper = {};
        old.paperMargin = -1; // the paper is made again from the picture when next shown
        decoded_.erase(decoded_.begin());
    }
}

cv::Vec3d SyntheticCamera::Surface(double x, double y, bool mirrored) const {
    const double k = controls_.bend;
    const double from = controls_.bendFrom;
    double u = mirrored ? -x : x;
    // Without curvature the formulas below would divide by zero, and up to bendFrom the paper is
    // flat anyway.
    if (std::fabs(k) < 1e-6 || u <= from) {
        return {x, y, 0};
    }
    // NOTE: past bendFrom the paper follows a cylinder of curvature k, its length kept.
    const double s = u - from;
    // With k = 1 and bendFrom 0, a point at 0.5 moves in to sin(0.5) = 0.479 and back by 1 -
    // cos(0.5) = 0.122.
    const double z = (1 - std::cos(k * s)) / k;
    u = from + std::sin(k * s) / k;
    return {mirrored ? -u : u, y, z};
}

// Picks the pyramid to draw from: the bare picture, or the picture set on paper with a border and
// perhaps its name. The page must be decoded already, as the first level is read.
const std::vector<cv::Mat>& SyntheticCamera::Paper(Page& page) {
    const float margin = std::max(0.0f, controls_.margin);
    if (margin <= 0 && !controls_.printedName) {
        return page.pyramid;
    }
    // The paper depends on these two controls, so a change of either makes it anew.
    if (page.paperMargin == margin && page.paperName == controls_.printedName) {
        return page.paper;
    }
    const cv::Mat& picture = page.pyramid.front();
    const int m = static_cast<int>(std::lround(margin * picture.cols));
    // For a picture 600 wide and a margin of 0.05, m is 30 and the name's band is max(30, 50) =
    // 50, so the paper is 660 wide and 80 taller than the picture.
    const int band = controls_.printedName ? std::max(m, picture.cols / 12) : m;
    cv::Mat paper(picture.rows + m + band, picture.cols + 2 * m, CV_8UC3,
                  cv::Scalar(246, 244, 238));
    picture.copyTo(paper(cv::Rect(m, m, picture.cols, picture.rows)));
    if (controls_.printedName) {
        // The lettering grows with the picture: a width of 1200 gives a font scale of 2.
        const double scale = picture.cols / 600.0;
        int baseline = 0;
        const cv::Size text =
            cv::getTextSize(page.name, cv::FONT_HERSHEY_SIMPLEX, scale, 2, &baseline);
        cv::putText(
            paper, page.name,
            cv::Point((paper.cols - text.width) / 2, m + picture.rows + (band + text.height) / 2),
            cv::FONT_HERSHEY_SIMPLEX, scale, cv::Scalar(40, 40, 40), 2, cv::LINE_AA);
    }
    BuildPyramid(page.paper, std::move(paper));
    page.paperMargin = margin;
    page.paperName = controls_.printedName;
    return page.paper;
}

// Draws one page and reports where it landed. The truth stays at its defaults if the page cannot
// be decoded or one of its corners is too near; for a page wholly outside the frame the corners
// are filled in but shown stays false.
void SyntheticCamera::DrawPage(int index, double shift, bool mirrored, const cv::Matx33d& r,
                               const cv::Vec3d& t, PageTruth& truth, cv::Mat& out) {
    truth = PageTruth{};
    Page& page = pages_[static_cast<size_t>(index)];
    if (!Decode(page)) {
        return;
    }
    KeepDecoded(static_cast<size_t>(index));
    // Page space has its origin at the picture's centre and the picture's width as its unit, so an
    // aspect of 1.4 gives hh = 0.7.
    const double hw = 0.5, hh = 0.5 * page.aspect;
    const double margin = std::max(0.0f, controls_.margin);
    const std::vector<cv::Mat>& paper = Paper(page);
    const cv::Mat& full = paper.front();
    // Taken from the bare picture, because borders add pixels to the paper without changing what a
    // page width is.
    const double unit = page.pyramid.front().cols; // paper pixels per page width
    // Paper extent in page space (the picture spans -hw..hw, -hh..hh).
    const double left = -hw - margin, top = -hh - margin;
    // The sheet is bent about its own middle first, then moved sideways, and only then posed, so a
    // facing page turns with the main one as one book.
    auto camera = [&](double x, double y) {
        cv::Vec3d p = Surface(x, y, mirrored);
        p[0] += shift;
        return cv::Vec3d(r * p + t);
    };
    auto project = [&](const cv::Vec3d& p) {
        const double z = std::max(p[2], 1e-6);
        return cv::Point2f(static_cast<float>(lens_.fx * p[0] / z + lens_.cx),
                           static_cast<float>(lens_.fy * p[1] / z + lens_.cy));
    };
    // Clockwise from the top left. The edge lengths measured below rely on this order.
    const std::array<cv::Vec2d, 4> local{{{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}}};
    for (const cv::Vec2d& l : local) {
        if (camera(l[0], l[1])[2] < NearZ) {
            return;
        }
    }
    for (size_t i = 0; i < 4; ++i) {
        truth.corners[i] = project(camera(local[i][0], local[i][1]));
    }
    SmallPolygon quad;
    for (const cv::Point2f& c : truth.corners) {
        quad.Add(c);
    }
    const double area = Area(quad);
    const double inside =
        Area(ClipToFrame(quad, static_cast<float>(out.cols), static_cast<float>(out.rows)));
    // Borders and the covering hand do not count: a flat, upright page half outside the frame
    // gives 0.5.
    truth.visibleFraction = area > 0 ? static_cast<float>(inside / area) : 0.0f;
    if (inside <= 0) {
        return;
    }
    truth.shown = true;
    truth.page = index;
    truth.name = page.name;

    // NOTE: warping from a level no larger than needed avoids the aliasing that a plain
    // bilinear warp of the full picture would give on a small page.
    const double widest = std::max(cv::norm(truth.corners[1] - truth.corners[0]),
                                   cv::norm(truth.corners[2] - truth.corners[3]));
    size_t level = 0;
    // The factor discounts the borders, so picture width is compared with picture width. With
    // levels of 600, 300, 150 and 75 and an edge of 200 pixels, 300 is still enough and 150 is
    // not, so level 1 is used.
    while (level + 1 < paper.size() && paper[level + 1].cols * unit / full.cols >= widest) {
        ++level;
    }
    const cv::Mat& src = paper[level];
    const double texel = unit * src.cols / full.cols; // level pixels per page width
    // Worked out from the paper's rows, because the name's band can make the lower border taller
    // than the upper one.
    const double bottom = top + full.rows / unit;
    // A flat page is one strip; a bent one is drawn as narrow flat strips along its width.
    const double width = 1 + 2 * margin;
    const int strips = std::fabs(controls_.bend) < 1e-6 ? 1 : 48;
    const cv::Matx33d k(lens_.fx, 0, lens_.cx, 0, lens_.fy, lens_.cy, 0, 0, 1);
    const cv::Rect frame(0, 0, out.cols, out.rows);
    for (int i = 0; i < strips; ++i) {
        const double x0 = left + width * i / strips, x1 = left + width * (i + 1) / strips;
        const cv::Vec3d p0 = camera(x0, 0), p1 = camera(x1, 0), py = camera(x0, 1);
        // Tested per strip, so a border that comes too near the camera does not take the rest of
        // the page with it.
        if (camera(x0, top)[2] < NearZ || camera(x1, top)[2] < NearZ ||
            camera(x0, bottom)[2] < NearZ || camera(x1, bottom)[2] < NearZ) {
            continue;
        }
        // Strip plane: camera point = p0 + (x - x0) * ex + y * ey.
        const cv::Vec3d ex = (p1 - p0) * (1.0 / (x1 - x0)), ey = py - p0;
        // Moves the plane's zero from x0 to x = 0, so that m takes page coordinates (x, y, 1) as
        // they are.
        const cv::Vec3d origin = p0 - x0 * ex;
        const cv::Matx33d m(ex[0], ey[0], origin[0], ex[1], ey[1], origin[1], ex[2], ey[2],
                            origin[2]);
        // Level pixels of the strip's columns (one more each side, so strips overlap).
        const int c0 = std::max(0, static_cast<int>(std::floor((x0 - left) * texel)) - 1);
        const int c1 = std::min(src.cols, static_cast<int>(std::ceil((x1 - left) * texel)) + 1);
        if (c1 <= c0) {
            continue;
        }
        // Maps the strip's own pixels to page coordinates. Its column 0 is column c0 of the level:
        // with texel 300, left -0.5 and c0 30, that is x = -0.4.
        const cv::Matx33d a(1.0 / texel, 0, left + c0 / texel, 0, 1.0 / texel, top, 0, 0, 1);
        // Read from the right: strip pixel to page, page to camera space, camera space to frame
        // pixel.
        const cv::Matx33d h = k * m * a;
        // Only the strip's bounding box in the frame is warped.
        cv::Point2f box[4];
        const double xs[2] = {left + c0 / texel, left + c1 / texel};
        int n = 0;
        for (double x : xs) {
            for (double y : {top, bottom}) {
                cv::Vec3d q = m * cv::Vec3d(x, y, 1);
                box[n++] = cv::Point2f(static_cast<float>(lens_.fx * q[0] / q[2] + lens_.cx),
                                       static_cast<float>(lens_.fy * q[1] / q[2] + lens_.cy));
            }
        }
        // Cut to the frame, because out(region) must not reach past the picture.
        const cv::Rect region = cv::boundingRect(std::vector<cv::Point2f>(box, box + 4)) & frame;
        if (region.empty()) {
            continue;
        }
        cv::Mat view = out(region);
        // The view's pixel (0, 0) is the region's corner: for a region at (100, 40), frame point
        // (110, 45) becomes (10, 5).
        const cv::Matx33d toRegion(1, 0, -region.x, 0, 1, -region.y, 0, 0, 1);
        // The transparent border leaves pixels outside the strip as they are, which keeps the
        // table and the strips already drawn. The view has the size and type asked for, so the
        // result goes straight into the frame.
        cv::warpPerspective(src.colRange(c0, c1), view, toRegion * h, region.size(),
                            cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
    }
}

void SyntheticCamera::DrawGlare(const cv::Matx33d& r, const cv::Vec3d& t, cv::Mat& out) {
    const SyntheticControls& c = controls_;
    const cv::Point2f centre = Project(r, t, c.glareX, c.glareY);
    const cv::Point2f edge = Project(r, t, c.glareX + c.glareSize, c.glareY);
    // The floor keeps the spot's width above zero when the page is far away or the glare size is
    // zero.
    const double radius = std::max(2.0, cv::norm(edge - centre));
    const double sigma = radius / 2;
    const cv::Rect box =
        cv::Rect(static_cast<int>(centre.x - radius), static_cast<int>(centre.y - radius),
                 static_cast<int>(2 * radius) + 1, static_cast<int>(2 * radius) + 1) &
        cv::Rect(0, 0, out.cols, out.rows);
    const double strength = std::clamp(static_cast<double>(c.glare), 0.0, 1.0);
    // NOTE: a glossy page mirrors the lamp: the spot goes to white, flat at its core.
    for (int y = box.y; y < box.y + box.height; ++y) {
        // At full strength the weight is capped at 1 wherever the bell exceeds 0.625, about one
        // sigma around the centre. At strength 0.5 it peaks at 0.8, so no part is fully white.
        auto* row = out.ptr<cv::Vec3b>(y);
        for (int x = box.x; x < box.x + box.width; ++x) {
            const double d2 = (x - centre.x) * (x - centre.x) + (y - centre.y) * (y - centre.y);
            const double w = std::min(1.0, 1.6 * strength * std::exp(-d2 / (2 * sigma * sigma)));
            for (int ch = 0; ch < 3; ++ch) {
                // Moves each channel toward white by its share: a level of 100 at weight 0.8
                // becomes 100 + 155 * 0.8 = 224.
                row[x][ch] = cv::saturate_cast<uchar>(row[x][ch] + (255 - row[x][ch]) * w);
            }
        }
    }
}

void SyntheticCamera::DrawHand(const cv::Matx33d& r, const cv::Vec3d& t, cv::Mat& out) {
    // Render calls this only after the page was drawn, so the index is valid here.
    const Page& page = pages_[static_cast<size_t>(controls_.page)];
    double hh = 0.5 * page.aspect;
    // The hand comes in from the right: a cover of 0.3 puts its edge at x = 0.2, hiding the right
    // 30 percent of the page.
    double edge = 0.5 - std::clamp(static_cast<double>(controls_.cover), 0.0, 1.0);
    hand_.clear();
    const int steps = 16;
    // The angle runs through two full turns, and the absolute sine has two humps in each, which
    // makes the four.
    for (int i = 0; i <= steps; ++i) {
        double y = -hh - 0.05 + (2 * hh + 0.1) * i / steps;
        // Four rounded fingertips along the hand's edge.
        double x = edge - 0.04 * std::fabs(std::sin(i * Tau / 8.0));
        hand_.push_back(Project(r, t, x, y));
    }
    // The edge was walked from top to bottom, so the arm's lower point comes first; the other way
    // round, the outline would cross itself.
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

cv::Point2f SyntheticCamera::Distort(cv::Point2f p) const {
    const cv::Point2f centre(0.5f * options_.width, 0.5f * options_.height);
    // Dividing by the squared distance to a corner makes the control the relative shift there: at
    // 640 x 480 a corner is 400 pixels from the centre, and a distortion of -0.1 brings it to 360.
    const float corner2 = centre.x * centre.x + centre.y * centre.y;
    const cv::Point2f d = p - centre;
    return centre + d * (1 + controls_.distortion * (d.x * d.x + d.y * d.y) / corner2);
}

void SyntheticCamera::DistortLens(cv::Mat& out) {
    const float k = controls_.distortion;
    // The maps depend on the size and the strength alone, so they are reused until one of these
    // changes.
    if (lensMapX_.size() != out.size() || lensMapK_ != k) {
        // Each picture pixel looks up the point a distortion-free lens would have put there.
        lensMapX_.create(out.size(), CV_32F);
        lensMapY_.create(out.size(), CV_32F);
        const cv::Point2f centre(0.5f * out.cols, 0.5f * out.rows);
        const float corner2 = centre.x * centre.x + centre.y * centre.y;
        for (int y = 0; y < out.rows; ++y) {
            for (int x = 0; x < out.cols; ++x) {
                const cv::Point2f d(x - centre.x, y - centre.y);
                cv::Point2f u = d;
                // Inverts Distort, which has no simple closed inverse, by putting each estimate
                // back into the formula. For strength 0.1 at a corner the factor goes 1, 0.909,
                // 0.924 and settles near 0.922.
                for (int i = 0; i < 6; ++i) {
                    u = d * (1 / (1 + k * (u.x * u.x + u.y * u.y) / corner2));
                }
                lensMapX_.at<float>(y, x) = centre.x + u.x;
                lensMapY_.at<float>(y, x) = centre.y + u.y;
            }
        }
        lensMapK_ = k;
    }
    // OpenCV's remap cannot work in place, so it reads from a copy.
    out.copyTo(undistorted_);
    cv::remap(undistorted_, out, lensMapX_, lensMapY_, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
}

void SyntheticCamera::Vignette(cv::Mat& out) {
    const float v = std::clamp(controls_.vignette, 0.0f, 1.0f);
    if (vignetteGain_.size() != out.size() || vignetteMade_ != v) {
        vignetteGain_.create(out.size(), CV_32FC3);
        const cv::Point2f centre(0.5f * out.cols, 0.5f * out.rows);
        const float corner2 = centre.x * centre.x + centre.y * centre.y;
        for (int y = 0; y < out.rows; ++y) {
            auto* row = vignetteGain_.ptr<cv::Vec3f>(y);
            for (int x = 0; x < out.cols; ++x) {
                const float r2 =
                    ((x - centre.x) * (x - centre.x) + (y - centre.y) * (y - centre.y)) / corner2;
                // The gain is 1 at the centre and 1 - v at the corners. With v = 0.4 a corner
                // keeps 60 percent, and a point halfway there, where r2 is 0.25, keeps 93 percent.
                const float g = 1 - v * r2 * (0.6f + 0.4f * r2);
                row[x] = cv::Vec3f(g, g, g);
            }
        }
        vignetteMade_ = v;
    }
    // The inputs differ in type, so OpenCV needs to be told the output's depth.
    cv::multiply(out, vignetteGain_, out, 1.0, CV_8U);
}

// The 8 x 8 block transform and quantisation of baseline JPEG (luminance and 4:2:0 chroma with
// the standard tables scaled to the quality), without the entropy coding that loses nothing.
void SyntheticCamera::CompressJpeg(cv::Mat& out) {
    static const int Luma[64] = {16,  11,  10,  16,  24, 40, 51,  61,  12,  12,  14,  19,  26,
                                 58,  60,  55,  14,  13, 16, 24,  40,  57,  69,  56,  14,  17,
                                 22,  29,  51,  87,  80, 62, 18,  22,  37,  56,  68,  109, 103,
                                 77,  24,  35,  55,  64, 81, 104, 113, 92,  49,  64,  78,  87,
                                 103, 121, 120, 101, 72, 92, 95,  98,  112, 100, 103, 99};
    static const int Chroma[64] = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                                   24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                                   99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                   99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};
    const int q = std::clamp(controls_.jpegQuality, 1, 100);
    // Quality 50 gives 100 percent, the tables as they stand; 75 gives 50 and halves the steps, 25
    // gives 200 and doubles them.
    const int scale = q < 50 ? 5000 / q : 200 - 2 * q;
    auto quantise = [&](cv::Mat& plane, const int* table) {
        // Whole blocks only: if a side is not a multiple of 8, its last rows or columns are left
        // as they are.
        for (int by = 0; by + 8 <= plane.rows; by += 8) {
            for (int bx = 0; bx + 8 <= plane.cols; bx += 8) {
                cv::Mat tile = plane(cv::Rect(bx, by, 8, 8));
                // Centres the levels on zero for the transform; the way back adds the 128 again.
                tile.convertTo(block_, CV_32F, 1, -128);
                cv::dct(block_, block_);
                for (int i = 0; i < 64; ++i) {
                    // A table entry of 16 at scale 50 gives (800 + 50) / 100 = 8. Quality 100
                    // gives scale 0, and the lower limit of 1 then prevents a division by zero.
                    const float step =
                        static_cast<float>(std::clamp((table[i] * scale + 50) / 100, 1, 255));
                    float& v = block_.at<float>(i / 8, i % 8);
                    // This is where detail is lost: with a step of 16, a value of 37 becomes 2 *
                    // 16 = 32.
                    v = std::round(v / step) * step;
                }
                cv::idct(block_, block_);
                // The tile is a view of the plane with matching size and type, so this writes into
                // the plane itself.
                block_.convertTo(tile, CV_8U, 1, 128);
            }
        }
    };
    cv::cvtColor(out, ycc_, cv::COLOR_RGB2YCrCb);
    cv::split(ycc_, planes_.data());
    quantise(planes_[0], Luma);
    // Planes 1 and 2 are both colour and share one table, so their order does not matter. The
    // scratch picture is free by now, as the sharpening in Finish is over.
    for (int ch = 1; ch < 3; ++ch) {
        cv::resize(planes_[ch], blurred_, cv::Size(), 0.5, 0.5, cv::INTER_AREA);
        quantise(blurred_, Chroma);
        cv::resize(blurred_, planes_[ch], out.size(), 0, 0, cv::INTER_LINEAR);
    }
    cv::merge(planes_.data(), 3, ycc_);
    cv::cvtColor(ycc_, out, cv::COLOR_YCrCb2RGB);
}

// The order matters: noise added before the blurs would be smoothed away, and compression has to
// come last to act on the grain and the sharpened edges.
void SyntheticCamera::Finish(cv::Mat& out) {
    const SyntheticControls& c = controls_;
    if (std::fabs(c.distortion) > 1e-6f) {
        DistortLens(out);
    }
    float gain = c.light * (torch_ ? TorchGain : 1.0f);
    if (std::fabs(gain - 1.0f) > 1e-3f) {
        // Saturates at white: with the torch on and light 1, a level of 220 becomes 255, not 286.
        out.convertTo(out, -1, gain, 0);
    }
    if (c.blur > 0.05f) {
        cv::GaussianBlur(out, out, cv::Size(0, 0), c.blur);
    }
    if (c.motionBlur >= 1.5f) {
        if (c.motionBlur != streakLength_ || c.motionAngle != streakAngle_) {
            // Setting the lowest bit makes the size odd, so the kernel has a middle pixel: a
            // length of 7.5 gives 8 and then 9.
            int n = static_cast<int>(std::ceil(c.motionBlur)) | 1;
            streak_ = cv::Mat::zeros(n, n, CV_32F);
            cv::Point2d dir(std::cos(c.motionAngle * Deg), std::sin(c.motionAngle * Deg));
            cv::Point2d mid(n / 2.0, n / 2.0);
            cv::line(streak_, mid - dir * (c.motionBlur / 2), mid + dir * (c.motionBlur / 2),
                     cv::Scalar(1), 1, cv::LINE_AA);
            // Weights that sum to 1 keep the picture's brightness.
            streak_ /= cv::sum(streak_)[0];
            streakLength_ = c.motionBlur;
            streakAngle_ = c.motionAngle;
        }
        cv::filter2D(out, out, -1, streak_);
    }
    if (c.vignette > 0) {
        Vignette(out);
    }
    if (c.noise > 0) {
        // NOTE: drawing fresh Gaussian noise costs more than the rest of the frame; a few
        // pictures of it drawn once, picked and shifted by row per frame, look the same to a
        // recogniser and keep frames cheap and repeatable.
        uint64_t h =
            (options_.seed * 0x9E3779B97F4A7C15ull) ^ ((frameNumber_ + 1) * 0xD1B54A32D192ED03ull);
        // Folds high bits into the low ones, which the remainder below depends on. The number
        // comes from the seed and the frame count, so a run with the same seed repeats its noise.
        h ^= h >> 29;
        const cv::Mat& bank = noise_[h % noise_.size()];
        int shift = static_cast<int>((h >> 8) % static_cast<uint64_t>(out.rows));
        // Noise 4 gives 0.25, so a stored value of 20 brightens by 5 and one of -20 darkens by 5.
        double scale = c.noise / NoiseBankSigma;
        // NOTE: the noise is split into what brightens and what darkens, two 8-bit pictures in
        // buffers kept from frame to frame, and added with saturating 8-bit arithmetic;
        // addWeighted on the mixed types allocates its conversion buffers on every call.
        grainUp_.create(out.size(), out.type());
        grainDown_.create(out.size(), out.type());
        int rest = out.rows - shift;
        // Conversion to 8 bits clips negatives to zero, so each sign of the scale keeps one half
        // of the noise. With 480 rows and a shift of 100, bank rows 100 to 479 land on rows 0 to
        // 379, and the first 100 fill the rest.
        bank.rowRange(shift, out.rows).convertTo(grainUp_.rowRange(0, rest), CV_8U, scale);
        bank.rowRange(shift, out.rows).convertTo(grainDown_.rowRange(0, rest), CV_8U, -scale);
        if (shift > 0) {
            bank.rowRange(0, shift).convertTo(grainUp_.rowRange(rest, out.rows), CV_8U, scale);
            bank.rowRange(0, shift).convertTo(grainDown_.rowRange(rest, out.rows), CV_8U, -scale);
        }
        cv::add(out, grainUp_, out);
        cv::subtract(out, grainDown_, out);
    }
    if (c.sharpen > 0) {
        cv::GaussianBlur(out, blurred_, cv::Size(0, 0), 1.0);
        // The two weights sum to 1, so even areas keep their level and only differences from the
        // blurred copy grow.
        cv::addWeighted(out, 1 + c.sharpen, blurred_, -c.sharpen, 0, out);
    }
    if (c.jpegQuality > 0) {
        CompressJpeg(out);
    }
}

void SyntheticCamera::Render(double time, cv::Mat& out) {
    table_.copyTo(out);
    // Reset first, so a hidden book does not leave the previous frame's page in the truth.
    truth_.pageShown = false;
    truth_.page = -1;
    truth_.pageName.clear();
    truth_.visibleFraction = 0;
    truth_.viewFraction = 0;
    truth_.facing = PageTruth{};
    auto valid = [&](int page) { return page >= 0 && page < static_cast<int>(pages_.size()); };
    if (controls_.bookVisible && valid(controls_.page)) {
        cv::Matx33d r;
        cv::Vec3d t;
        Pose(time, r, t);
        truth_.rotation = r;
        truth_.translation = t;
        PageTruth main;
        DrawPage(controls_.page, 0, false, r, t, main, out);
        if (valid(controls_.facingPage)) {
            // The facing page's gutter edge meets this page's, however the two bend.
            const double edge = 0.5 + std::max(0.0f, controls_.margin);
            // For flat pages without a margin the shift is 2 * 0.5 = 1, which puts the facing
            // page's left edge at 1 - 0.5 = 0.5, the main page's right edge.
            DrawPage(controls_.facingPage, 2 * Surface(edge, 0, false)[0], true, r, t,
                     truth_.facing, out);
        }
        // Done after both pages, so the hand also lies over the facing page, and over the glare.
        if (main.shown) {
            truth_.pageShown = true;
            truth_.page = main.page;
            truth_.pageName = main.name;
            if (controls_.glare > 0) {
                DrawGlare(r, t, out);
            }
            if (controls_.cover > 0) {
                DrawHand(r, t, out);
            }
        }
        // Copied even if the page was not shown, so read the corners together with pageShown.
        truth_.corners = main.corners;
        truth_.visibleFraction = main.visibleFraction;
        SmallPolygon quad;
        for (const cv::Point2f& c : main.corners) {
            quad.Add(c);
        }
        // The share of the frame that the page fills, unlike visibleFraction: a page of 320 x 240
        // pixels wholly inside 640 x 480 gives 0.25 here and 1 there.
        truth_.viewFraction = static_cast<float>(
            Area(ClipToFrame(quad, static_cast<float>(out.cols), static_cast<float>(out.rows))) /
            (static_cast<double>(out.cols) * out.rows));
    }
    Finish(out);
    // Finish has bent the picture, so the corners must be moved by the same formula to stay on the
    // page's image. The fractions remain those from before the distortion.
    if (std::fabs(controls_.distortion) > 1e-6f) {
        for (cv::Point2f& c : truth_.corners) {
            c = Distort(c);
        }
        for (cv::Point2f& c : truth_.facing.corners) {
            c = Distort(c);
        }
    }
    // Selects the next picture's noise, so rendering the same time twice gives different grain.
    ++frameNumber_;
}

bool SyntheticCamera::Grab(double time, engine::Texture& frame) {
    // The matrix below lies directly on the texture's pixels, so size and format must match before
    // it is made.
    if (frame.width != options_.width || frame.height != options_.height ||
        frame.format != engine::PixelFormat::RGB24) {
        frame = engine::Texture(options_.width, options_.height, engine::PixelFormat::RGB24);
    }
    cv::Mat view(frame.height, frame.width, CV_8UC3, frame.pixels.data());
    Render(time, view);
    // The pixels changed inside the same texture object, so the version is what tells its readers.
    ++frame.version;
    return true;
}

} // namespace device
