#pragma once
// The current photo, class-wide: the capture writes the photo and its file path, the screenshot
// view its title prefix and share text; the share pop-up shows the photo and the share command
// hands the path and the text to the share sheet. A fresh context starts it empty.
#include "engine/assets/Texture.hpp"

#include <memory>
#include <string>

namespace app {

class ScreenshotModel {
  public:
    ScreenshotModel() = delete;

    static inline std::shared_ptr<engine::Texture> Photo;
    static inline std::string PhotoPath;
    static inline std::string Title;
    static inline std::string Text;
};

} // namespace app
