/*
 * Moves decoded pictures from a FilmFeed into one shared texture, timed by the world's unscaled
 * clock, and hands the film's sound to an AudioSource. Play creates the feed; a later Update waits
 * for it to open, starts the sound and the clock, and from then on takes pictures as they fall
 * due. Failure, stopping and the natural end go through End, which silences the sound and destroys
 * the feed, so nothing may use feed_ after that call.
 */
#include "engine/video/VideoPlayer.hpp"

#include "engine/audio/AudioMixer.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/base/PlatformLog.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"
#include "engine/video/RegisterTypes.hpp"

#include <algorithm>
#include <system_error>

namespace engine {

void video::RegisterVideoPlayer() {
    TypeRegistry::Register<VideoPlayer>("VideoPlayer");
}

namespace {

// Times closer than this count as the same (pictures fall on frames of the simulated clock).
constexpr double Slack = 1e-6;

} // namespace

// Counters and times are reset here rather than in End, so they can still be read once a film is
// over.
void VideoPlayer::Play(std::filesystem::path file, Vec2 fitInside) {
    Stop();
    FilmFeed::Options options;
    options.fitInside = fitInside;
    options.soundRate = AudioMixer::Rate;
    options.library = library;
    failure_.clear();
    info_ = {};
    shown_ = 0;
    dropped_ = 0;
    lastPicture_ = -1;
    soundLength_ = 0;
    picturesEnded_ = false;
    haveNext_ = false;
    // Kept before the path is moved into the feed, so the failure text below can still name it.
    file_ = file;
    try {
        feed_ = std::make_unique<FilmFeed>(std::move(file), std::move(options));
    } catch (const std::system_error& e) {
        End(State::Failed, "film " + file_.string() + ": no thread to decode it on: " + e.what());
        return;
    }
    state_ = State::Opening;
}

void VideoPlayer::Stop() {
    if (IsPlaying()) {
        End(State::Stopped);
    }
}

// While playing, 0.05 s on the clock with 0.08 s of latency gives 0, not -0.03. In other states
// this is the last picture's time, or 0 if none was shown.
double VideoPlayer::Time() const {
    if (state_ != State::Playing) {
        return lastPicture_ < 0 ? 0 : lastPicture_;
    }
    double t = GetWorld().GetTime().unscaledTime - start_;
    if (sound_) {
        // NOTE: what is heard lags what was mixed by the device's queue; pictures wait for it.
        t -= GetWorld().GetService<AudioMixer>().Output().Latency();
    }
    return std::max(t, 0.0);
}

// Until the pictures run out this relies on the file's stated duration. After that, a last picture
// at 9.96 s and 25 pictures a second gives 10.0, or 10.2 if the sound lasts 10.2 s.
double VideoPlayer::Length() const {
    if (!picturesEnded_) {
        return std::max(info_.duration, soundLength_);
    }
    double picture = info_.frameRate > 0 ? 1 / info_.frameRate : 0;
    return std::max(lastPicture_ + picture, soundLength_);
}

void VideoPlayer::Update() {
    if (state_ == State::Opening) {
        Begin();
    }
    // Tested separately, so a film opened just above shows its first picture in the same frame.
    if (state_ == State::Playing) {
        TakePictures();
    }
}

void VideoPlayer::Begin() {
    auto opened = feed_->WaitOpened();
    if (!opened) {
        End(State::Failed, opened.ErrorText());
        return;
    }
    info_ = opened.Value().info;
    std::vector<float>& samples = opened.Value().sound;
    if (!samples.empty()) {
        AudioSource* source = GetComponent<AudioSource>();
        if (!source) {
            source = Object().AddComponent<AudioSource>();
        }
        source->playOnAwake = false;
        source->loop = false;
        source->clip = AudioClip::FromSamples("film", 2, AudioMixer::Rate, std::move(samples));
        soundLength_ = source->clip->Length();
        source->Play();
        sound_ = source;
    }
    start_ = GetWorld().GetTime().unscaledTime;
    state_ = State::Playing;
}

void VideoPlayer::TakePictures() {
    const double t = Time();
    long taken = 0;
    for (;;) {
        // A picture that was fetched too early stays in next_, and the following Update tests it
        // again before fetching another.
        if (!haveNext_) {
            auto next = feed_->Next(next_);
            if (!next) {
                End(State::Failed, next.ErrorText());
                return;
            }
            if (!next.Value()) {
                picturesEnded_ = true;
                break;
            }
            haveNext_ = true;
        }
        // The first picture shows at once, whatever its time says.
        if (shown_ > 0 && next_.time > t + Slack) {
            break;
        }
        Show(next_);
        haveNext_ = false;
        ++taken;
    }
    // Pictures taken in one pass replace each other: three taken means two dropped, and none taken
    // must not count as -1.
    dropped_ += std::max(taken - 1, 0L);
    if (picturesEnded_ && t + Slack >= Length()) {
        PlatformLog::Info("film " + file_.filename().string() + ": " + std::to_string(shown_) +
                          " pictures in " + std::to_string(Time()).substr(0, 4) + " s, " +
                          std::to_string(dropped_) + " dropped");
        End(State::Ended);
    }
}

// The Texture object stays the same, so holders of the pointer from Picture() see the new pixels;
// the raised version marks the change.
void VideoPlayer::Show(FilmPicture& next) {
    Texture old = std::move(*picture_);
    *picture_ = std::move(next.picture);
    picture_->name = std::move(old.name);
    picture_->version = old.version + 1;
    lastPicture_ = next.time;
    ++shown_;
    next.picture = std::move(old);
    feed_->GiveBack(std::move(next));
    next = {};
}

void VideoPlayer::End(State state, std::string why) {
    state_ = state;
    failure_ = std::move(why);
    if (AudioSource* source = sound_.Get()) {
        source->Stop();
    }
    // NOTE: waits for the decoding thread, which stops within the picture it is decoding.
    feed_.reset();
    haveNext_ = false;
    next_ = {};
}

void VideoPlayer::OnDisable() {
    Stop();
}

void VideoPlayer::OnDestroy() {
    Stop();
}

} // namespace engine
