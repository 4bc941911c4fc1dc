/*
 * Draws the world once per Render phase, or when RenderFrame is called directly. Cameras go in
 * depth order into their own target or the shared frame, and overlay canvases are painted over the
 * frame afterwards. For each camera, RenderCamera lists the visible drawables and world canvases,
 * sorts them and hands them to DrawItem. DrawItem paints flat content straight through an affine
 * map where that is close enough, and otherwise warps or bends it, canvases, shapes and text by
 * way of an upright layer. The lists and the layer are members, so their memory is reused between
 * frames.
 */
#include "engine/render/Renderer.hpp"

#include "engine/platform/Screen.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Drawable.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/PagePlane.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/ShapeRenderer.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/render/TextRenderer.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/EventSystem.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

// A cairo context working directly in the texture's pixels, without a copy. The texture must
// outlive it and must not be resized meanwhile. `surface` is declared before `cr` because members
// are built in that order and `cr` needs it.
struct Surface {
    cairo_surface_t* surface;
    cairo_t* cr;
    explicit Surface(RenderTexture& t)
        : surface(cairo_image_surface_create_for_data(
              reinterpret_cast<unsigned char*>(t.pixels.data()), CAIRO_FORMAT_ARGB32, t.width,
              t.height, t.Stride())),
          cr(cairo_create(surface)) {}
    ~Surface() {
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        cairo_surface_destroy(surface);
    }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
};

// From screen pixels (y up) to device pixels (y down) of a picture `height` high.
Affine2 Flip(float height) {
    // With a height of 600, screen y 100 becomes device y 500.
    return {1, 0, 0, -1, 0, height};
}

// Device positions of the picture's top-left, top-right, bottom-left and bottom-right corners.
bool ProjectCorners(const Camera& cam, const Mat4& localToWorld, Rect r, Vec2 size, bool flipX,
                    bool flipY, std::array<Vec2, 4>& out) {
    // A flip swaps the local edges and keeps the output order, so with flipX the picture's
    // top-left lands where the rectangle's right edge is.
    float left = flipX ? r.x + r.width : r.x, right = flipX ? r.x : r.x + r.width;
    float top = flipY ? r.y : r.y + r.height, bottom = flipY ? r.y + r.height : r.y;
    const Vec3 local[4] = {{left, top, 0}, {right, top, 0}, {left, bottom, 0}, {right, bottom, 0}};
    for (size_t i = 0; i < 4; ++i) {
        Vec3 p = cam.WorldToScreenPoint(localToWorld.MultiplyPoint(local[i]));
        // One corner outside the clip range drops the whole rectangle; nothing is cut at the
        // planes. `out` may then be partly filled.
        if (p.z < cam.nearClipPlane || p.z > cam.farClipPlane) {
            return false;
        }
        out[i] = {p.x, size.y - p.y};
    }
    return true;
}

// True when the fourth corner is within a pixel of where an affine map puts it.
bool NearlyAffine(const std::array<Vec2, 4>& c) {
    // An affine map keeps parallelograms: (0, 0), (10, 0) and (0, 10) predict (10, 10), and a
    // fourth corner at (10.5, 10) still passes.
    Vec2 predicted = c[1] + c[2] - c[0];
    return Vec2::Distance(predicted, c[3]) < 1.0f;
}

// The affine map of the rectangle through its top-left, top-right and bottom-left corners.
Affine2 AffineFromCorners(Rect r, const std::array<Vec2, 4>& c) {
    // Device pixels per local unit along each axis; `ay` runs from bottom to top because local y
    // grows upward. The callers have ruled out a zero width or height, which would divide by zero
    // here.
    Vec2 ax = (c[1] - c[0]) / r.width, ay = (c[0] - c[2]) / r.height;
    Vec2 o = c[2]; // the local point (r.x, r.y)
    return {ax.x, ax.y, ay.x, ay.y, o.x - ax.x * r.x - ay.x * r.y, o.y - ax.y * r.x - ay.y * r.y};
}

// Layers are never larger than this on a side.
constexpr int MaxLayerSide = 2048;

} // namespace

// Joins the world's systems and gives the event system two callbacks that use this renderer: one
// finds the caret index at a point of a text, the other gives the local map of a world canvas
// around a screen point.
Renderer::Renderer(World& world) : world_(world), events_(world.GetService<EventSystem>()) {
    items_.reserve(64);
    world_.AddSystem(this);
    events_.SetCaretLocator([this](const Text& t, Vec2 p) { return painter_.CaretIndexAt(t, p); });
    events_.SetWorldProjector([this](const Canvas& canvas, Vec2 at, Affine2& out) {
        const SceneObject* camObject = canvas.worldCamera.Get();
        // A canvas that names no camera object uses the main camera; one whose object lacks a
        // Camera gets no map.
        Camera* cam = camObject ? camObject->GetComponent<Camera>() : Camera::Main(world_);
        if (!cam || !cam->IsActiveAndEnabled()) {
            return false;
        }
        Vec2 size = cam->PixelSize();
        Rect r = canvas.Rect().GetRect();
        std::array<Vec2, 4> c;
        if (r.width <= 0 || r.height <= 0 ||
            !ProjectCorners(*cam, canvas.GetTransform().LocalToWorld(), r, size, false, false, c)) {
            return false;
        }
        for (Vec2& p : c) {
            // ProjectCorners answers with y down, while `at` has y up, so the corners are turned
            // back before the two are combined.
            p.y = size.y - p.y; // screen points: origin bottom-left
        }
        Homography h;
        // Listed top-left, top-right, bottom-left, bottom-right like `c`; a different order would
        // twist the map.
        if (!Homography::FromPoints({Vec2{r.x, r.y + r.height}, Vec2{r.x + r.width, r.y + r.height},
                                     Vec2{r.x, r.y}, Vec2{r.x + r.width, r.y}},
                                    c, h)) {
            return false;
        }
        // NOTE: the plane's map is projective; its tangent at the point under `at` is exact
        // there, which is all a hit test asks.
        Vec2 local = h.Inverse().Apply(at);
        // The slopes are central differences over a thousandth of the longer side: an 800 by 600
        // canvas is sampled 0.8 units to either side of the point.
        float e = std::max(r.width, r.height) * 1e-3f;
        Vec2 dx = (h.Apply(local + Vec2{e, 0}) - h.Apply(local - Vec2{e, 0})) / (2 * e);
        Vec2 dy = (h.Apply(local + Vec2{0, e}) - h.Apply(local - Vec2{0, e})) / (2 * e);
        Vec2 p = h.Apply(local);
        // The last two terms place the tangent so that `local` lands exactly on `p`.
        out = {dx.x,
               dx.y,
               dy.x,
               dy.y,
               p.x - dx.x * local.x - dy.x * local.y,
               p.y - dx.y * local.x - dy.y * local.y};
        return true;
    });
}

// NOTE: the event system was made before the renderer (its constructor asks for it), so it
// goes first when the world ends and never calls the caret locator of a renderer that is gone.
Renderer::~Renderer() {
    world_.RemoveSystem(this);
    // The layer is made on first use, so it may still be null.
    if (layer_) {
        cairo_surface_destroy(layer_);
    }
}

void Renderer::AddCamera(Camera* c) {
    // A repeated add is ignored, since a second entry would render the camera twice a frame. The
    // drawables' list follows the same rule.
    if (std::find(cameras_.begin(), cameras_.end(), c) == cameras_.end()) {
        cameras_.push_back(c);
    }
}
void Renderer::RemoveCamera(Camera* c) {
    std::erase(cameras_, c);
}
void Renderer::AddDrawable(Drawable* d) {
    if (std::find(drawables_.begin(), drawables_.end(), d) == drawables_.end()) {
        drawables_.push_back(d);
    }
}
void Renderer::RemoveDrawable(Drawable* d) {
    std::erase(drawables_, d);
}

void Renderer::RunPhase(FramePhase phase) {
    // With autoRender_ off, frames come only from direct calls of RenderFrame.
    if (phase == FramePhase::Render && autoRender_) {
        RenderFrame();
    }
}

void Renderer::RenderFrame() {
    const Screen& screen = world_.GetService<Screen>();
    // Resizing reallocates the pixels, so it must come before a Surface is laid over them.
    if (frame_.width != screen.Width() || frame_.height != screen.Height()) {
        frame_.Resize(screen.Width(), screen.Height());
    }
    std::fill(frame_.pixels.begin(), frame_.pixels.end(), 0xFF000000u);
    // Canvas rectangles are read during drawing, so the layout is brought up to date first.
    events_.UpdateLayout();

    // Sorting a copy leaves cameras_ in the order of adding, which settles equal depths the same
    // way each frame.
    sortedCameras_ = cameras_;
    // NOTE: an insertion sort is stable like std::stable_sort without its buffer; cameras are few.
    for (size_t i = 1; i < sortedCameras_.size(); ++i) {
        Camera* c = sortedCameras_[i];
        size_t j = i;
        // The strict comparison keeps equal depths from passing each other; depths 0, 2, 1 become
        // 0, 1, 2.
        for (; j > 0 && c->depth < sortedCameras_[j - 1]->depth; --j) {
            sortedCameras_[j] = sortedCameras_[j - 1];
        }
        sortedCameras_[j] = c;
    }
    for (Camera* c : sortedCameras_) {
        if (c->IsActiveAndEnabled()) {
            // Cameras without a target share the frame, the higher depth drawing over the lower.
            RenderCamera(*c, c->targetTexture ? *c->targetTexture : frame_);
        }
    }

    // Opened after the camera loop, when the contexts RenderCamera had on the same pixels are
    // closed.
    Surface s(frame_);
    Vec2 size{static_cast<float>(frame_.width), static_cast<float>(frame_.height)};
    double time = world_.GetTime().unscaledTime;
    for (Canvas* canvas : events_.SortedCanvases()) {
        bool overlay = canvas->renderMode == RenderMode::ScreenSpaceOverlay;
        // A camera canvas whose camera is missing shows as an overlay.
        const SceneObject* camObj = canvas->worldCamera.Get();
        const Camera* cam = camObj ? camObj->GetComponent<Camera>() : nullptr;
        if (overlay || !cam || !cam->IsActiveAndEnabled()) {
            painter_.Paint(s.cr, *canvas, Flip(size.y) * canvas->RootToScreen(), time);
        }
    }
    ++framesRendered_;
    // The count has already gone up, so the first pruning follows the 600th frame and not the
    // first.
    if (framesRendered_ % 600 == 0) {
        scene_.Prune();
        surfaces_.Prune();
    }
    onFrameRendered.Emit(frame_);
}

void Renderer::DrawBackground(cairo_t* cr, Camera& cam, Vec2 size) {
    // The colour replaces what the target held, at full opacity whatever its own alpha. With other
    // clear flags the old pixels stay until something covers them.
    if (cam.clearFlags == CameraClearFlags::SolidColor) {
        Color c = cam.backgroundColor;
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgba(cr, c.r, c.g, c.b, 1);
        cairo_paint(cr);
        // Put back by hand, as no cairo_save surrounds this part and later drawing blends with
        // OVER.
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    }
    cairo_surface_t* bg = surfaces_.Get(cam.backgroundTexture);
    if (!bg) {
        return;
    }
    // Scaled to cover the whole picture, centred, with the fast filter: it changes every frame.
    float tw = static_cast<float>(cam.backgroundTexture->width);
    float th = static_cast<float>(cam.backgroundTexture->height);
    // The larger ratio leaves no gaps: 1280 by 960 on 1920 by 1080 gives 1.5, so the picture is
    // 1440 high and starts at y = -180.
    float k = std::max(size.x / tw, size.y / th);
    cairo_save(cr);
    cairo_translate(cr, (size.x - tw * k) / 2, (size.y - th * k) / 2);
    cairo_scale(cr, k, k);
    cairo_set_source_surface(cr, bg, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_FAST);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_rectangle(cr, 0, 0, tw, th);
    cairo_fill(cr);
    cairo_restore(cr);
}

void Renderer::RenderCamera(Camera& cam, RenderTexture& target) {
    if (target.width <= 0 || target.height <= 0) {
        return;
    }
    Surface s(target);
    Vec2 size{static_cast<float>(target.width), static_cast<float>(target.height)};
    DrawBackground(s.cr, cam, size);
    // DrawPaper, DrawMesh and DrawParticles are not passed the camera or the size, so Begin must
    // run before them for each camera.
    scene_.Begin(cam, size);
    scene_.DrawPaper(s.cr);

    items_.clear();
    // Depth is the camera-space z of an object's origin alone; a large tilted object is sorted by
    // that one point.
    Mat4 toCamera = cam.GetTransform().WorldToLocal();
    // NOTE: a NaN depth (a broken transform) would break the sort's ordering; it sorts farthest.
    auto depth = [&](const Transform& t) {
        float z = toCamera.MultiplyPoint(t.Position()).z;
        return std::isnan(z) ? std::numeric_limits<float>::infinity() : z;
    };
    for (Drawable* d : drawables_) {
        if (d->IsActiveAndEnabled() && cam.Sees(d->Object().Layer())) {
            // items_.size() is read before the push and so numbers the items 0, 1, 2 in listing
            // order; on a full tie drawables come before canvases.
            items_.push_back(
                {depth(d->GetTransform()), d->sortingOrder, d, nullptr, items_.size()});
        }
    }
    for (Canvas* c : events_.Canvases()) {
        if (c->renderMode == RenderMode::WorldSpace && c->IsActiveAndEnabled() &&
            cam.Sees(c->Object().Layer())) {
            items_.push_back(
                {depth(c->GetTransform()), c->sortingOrder, nullptr, c, items_.size()});
        }
    }
    // NOTE: ties keep their listing order through `sequence`; std::stable_sort would allocate.
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        // The sorting order decides first, then the farther item is drawn first so that nearer
        // ones cover it. Order 0 at distances 5 and 9 and order 1 at 20 are drawn as 9, 5, 20.
        if (a.order != b.order) {
            return a.order < b.order;
        }
        return a.distance != b.distance ? a.distance > b.distance : a.sequence < b.sequence;
    });
    for (const Item& item : items_) {
        DrawItem(s.cr, cam, item, size);
    }

    // Screens drawn into this camera's picture.
    double time = world_.GetTime().unscaledTime;
    for (Canvas* canvas : events_.SortedCanvases()) {
        if (canvas->renderMode == RenderMode::ScreenSpaceCamera &&
            canvas->worldCamera.Get() == &cam.Object()) {
            Vec2 px = canvas->PixelSize();
            // Stretches the canvas to the target: 1920 by 1080 on 960 by 540 scales by 0.5. An
            // empty side keeps scale 1 and avoids a division by zero.
            Affine2 fit =
                Affine2::Scale({px.x > 0 ? size.x / px.x : 1, px.y > 0 ? size.y / px.y : 1});
            painter_.Paint(s.cr, *canvas, Flip(size.y) * fit * canvas->RootToScreen(), time);
        }
    }
}

bool Renderer::ItemBend::Reaches(Rect r) const {
    // `plane` is tested first because DrawItem sets `toPlane` and `anchor` only when there is one.
    // The rectangle serves as picture and as outline, being measured in its own units.
    return plane &&
           BentWarp::Reaches(plane->bend, PlaneMap::OfRect(toPlane, r, r, false, false), r, anchor);
}

// Paints the rectangle `r` upright into the shared layer, then lays the layer onto the target,
// along the bent plane if the bend reaches `r` and by perspective otherwise. `paint` gets the
// layer's context and the map from local units to layer pixels. It must not call DrawOnLayer
// itself, as there is one layer.
template <typename Paint>
void Renderer::DrawOnLayer(cairo_t* cr, Rect r, const std::array<Vec2, 4>& c, Vec2 size,
                           const ItemBend& bend, Paint paint) {
    // NOTE: one scale for both axes (the densest the plane shows), so text and pictures drawn
    // into the layer take their upright, cached path.
    float across = std::max(Vec2::Distance(c[0], c[1]), Vec2::Distance(c[2], c[3])) / r.width;
    float down = std::max(Vec2::Distance(c[0], c[2]), Vec2::Distance(c[1], c[3])) / r.height;
    // Caps the scale so that neither side passes the limit: 100 by 50 units shown 3000 pixels wide
    // ask for 30 but get 20.48, a layer of 2048 by 1024.
    float k = std::min({std::max(across, down), MaxLayerSide / r.width, MaxLayerSide / r.height});
    int w = std::clamp(static_cast<int>(std::ceil(r.width * k)), 1, MaxLayerSide);
    int h = std::clamp(static_cast<int>(std::ceil(r.height * k)), 1, MaxLayerSide);
    if (!layer_ || cairo_image_surface_get_width(layer_) < w ||
        cairo_image_surface_get_height(layer_) < h) {
        // Each side only grows, so items of changing shape settle on one layer: 300 by 800 after
        // 500 by 200 makes it 500 by 800.
        int lw = layer_ ? std::max(w, cairo_image_surface_get_width(layer_)) : w;
        int lh = layer_ ? std::max(h, cairo_image_surface_get_height(layer_)) : h;
        if (layer_) {
            cairo_surface_destroy(layer_);
        }
        layer_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, lw, lh);
    }
    cairo_t* lcr = cairo_create(layer_);
    // The layer may be larger and still hold an earlier item, so the part in use is cleared and
    // drawing is clipped to it.
    cairo_set_operator(lcr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(lcr, 0, 0, w, h);
    cairo_fill(lcr);
    cairo_set_operator(lcr, CAIRO_OPERATOR_OVER);
    cairo_rectangle(lcr, 0, 0, w, h);
    cairo_clip(lcr);
    // Turns y over: the local top edge r.y + r.height lands on row 0 and r.x on column 0.
    paint(lcr, Affine2{k, 0, 0, -k, -r.x * k, (r.y + r.height) * k});
    // The context is closed and the surface flushed before the layer is read as a source.
    cairo_destroy(lcr);
    cairo_surface_flush(layer_);
    // The exact size, not the rounded-up one: a picture 100.4 pixels wide has a 101 pixel layer,
    // and using 101 would shift its right edge inward.
    const Rect src{0, 0, r.width * k, r.height * k};
    if (bend.Reaches(r)) {
        scene_.Bent().Draw(cr, layer_, src, src,
                           PlaneMap::OfRect(bend.toPlane, src, r, false, false), *bend.plane,
                           bend.anchor, WarpStyle{});
        return;
    }
    // Opacity is 1 because `paint` has already applied the item's own colours.
    warp_.Draw(cr, layer_, src, c, size, 1);
}

// Draws one sorted item. Each way out passes a cairo_restore that matches this save, so clips and
// matrices do not leak into the next item; a new early return needs one too.
void Renderer::DrawItem(cairo_t* cr, Camera& cam, const Item& item, Vec2 size) {
    cairo_save(cr);
    double time = world_.GetTime().unscaledTime;
    ItemBend bend;
    const SceneObject& object = item.canvas ? item.canvas->Object() : item.drawable->Object();
    // Meshes and particles skip the search and go to scene_ below; for them bend.plane stays null.
    if (item.canvas || (item.drawable->Kind() != DrawableKind::Mesh &&
                        item.drawable->Kind() != DrawableKind::Particles)) {
        bend.plane = PagePlane::BentAbove(object);
        if (bend.plane) {
            // Read right to left: the object's local space to the world, then the world to the
            // plane's space.
            bend.toPlane =
                bend.plane->GetTransform().WorldToLocal() * object.GetTransform().LocalToWorld();
            // Taken from the object's origin, so that the Reaches tests and the drawing of this
            // item work from one and the same anchor.
            bend.anchor = bend.plane->bend.Past(bend.toPlane.MultiplyPoint({}));
        }
    }
    if (item.canvas) {
        Rect r = item.canvas->Rect().GetRect();
        std::array<Vec2, 4> corners;
        if (r.width > 0 && r.height > 0 &&
            ProjectCorners(cam, item.canvas->GetTransform().LocalToWorld(), r, size, false, false,
                           corners)) {
            // Painting straight onto the target spares the canvas a second resampling through the
            // layer.
            if (NearlyAffine(corners) && !bend.Reaches(r)) {
                painter_.Paint(cr, *item.canvas, AffineFromCorners(r, corners), time);
            } else {
                DrawOnLayer(cr, r, corners, size, bend, [&](cairo_t* lcr, const Affine2& m) {
                    painter_.Paint(lcr, *item.canvas, m, time);
                });
            }
        }
        cairo_restore(cr);
        return;
    }
    Drawable& d = *item.drawable;
    if (d.Kind() == DrawableKind::Mesh) {
        scene_.DrawMesh(cr, static_cast<MeshRenderer&>(d));
        cairo_restore(cr);
        return;
    }
    if (d.Kind() == DrawableKind::Particles) {
        scene_.DrawParticles(cr, static_cast<ParticleSystem&>(d));
        cairo_restore(cr);
        return;
    }
    Rect r = d.LocalRect();
    std::array<Vec2, 4> corners;
    // Also keeps zero sizes out of the divisions in AffineFromCorners and DrawOnLayer.
    if (r.width <= 0 || r.height <= 0 ||
        !ProjectCorners(cam, d.GetTransform().LocalToWorld(), r, size, false, false, corners)) {
        cairo_restore(cr);
        return;
    }
    // Good enough only while the corners are nearly affine; the slanted paths below work from
    // projected corners instead.
    Affine2 m = AffineFromCorners(r, corners);
    bool slanted = !NearlyAffine(corners);
    switch (d.Kind()) {
    case DrawableKind::Sprite: {
        auto& sr = static_cast<SpriteRenderer&>(d);
        cairo_surface_t* surf = sr.sprite ? surfaces_.Get(sr.sprite->texture) : nullptr;
        if (!surf) {
            break;
        }
        if (bend.plane) {
            PlaneMap map = PlaneMap::OfRect(bend.toPlane, sr.sprite->rect, r, sr.flipX, sr.flipY);
            // The bend is tested before the slant, since a flat perspective warp cannot follow a
            // curved plane.
            if (BentWarp::Reaches(bend.plane->bend, map, sr.sprite->rect, bend.anchor)) {
                // NOTE: as on a slanted plane, the colour's alpha alone applies.
                WarpStyle style;
                style.alpha = d.color.a;
                scene_.Bent().Draw(cr, surf, sr.sprite->rect, sr.sprite->rect, map, *bend.plane,
                                   bend.anchor, style);
                break;
            }
        }
        std::array<Vec2, 4> flipped;
        // The warp takes corners and no flip flags, so mirroring is done by projecting the corners
        // in swapped places.
        if (slanted && ProjectCorners(cam, d.GetTransform().LocalToWorld(), r, size, sr.flipX,
                                      sr.flipY, flipped)) {
            warp_.Draw(cr, surf, sr.sprite->rect, flipped, size, d.color.a);
            break;
        }
        // Read right to left: the centre moves to the origin, the picture is mirrored there and
        // moved back, so it stays within `r`. For x from 2 to 6 the centre is 4, and 2 becomes 6.
        Affine2 flip = Affine2::Translate(r.Center()) *
                       Affine2::Scale({sr.flipX ? -1.0f : 1.0f, sr.flipY ? -1.0f : 1.0f}) *
                       Affine2::Translate(r.Center() * -1);
        painter_.DrawSurface(cr, &d.renderCache, surf, sr.sprite->texture->version, sr.sprite->rect,
                             r, m * flip, d.color);
        break;
    }
    case DrawableKind::Shape: {
        auto& sh = static_cast<ShapeRenderer&>(d);
        // Shared by the direct path and the layer path, which differ only in the context and the
        // map passed in.
        auto draw = [&](cairo_t* target, const Affine2& to) {
            CanvasPainter::SetMatrix(target, to);
            if (sh.shape == ShapeKind::Rectangle) {
                cairo_rectangle(target, r.x, r.y, r.width, r.height);
            } else {
                // A unit circle stretched to the rectangle gives the ellipse. The scale is undone
                // before stroking, or the line would be thicker along the longer axis; cairo keeps
                // the path across the restore.
                cairo_save(target);
                cairo_translate(target, r.x + r.width / 2, r.y + r.height / 2);
                cairo_scale(target, r.width / 2, r.height / 2);
                cairo_arc(target, 0, 0, 1, 0, 2 * Pi);
                cairo_restore(target);
            }
            cairo_set_source_rgba(target, d.color.r, d.color.g, d.color.b, d.color.a);
            if (sh.filled) {
                cairo_fill(target);
            } else {
                cairo_set_line_width(target, sh.lineWidth);
                cairo_stroke(target);
            }
        };
        if (slanted || bend.Reaches(r)) {
            // NOTE: an outline's stroke reaches half its width past the rectangle; the layer
            // holds that margin too.
            Rect outer = r;
            if (!sh.filled) {
                float w = sh.lineWidth * 0.5f;
                // An outline 2 wide on a shape 10 wide needs 12, starting 1 further left.
                outer = {r.x - w, r.y - w, r.width + 2 * w, r.height + 2 * w};
            }
            std::array<Vec2, 4> outerCorners;
            // The larger rectangle can cross a clip plane although `r` did not; the outline is
            // then left out.
            if (ProjectCorners(cam, d.GetTransform().LocalToWorld(), outer, size, false, false,
                               outerCorners)) {
                DrawOnLayer(cr, outer, outerCorners, size, bend, draw);
            }
        } else {
            draw(cr, m);
        }
        break;
    }
    case DrawableKind::Text: {
        auto& tr = static_cast<TextRenderer&>(d);
        float k = tr.characterSize > 0 ? tr.characterSize : 0.01f;
        // The text is laid out in units of `k` and scaled back when drawn: a width of 5 at 0.01 is
        // a layout 500 wide.
        Rect fr{r.x / k, r.y / k, r.width / k, r.height / k};
        const Text& label = tr.Label();
        // The label works with the drawable's cache while it is drawn, and whatever the painter
        // leaves there is handed back below for the next frame.
        label.renderCache = d.renderCache;
        auto draw = [&](cairo_t* target, const Affine2& to) {
            painter_.DrawText(target, label, fr, to * Affine2::Scale({k, k}), d.color, nullptr,
                              nullptr);
        };
        if (slanted || bend.Reaches(r)) {
            DrawOnLayer(cr, r, corners, size, bend, draw);
        } else {
            draw(cr, m);
        }
        d.renderCache = label.renderCache;
        break;
    }
    // Both kinds have returned above; the cases are listed to keep the switch complete.
    case DrawableKind::Mesh:
    case DrawableKind::Particles:
        break;
    }
    cairo_restore(cr);
}

} // namespace engine
