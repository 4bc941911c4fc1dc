/*
 * Builds a canvas of its own with a black background, the picture and an optional skip hint, then
 * plays the film through a VideoPlayer on the same object. Update watches for the user's stop and
 * for the player's end, LateUpdate keeps the picture fitted to the screen, and Finish records the
 * outcome and destroys the object. The caller shares the MoviePlayback, which therefore outlives
 * the movie.
 */
#include "engine/video/FullScreenMovie.hpp"

#include "engine/audio/AudioListener.hpp"
#include "engine/input/Input.hpp"
#include "engine/platform/Screen.hpp"
#include "engine/scene/RectTransform.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/World.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "engine/video/VideoPlayer.hpp"

#include <algorithm>

namespace engine {

namespace {

Vec2 ScreenSize(World& world) {
    const Screen& screen = world.GetService<Screen>();
    return {static_cast<float>(screen.Width()), static_cast<float>(screen.Height())};
}

// A small dark tab in the lower right corner that says a tap skips the film.
void AddSkipHint(World& world, SceneObject* root, Vec2 screen) {
    // The hint grows with the screen: a height of 960 gives 960 / 44, rounded to 22, so a tab of
    // 154 x 44 with text of size 22. Below 14 the text would get too small, so that is the least.
    const float size = std::max(14.0f, std::round(screen.y / 44));
    SceneObject* hint = world.CreateObject("SkipHint", root);
    auto* rect = hint->AddComponent<RectTransform>();
    rect->anchorMin = rect->anchorMax = {1, 0};
    rect->pivot = {1, 0};
    rect->sizeDelta = {size * 7, size * 2};
    // Anchor and pivot are both the lower right corner, so this moves the tab inwards by one text
    // size from each edge.
    rect->anchoredPosition = {-size, size};
    auto* tab = hint->AddComponent<Image>();
    tab->color = {0, 0, 0, 0.35f};
    // The hint needs no clicks of its own, as UserStops reads taps from Input wherever they land.
    tab->raycastTarget = false;

    SceneObject* label = world.CreateObject("Text", hint);
    auto* labelRect = label->AddComponent<RectTransform>();
    labelRect->anchorMin = {0, 0};
    labelRect->anchorMax = {1, 1};
    // With the anchors at opposite corners, a zero sizeDelta makes the label exactly as large as
    // the tab.
    labelRect->sizeDelta = {0, 0};
    auto* text = label->AddComponent<Text>();
    text->text = FullScreenMovie::SkipHint;
    text->fontSize = static_cast<int>(size);
    text->alignment = TextAnchor::MiddleCenter;
    text->color = {1, 1, 1, 0.85f};
    text->raycastTarget = false;
}

} // namespace

std::shared_ptr<MoviePlayback> FullScreenMovie::Play(World& world, std::filesystem::path file,
                                                     MovieControls controls,
                                                     std::filesystem::path library) {
    const Vec2 screen = ScreenSize(world);
    SceneObject* root = world.CreateObject("FullScreenMovie");
    root->AddComponent<RectTransform>();
    root->AddComponent<Canvas>()->sortingOrder = SortingOrder;
    // The black behind the film also keeps touches from whatever lies under it.
    root->AddComponent<Image>()->color = {0, 0, 0, 1};
    // NOTE: a film is heard whatever the scene under it has for ears.
    root->AddComponent<AudioListener>();

    SceneObject* pictureObject = world.CreateObject("Picture", root);
    auto* pictureRect = pictureObject->AddComponent<RectTransform>();
    // Stays empty until LateUpdate can work out a size from the film's info.
    pictureRect->sizeDelta = {0, 0};
    auto* picture = pictureObject->AddComponent<RawImage>();
    picture->raycastTarget = false;
    if (controls == MovieControls::Minimal) {
        AddSkipHint(world, root, screen);
    }

    auto* player = root->AddComponent<VideoPlayer>();
    // An empty path keeps the library the player already has.
    if (!library.empty()) {
        player->library = std::move(library);
    }
    picture->texture = player->Picture();
    player->Play(std::move(file), screen);

    auto* movie = root->AddComponent<FullScreenMovie>();
    movie->controls_ = controls;
    movie->player_ = player;
    movie->picture_ = pictureRect;
    movie->playback_ = std::make_shared<MoviePlayback>();
    return movie->playback_;
}

bool FullScreenMovie::UserStops() const {
    const Input& input = GetWorld().GetService<Input>();
    bool touched = std::any_of(input.Touches().begin(), input.Touches().end(),
                               [](const Touch& t) { return t.phase == TouchPhase::Began; });
    return touched || input.GetMouseButtonDown(0) || input.GetKeyDown(KeyCode::Escape);
}

void FullScreenMovie::Update() {
    if (finished_) {
        return;
    }
    VideoPlayer* player = player_.Get();
    // Input counts only while the player is playing, so a tap after the film has ended isn't
    // recorded as a stop by the user.
    if (player && player->IsPlaying() && controls_ == MovieControls::Minimal && UserStops()) {
        player->Stop();
        playback_->stoppedByUser_ = true;
    }
    // Also reached when the player is gone, so the playback gets done in that case too.
    if (!player || !player->IsPlaying()) {
        Finish();
    }
}

void FullScreenMovie::LateUpdate() {
    VideoPlayer* player = player_.Get();
    RectTransform* rect = picture_.Get();
    if (player && rect) {
        const FilmInfo& info = player->Info();
        // Worked out anew on each call, so the picture follows a change of screen size. While the
        // info still has zero width or height, FitInside gives 0 x 0 and nothing shows.
        rect->sizeDelta =
            FitInside({static_cast<float>(info.width), static_cast<float>(info.height)},
                      ScreenSize(GetWorld()));
    }
}

void FullScreenMovie::Finish() {
    // Set before the object is destroyed, so OnDestroy leaves the recorded outcome alone and
    // Update does nothing more.
    finished_ = true;
    playback_->done_ = true;
    VideoPlayer* player = player_.Get();
    if (player && player->GetState() == VideoPlayer::State::Failed) {
        playback_->failure_ = player->FailureText();
    } else if (!player) {
        playback_->failure_ = "the film's player went away";
    }
    GetWorld().Destroy(&Object());
}

void FullScreenMovie::OnDestroy() {
    // Without this, a routine waiting on the playback would never go on. playback_ is null if the
    // component wasn't made by Play. Neither stoppedByUser_ nor failure_ is set here.
    if (!finished_ && playback_) {
        // Taken away with its scene: over, as if stopped.
        finished_ = true;
        playback_->done_ = true;
    }
}

} // namespace engine
