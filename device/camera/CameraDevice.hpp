#pragma once
// A handle on the phone's camera, made wherever it is needed (a command switching the torch makes
// its own): every handle works on the world's one CameraService.
#include "device/camera/CameraService.hpp"

namespace device {

class CameraDevice {
  public:
    explicit CameraDevice(engine::World& world) : camera_(world.GetService<CameraService>()) {}

    engine::Status Open(std::string_view source = {}) { return camera_.Open(source); }
    void Close() { camera_.Close(); }
    bool IsOpened() const { return camera_.IsOpen(); }
    void Start() { camera_.Start(); }
    void Stop() { camera_.Stop(); }
    // On or off; recorded by the service whether or not the camera has a torch.
    engine::Status SetFlashTorchMode(bool on) { return camera_.SetTorch(on); }
    bool FlashTorchMode() const { return camera_.TorchOn(); }
    CameraService& Service() const { return camera_; }

  private:
    CameraService& camera_;
};

} // namespace device
