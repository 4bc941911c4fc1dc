/*
 * Runs an SDL window that shows finished frames and feeds user input to the world's services. Open
 * creates the window and its renderer; after that PumpEvents passes each waiting event to Handle,
 * which updates the Input service or the window's own state, and Present copies a frame to the
 * screen. UpdateSize is the shared centre: it derives the 9:16 frame area from the current size,
 * and both the pointer conversion and Present rely on that area. The World is held by reference
 * and must outlive the window.
 */
#include "engine/render/Window.hpp"

#include "engine/input/Input.hpp"
#include "engine/platform/Screen.hpp"

#include <SDL.h>
#include <SDL_syswm.h>

// NOTE: the X11 headers define these as macros.
#undef None
#undef Status

namespace engine {
namespace {

// Letters are mapped by offset, so KeyCode must list A to Z without gaps: SDLK_c is 2 past SDLK_a
// and becomes KeyCode::A + 2. Keys without a mapping give None, which Handle drops.
KeyCode KeyFor(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    }
    switch (k) {
    case SDLK_ESCAPE:
    // The Back key of mobile devices acts as Escape.
    case SDLK_AC_BACK:
        return KeyCode::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return KeyCode::Return;
    case SDLK_BACKSPACE:
        return KeyCode::Backspace;
    case SDLK_DELETE:
        return KeyCode::Delete;
    case SDLK_TAB:
        return KeyCode::Tab;
    case SDLK_SPACE:
        return KeyCode::Space;
    case SDLK_LSHIFT:
        return KeyCode::LeftShift;
    case SDLK_RSHIFT:
        return KeyCode::RightShift;
    case SDLK_LEFT:
        return KeyCode::LeftArrow;
    case SDLK_RIGHT:
        return KeyCode::RightArrow;
    case SDLK_UP:
        return KeyCode::UpArrow;
    case SDLK_DOWN:
        return KeyCode::DownArrow;
    case SDLK_HOME:
        return KeyCode::Home;
    case SDLK_END:
        return KeyCode::End;
    default:
        return KeyCode::None;
    }
}

// Renumbers the buttons as left 0, right 1, middle 2, unlike SDL, which puts middle before right.
// Other buttons give -1 and are ignored by Handle.
int ButtonFor(Uint8 b) {
    switch (b) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    default:
        return -1;
    }
}

std::vector<PixelRect> UsableAreas() {
    std::vector<PixelRect> areas;
    for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
        SDL_Rect usable;
        // A display that cannot report its bounds is skipped, so the first entry is the first
        // display that answered.
        if (SDL_GetDisplayUsableBounds(d, &usable) == 0) {
            areas.push_back({usable.x, usable.y, usable.w, usable.h});
        }
    }
    return areas;
}

} // namespace

Result<std::unique_ptr<Window>> Window::Open(World& world, const WindowOptions& options) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return Error{std::string("no display: ") + SDL_GetError()};
    }
    std::unique_ptr<Window> w(new Window(world));
    Uint32 flags = SDL_WINDOW_SHOWN;
    flags |= options.resizable ? SDL_WINDOW_RESIZABLE : 0;
    flags |= options.highDpi ? SDL_WINDOW_ALLOW_HIGHDPI : 0;
    w->title_ = options.title;
    // The centring markers stand in for x and y and are resolved by SDL; a fitted placement
    // replaces them with real coordinates.
    PixelRect place{static_cast<int>(SDL_WINDOWPOS_CENTERED),
                    static_cast<int>(SDL_WINDOWPOS_CENTERED), options.width, options.height};
    if (options.fitDisplay) {
        place = ChoosePlacement(options.placement, UsableAreas());
    }
    w->window_ =
        SDL_CreateWindow(options.title.c_str(), place.x, place.y, place.width, place.height, flags);
    if (!w->window_) {
        // The error text is read before the video subsystem is shut down, since that call could
        // replace it. The shutdown is done by hand here because the destructor does it only when a
        // window exists.
        std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return Error{"cannot open a window: " + why};
    }
    w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_ACCELERATED);
    if (!w->renderer_) {
        // Software drawing is the fallback where no accelerated renderer is available.
        w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!w->renderer_) {
        // From here on the destructor closes the window and video subsystem as `w` goes out of
        // scope.
        return Error{std::string("cannot draw in the window: ") + SDL_GetError()};
    }
    SDL_StartTextInput();
    // Sets the frame area and the Screen service before the caller draws a first frame.
    w->UpdateSize();
    return w;
}

// Releases in reverse order of creation: the texture belongs to the renderer, and the renderer to
// the window. Each check allows for an Open that stopped halfway.
Window::~Window() {
    if (texture_) {
        SDL_DestroyTexture(texture_);
    }
    if (renderer_) {
        SDL_DestroyRenderer(renderer_);
    }
    if (window_) {
        SDL_StopTextInput();
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

// Must run after every change of size or mode, because the sizes in points and pixels, the frame
// area and the Screen service have to agree.
void Window::UpdateSize() {
    SDL_GetWindowSize(window_, &pointW_, &pointH_);
    // If the renderer cannot tell its size, one pixel per point is assumed.
    if (SDL_GetRendererOutputSize(renderer_, &pixelW_, &pixelH_) != 0 || pixelW_ <= 0) {
        pixelW_ = pointW_;
        pixelH_ = pointH_;
    }
    // A 1920 x 1080 window gets a frame 607 wide and 1080 high at x = 656, with bars left and
    // right.
    frameArea_ = FitAspect({0, 0, pixelW_, pixelH_}, 9, 16);
    world_.GetService<Screen>().SetSize(frameArea_.width, frameArea_.height);
    // Full screen leaves windowed_ untouched, so Placement still returns the last ordinary window
    // position.
    if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) {
        windowed_ = {0, 0, pointW_, pointH_};
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    }
}

PixelRect Window::Placement() const {
    return windowed_;
}

void Window::ToggleFullScreen() {
    bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    // Updates at once instead of waiting for the size event, so code running next already sees the
    // new size.
    UpdateSize();
}

Vec2 Window::PixelSize() const {
    return {static_cast<float>(pixelW_), static_cast<float>(pixelH_)};
}

// Scales points to pixels, shifts to the frame's corner and flips y. With 540 x 960 points shown
// as 1080 x 1920 pixels and no bars, (100, 200) becomes (200, 1520).
Vec2 Window::ToPixels(float x, float y) const {
    float sx = pointW_ > 0 ? static_cast<float>(pixelW_) / pointW_ : 1;
    float sy = pointH_ > 0 ? static_cast<float>(pixelH_) / pointH_ : 1;
    // NOTE: into the frame's own pixels, y up; a point on a bar lands outside the frame.
    float px = x * sx - static_cast<float>(frameArea_.x);
    float py = y * sy - static_cast<float>(frameArea_.y);
    return {px, static_cast<float>(frameArea_.height) - py};
}

unsigned long Window::NativeId() const {
    SDL_SysWMinfo info;
    // SDL requires the version to be filled in before the query and refuses it otherwise.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
        return static_cast<unsigned long>(info.info.x11.window);
    }
    return 0;
}

void Window::SetTitle(const std::string& title) {
    if (title != title_) {
        title_ = title;
        SDL_SetWindowTitle(window_, title_.c_str());
    }
}

void Window::PumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        Handle(e);
    }
}

void Window::Handle(const SDL_Event& e) {
    Input& in = world_.GetService<Input>();
    switch (e.type) {
    case SDL_QUIT:
        closeRequested_ = true;
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
            closeRequested_ = true;
        } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                   e.window.event == SDL_WINDOWEVENT_MOVED) {
            UpdateSize();
        }
        break;
    case SDL_MOUSEMOTION:
        // NOTE: touches arrive as touches; the mouse copies of them are dropped.
        if (e.motion.which != SDL_TOUCH_MOUSEID) {
            in.InjectMouseMove(
                ToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && ButtonFor(e.button.button) >= 0) {
            // The position goes in before the button, so a click registers where it happened even
            // if no motion event came first.
            in.InjectMouseMove(
                ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            in.InjectMouseButton(ButtonFor(e.button.button), e.type == SDL_MOUSEBUTTONDOWN);
        }
        break;
    case SDL_MOUSEWHEEL:
        in.InjectScroll(static_cast<float>(e.wheel.y) * 0.1f);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                           : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                    : TouchPhase::Moved;
        // Finger coordinates run from 0 to 1 across the window, so they are multiplied by the
        // pixel size directly, without ToPixels. The result is in the same space: relative to the
        // frame, y up.
        Vec2 p{e.tfinger.x * static_cast<float>(pixelW_) - static_cast<float>(frameArea_.x),
               static_cast<float>(frameArea_.y + frameArea_.height) -
                   e.tfinger.y * static_cast<float>(pixelH_)};
        in.InjectTouch(static_cast<int>(e.tfinger.fingerId), phase, p);
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        if (e.key.keysym.sym == SDLK_F11) {
            // Ignoring repeats stops a held F11 from flipping back and forth. Neither its press
            // nor its release reaches the input service.
            if (e.type == SDL_KEYDOWN && !e.key.repeat) {
                ToggleFullScreen();
            }
            break;
        }
        KeyCode k = KeyFor(e.key.keysym.sym);
        if (k == KeyCode::None) {
            break;
        }
        if (e.type == SDL_KEYDOWN && e.key.repeat) {
            in.InjectKey(k, false); // a held key repeats as fresh presses (Backspace in a field)
        }
        in.InjectKey(k, e.type == SDL_KEYDOWN);
        break;
    }
    case SDL_TEXTINPUT:
        // Typed characters come through here, separately from key presses, so layouts and composed
        // characters are respected.
        in.InjectText(e.text.text);
        break;
    default:
        break;
    }
}

void Window::Present(const RenderTexture& frame) {
    if (frame.width <= 0 || frame.height <= 0) {
        return;
    }
    // The texture is reused while frames keep their size. After a failed creation it is null, so
    // the next call tries again.
    if (!texture_ || textureW_ != frame.width || textureH_ != frame.height) {
        if (texture_) {
            SDL_DestroyTexture(texture_);
        }
        // NOTE: the frame's words are ARGB in native order, which is this format.
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, frame.width, frame.height);
        textureW_ = frame.width;
        textureH_ = frame.height;
    }
    if (!texture_) {
        return;
    }
    SDL_UpdateTexture(texture_, nullptr, frame.pixels.data(), frame.Stride());
    // NOTE: the bars beside a frame that does not fill the window are the screens' dark ink.
    SDL_SetRenderDrawColor(renderer_, 20, 16, 24, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect area{frameArea_.x, frameArea_.y, frameArea_.width, frameArea_.height};
    // The whole frame is stretched onto the frame area, so one rendered at another size still
    // fills it.
    SDL_RenderCopy(renderer_, texture_, nullptr, &area);
    SDL_RenderPresent(renderer_);
}

} // namespace engine
