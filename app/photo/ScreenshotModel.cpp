#include "app/photo/ScreenshotModel.hpp"

#include "app/core/ClassWideFields.hpp"

namespace app {
namespace {

void ResetScreenshotModel() {
    ScreenshotModel::Photo.reset();
    ScreenshotModel::PhotoPath.clear();
    ScreenshotModel::Title.clear();
    ScreenshotModel::Text.clear();
}

void RegisterScreenshotModel() {
    AddClassWideReset(&ResetScreenshotModel);
}

[[maybe_unused]] const bool registered = (RegisterScreenshotModel(), true);

} // namespace
} // namespace app
