#pragma once
// The invisible photo taker on the scene object "ScreenShotView": renders the AR camera once
// into a screen-sized picture, keeps it as the current photo, writes it as a PNG file into the
// gallery folder and inserts it into the media store. Only what that camera draws is in the
// photo (the camera image and the page scene), never a screen.
#include "app/core/BaseView.hpp"
#include "app/core/EventDispatcher.hpp"
#include "app/ui/ScreenMediators.hpp"
#include "engine/assets/Texture.hpp"
#include "engine/render/Camera.hpp"
#include "engine/routine/Routine.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class World;
}

namespace app {

// A photo as the media store takes it: the PNG bytes and the picture's size.
struct PhotoBitmap {
    std::vector<uint8_t> png;
    int width = 0;
    int height = 0;
};

class ScreenShotView : public BaseView {
  public:
    static constexpr const char* ReadStoragePermission = "android.permission.READ_EXTERNAL_STORAGE";
    static constexpr const char* WriteStoragePermission =
        "android.permission.WRITE_EXTERNAL_STORAGE";
    static constexpr double PublishDelay = 0.05;

    engine::Ref<engine::Camera> _screenCamera;
    std::string screenShotText;
    std::string screenShotTitle;
    std::shared_ptr<engine::Texture> _lastPhotoTexture;
    std::string _lastPhotoPath;
    // NOTE: the phone's camera folder; the gallery service says where it is on this desktop.
    std::string ANDROID_GALLARY_PATH = "/storage/emulated/0/DCIM";

    void LoadView();
    void RemoveView();
    void TakeScreenshotEvent(const EventRecord& event);
    void TakeScreenShot(engine::Camera* cam);
    // The configured prefix and the local date and time: "<prefix>yyyy-MM-dd_HH-mm-ss.png".
    std::string ScreenShotName() const;
    void SavePhoto();

    // Inserts the picture into the media store: the new entry's content address, or empty.
    static std::string SaveImageToGallery(engine::World& world, const engine::Texture* texture2D,
                                          const std::string& title, const std::string& description);
    static PhotoBitmap Texture2DToAndroidBitmap(const engine::Texture& texture2D);

    const std::shared_ptr<engine::Texture>& GetLastPhotoTexture() const {
        return _lastPhotoTexture;
    }
    const std::string& GetLastPhotoPath() const { return _lastPhotoPath; }

  private:
    engine::Routine CaptureScreenShot();
    // ScreenShotName(), or for a later photo of the same second (or a name already taken in the
    // folder) the same with "-2", "-3"... before the extension.
    std::string NewPhotoName(const std::string& folder);
    // The last photo as PNG, encoded once however often it is saved; null when there is none.
    const PhotoBitmap* LastPhotoBitmap();
    static std::string Insert(engine::World& world, const PhotoBitmap& bitmap,
                              const std::string& title, const std::string& description);

    std::string lastStem_;
    int lastNumber_ = 0;
    std::shared_ptr<engine::Texture> encodedPhoto_;
    uint64_t encodedVersion_ = 0;
    PhotoBitmap encoded_;
};

using ScreenShotMediator = ScreenMediator<ScreenShotView, MediatorId::ScreenShot>;

} // namespace app
