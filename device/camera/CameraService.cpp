/*
 * Runs one camera source for the world. In the input phase of each engine frame, script events are
 * applied first, then held keys, then the fallback to the book camera, and last one grab into the
 * shared frame texture, so a control changed by script or keys already shows in that frame's
 * picture. Open and Close keep the owning source pointer and its synthetic view in step. The torch
 * wish outlives a source and is passed on to the next one that opens.
 */
#include "device/camera/CameraService.hpp"

#include "device/camera/CameraNotice.hpp"
#include "engine/assets/Assets.hpp"
#include "engine/base/PlatformLog.hpp"
#include "engine/input/Input.hpp"
#include "engine/ui/EventSystem.hpp"

#include <algorithm>

namespace device {

// The member options_ is declared before frame_, so its default size is ready when the texture is
// made; keep that order.
CameraService::CameraService(engine::World& world)
    : world_(world), frame_(std::make_shared<engine::Texture>(options_.width, options_.height,
                                                              engine::PixelFormat::RGB24)) {
    frame_->name = "CameraFrame";
    world_.AddSystem(this);
}

CameraService::~CameraService() {
    world_.RemoveSystem(this);
}

engine::Status CameraService::Open(std::string_view name) {
    // Works on a copy, so the filled-in folder is not stored and an empty one is resolved again at
    // the next Open.
    CameraOptions options = options_;
    if (options.bookFolder.empty()) {
        options.bookFolder = world_.GetService<engine::Assets>().Root() / "book";
    }
    std::string_view chosen = name.empty() ? std::string_view(defaultSource_) : name;
    auto opened = OpenCameraSource(chosen, options);
    if (!opened) {
        if (!source_) {
            failure_ = opened.ErrorText();
            // The notice is drawn into the texture, so the texture is brought to the requested
            // size first.
            FitFrame(options);
            DrawCameraNotice(*frame_, failure_);
            ++changes_;
        }
        return engine::Error{opened.ErrorText()};
    }
    failure_.clear();
    sourceName_ = std::string(chosen);
    ++changes_;
    source_ = std::move(opened.Value());
    // The assignment above has just destroyed the old source, so this pointer must be renewed or
    // cleared before anything uses it.
    synthetic_ = dynamic_cast<SyntheticCamera*>(source_.get());
    FitFrame(options);
    // The wish may date from a time when no source was open. A failure here is logged but does not
    // fail the opening, and nothing is added to the torch history.
    if (torchOn_ && source_->HasTorch()) {
        if (engine::Status s = source_->SetTorch(true); !s) {
            engine::PlatformLog::Warn("camera: torch stays off: " + s.ErrorText());
        }
    }
    return engine::Status::Success();
}

// Assigns into the existing texture object instead of replacing the shared pointer, so holders of
// Frame() see the new size.
void CameraService::FitFrame(const CameraOptions& options) {
    if (frame_->width != options.width || frame_->height != options.height) {
        *frame_ = engine::Texture(options.width, options.height, engine::PixelFormat::RGB24);
        frame_->name = "CameraFrame";
    }
}

// Leaves running_ and torchOn_ alone, so the next Open delivers pictures without another Start.
void CameraService::Close() {
    source_.reset();
    synthetic_ = nullptr;
    frameIsNew_ = false;
}

CameraLens CameraService::Lens() const {
    if (source_) {
        return source_->Lens();
    }
    return CameraLens::FromFieldOfView(options_.width, options_.height,
                                       options_.horizontalFieldOfView);
}

engine::Status CameraService::SetTorch(bool on) {
    // Stored before it is tried: TorchOn() tells the wish, and the record's last field tells
    // whether it worked.
    torchOn_ = on;
    engine::Status status = engine::Error{"no camera is open"};
    if (source_) {
        status =
            source_->HasTorch() ? source_->SetTorch(on) : engine::Error{"this camera has no torch"};
    }
    torchHistory_.push_back({world_.GetTime().time, on, status.Ok()});
    return status;
}

engine::Status CameraService::LoadScript(std::string_view json) {
    auto parsed = CameraScript::Parse(json);
    if (!parsed) {
        return engine::Error{parsed.ErrorText()};
    }
    // A failed parse has returned by now, so a bad script leaves the earlier one in place.
    script_ = std::make_unique<CameraScript>(std::move(parsed.Value()));
    return engine::Status::Success();
}

void CameraService::RunPhase(engine::FramePhase phase) {
    if (phase != engine::FramePhase::Input) {
        return;
    }
    double time = world_.GetTime().time;
    if (script_) {
        script_->Feed(*this, time);
    }
    if (keysEnabled_) {
        ApplyKeys();
    }
    // After a plain Close the failure text is empty, so the fallback is open only after a failed
    // Open.
    if (keysEnabled_ && !source_ && !failure_.empty()) {
        TakeBookCameraOnRequest();
    }
    // Cleared every frame, so the flag also drops when the camera is stopped or has no source.
    frameIsNew_ = false;
    if (running_ && source_) {
        // NOTE: drawing and converting pictures allocates inside OpenCV; it runs on the camera's
        // own thread while the frame waits for it.
        worker_.Run([&] { frameIsNew_ = source_->Grab(time, *frame_); });
    }
    if (frameIsNew_) {
        ++frameNumber_;
    }
}

void CameraService::TakeBookCameraOnRequest() {
    engine::Input* input = world_.FindService<engine::Input>();
    if (!input) {
        return;
    }
    // NOTE: a click on a button (the instructions' "Let's go!", the HUD's) is the button's.
    engine::EventSystem* ui = world_.FindService<engine::EventSystem>();
    const engine::Vec3 mouse = input->MousePosition();
    bool clicked =
        input->GetMouseButtonDown(0) && (!ui || !ui->IsPointerOverUI({mouse.x, mouse.y}));
    if (!input->GetKeyDown(engine::KeyCode::Return) && !clicked) {
        return;
    }
    // Without Start the source would open but not be grabbed from. This runs ahead of the grab, so
    // the first picture comes in the same frame.
    if (engine::Status s = Open("synthetic"); s) {
        engine::PlatformLog::Info("camera: the book camera instead");
        Start();
    } else {
        engine::PlatformLog::Error("camera: " + s.ErrorText());
    }
}

// Held keys move the page smoothly; pressed keys switch things.
void CameraService::ApplyKeys() {
    engine::Input* input = world_.FindService<engine::Input>();
    if (!input || !synthetic_) {
        return;
    }
    using engine::KeyCode;
    SyntheticControls& c = synthetic_->Controls();
    float dt = world_.GetTime().deltaTime;
    struct Held {
        KeyCode less, more;
        float SyntheticControls::*member;
        float perSecond;
    };
    static constexpr std::array<Held, 6> held{{
        {KeyCode::LeftArrow, KeyCode::RightArrow, &SyntheticControls::offsetX, 0.6f},
        {KeyCode::UpArrow, KeyCode::DownArrow, &SyntheticControls::offsetY, 0.6f},
        {KeyCode::W, KeyCode::S, &SyntheticControls::distance, 1.0f},
        {KeyCode::G, KeyCode::T, &SyntheticControls::tilt, 45.0f},
        {KeyCode::Q, KeyCode::E, &SyntheticControls::rotation, 90.0f},
        {KeyCode::Z, KeyCode::X, &SyntheticControls::turn, 45.0f},
    }};
    // Opposite keys cancel out. With S held and a frame time of 0.02 s, the distance grows by 1.0
    // * 0.02 = 0.02.
    for (const Held& h : held) {
        float dir = (input->GetKey(h.more) ? 1.0f : 0.0f) - (input->GetKey(h.less) ? 1.0f : 0.0f);
        c.*h.member += dir * h.perSecond * dt;
    }
    c.distance = std::max(c.distance, 0.2f);
    c.tilt = std::clamp(c.tilt, -80.0f, 80.0f);
    c.turn = std::clamp(c.turn, -80.0f, 80.0f);
    int pages = static_cast<int>(synthetic_->Pages().size());
    if (input->GetKeyDown(KeyCode::N)) {
        c.page = (c.page + 1) % pages;
    }
    if (input->GetKeyDown(KeyCode::P)) {
        // Adding the page count first keeps the remainder from going negative: with 10 pages, P on
        // page 0 gives (0 + 9) % 10 = 9.
        c.page = (c.page + pages - 1) % pages;
    }
    if (input->GetKeyDown(KeyCode::B)) {
        c.bookVisible = !c.bookVisible;
    }
    if (input->GetKeyDown(KeyCode::C)) {
        // This toggle and the next two go by the current value, so a cover of 0.1 first goes to 0
        // and then to 0.3.
        c.cover = c.cover > 0 ? 0.0f : 0.3f;
    }
    if (input->GetKeyDown(KeyCode::L)) {
        c.light = c.light < 1 ? 1.0f : 0.4f;
    }
    if (input->GetKeyDown(KeyCode::V)) {
        c.blur = c.blur > 0 ? 0.0f : 2.0f;
    }
}

} // namespace device
