#include "app/photo/ScreenshotModel.hpp"

#include "app/core/ClassWideFields.hpp"
#include "app/photo/RegisterTypes.hpp"

namespace app {
namespace {

void ResetScreenshotModel() {
    ScreenshotModel::Photo.reset();
    ScreenshotModel::PhotoPath.clear();
    ScreenshotModel::Title.clear();
    ScreenshotModel::Text.clear();
}

// NOTE: the file registers itself until the layer calls the module's RegisterTypes.
[[maybe_unused]] const bool registered = (photo::RegisterScreenshotModel(), true);

} // namespace

void photo::RegisterScreenshotModel() {
    AddClassWideReset(&ResetScreenshotModel);
}
} // namespace app
