#pragma once
// A camera that films the bundled book lying on a table: a page, or two facing pages of the open
// book, at a distance, tilt, turn and in-plane rotation set by its controls, printed on paper
// with a margin and the page's name, flat or bending into the gutter; with glare, a hand covering
// part of the page, light level, blur, lens distortion and vignetting, sensor noise, sharpening
// and JPEG compression as a phone's camera gives them; and frames without the book. Every frame
// is a function of the controls, the seed and the frame number, so runs repeat exactly. The
// pages' true corners in the picture are kept for tests.
//
// Page space: the page picture is 1 unit wide, its centre at the origin, x to the right and y
// down the page, z away from a camera that faces it. Camera space: x right, y down, z forward.
#include "device/camera/CameraSource.hpp"

#include <opencv2/core.hpp>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace device {

struct SyntheticControls {
    int page = 0;            // index into Pages(); out of range shows no page
    bool bookVisible = true; // false: only the table is seen
    float distance = 1.6f;   // page centre from the camera along the view, in page widths
    float offsetX = 0;       // page centre to the right of the view centre, in page widths
    float offsetY = 0;       // page centre below the view centre, in page widths
    float rotation = 0;      // degrees, in the picture plane, clockwise as seen
    float tilt = 0;          // degrees about the page's horizontal axis (top edge away)
    float turn = 0;          // degrees about the page's vertical axis
    float blur = 0;          // Gaussian blur, sigma in pixels
    float motionBlur = 0;    // length of a motion streak, pixels
    float motionAngle = 0;   // direction of the streak, degrees
    float noise = 2;         // sensor noise, standard deviation in 8-bit levels
    float light = 1;         // brightness factor (dim light < 1)
    float cover = 0;         // fraction of the page covered by a hand from its right edge, 0..1
    float sway = 0;      // hand-held wobble: amplitude in degrees (and 1% of a width per degree)
    int facingPage = -1; // a second page to the right of the first (an open book); -1: none
    float margin = 0;    // white paper around each page picture, in page widths
    bool printedName = false; // the page's name printed on the paper under its picture
    float bend = 0;           // curvature toward the gutter, 1/page widths (> 0: away from camera)
    float bendFrom = 0.1f;    // page x from which the page bends toward its gutter edge
    float glare = 0;          // strength of a glare spot on the first page, 0..1
    float glareX = 0.15f;     // the spot's centre on the page, page widths right of the centre
    float glareY = -0.1f;     // ... and below it
    float glareSize = 0.12f;  // its radius, page widths
    float distortion = 0; // radial lens distortion k1 at the frame's corner radius (< 0: barrel)
    float vignette = 0;   // darkening toward the frame's corners, 0..1
    float sharpen = 0;    // unsharp-mask amount, as phone cameras apply
    int jpegQuality = 0;  // 1..100: the frame goes through JPEG's block quantisation; 0: off
};

// Where one page picture is in the latest frame.
struct PageTruth {
    bool shown = false;
    int page = -1;
    std::string name;
    // Picture corners in frame pixels: top-left, top-right, bottom-right, bottom-left.
    std::array<cv::Point2f, 4> corners{};
    float visibleFraction = 0; // of the picture's outline area, inside the frame
};

// Where the page is in the latest frame.
struct SyntheticTruth {
    bool pageShown = false; // a page was drawn into the frame (at least partly in view)
    int page = -1;
    std::string pageName;
    // Page corners in frame pixels: top-left, top-right, bottom-right, bottom-left.
    std::array<cv::Point2f, 4> corners{};
    float visibleFraction = 0;                 // of the page's outline area, inside the frame
    float viewFraction = 0;                    // of the frame's area covered by the page
    cv::Matx33d rotation = cv::Matx33d::eye(); // page space to camera space
    cv::Vec3d translation{0, 0, 0};            // page centre in camera space, page widths
    PageTruth facing;                          // the facing page, when one is drawn
};

class SyntheticCamera : public CameraSource {
  public:
    struct Page {
        std::string name;             // file name without extension
        std::vector<cv::Mat> pyramid; // RGB, full size first, each level half the last
        float aspect = 1.414f;        // height / width
        std::filesystem::path file;   // decoded on first use when set
        bool unreadable = false;      // decoding failed once; the page is not drawn
        // The picture printed on paper (margin and name as last asked for), like pyramid.
        std::vector<cv::Mat> paper;
        float paperMargin = -1;
        bool paperName = false;
    };

    // Pages read from files that stay decoded: the ones shown last. A page with its pyramid
    // holds about 3.6 MB, the whole book more than 120 MB.
    static constexpr size_t DecodedPagesKept = 4;

    // Finds every .png below options.bookFolder (sorted by path) and reads their sizes; fails
    // when there is none or one is not a PNG picture. A page is decoded when shown, and let go
    // again when DecodedPagesKept others from files have been shown since.
    static engine::Result<std::unique_ptr<SyntheticCamera>> Open(const CameraOptions& options);
    // From pictures already in memory (RGB, 8-bit, 3 channels); for tests and tools.
    SyntheticCamera(const CameraOptions& options,
                    std::vector<std::pair<std::string, cv::Mat>> pages);

    std::string_view Kind() const override { return "synthetic"; }
    bool Grab(double time, engine::Texture& frame) override;
    CameraLens Lens() const override { return lens_; }
    bool HasTorch() const override { return true; }
    engine::Status SetTorch(bool on) override;

    SyntheticControls& Controls() { return controls_; }
    const SyntheticControls& Controls() const { return controls_; }
    const SyntheticTruth& Truth() const { return truth_; }
    const std::vector<Page>& Pages() const { return pages_; }
    // Index of the page named `name`, or -1.
    int PageIndex(std::string_view name) const;
    bool TorchOn() const { return torch_; }
    uint64_t FramesMade() const { return frameNumber_; }

    // Draws the frame for `time` into an RGB 8-bit picture of the frame size.
    void Render(double time, cv::Mat& out);
    // Where the lens puts a point that a distortion-free lens would put at p.
    cv::Point2f Distort(cv::Point2f p) const;

  private:
    SyntheticCamera(const CameraOptions& options, std::vector<Page> pages);
    void Prepare();
    // The page's pictures, decoding them the first time; false when the file cannot be read.
    static bool Decode(Page& page);
    // Level 0 is the picture, each next one half the last, down to about 128 pixels wide.
    static void BuildPyramid(std::vector<cv::Mat>& levels, cv::Mat image);
    void MakeTable(uint64_t seed);
    void Pose(double time, cv::Matx33d& rotation, cv::Vec3d& translation) const;
    cv::Point2f Project(const cv::Matx33d& r, const cv::Vec3d& t, double x, double y) const;
    // Marks the page as shown last and lets go of the file page shown longest ago past the kept.
    void KeepDecoded(size_t index);
    // A point of a page's paper in page space, the page bent as the controls say; `mirrored`
    // for a right-hand page, whose gutter is its left edge.
    cv::Vec3d Surface(double x, double y, bool mirrored) const;
    const std::vector<cv::Mat>& Paper(Page& page);
    // Draws one page's paper with its picture centred `shift` page widths right of the first
    // page's centre, and fills `truth`.
    void DrawPage(int index, double shift, bool mirrored, const cv::Matx33d& r, const cv::Vec3d& t,
                  PageTruth& truth, cv::Mat& out);
    void DrawGlare(const cv::Matx33d& r, const cv::Vec3d& t, cv::Mat& out);
    void DrawHand(const cv::Matx33d& r, const cv::Vec3d& t, cv::Mat& out);
    void Finish(cv::Mat& out);
    void DistortLens(cv::Mat& out);
    void Vignette(cv::Mat& out);
    void CompressJpeg(cv::Mat& out);

    CameraOptions options_;
    CameraLens lens_;
    std::vector<Page> pages_;
    std::vector<size_t> decoded_; // decoded file pages, the one shown last at the back
    SyntheticControls controls_;
    SyntheticTruth truth_;
    cv::Mat table_;
    std::array<cv::Mat, 4> noise_;
    cv::Mat grainUp_, grainDown_; // this frame's noise, brightening and darkening parts
    cv::Mat streak_;
    float streakLength_ = -1, streakAngle_ = 0;
    cv::Mat lensMapX_, lensMapY_, undistorted_;
    float lensMapK_ = 0;
    cv::Mat vignetteGain_;
    float vignetteMade_ = 0;
    cv::Mat ycc_, blurred_;
    std::array<cv::Mat, 3> planes_;
    cv::Mat block_;
    std::vector<cv::Point> hand_;
    uint64_t frameNumber_ = 0;
    bool torch_ = false;
};

} // namespace device
