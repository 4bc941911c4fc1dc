#include "device/camera/CameraNotice.hpp"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace device {
namespace {

constexpr int Font = cv::FONT_HERSHEY_SIMPLEX;

// Breaks text into lines no wider than `width` pixels, at spaces where it can.
std::vector<std::string> Wrap(std::string_view text, double scale, int width) {
    std::vector<std::string> lines;
    std::string line;
    auto fits = [&](const std::string& candidate) {
        int baseline = 0;
        return cv::getTextSize(candidate, Font, scale, 1, &baseline).width <= width;
    };
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(' ', start);
        std::string word(text.substr(start, end == std::string_view::npos ? end : end - start));
        std::string candidate = line.empty() ? word : line + " " + word;
        if (!line.empty() && !fits(candidate)) {
            lines.push_back(line);
            line = word;
        } else {
            line = candidate;
        }
        // NOTE: a word longer than the line (a long path) is cut into pieces that fit.
        while (line.size() > 1 && !fits(line)) {
            size_t cut = line.size() - 1;
            while (cut > 1 && !fits(line.substr(0, cut))) {
                --cut;
            }
            lines.push_back(line.substr(0, cut));
            line = line.substr(cut);
        }
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

} // namespace

void DrawCameraNotice(engine::Texture& frame, std::string_view reason) {
    cv::Mat view(frame.height, frame.width, frame.Channels() == 4 ? CV_8UC4 : CV_8UC3,
                 frame.pixels.data(), frame.Stride());
    view.setTo(cv::Scalar(46, 38, 52, 255));
    // NOTE: the view covers a portrait screen with a landscape frame: only a middle column of
    // about 9/16 of the frame's height stays visible.
    int column = std::min(frame.width, frame.height * 9 / 16) - 56;
    int left = (frame.width - column) / 2;
    constexpr double Scale = 0.40;
    std::vector<std::pair<std::string, cv::Scalar>> lines;
    const cv::Scalar warm(255, 214, 150, 255);
    const cv::Scalar plain(235, 235, 235, 255);
    for (const std::string& l : Wrap("The camera could not be opened.", Scale, column)) {
        lines.emplace_back(l, warm);
    }
    lines.emplace_back("", plain);
    for (const std::string& l : Wrap(reason, Scale, column)) {
        lines.emplace_back(l, plain);
    }
    lines.emplace_back("", plain);
    for (const std::string& l :
         Wrap("Press Enter or click to film the book with the book camera instead.", Scale,
              column)) {
        lines.emplace_back(l, warm);
    }
    constexpr int LineHeight = 20;
    // NOTE: above the middle, where the camera view's hint and buttons leave room.
    int y = frame.height / 5 + LineHeight;
    for (const auto& [text, colour] : lines) {
        cv::putText(view, text, cv::Point(left, y), Font, Scale, colour, 1, cv::LINE_AA);
        y += LineHeight;
    }
    ++frame.version;
}

} // namespace device
