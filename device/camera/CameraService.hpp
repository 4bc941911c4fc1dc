#pragma once
// The phone's camera as the world sees it: one open source at a time, one frame taken from it at
// the start of every engine frame while it runs (FramePhase::Input), the torch state with a record
// of every switch, and the camera controls of the input script. A world service and system.
//
// The frame texture is the same object for the whole run (RGB24, the options' size); its pixels
// and version change when a new picture arrives. The renderer and the tracker read it. A picture
// is taken on the camera's own thread while the main thread waits.
#include "device/camera/CameraScript.hpp"
#include "device/camera/CameraSource.hpp"
#include "device/camera/SyntheticCamera.hpp"
#include "engine/base/WorkerThread.hpp"
#include "engine/scene/World.hpp"

#include <memory>
#include <string>
#include <vector>

namespace device {

struct TorchRecord {
    double time = 0;
    bool on = false;
    bool applied = false; // the source has a torch and switched it
};

class CameraService : public engine::Service, public engine::System {
  public:
    explicit CameraService(engine::World& world);
    ~CameraService() override;
    CameraService(const CameraService&) = delete;
    CameraService& operator=(const CameraService&) = delete;

    // Used by the next Open(). An empty book folder means the assets folder's "book".
    CameraOptions& Options() { return options_; }
    // The source Open() takes when given no name ("synthetic" unless set, e.g. from --camera).
    void SetDefaultSource(std::string name) { defaultSource_ = std::move(name); }
    const std::string& DefaultSource() const { return defaultSource_; }

    // Replaces the open source; on failure the old one stays open. With none open, the frame
    // shows a notice with the reason until the user takes the book camera (Enter or a click,
    // where keys are enabled) or another source opens.
    engine::Status Open(std::string_view name = {});
    // Why the camera view has no picture; empty while a source is open.
    const std::string& Failure() const { return failure_; }
    // The name of the source open now ("synthetic", "webcam", a path), and a count of the
    // changes of source or failure, for those who show it.
    const std::string& SourceName() const { return sourceName_; }
    int Changes() const { return changes_; }
    void Close();
    bool IsOpen() const { return source_ != nullptr; }
    std::string_view SourceKind() const { return source_ ? source_->Kind() : std::string_view{}; }
    CameraSource* Source() const { return source_.get(); }
    // The open source when it is the synthetic camera, else null.
    SyntheticCamera* Synthetic() const { return synthetic_; }

    // Frames are taken only while running.
    void Start() { running_ = true; }
    void Stop() { running_ = false; }
    bool Running() const { return running_; }

    const std::shared_ptr<engine::Texture>& Frame() const { return frame_; }
    // Number of pictures delivered so far, and whether one arrived in this engine frame.
    uint64_t FrameNumber() const { return frameNumber_; }
    bool FrameIsNew() const { return frameIsNew_; }
    CameraLens Lens() const;

    // Switches the torch; recorded whether or not the source has one.
    engine::Status SetTorch(bool on);
    bool TorchOn() const { return torchOn_; }
    const std::vector<TorchRecord>& TorchHistory() const { return torchHistory_; }

    // Camera events of an input script (see CameraScript); replaces an earlier script.
    engine::Status LoadScript(std::string_view json);
    const CameraScript* Script() const { return script_.get(); }
    // Keys move the synthetic camera's page (windowed runs).
    void SetKeysEnabled(bool on) { keysEnabled_ = on; }

    void RunPhase(engine::FramePhase phase) override;

  private:
    void ApplyKeys();
    void TakeBookCameraOnRequest();
    void FitFrame(const CameraOptions& options);

    engine::World& world_;
    CameraOptions options_;
    std::string defaultSource_ = "synthetic";
    std::string failure_;
    std::string sourceName_;
    int changes_ = 0;
    std::unique_ptr<CameraSource> source_;
    SyntheticCamera* synthetic_ = nullptr;
    std::shared_ptr<engine::Texture> frame_;
    std::unique_ptr<CameraScript> script_;
    uint64_t frameNumber_ = 0;
    bool frameIsNew_ = false;
    bool running_ = false;
    bool torchOn_ = false;
    bool keysEnabled_ = false;
    std::vector<TorchRecord> torchHistory_;
    engine::WorkerThread worker_; // last: joined before the source goes
};

} // namespace device
