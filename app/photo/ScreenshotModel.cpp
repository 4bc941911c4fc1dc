/*
 * Hands AddClassWideReset a function that empties the four static fields; dropping Photo gives up
 * only the model's share of the texture.
 */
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

} // namespace

void photo::RegisterScreenshotModel() {
    AddClassWideReset(&ResetScreenshotModel);
}
} // namespace app
