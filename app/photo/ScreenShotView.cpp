/*
 * Takes a photo by rendering a camera into an off-screen texture, then names, publishes and stores
 * it. E_TakeScreenshot leads through TakeScreenShot to the CaptureScreenShot routine, which keeps
 * the picture and its path in members, waits briefly, fills ScreenshotModel and dispatches
 * E_SaveScreenshot. That event comes back to SavePhoto, which writes the PNG file and inserts the
 * same bytes into the media store. LoadView has to run first, since it adds both listeners and
 * supplies the model's title and text.
 */
#include "app/photo/ScreenShotView.hpp"

#include "app/core/Log.hpp"
#include "app/core/MediationBinder.hpp"
#include "app/photo/RegisterTypes.hpp"
#include "app/photo/ScreenshotModel.hpp"
#include "device/gallery/Gallery.hpp"
#include "device/gallery/MediaStore.hpp"
#include "device/permissions/Permissions.hpp"
#include "engine/base/PlatformLog.hpp"
#include "engine/platform/LocalClock.hpp"
#include "engine/platform/Screen.hpp"
#include "engine/render/PngEncoder.hpp"
#include "engine/render/RenderTexture.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace app {
namespace {
using V = ScreenShotView;

// The first photo carries no number: stem "a" gives "a.png" for 1 and "a-2.png" for 2.
std::string Numbered(const std::string& stem, int number) {
    return number <= 1 ? stem + ".png" : stem + "-" + std::to_string(number) + ".png";
}

// Asks for the permission when it is not granted; the answer is not waited for.
void RequestIfNotGranted(device::Permissions& permissions, const char* name) {
    if (!permissions.IsGranted(name)) {
        permissions.Request(name);
    }
}

} // namespace

void photo::RegisterScreenShotView() {
    engine::TypeRegistry::Register<V>("ScreenShotView")
        .Field("screenShotText", &V::screenShotText)
        .Field("screenShotTitle", &V::screenShotTitle)
        .Field("ANDROID_GALLARY_PATH", &V::ANDROID_GALLARY_PATH);
    MediationRegistry::Register<V, ScreenShotMediator>("ScreenShotView", "ScreenShotMediator");
}

void ScreenShotView::LoadView() {
    dispatcher->AddListener(EventGlobal::E_TakeScreenshot, this, &V::TakeScreenshotEvent);
    dispatcher->AddListener(EventGlobal::E_SaveScreenshot, this, &V::SavePhoto);
    ScreenshotModel::Text = screenShotText;
    ScreenshotModel::Title = screenShotTitle;
    // Asked for this early so that an answer may be there before the first save; SavePhoto checks
    // again, because nothing here waits for it.
    auto& permissions = GetWorld().GetService<device::Permissions>();
    RequestIfNotGranted(permissions, ReadStoragePermission);
    RequestIfNotGranted(permissions, WriteStoragePermission);
}

void ScreenShotView::RemoveView() {
    dispatcher->RemoveListener(EventGlobal::E_TakeScreenshot, this, &V::TakeScreenshotEvent);
    dispatcher->RemoveListener(EventGlobal::E_SaveScreenshot, this, &V::SavePhoto);
}

void ScreenShotView::TakeScreenshotEvent(const EventRecord& event) {
    engine::Camera* cam = event.data.Get<engine::Camera>();
    if (!cam) {
        Log::Error("cam == null TakeScreenshotEvent");
        return;
    }
    TakeScreenShot(cam);
}

void ScreenShotView::TakeScreenShot(engine::Camera* cam) {
    if (!cam) {
        Log::Error("Cam == Null TakeScreenShot");
        return;
    }
    // The routine reads this member only after the next fixed update, so a second request before
    // then replaces the camera for a capture still waiting.
    _screenCamera = cam;
    engine::StartRoutine(*this, CaptureScreenShot());
}

engine::Routine ScreenShotView::CaptureScreenShot() {
    co_await engine::NextFixedUpdate();
    engine::Camera* cam = _screenCamera.Get();
    if (!cam) {
        // NOTE: the camera went between the request and the fixed step; there is nothing to take.
        co_return;
    }
    const engine::Screen& screen = GetWorld().GetService<engine::Screen>();
    auto target = engine::RenderTexture::Create(screen.Width(), screen.Height(), 24);
    cam->targetTexture = target;
    auto texture = std::make_shared<engine::Texture>(target->width, target->height,
                                                     engine::PixelFormat::RGB24);
    cam->Render();
    target->ReadPixels(*texture, 0, 0, target->width, target->height, 0, 0);
    // LastPhotoBitmap compares this number to tell whether its encoded PNG still fits the pixels.
    texture->version++;
    // The camera draws into the target for this one render only; left set, its later frames would
    // go there instead of to the screen.
    cam->targetTexture = nullptr;
    target.reset();

    _lastPhotoTexture = texture;
    std::filesystem::path folder =
        GetWorld().GetService<device::Gallery>().DesktopPath(ANDROID_GALLARY_PATH);
    // When the gallery service gives no folder for the phone path, the path itself is used.
    if (folder.empty()) {
        folder = ANDROID_GALLARY_PATH;
    }
    // Only the name is settled here; SavePhoto writes the file later.
    _lastPhotoPath = (folder / NewPhotoName(folder.string())).string();
    co_await engine::WaitForSeconds(PublishDelay);

    // Filled before the two dispatches, so that a listener reading the model finds this photo and
    // not the one before.
    ScreenshotModel::Photo = _lastPhotoTexture;
    ScreenshotModel::PhotoPath = _lastPhotoPath;
    dispatcher->Dispatch(EventGlobal::E_ScreenshotPreview, _lastPhotoTexture);
    dispatcher->Dispatch(EventGlobal::E_SaveScreenshot);
}

std::string ScreenShotView::ScreenShotName() const {
    engine::LocalTime t = GetWorld().GetService<engine::LocalClock>().Now();
    char when[32];
    // The fields are padded with zeros, so names with the same prefix sort by time. The usual
    // result is 19 characters and the terminator, which fits the buffer.
    std::snprintf(when, sizeof when, "%04d-%02d-%02d_%02d-%02d-%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return screenShotTitle + when + ".png";
}

std::string ScreenShotView::NewPhotoName(const std::string& folder) {
    std::string name = ScreenShotName();
    // Cuts off the four characters of ".png" that ScreenShotName appends.
    std::string stem = name.substr(0, name.size() - 4);
    // Counts on from the last number because the previous photo's file may not be written yet, and
    // the folder check alone would miss it. A third photo within one second starts at 3 even if
    // the folder is still empty.
    int number = stem == lastStem_ ? lastNumber_ + 1 : 1;
    // With an error code, exists returns false on failure instead of throwing, so a folder that
    // cannot be read ends the loop with the current number.
    std::error_code ec;
    // NOTE: a later photo of the same second (or of a second the clock passes twice, as when
    // summer time ends) would replace an earlier one; it gets a number instead.
    while (std::filesystem::exists(std::filesystem::path(folder) / Numbered(stem, number), ec)) {
        ++number;
    }
    lastStem_ = stem;
    lastNumber_ = number;
    return Numbered(stem, number);
}

const PhotoBitmap* ScreenShotView::LastPhotoBitmap() {
    if (!_lastPhotoTexture) {
        return nullptr;
    }
    // Encodes again only for another texture or a newer version. Because encodedPhoto_ shares
    // ownership of the old texture, a new one cannot appear at the same address and be taken for
    // it.
    if (encodedPhoto_ != _lastPhotoTexture || encodedVersion_ != _lastPhotoTexture->version) {
        encoded_ = Texture2DToAndroidBitmap(*_lastPhotoTexture);
        encodedPhoto_ = _lastPhotoTexture;
        encodedVersion_ = _lastPhotoTexture->version;
    }
    // Empty bytes mean that encoding failed; callers get null, just as when there is no photo.
    return encoded_.png.empty() ? nullptr : &encoded_;
}

void ScreenShotView::SavePhoto() {
    engine::World& world = GetWorld();
    const PhotoBitmap* bitmap = LastPhotoBitmap();
    engine::Status written = bitmap ? world.GetService<device::Gallery>().SavePicture(
                                          _lastPhotoPath, bitmap->png, "image/png")
                                    : engine::Status(engine::Error{"no photo to write"});
    // A failed file write is only logged; the insertion into the media store is still tried.
    if (!written) {
        engine::PlatformLog::Error("photo: " + written.ErrorText());
        Log::Write("Error");
    }
    auto& permissions = world.GetService<device::Permissions>();
    RequestIfNotGranted(permissions, ReadStoragePermission);
    // A missing permission is announced and asked for again, but the insertion below goes ahead
    // without waiting for the answer.
    if (!permissions.IsGranted(WriteStoragePermission)) {
        dispatcher->Dispatch(EventGlobal::E_GalleryPermissionDeniedScreenshot);
        permissions.Request(WriteStoragePermission);
    }
    if (bitmap) {
        Insert(world, *bitmap, ScreenShotName(), "Description");
    } else {
        // Passing null here leads to a log entry and an empty result; nothing is inserted.
        SaveImageToGallery(world, nullptr, ScreenShotName(), "Description");
    }
}

std::string ScreenShotView::SaveImageToGallery(engine::World& world,
                                               const engine::Texture* texture2D,
                                               const std::string& title,
                                               const std::string& description) {
    if (!texture2D) {
        engine::PlatformLog::Error("media store: no picture to insert");
        return {};
    }
    // Encodes on each call, unlike SavePhoto, which hands the cached bytes to Insert.
    return Insert(world, Texture2DToAndroidBitmap(*texture2D), title, description);
}

std::string ScreenShotView::Insert(engine::World& world, const PhotoBitmap& bitmap,
                                   const std::string& title, const std::string& description) {
    auto inserted = world.GetService<device::MediaStore>().InsertImage(
        {bitmap.png, bitmap.width, bitmap.height}, title, description);
    // Callers see a failure only as an empty string; the reason goes to the log.
    if (!inserted) {
        engine::PlatformLog::Error(inserted.ErrorText());
        return {};
    }
    return inserted.Value();
}

PhotoBitmap ScreenShotView::Texture2DToAndroidBitmap(const engine::Texture& texture2D) {
    auto png = engine::EncodePng(texture2D);
    if (!png) {
        engine::PlatformLog::Error("photo: " + png.ErrorText());
        // This empty bitmap, 0 by 0 and without bytes, is what LastPhotoBitmap recognises as a
        // failure.
        return {};
    }
    return {std::move(png.Value()), texture2D.width, texture2D.height};
}

} // namespace app
