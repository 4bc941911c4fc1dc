/*
 * Paints one camera's view onto a cairo surface in software: meshes as polygons lit once each,
 * particles as scaled sprites, and the light pools and projected pictures on page planes. Begin
 * comes first, since it stores the camera, the projection numbers and the near distance that the
 * drawing calls read. DrawMesh fills shared point arrays and sends its faces through DrawFace,
 * DrawBentFace where a page bends, and DrawPolygon; DrawPaper builds homographies that end in
 * DrawOnPaper. Level and Dot supply pictures, halved to suit their size on screen. The scratch
 * vectors are reused between calls, so drawing is not reentrant.
 */
#include "engine/render/ScenePainter.hpp"

#include "engine/render/Camera.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/PagePlane.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/Projector.hpp"
#include "engine/render/SceneLighting.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/World.hpp"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine {

// A texture and its halved copies, made when first asked for.
struct ScenePainter::Mips {
    // Weak, so that a cached chain does not keep a texture alive; Prune drops the chain once this
    // has expired.
    std::weak_ptr<Texture> texture;
    // The texture's version when the chain was built. Level compares the two and builds a new
    // chain when the texture has moved on.
    uint64_t version = 0;
    std::vector<cairo_surface_t*> levels; // [0] is the surface cache's unless `ownsBase`
    bool ownsBase = false;

    // The destructor frees surfaces through raw pointers, so a copy would free them a second time.
    // Copying is therefore deleted, and the chains are held by unique_ptr.
    Mips() = default;
    Mips(const Mips&) = delete;
    Mips& operator=(const Mips&) = delete;
    ~Mips() {
        // Level 0 is skipped when it is borrowed from the surface cache; the halved copies from 1
        // up were made here and belong to this chain.
        for (size_t i = ownsBase ? 0 : 1; i < levels.size(); ++i) {
            cairo_surface_destroy(levels[i]);
        }
    }
    // The level for `texelsPerPixel` of the base, halving further as needed.
    cairo_surface_t* At(float texelsPerPixel, int& level);
};

namespace {

constexpr int GlowSize = 64;     // texels across a light's own glow picture
constexpr int RadialSize = 64;   // texels across the particles' dot
constexpr int MaxLightMap = 192; // texels across a page plane's light map, at most
// A face is cut across a bend in slabs whose chords stray this many pixels at most from the
// curve (a slab s long on a curve of curvature k strays s^2 k / 8), turning 0.2 radians at most.
constexpr float BentFaceTolerance = 0.25f;
constexpr float BentFaceTurn = 0.2f;
constexpr int MaxBentSlabs = 64;

// One shared instance stands in for a missing material. It is a function static, so the references
// and pointers handed out stay valid while DrawMesh and DrawPolygon use them.
const Material& DefaultMaterial() {
    static const Material m;
    return m;
}

Color Times(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Half the size (at least a pixel), each pixel the mean of the four it covers.
cairo_surface_t* Halve(cairo_surface_t* s) {
    // Cairo has to finish pending drawing before its pixels are read directly, and has to be told
    // afterwards that the new surface was written behind its back.
    cairo_surface_flush(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    // Integer halving with a floor of one: a 5 x 1 picture becomes 2 x 1, then 1 x 1, which is
    // where Mips::At stops.
    int hw = std::max(1, w / 2), hh = std::max(1, h / 2);
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, hw, hh);
    // Both matrices are views over cairo's own memory, with cairo's strides, so the resize writes
    // straight into the new surface. The source must have four bytes a pixel.
    cv::Mat from(h, w, CV_8UC4, cairo_image_surface_get_data(s),
                 static_cast<size_t>(cairo_image_surface_get_stride(s)));
    cv::Mat to(hh, hw, CV_8UC4, cairo_image_surface_get_data(out),
               static_cast<size_t>(cairo_image_surface_get_stride(out)));
    // NOTE: premultiplied pixels average correctly.
    cv::resize(from, to, to.size(), 0, 0, cv::INTER_AREA);
    cairo_surface_mark_dirty(out);
    return out;
}

// A square of white whose coverage falls as (1 - s^2)^2 from its centre (s = 0) to its edge.
cairo_surface_t* Radial(int size) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    auto* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
    int stride = cairo_image_surface_get_stride(s) / 4;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Pixel centres are mapped to -1..1, hence the half added before dividing; this keeps
            // the picture symmetric about its middle.
            float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size) * 2 - 1;
            float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) * 2 - 1;
            // The corners of the square lie beyond s = 1, where 1 - s^2 is negative. Without the
            // clamp, squaring would make them bright again. Halfway out, s = 0.5 gives 0.75^2 =
            // 0.5625, stored as 143.
            float k = std::max(0.0f, 1 - (u * u + v * v));
            auto a = static_cast<uint32_t>(std::lround(k * k * 255));
            // Cairo's ARGB32 is premultiplied, so white at coverage a has the value a in all four
            // bytes.
            px[y * stride + x] = a << 24 | a << 16 | a << 8 | a;
        }
    }
    cairo_surface_mark_dirty(s);
    return s;
}

// A light's glow picture and what it was made for, kept on the light.
struct GlowCache {
    // Owned by this cache and made on the first call of GlowPicture; later changes repaint the
    // same surface instead of making another.
    cairo_surface_t* surface = nullptr;
    // The geometry the picture was painted from, in the order in which GlowPicture lists it.
    std::array<float, 11> key{};
    const Texture* cookie = nullptr;
    uint64_t cookieVersion = 0;
    GlowCache() = default;
    GlowCache(const GlowCache&) = delete;
    GlowCache& operator=(const GlowCache&) = delete;
    ~GlowCache() {
        if (surface) {
            cairo_surface_destroy(surface);
        }
    }
};

// The shoelace sum, made positive so that the winding does not matter. Corners must be in order
// round the outline; fewer than three give zero.
float PolygonArea(const std::vector<Vec2>& p) {
    float a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vec2& q = p[i];
        const Vec2& r = p[(i + 1) % p.size()];
        a += q.x * r.y - r.x * q.y;
    }
    return std::fabs(a) * 0.5f;
}

} // namespace

// Picks the level whose texels come nearest to one per pixel without going below it, and makes
// missing levels on the way. At 5 texels per pixel, log2 is 2.32, so level 2 is used, a quarter of
// the width, leaving 1.25 texels per pixel. At 1 or less the base itself is used. Needs a chain
// that already has its base; the surface returned stays the chain's.
cairo_surface_t* ScenePainter::Mips::At(float texelsPerPixel, int& level) {
    int want = texelsPerPixel > 1 ? static_cast<int>(std::floor(std::log2(texelsPerPixel))) : 0;
    while (static_cast<int>(levels.size()) <= want) {
        cairo_surface_t* last = levels.back();
        // A 1 x 1 level cannot shrink further, and Halve would go on returning 1 x 1 copies. The
        // chain ends here, and the level asked for is cut back to the last one below.
        if (cairo_image_surface_get_width(last) <= 1 && cairo_image_surface_get_height(last) <= 1) {
            break;
        }
        levels.push_back(Halve(last));
    }
    level = std::min(want, static_cast<int>(levels.size()) - 1);
    return levels[static_cast<size_t>(level)];
}

ScenePainter::ScenePainter(World& world, SurfaceCache& surfaces, PerspectiveWarp& warp)
    : world_(world), surfaces_(surfaces), warp_(warp) {}

// The light map surface is the one cairo object held here by a raw pointer; the mip chains free
// their own surfaces.
ScenePainter::~ScenePainter() {
    if (lightSurface_) {
        cairo_surface_destroy(lightSurface_);
    }
}

// Frees the halved copies of textures that no longer exist. The map is keyed by address, which
// does not tell whether the texture still lives, so the weak pointer is asked instead.
void ScenePainter::Prune() {
    std::erase_if(mips_, [](const auto& e) { return e.second->texture.expired(); });
}

// Sets up the view for the drawing calls that follow. The camera is kept by pointer, so it must
// outlive them, and a camera moved afterwards is not noticed until the next Begin.
void ScenePainter::Begin(const Camera& camera, Vec2 size) {
    camera_ = &camera;
    worldToCamera_ = camera.GetTransform().WorldToLocal();
    eye_ = camera.GetTransform().Position();
    // Pixels per unit of sideways distance at depth 1, taken from the vertical field of view. A
    // view 600 pixels high at 60 degrees gives 300 / tan(30) = about 520, so a thing 1 unit wide
    // at depth 5 covers about 104 pixels.
    focal_ = size.y * 0.5f / std::tan(camera.fieldOfView * Deg2Rad * 0.5f);
    cx_ = size.x * 0.5f;
    cy_ = size.y * 0.5f;
    // Kept above zero because depths that pass the near test are later divided by; a camera with a
    // near plane of 0 would otherwise let through corners at depth 0.
    near_ = std::max(camera.nearClipPlane, 1e-4f);
    size_ = size;
    // The bent warp keeps its own copy of the view, so this has to come after the numbers above
    // are computed.
    bent_.SetView(worldToCamera_, focal_, cx_, cy_, near_, size_);
    // The lighting service may be absent. Lit materials then show their plain colour and DrawPaper
    // draws nothing.
    lighting_ = world_.FindService<SceneLighting>();
    if (lighting_) {
        // Takes the poses of the lights that Illuminate reads, so lights must have reached their
        // places for this frame before Begin.
        lighting_->Prepare();
    }
}

// Finds or builds the chain for a texture and returns the level suited to the given density. Null
// means the surface cache had no picture, and callers then skip the drawing. The surface is lent,
// not given: callers must not destroy it.
cairo_surface_t* ScenePainter::Level(const std::shared_ptr<Texture>& texture, float texelsPerPixel,
                                     int& level) {
    std::unique_ptr<Mips>& slot = mips_[texture.get()];
    // The address alone does not identify a texture, since a new one may be allocated where an old
    // one was freed. Comparing the locked pointer catches that case, and the version catches a
    // texture whose contents changed.
    if (!slot || slot->texture.lock() != texture || slot->version != texture->version) {
        cairo_surface_t* base = surfaces_.Get(texture);
        if (!base) {
            return nullptr;
        }
        slot = std::make_unique<Mips>();
        slot->texture = texture;
        slot->version = texture->version;
        // The base belongs to the surface cache, so ownsBase stays false and the chain's
        // destructor leaves it alone.
        slot->levels.push_back(base);
    }
    return slot->At(texelsPerPixel, level);
}

// The soft round sprite for particles without a texture, built on first use. A dot 8 pixels wide
// asks for 64 / 8 = 8 texels per pixel and gets level 3, which is 8 texels across. Sizes below a
// pixel count as one, which also avoids dividing by zero.
cairo_surface_t* ScenePainter::Dot(float sizePx) {
    if (!dot_) {
        dot_ = std::make_unique<Mips>();
        // Radial makes a new surface that nothing else holds, so here the chain must free its base
        // as well.
        dot_->ownsBase = true;
        dot_->levels.push_back(Radial(RadialSize));
    }
    int level = 0;
    return dot_->At(static_cast<float>(RadialSize) / std::max(sizePx, 1.0f), level);
}

// --- meshes ---------------------------------------------------------------------------------

void ScenePainter::DrawMesh(cairo_t* cr, MeshRenderer& r) {
    // Moves the vertices to world and camera space once, drops faces that cannot be seen, orders
    // the rest and hands them on one by one. The point arrays filled here are indexed by the
    // mesh's vertex numbers and are read again by DrawFace, DrawBentFace, PastRange and
    // SlabLength, so they must not change until the last face is drawn.
    const Mesh* mesh = r.mesh.get();
    if (!mesh || mesh->faces.empty() || mesh->vertices.empty()) {
        return;
    }
    Mat4 m = r.GetTransform().LocalToWorld();
    size_t n = mesh->vertices.size();
    world_pts_.resize(n);
    camera_pts_.resize(n);
    // Set for each mesh, to null when no bent plane lies above the object. DrawFace decides by it
    // whether the plane-space points are valid for this mesh.
    bentPlane_ = PagePlane::BentAbove(r.Object());
    if (bentPlane_) {
        planeToWorld_ = bentPlane_->GetTransform().LocalToWorld();
        Mat4 toPlane = bentPlane_->GetTransform().WorldToLocal() * m;
        plane_pts_.resize(n);
        const PaperBend& bend = bentPlane_->bend;
        // How far the object's own origin lies past the start of the bend. It is passed to every
        // Apply for this mesh, so that its corners are bent about one common anchor.
        bentAnchor_ = bend.Past(toPlane.MultiplyPoint({}));
        for (size_t i = 0; i < n; ++i) {
            plane_pts_[i] = toPlane.MultiplyPoint(mesh->vertices[i]);
            // NOTE: corners on the flat part are placed exactly as on a flat page.
            world_pts_[i] =
                bend.Past(plane_pts_[i]) > 0 || bentAnchor_ > 0
                    ? planeToWorld_.MultiplyPoint(bend.Apply(plane_pts_[i], bentAnchor_))
                    : m.MultiplyPoint(mesh->vertices[i]);
            camera_pts_[i] = worldToCamera_.MultiplyPoint(world_pts_[i]);
        }
    } else {
        for (size_t i = 0; i < n; ++i) {
            world_pts_[i] = m.MultiplyPoint(mesh->vertices[i]);
            camera_pts_[i] = worldToCamera_.MultiplyPoint(world_pts_[i]);
        }
    }
    faces_.clear();
    for (uint32_t fi = 0; fi < mesh->faces.size(); ++fi) {
        const Mesh::Face& f = mesh->faces[fi];
        const Material* material = r.DrawMaterial(f.material);
        if (!material) {
            material = &DefaultMaterial();
        }
        Vec3 normal{}, centre{};
        float depth = 0;
        for (uint32_t i = 0; i < f.count; ++i) {
            uint32_t a = mesh->indices[f.first + i];
            uint32_t b = mesh->indices[f.first + (i + 1) % f.count];
            const Vec3& p = world_pts_[a];
            const Vec3& q = world_pts_[b];
            // Newell's sum: each edge adds its share, giving a normal of twice the area in length,
            // even if the corners are not quite in one plane. For the unit square (0,0), (1,0),
            // (1,1), (0,1) in x and y only the third edge counts, (1 - 0) x (1 + 1) = 2 along z,
            // so this winding faces +z.
            normal.x += (p.y - q.y) * (p.z + q.z);
            normal.y += (p.z - q.z) * (p.x + q.x);
            normal.z += (p.x - q.x) * (p.y + q.y);
            centre += p;
            depth += camera_pts_[a].z;
        }
        float k = 1.0f / static_cast<float>(f.count);
        centre = centre * k;
        normal = normal.Normalized();
        // Facing is judged from the eye to the face's centre rather than along the view direction,
        // because in perspective a face near the edge of the view can be seen although it is
        // turned slightly from the view axis.
        bool front = Vec3::Dot(normal, eye_ - centre) > 0;
        if (!front && !material->doubleSided) {
            continue;
        }
        float farthest = -1e30f;
        for (uint32_t i = 0; i < f.count; ++i) {
            // The greatest depth decides: a face is dropped here only when its last corner is in
            // front of the near plane. One that straddles the plane is kept and cut by ClipNear.
            farthest = std::max(farthest, camera_pts_[mesh->indices[f.first + i]].z);
        }
        if (farthest < near_) {
            continue;
        }
        // The depth stored is the mean of the corners' depths. For a back face that is kept the
        // normal is turned round, so that lighting is worked out for the side the viewer sees.
        faces_.push_back({depth * k, fi, front, front ? normal : normal * -1.0f, centre});
    }
    // NOTE: the front faces of a convex solid never overlap; anything else is drawn far to near.
    bool backs =
        std::any_of(faces_.begin(), faces_.end(), [](const FaceRef& f) { return !f.front; });
    if (!mesh->convex || backs) {
        // Painter's order, since there is no depth buffer: the farthest mean depth goes first and
        // nearer faces cover it. Equal depths fall back on the face number, so the order does not
        // flicker between frames.
        std::sort(faces_.begin(), faces_.end(), [](const FaceRef& a, const FaceRef& b) {
            return a.depth != b.depth ? a.depth > b.depth : a.face < b.face;
        });
    }
    int layer = r.Object().Layer();
    for (const FaceRef& ref : faces_) {
        const Material* material = r.DrawMaterial(mesh->faces[ref.face].material);
        DrawFace(cr, r, material ? *material : DefaultMaterial(), ref, layer);
    }
}

// Cuts polygon_ at the near plane into clipped_ and tells whether an area is left. It works in
// camera space, before the division by depth, because a corner at or behind the eye has no place
// on screen. Walking the edges, it keeps corners in front and adds one at each crossing; a
// triangle with one corner cut off comes out with four.
bool ScenePainter::ClipNear() {
    clipped_.clear();
    size_t count = polygon_.size();
    for (size_t i = 0; i < count; ++i) {
        const Corner& a = polygon_[i];
        const Corner& b = polygon_[(i + 1) % count];
        bool ina = a.position.z >= near_, inb = b.position.z >= near_;
        if (ina) {
            clipped_.push_back(a);
        }
        if (ina != inb) {
            // The two depths lie on different sides of the plane, so the divisor is not zero. With
            // the plane at 0.1 and depths -0.1 and 0.3, t = 0.2 / 0.4 = 0.5. Texture coordinates
            // are linear in camera space, so the same t serves them.
            float t = (near_ - a.position.z) / (b.position.z - a.position.z);
            clipped_.push_back({Vec3::Lerp(a.position, b.position, t),
                                Vec2{Lerp(a.uv.x, b.uv.x, t), Lerp(a.uv.y, b.uv.y, t)}});
        }
    }
    return clipped_.size() >= 3;
}

// Finds how far the position moves per unit of u and of v, so that the whole texture can be placed
// from one face. It assumes the coordinates run linearly over the face, as three corners settle
// the answer. Returns false, leaving the outputs untouched, when the coordinates fall on a point
// or a line.
bool ScenePainter::UvFrame(const std::vector<Corner>& polygon, Vec3& a, Vec3& b, Vec3& c0) {
    // From three corners whose coordinates span the plane: p(u, v) = c0 + u a + v b.
    const Corner& p0 = polygon[0];
    size_t j = 1, k = 2;
    float det = 0;
    // The first corners may share a texture coordinate or lie in line with one another, so pairs
    // are tried until one spans an area in (u, v). Both loops must stop together, because j and k
    // are used below.
    for (j = 1; j + 1 < polygon.size(); ++j) {
        for (k = j + 1; k < polygon.size(); ++k) {
            Vec2 d1 = polygon[j].uv - p0.uv, d2 = polygon[k].uv - p0.uv;
            det = d1.x * d2.y - d2.x * d1.y;
            if (std::fabs(det) > 1e-8f) {
                break;
            }
        }
        if (std::fabs(det) > 1e-8f) {
            break;
        }
    }
    if (std::fabs(det) <= 1e-8f) {
        return false;
    }
    Vec2 d1 = polygon[j].uv - p0.uv, d2 = polygon[k].uv - p0.uv;
    Vec3 e1 = polygon[j].position - p0.position, e2 = polygon[k].position - p0.position;
    // Cramer's rule for e1 = a d1.x + b d1.y and e2 = a d2.x + b d2.y. With d1 = (2, 0) and d2 =
    // (0, 1), det is 2, a = e1 / 2 and b = e2: two units of u took one edge, so one unit takes
    // half of it.
    a = (e1 * d2.y - e2 * d1.y) / det;
    b = (e2 * d1.x - e1 * d2.x) / det;
    c0 = p0.position - a * p0.uv.x - b * p0.uv.y;
    return true;
}

// The least and greatest distance of the face's corners past the start of the bend, measured on
// the unbent plane. Negative values are on the flat part. Valid only while DrawMesh has bentPlane_
// set and plane_pts_ filled.
std::pair<float, float> ScenePainter::PastRange(const Mesh& mesh, const Mesh::Face& f) const {
    float least = 1e30f, most = -1e30f;
    for (uint32_t i = 0; i < f.count; ++i) {
        float d = bentPlane_->bend.Past(plane_pts_[mesh.indices[f.first + i]]);
        least = std::min(least, d);
        most = std::max(most, d);
    }
    return {least, most};
}

// The longest slab, in the plane's units, that still looks curved. With curvature 0.5 and 100
// pixels per unit the straying limit gives sqrt(8 x 0.25 / 50) = 0.2, and the turning limit 0.2 /
// 0.5 = 0.4, so 0.2 is used. Closer or tighter bends give shorter slabs.
float ScenePainter::SlabLength(const Mesh& mesh, const Mesh::Face& f) const {
    const PaperBend& bend = bentPlane_->bend;
    float nearest = 1e30f;
    for (uint32_t i = 0; i < f.count; ++i) {
        // The nearest corner is where the page is magnified most, so a slab short enough there is
        // short enough for the rest of the face.
        nearest = std::min(nearest, camera_pts_[mesh.indices[f.first + i]].z);
    }
    // One unit along the bend, carried into camera space, so that a scaled page plane is measured
    // at its real size.
    const Vec3 along = worldToCamera_.MultiplyVector(
        planeToWorld_.MultiplyVector({bend.direction.x, bend.direction.y, 0}));
    const float perUnit = focal_ * along.Length() / std::max(nearest, near_);
    const float k = std::fabs(bend.curvature);
    return std::min(std::sqrt(8 * BentFaceTolerance / std::max(k * perUnit, 1e-12f)),
                    BentFaceTurn / k);
}

// Chooses between drawing a face as one polygon and cutting it across the bend. Uses the points
// DrawMesh prepared for this mesh.
void ScenePainter::DrawFace(cairo_t* cr, MeshRenderer& r, const Material& material,
                            const FaceRef& ref, int layer) {
    const Mesh& mesh = *r.mesh;
    const Mesh::Face& f = mesh.faces[ref.face];
    if (bentPlane_) {
        auto [least, most] = PastRange(mesh, f);
        // NOTE: a face wholly on the flat part, or wholly on one slab's worth of the bend, is
        // laid by its bent corners alone.
        if (most > 0 && (least < 0 || most - least > SlabLength(mesh, f))) {
            DrawBentFace(cr, r, material, ref, layer);
            return;
        }
    }
    polygon_.clear();
    for (uint32_t i = 0; i < f.count; ++i) {
        uint32_t v = mesh.indices[f.first + i];
        polygon_.push_back({camera_pts_[v], mesh.uv[v]});
    }
    // Faces of a mesh with several are widened to hide the gaps where they meet. A single face has
    // no neighbour to close up with and keeps its exact outline.
    DrawPolygon(cr, r, material, ref.centre, ref.normal, layer,
                mesh.faces.size() > 1 ? Widening::AboutCentre : Widening::None);
}

void ScenePainter::DrawBentFace(cairo_t* cr, MeshRenderer& r, const Material& material,
                                const FaceRef& ref, int layer) {
    const Mesh& mesh = *r.mesh;
    const Mesh::Face& f = mesh.faces[ref.face];
    const PaperBend& bend = bentPlane_->bend;
    auto [least, most] = PastRange(mesh, f);
    // Slabs are counted from the start of the bend; whatever lies before it is flat and needs no
    // more than one piece. DrawFace comes here only when most is greater than this, so the length
    // divided up below is positive.
    const float from = std::max(least, 0.0f);
    // Rounded up so that no slab exceeds the allowed length until the upper limit is met: a bent
    // stretch of 1.0 with slabs of 0.3 makes 4 pieces of 0.25.
    const int slabs = std::clamp(static_cast<int>(std::ceil((most - from) / SlabLength(mesh, f))),
                                 1, MaxBentSlabs);
    // NOTE: a see-through face of one colour goes down whole, its outline following the bend,
    // since slabs of it would show their seams.
    if (!material.mainTexture &&
        (material.alphaMode == AlphaMode::Blended || material.alphaMode == AlphaMode::Additive)) {
        polygon_.clear();
        for (uint32_t i = 0; i < f.count; ++i) {
            const Vec3 a = plane_pts_[mesh.indices[f.first + i]];
            const Vec3 b = plane_pts_[mesh.indices[f.first + (i + 1) % f.count]];
            const float da = bend.Past(a), db = bend.Past(b);
            // The edge from a to b with a corner wherever it crosses a slab's border.
            polygon_.push_back({worldToCamera_.MultiplyPoint(
                                    planeToWorld_.MultiplyPoint(bend.Apply(a, bentAnchor_))),
                                {}});
            const float step = (most - from) / static_cast<float>(slabs);
            // The numbers of the slab borders between the two ends of the edge. With borders every
            // 0.25 from 0, an edge from 0.1 to 0.6 crosses borders 1 and 2, at 0.25 and 0.5.
            const int lo = static_cast<int>(std::ceil((std::min(da, db) - from) / step));
            const int hi = static_cast<int>(std::floor((std::max(da, db) - from) / step));
            for (int j = std::max(lo, 0); j <= std::min(hi, slabs); ++j) {
                // Corners have to follow the edge from a to b. When the distance falls along the
                // edge, the borders are taken from the highest down; otherwise the outline would
                // double back on itself.
                const int level = da < db ? j : hi - (j - std::max(lo, 0));
                const float d = from + step * static_cast<float>(level);
                // The product is negative only when d lies strictly between da and db. This also
                // skips an edge that runs along a border, where da equals db and the division
                // below would be by zero.
                if ((d - da) * (d - db) >= 0) {
                    continue; // at an end, or not between them
                }
                const Vec3 p = Vec3::Lerp(a, b, (d - da) / (db - da));
                polygon_.push_back({worldToCamera_.MultiplyPoint(
                                        planeToWorld_.MultiplyPoint(bend.Apply(p, bentAnchor_))),
                                    {}});
            }
        }
        DrawPolygon(cr, r, material, ref.centre, ref.normal, layer, Widening::None);
        return;
    }
    // The texture on the unbent face, p(u, v) = c0 + u a + v b in the plane's space; the bend's
    // distance along it is d(u, v) = dc + u g.x + v g.y.
    slab_.clear();
    for (uint32_t i = 0; i < f.count; ++i) {
        uint32_t v = mesh.indices[f.first + i];
        slab_.push_back({plane_pts_[v], mesh.uv[v]});
    }
    Vec3 ua, ub, uc;
    const bool textured = material.mainTexture && UvFrame(slab_, ua, ub, uc);
    // How fast the distance past the bend grows with u and with v, found by laying the face's two
    // texture directions along the bend's direction.
    const Vec2 g{bend.direction.x * ua.x + bend.direction.y * ua.y,
                 bend.direction.x * ub.x + bend.direction.y * ub.y};
    const float dc = bend.Past(uc), g2 = g.x * g.x + g.y * g.y;
    // FIXME: the slabs of a see-through textured face are not widened (they would darken where
    // they overlap), so a faint seam can show between them.
    // Slab 0 is the flat part (when the face has one), then the bent part in even steps.
    for (int s = least < 0 ? -1 : 0; s < slabs; ++s) {
        const float lo = s < 0 ? least : from + (most - from) * static_cast<float>(s) / slabs;
        const float hi = s < 0 ? 0.0f : from + (most - from) * static_cast<float>(s + 1) / slabs;
        slab_.clear();
        for (uint32_t i = 0; i < f.count; ++i) {
            uint32_t v = mesh.indices[f.first + i];
            slab_.push_back({plane_pts_[v], mesh.uv[v]});
        }
        // The face cut to lo <= d <= hi, one side at a time.
        for (int side = 0; side < 2 && slab_.size() >= 3; ++side) {
            slabCut_.clear();
            // Corners exactly on a border count as inside on both sides of it, so neighbouring
            // slabs meet in the same line without a gap.
            auto inside = [&](const Corner& c) {
                float d = bend.Past(c.position);
                return side == 0 ? d >= lo : d <= hi;
            };
            for (size_t i = 0; i < slab_.size(); ++i) {
                const Corner& a = slab_[i];
                const Corner& b = slab_[(i + 1) % slab_.size()];
                bool ina = inside(a), inb = inside(b);
                if (ina) {
                    slabCut_.push_back(a);
                }
                if (ina != inb) {
                    float da = bend.Past(a.position), db = bend.Past(b.position);
                    float t = ((side == 0 ? lo : hi) - da) / (db - da);
                    slabCut_.push_back({Vec3::Lerp(a.position, b.position, t),
                                        Vec2{Lerp(a.uv.x, b.uv.x, t), Lerp(a.uv.y, b.uv.y, t)}});
                }
            }
            // Swapping hands the result to the next pass and keeps both buffers' memory for reuse.
            slab_.swap(slabCut_);
        }
        if (slab_.size() < 3) {
            continue;
        }
        polygon_.clear();
        // The slab gets its own centre and normal from its bent corners, so the light is worked
        // out anew for each slab and the shading follows the curve.
        Vec3 normal{}, centre{};
        for (size_t i = 0; i < slab_.size(); ++i) {
            Vec3 p = planeToWorld_.MultiplyPoint(bend.Apply(slab_[i].position, bentAnchor_));
            polygon_.push_back({worldToCamera_.MultiplyPoint(p), slab_[i].uv});
            centre += p;
        }
        for (size_t i = 0; i < slab_.size(); ++i) {
            Vec3 p = planeToWorld_.MultiplyPoint(bend.Apply(slab_[i].position, bentAnchor_));
            Vec3 q = planeToWorld_.MultiplyPoint(
                bend.Apply(slab_[(i + 1) % slab_.size()].position, bentAnchor_));
            normal.x += (p.y - q.y) * (p.z + q.z);
            normal.y += (p.z - q.z) * (p.x + q.x);
            normal.z += (p.x - q.x) * (p.y + q.y);
        }
        normal = normal.Normalized();
        // NOTE: the slab of a face standing off the paper is a trapezoid (its far side on a
        // wider circle), which no affine map of its texture fits: the texture goes through the
        // projective map of four points on the slab's two borders instead.
        Homography uvToDevice;
        bool mapped = false;
        if (textured && g2 > 1e-12f) {
            // The unit direction in (u, v) along which the distance past the bend does not change.
            // Together with g it gives every point of the slab a place along and across the bend.
            const Vec2 across{-g.y / std::sqrt(g2), g.x / std::sqrt(g2)};
            float s0 = 1e30f, s1 = -1e30f;
            for (const Corner& c : slab_) {
                const float t = c.uv.x * across.x + c.uv.y * across.y;
                s0 = std::min(s0, t);
                s1 = std::max(s1, t);
            }
            std::array<Vec2, 4> uv{}, device{};
            mapped = s1 - s0 > 1e-6f;
            for (size_t i = 0; mapped && i < 4; ++i) {
                const float level = i % 2 == 0 ? lo : hi;
                // Solves for the texture coordinate at a given distance: the step along g sets the
                // distance, and the step across leaves it alone. With g = (2, 0), dc = 1 and level
                // = 2, the first term is (2, 0) x 1/4 = (0.5, 0), and 1 + 0.5 x 2 is indeed 2.
                uv[i] = g * ((level - dc) / g2) + across * (i < 2 ? s0 : s1);
                const Vec3 c = worldToCamera_.MultiplyPoint(planeToWorld_.MultiplyPoint(
                    bend.Apply(uc + ua * uv[i].x + ub * uv[i].y, bentAnchor_)));
                // A point nearer than the near plane cannot be projected. The map is then given
                // up, and DrawPolygon works one out from the slab's corners instead.
                mapped = c.z >= near_;
                device[i] = mapped ? Project(c) : Vec2{};
            }
            mapped = mapped && Homography::FromPoints(uv, device, uvToDevice);
        }
        // The face was judged front or back as a whole, and its slabs follow that choice, so the
        // normal is turned for all of them alike.
        DrawPolygon(cr, r, material, centre / static_cast<float>(slab_.size()),
                    ref.front ? normal : normal * -1.0f, layer, Widening::Edges,
                    mapped ? &uvToDevice : nullptr);
    }
}

// Lights, clips, projects and fills the polygon waiting in polygon_, which the caller must have
// filled in camera space. The colour is worked out once, at the given centre and normal. The given
// map from texture coordinates to the screen is used if there is one, otherwise it is derived from
// the corners.
void ScenePainter::DrawPolygon(cairo_t* cr, MeshRenderer& r, const Material& material, Vec3 centre,
                               Vec3 normal, int layer, Widening widen,
                               const Homography* uvToDevice) {
    Color base = Times(material.color, r.color);
    // The tint before light. Light changes red, green and blue; alpha is kept from here, since
    // brightness must not make a surface more or less solid.
    Color lit = base;
    if (material.lit && lighting_) {
        Color l = lighting_->Illuminate(centre, normal, layer);
        lit = {base.r * l.r, base.g * l.g, base.b * l.b, base.a};
    }
    Color glow = material.Emission();
    if (!ClipNear()) {
        return;
    }
    device_.clear();
    Vec2 mid{};
    for (const Corner& c : clipped_) {
        device_.push_back(Project(c.position));
        mid += device_.back();
    }
    // NOTE: faces of one solid are widened by a third of a pixel, so their shared edges show no
    // hairline of what lies behind.
    if (widen == Widening::Edges && material.alphaMode != AlphaMode::Blended &&
        material.alphaMode != AlphaMode::Additive) {
        WidenConvex(device_, 0.35f);
    } else if (widen == Widening::AboutCentre && material.alphaMode != AlphaMode::Blended &&
               material.alphaMode != AlphaMode::Additive) {
        mid = mid / static_cast<float>(device_.size());
        for (Vec2& d : device_) {
            Vec2 out = d - mid;
            float len = out.Length();
            // A corner on the middle itself has no outward direction, and dividing by its length
            // would blow up. It is left where it is.
            if (len > 1e-3f) {
                d += out * (0.35f / len);
            }
        }
    }
    bool additive = material.alphaMode == AlphaMode::Additive;
    bool blended = material.alphaMode == AlphaMode::Blended || additive;

    if (!material.mainTexture) {
        // Without a texture the alpha is the same all over, so the cutoff keeps or drops the whole
        // face.
        if (material.alphaMode == AlphaMode::Cutout && base.a < material.alphaCutoff) {
            return;
        }
        float a = blended ? std::clamp(base.a, 0.0f, 1.0f) : 1.0f;
        float red = Clamp01(lit.r + glow.r), green = Clamp01(lit.g + glow.g),
              blue = Clamp01(lit.b + glow.b);
        warp_.FillPolygon(cr, device_, {red, green, blue, a}, additive);
        return;
    }

    Homography kg; // camera projection of (u, v, 1)
    if (uvToDevice) {
        kg = *uvToDevice;
    } else {
        // The face's texture coordinates as an affine map into camera space.
        Vec3 a, b, c0;
        // polygon_ is used rather than the clipped corners: the cut does not alter how the texture
        // lies on the plane, and the original corners are farther apart.
        if (!UvFrame(polygon_, a, b, c0)) {
            return; // the texture is not spread over this face
        }
        const Vec3 cols[3] = {a, b, c0};
        for (int c = 0; c < 3; ++c) {
            const Vec3& g = cols[c];
            // Each column is one of a, b and c0 put through the projection, x = focal X / Z + cx
            // and y = cy - focal Y / Z, with both sides multiplied by Z. The third row carries Z,
            // so dividing by it gives the perspective.
            kg.m[static_cast<size_t>(c)] = focal_ * g.x + cx_ * g.z;
            kg.m[static_cast<size_t>(3 + c)] = -focal_ * g.y + cy_ * g.z;
            kg.m[static_cast<size_t>(6 + c)] = g.z;
        }
    }
    const Texture& tex = *material.mainTexture;
    Vec2 scale = material.mainTextureScale, offset = material.mainTextureOffset;
    // The texel map below divides by the scale, so a scale of zero is replaced by a tiny one. The
    // sign of such a value is lost, which does not show at that size.
    scale.x = std::fabs(scale.x) < 1e-6f ? 1e-6f : scale.x;
    scale.y = std::fabs(scale.y) < 1e-6f ? 1e-6f : scale.y;
    // Texels the face shows per pixel on screen, for the copy of the texture to draw from.
    float uvArea = 0;
    bool wrap = false;
    for (size_t i = 0; i < clipped_.size(); ++i) {
        Vec2 s{clipped_[i].uv.x * scale.x + offset.x, clipped_[i].uv.y * scale.y + offset.y};
        // Tells whether the face reaches past the edges of the picture. The margin of 0.001 keeps
        // rounding in coordinates meant as exactly 0 or 1 from switching repetition on.
        wrap = wrap || s.x < -1e-3f || s.x > 1.001f || s.y < -1e-3f || s.y > 1.001f;
        const Vec2 q = clipped_[i].uv, w = clipped_[(i + 1) % clipped_.size()].uv;
        uvArea += q.x * w.y - w.x * q.y;
    }
    // The shoelace area in (u, v), turned into texels of the full-size picture. A 512 x 512
    // texture on 128 x 128 pixels gives sqrt(262144 / 16384) = 4 texels per pixel, hence level 2.
    // One ratio serves the whole face, however steeply it recedes.
    uvArea = std::fabs(uvArea) * 0.5f * std::fabs(scale.x * scale.y) *
             static_cast<float>(tex.width) * static_cast<float>(tex.height);
    float deviceArea = std::max(PolygonArea(device_), 1.0f);
    int level = 0;
    cairo_surface_t* surface = Level(material.mainTexture, std::sqrt(uvArea / deviceArea), level);
    if (!surface) {
        return;
    }
    // The size of the chosen level, not of the texture: the coordinates that follow are texels of
    // the halved copy.
    float lw = static_cast<float>(cairo_image_surface_get_width(surface));
    float lh = static_cast<float>(cairo_image_surface_get_height(surface));

    Homography texelToUv; // texel (x right, y down) to the face's (u, v)
    // Undoes scale and offset and turns v up into y down: u = (x / lw - offset.x) / scale.x and v
    // = (1 - y / lh - offset.y) / scale.y. On a level 256 wide with scale 2 and no offset, texel
    // 256 is u = 0.5, so the picture fits twice into 0..1.
    texelToUv.m = {1 / (lw * scale.x),
                   0,
                   -offset.x / scale.x,
                   0,
                   -1 / (lh * scale.y),
                   (1 - offset.y) / scale.y,
                   0,
                   0,
                   1};
    WarpStyle style;
    style.tint = {lit.r, lit.g, lit.b, 1};
    style.add = glow;
    style.alpha = blended ? std::clamp(base.a, 0.0f, 1.0f) : 1.0f;
    style.opaque = material.alphaMode == AlphaMode::Opaque;
    // A cut-out keeps what the texture's and the colour's alpha together leave above the cutoff.
    style.cutoff = material.alphaMode == AlphaMode::Cutout
                       ? material.alphaCutoff / std::max(base.a, 1e-4f)
                       : -1.0f;
    style.wrap = wrap;
    style.op = additive ? CAIRO_OPERATOR_ADD : CAIRO_OPERATOR_OVER;
    // Read from right to left, the product takes a texel to the face's (u, v) and then to the
    // screen. The outline in device_, already clipped and widened, bounds what is painted.
    warp_.DrawMapped(cr, surface, {0, 0, lw, lh}, kg * texelToUv, device_, size_, style);
}

// --- particles ------------------------------------------------------------------------------

void ScenePainter::Blit(cairo_surface_t* target, cairo_surface_t* sprite, Vec2 centre, float size,
                        Color color, bool additive) {
    // Below a pixel a particle shows as one pixel, as faint as it is small.
    float coverage = 1;
    // A particle half a pixel wide covers a quarter of a pixel, so it is drawn one pixel wide at a
    // quarter of its strength. Tiny particles fade instead of flickering between pixels.
    if (size < 1) {
        coverage = std::max(size * size, 0.0f);
        size = 1;
    }
    int tw = cairo_image_surface_get_width(target), th = cairo_image_surface_get_height(target);
    // The square is cut to the target before any pixel is touched; the loops below write without
    // further checks.
    int x0 = std::max(0, static_cast<int>(std::floor(centre.x - size / 2)));
    int y0 = std::max(0, static_cast<int>(std::floor(centre.y - size / 2)));
    int x1 = std::min(tw, static_cast<int>(std::ceil(centre.x + size / 2)));
    int y1 = std::min(th, static_cast<int>(std::ceil(centre.y + size / 2)));
    if (x0 >= x1 || y0 >= y1) {
        return;
    }
    int sw = cairo_image_surface_get_width(sprite), sh = cairo_image_surface_get_height(sprite);
    int sstride = cairo_image_surface_get_stride(sprite) / 4;
    const auto* src = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(sprite));
    int tstride = cairo_image_surface_get_stride(target) / 4;
    auto* dst = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(target));
    float ca = Clamp01(color.a) * coverage;
    // Factors on a scale of 256, so that a shift by 8 replaces a division: full strength leaves
    // 255 x 256 >> 8 = 255 unchanged. The colour factors include the alpha, because both the
    // sprite and the target hold premultiplied pixels.
    const int fa = static_cast<int>(ca * 256);
    const int fr = static_cast<int>(std::clamp(color.r, 0.0f, 1.0f) * ca * 256);
    const int fg = static_cast<int>(std::clamp(color.g, 0.0f, 1.0f) * ca * 256);
    const int fb = static_cast<int>(std::clamp(color.b, 0.0f, 1.0f) * ca * 256);
    float left = centre.x - size / 2, top = centre.y - size / 2;
    float kx = static_cast<float>(sw) / size, ky = static_cast<float>(sh) / size;
    for (int y = y0; y < y1; ++y) {
        // Nearest texel, sampled at the pixel's centre. The clamp covers centres that fall just
        // outside the square, as the outermost pixels are only partly covered by it.
        int sy = std::clamp(static_cast<int>((static_cast<float>(y) + 0.5f - top) * ky), 0, sh - 1);
        const uint32_t* srow = src + static_cast<ptrdiff_t>(sy) * sstride;
        uint32_t* drow = dst + static_cast<ptrdiff_t>(y) * tstride;
        for (int x = x0; x < x1; ++x) {
            int sx =
                std::clamp(static_cast<int>((static_cast<float>(x) + 0.5f - left) * kx), 0, sw - 1);
            uint32_t t = srow[sx];
            int a = static_cast<int>((t >> 24) * static_cast<uint32_t>(fa)) >> 8;
            if (a == 0) {
                continue;
            }
            int r = static_cast<int>(((t >> 16) & 0xFF) * static_cast<uint32_t>(fr)) >> 8;
            int g = static_cast<int>(((t >> 8) & 0xFF) * static_cast<uint32_t>(fg)) >> 8;
            int b = static_cast<int>((t & 0xFF) * static_cast<uint32_t>(fb)) >> 8;
            uint32_t d = drow[x];
            int da = static_cast<int>(d >> 24), dr = (d >> 16) & 0xFF, dg = (d >> 8) & 0xFF,
                db = d & 0xFF;
            if (additive) {
                // Channels saturate at 255; without the limit a sum would spill into the
                // neighbouring channel when the pixel is packed again.
                da = std::min(255, da + a);
                dr = std::min(255, dr + r);
                dg = std::min(255, dg + g);
                db = std::min(255, db + b);
            } else {
                int keep = 255 - a;
                // Premultiplied over: the source plus what it leaves of the target, rounded. At a
                // = 128 a target value of 200 keeps (200 x 127 + 127) / 255 = 100.
                da = a + (da * keep + 127) / 255;
                dr = std::min(255, r + (dr * keep + 127) / 255);
                dg = std::min(255, g + (dg * keep + 127) / 255);
                db = std::min(255, b + (db * keep + 127) / 255);
            }
            drow[x] = static_cast<uint32_t>(da) << 24 | static_cast<uint32_t>(dr) << 16 |
                      static_cast<uint32_t>(dg) << 8 | static_cast<uint32_t>(db);
        }
    }
}

// Projects the particles, orders them and writes them straight into the target's pixels. The
// context's clip and transform therefore have no effect here, and the target must be an image
// surface with four bytes a pixel.
void ScenePainter::DrawParticles(cairo_t* cr, const ParticleSystem& ps) {
    const auto& particles = ps.Particles();
    if (particles.empty()) {
        return;
    }
    const Material* material = ps.material.get();
    bool additive = material && material->alphaMode == AlphaMode::Additive;
    Color tint = Times(ps.color, material ? material->color : Color::White());
    // Particles simulated in local space move with their system; the others already hold world
    // positions.
    Mat4 toCamera = ps.simulationSpace == SimulationSpace::Local
                        ? worldToCamera_ * ps.GetTransform().LocalToWorld()
                        : worldToCamera_;
    // Under a bent plane a particle moves with the paper below it.
    const PagePlane* bent = PagePlane::BentAbove(ps.Object());
    Mat4 toPlane, planeToCamera;
    if (bent) {
        toPlane = bent->GetTransform().WorldToLocal();
        if (ps.simulationSpace == SimulationSpace::Local) {
            toPlane = toPlane * ps.GetTransform().LocalToWorld();
        }
        planeToCamera = worldToCamera_ * bent->GetTransform().LocalToWorld();
    }
    auto at = [&](Vec3 p) {
        return bent ? planeToCamera.MultiplyPoint(bent->bend.Apply(toPlane.MultiplyPoint(p)))
                    : toCamera.MultiplyPoint(p);
    };
    order_.clear();
    for (uint32_t i = 0; i < particles.size(); ++i) {
        float z = at(particles[i].position).z;
        // Drops particles at or behind the eye, which also guarantees a positive depth for the
        // division that gives the size.
        if (z >= near_) {
            order_.push_back({z, i});
        }
    }
    // Blending depends on order, so the farthest goes first, with equal depths settled by index.
    // Saturating addition gives the same sum in whatever order, so the sort is saved for additive
    // particles.
    if (!additive) {
        std::sort(order_.begin(), order_.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first > b.first : a.second < b.second;
        });
    }
    cairo_surface_t* target = cairo_get_target(cr);
    // Blit bypasses cairo: earlier drawing has to be finished before the pixels are touched, and
    // the surface marked as changed once all are written.
    cairo_surface_flush(target);
    std::shared_ptr<Texture> texture = material ? material->mainTexture : nullptr;
    for (const auto& [z, i] : order_) {
        const ParticleSystem::Particle& p = particles[i];
        float t = p.age / p.lifetime;
        // World size to pixels at this depth: a particle 0.1 across at depth 5 with a focal length
        // of 500 is 10 pixels wide.
        float size = p.size * ps.sizeOverLifetime.Evaluate(t) * focal_ / z;
        if (size <= 0) {
            continue;
        }
        Color c = Times(Times(p.color, ps.colorOverLifetime.Evaluate(t)), tint);
        cairo_surface_t* sprite = nullptr;
        if (texture) {
            int level = 0;
            sprite = Level(texture, static_cast<float>(texture->width) / size, level);
        } else {
            sprite = Dot(size);
        }
        if (sprite) {
            cairo_surface_flush(sprite);
            Blit(target, sprite, Project(at(p.position)), size, c, additive);
        }
    }
    cairo_surface_mark_dirty(target);
}

// --- the paper: glows and projections -------------------------------------------------------

namespace {

struct PlaneFrame {
    Vec3 origin, x, y, normal; // unit axes in world space
};

// The plane's axes in world space with the scale taken out, so that distances along them are world
// units and compare directly with a light's range. The transform must not flatten an axis to zero
// length.
PlaneFrame FrameOf(const PagePlane& plane) {
    Mat4 m = plane.GetTransform().LocalToWorld();
    PlaneFrame f;
    f.origin = m.Translation();
    f.x = m.MultiplyVector({1, 0, 0}).Normalized();
    f.y = m.MultiplyVector({0, 1, 0}).Normalized();
    f.normal = Vec3::Cross(f.x, f.y).Normalized();
    return f;
}

} // namespace

// Paints what lies on the paper. Light is added first, then the projectors' pictures, which may
// cover it. Lights and projectors without a page plane above them are passed over, as are those on
// layers the camera does not see.
void ScenePainter::DrawPaper(cairo_t* cr) {
    if (!lighting_) {
        return;
    }
    // NOTE: the plain point lights of a page plane share one light map, laid on the paper with
    // one warp; spot lights and cookies each have a picture of their own.
    glows_.clear();
    for (const Light* light : lighting_->Lights()) {
        if (light->type == LightType::Directional || light->glow <= 0 || light->intensity <= 0 ||
            !light->IsActiveAndEnabled() || !camera_->Sees(light->Object().Layer())) {
            continue;
        }
        const PagePlane* plane = PagePlane::Above(light->Object());
        if (!plane) {
            continue;
        }
        if (light->type == LightType::Spot || light->cookie) {
            DrawGlow(cr, *light, *plane);
            continue;
        }
        PlaneFrame f = FrameOf(*plane);
        Vec3 position = light->GetTransform().Position();
        // Signed distance from the paper. The tests use its absolute value, so a light behind the
        // page glows on it as one in front does; at a height equal to the range the disc has
        // shrunk to nothing.
        float height = Vec3::Dot(position - f.origin, f.normal);
        if (light->range <= 0 || std::fabs(height) >= light->range) {
            continue;
        }
        // Every plain point light's glow has one shape, (1 - s^2)^2 across its disc, scaled by
        // (1 - (h / range)^2)^2 for its height h above the paper.
        float eta = height / light->range;
        // The split is exact: with R^2 - h^2 as the squared radius of the disc, 1 - (h^2 + r^2) /
        // R^2 = (1 - h^2 / R^2)(1 - r^2 / (R^2 - h^2)). A light of range 5 at height 3 has a disc
        // of radius 4 and a factor of 0.64^2 = 0.41.
        float k = (1 - eta * eta) * (1 - eta * eta) * light->intensity * light->glow *
                  plane->glowStrength;
        Vec3 foot = position - f.normal * height - f.origin;
        glows_.push_back({plane,
                          Vec3::Dot(foot, f.x),
                          Vec3::Dot(foot, f.y),
                          std::sqrt(light->range * light->range - height * height),
                          {light->color.r * k, light->color.g * k, light->color.b * k, 1}});
    }
    // Sorting by address merely brings the glows of one plane together, so that each run can share
    // a light map. The order of the planes has no meaning, as their light is added.
    std::sort(glows_.begin(), glows_.end(),
              [](const PaperGlow& a, const PaperGlow& b) { return a.plane < b.plane; });
    for (size_t i = 0; i < glows_.size();) {
        size_t j = i;
        while (j < glows_.size() && glows_[j].plane == glows_[i].plane) {
            ++j;
        }
        DrawLightMap(cr, i, j);
        i = j;
    }
    for (const Projector* projector : lighting_->Projectors()) {
        if (projector->IsActiveAndEnabled() && camera_->Sees(projector->Object().Layer())) {
            if (const PagePlane* plane = PagePlane::Above(projector->Object())) {
                DrawProjection(cr, *projector, *plane);
            }
        }
    }
}

// Adds up the glows numbered begin to end - 1, which must share one plane and not be empty, in
// floats over their common bounding box, then lays the result on the paper with one additive warp.
void ScenePainter::DrawLightMap(cairo_t* cr, size_t begin, size_t end) {
    PlaneFrame f = FrameOf(*glows_[begin].plane);
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f, smallest = 1e30f;
    for (size_t i = begin; i < end; ++i) {
        const PaperGlow& g = glows_[i];
        x0 = std::min(x0, g.x - g.radius);
        y0 = std::min(y0, g.y - g.radius);
        x1 = std::max(x1, g.x + g.radius);
        y1 = std::max(y1, g.y + g.radius);
        smallest = std::min(smallest, g.radius);
    }
    // Texels small enough for the smallest glow to be smooth, few enough to stay cheap.
    float texel = std::max(smallest / 8, std::max(x1 - x0, y1 - y0) / MaxLightMap);
    int w = std::clamp(static_cast<int>(std::ceil((x1 - x0) / texel)), 1, MaxLightMap);
    int h = std::clamp(static_cast<int>(std::ceil((y1 - y0) / texel)), 1, MaxLightMap);
    lightMap_.assign(static_cast<size_t>(w) * h * 3, 0.0f);
    for (size_t i = begin; i < end; ++i) {
        const PaperGlow& g = glows_[i];
        // Only the texels within the glow's own square are visited. Rows count down from the top
        // of the box, so y is measured from y1.
        int i0 = std::max(0, static_cast<int>((g.x - g.radius - x0) / texel));
        int i1 = std::min(w, static_cast<int>(std::ceil((g.x + g.radius - x0) / texel)));
        int j0 = std::max(0, static_cast<int>((y1 - g.y - g.radius) / texel));
        int j1 = std::min(h, static_cast<int>(std::ceil((y1 - g.y + g.radius) / texel)));
        float r2 = g.radius * g.radius;
        for (int j = j0; j < j1; ++j) {
            float dy = y1 - (static_cast<float>(j) + 0.5f) * texel - g.y;
            for (int i2 = i0; i2 < i1; ++i2) {
                float dx = x0 + (static_cast<float>(i2) + 0.5f) * texel - g.x;
                float s2 = (dx * dx + dy * dy) / r2;
                if (s2 < 1) {
                    float k = (1 - s2) * (1 - s2);
                    float* t = &lightMap_[(static_cast<size_t>(j) * w + i2) * 3];
                    // Overlapping glows are summed without a limit and clamped once at the end, so
                    // the order of the lights does not change the result.
                    t[0] += g.tint.r * k;
                    t[1] += g.tint.g * k;
                    t[2] += g.tint.b * k;
                }
            }
        }
    }
    if (!lightSurface_ || cairo_image_surface_get_width(lightSurface_) < w ||
        cairo_image_surface_get_height(lightSurface_) < h) {
        if (lightSurface_) {
            cairo_surface_destroy(lightSurface_);
        }
        // Made at the largest size at once, so any later map fits and the surface is reused. A map
        // fills the top left w x h corner, and that is the part passed on as the source.
        lightSurface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, MaxLightMap, MaxLightMap);
    }
    cairo_surface_flush(lightSurface_);
    auto* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(lightSurface_));
    int stride = cairo_image_surface_get_stride(lightSurface_) / 4;
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            const float* t = &lightMap_[(static_cast<size_t>(j) * w + i) * 3];
            auto c = [](float v) { return static_cast<uint32_t>(std::lround(Clamp01(v) * 255)); };
            uint32_t r = c(t[0]), g = c(t[1]), b = c(t[2]);
            // In premultiplied pixels no colour may exceed alpha. Taking the greatest channel as
            // alpha meets that with the least coverage.
            px[j * stride + i] = std::max({r, g, b}) << 24 | r << 16 | g << 8 | b;
        }
    }
    cairo_surface_mark_dirty(lightSurface_);
    const std::array<Vec3, 4> world{f.origin + f.x * x0 + f.y * y1, f.origin + f.x * x1 + f.y * y1,
                                    f.origin + f.x * x0 + f.y * y0, f.origin + f.x * x1 + f.y * y0};
    std::array<Vec2, 4> device{};
    for (int i = 0; i < 4; ++i) {
        Vec3 c = worldToCamera_.MultiplyPoint(world[i]);
        if (c.z < near_) {
            return; // FIXME: a light map reaching behind the camera is left out rather than cut
        }
        device[static_cast<size_t>(i)] = Project(c);
    }
    Homography hm;
    float fw = static_cast<float>(w), fh = static_cast<float>(h);
    const std::array<Vec2, 4> from{Vec2{0, 0}, Vec2{fw, 0}, Vec2{0, fh}, Vec2{fw, fh}};
    if (!Homography::FromPoints(from, device, hm)) {
        return;
    }
    WarpStyle style;
    style.op = CAIRO_OPERATOR_ADD;
    DrawOnPaper(cr, lightSurface_, {0, 0, fw, fh}, from, world, hm, {}, *glows_[begin].plane,
                style);
}

// Paints a light's falloff, cone and cookie over the given rectangle of the paper, or returns the
// picture kept on the light. Colour, intensity and glow strength are left out, because DrawGlow
// applies them as a tint and they can then change without a repaint. The surface stays the
// light's.
cairo_surface_t* ScenePainter::GlowPicture(const Light& light, Vec3 foot, Vec3 axisX, Vec3 axisY,
                                           float height, Rect area) {
    if (!light.renderCache) {
        light.renderCache = std::make_shared<GlowCache>();
    }
    auto& cache = *static_cast<GlowCache*>(light.renderCache.get());
    const Transform& t = light.GetTransform();
    Quat rotation = t.Rotation();
    Vec3 position = t.Position();
    Vec3 forward = (rotation * Vec3{0, 0, 1}).Normalized();
    Vec3 normal = Vec3::Cross(axisX, axisY);
    // The height and the rectangle are relative to the light's foot, so a light sliding along the
    // paper keeps its picture.
    std::array<float, 11> key{height,
                              area.x,
                              area.y,
                              area.width,
                              area.height,
                              light.range,
                              light.type == LightType::Spot ? light.spotAngle : 0,
                              Vec3::Dot(forward, axisX),
                              Vec3::Dot(forward, axisY),
                              Vec3::Dot(forward, normal),
                              static_cast<float>(light.type)};
    const Texture* cookie = light.cookie.get();
    bool same = cache.surface && cache.cookie == cookie &&
                (!cookie || cache.cookieVersion == cookie->version);
    for (size_t i = 0; same && i < key.size(); ++i) {
        // The tolerance is relative for values above 1 and absolute below: for a range of 10 it is
        // 0.001. The stored key is not refreshed on a match, so a slow drift adds up against it
        // and in the end brings a repaint.
        same = std::fabs(cache.key[i] - key[i]) <= 1e-4f * std::max(1.0f, std::fabs(key[i]));
    }
    if (same) {
        return cache.surface;
    }
    if (!cache.surface) {
        cache.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, GlowSize, GlowSize);
    }
    cache.key = key;
    cache.cookie = cookie;
    cache.cookieVersion = cookie ? cookie->version : 0;
    cairo_surface_flush(cache.surface);
    auto* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(cache.surface));
    int stride = cairo_image_surface_get_stride(cache.surface) / 4;
    // Built with unit scale, so that a scaled light object does not stretch its cone.
    Mat4 toLight = Mat4::TRS(position, rotation, Vec3::One()).Inverse();
    float tanHalf = std::tan(light.spotAngle * 0.5f * Deg2Rad);
    for (int j = 0; j < GlowSize; ++j) {
        for (int i = 0; i < GlowSize; ++i) {
            float u = (static_cast<float>(i) + 0.5f) / GlowSize;
            float v = 1 - (static_cast<float>(j) + 0.5f) / GlowSize;
            Vec3 q = foot + axisX * (area.x + u * area.width) + axisY * (area.y + v * area.height);
            Vec3 d = q - position;
            float distance = d.Length();
            float k = SceneLighting::Attenuation(distance, light.range);
            if (k > 0 && light.type == LightType::Spot) {
                // Straight at the light there is no direction to measure, so the point counts as
                // on the axis. The clamp keeps rounding from pushing the cosine outside what acos
                // accepts.
                float c = distance > 1e-6f ? std::clamp(Vec3::Dot(d / distance, forward), -1.f, 1.f)
                                           : 1.0f;
                k *= SceneLighting::SpotFactor(std::acos(c) * Rad2Deg, light.spotAngle);
                if (k > 0 && cookie) {
                    Vec3 local = toLight.MultiplyPoint(q);
                    // Half the cone's width at this depth, which maps the cone's cross-section to
                    // 0..1. With a half angle of 45 degrees and depth 2 it is 2, so a point 1 to
                    // the side reads u = 0.75. Points not in front of the light get nothing.
                    float s = tanHalf * local.z;
                    // The cookie repeats, so a coordinate of exactly 1 would read the opposite
                    // edge; 0.999 keeps it on its own side.
                    k *= s > 0 ? SceneLighting::CookieAt(
                                     cookie, std::clamp(0.5f + 0.5f * local.x / s, 0.0f, 0.999f),
                                     std::clamp(0.5f + 0.5f * local.y / s, 0.0f, 0.999f))
                               : 0;
                }
            } else if (k > 0 && cookie) {
                k *= SceneLighting::CookieAt(cookie, u, v);
            }
            auto a = static_cast<uint32_t>(std::lround(Clamp01(k) * 255));
            px[j * stride + i] = a << 24 | a << 16 | a << 8 | a;
        }
    }
    cairo_surface_mark_dirty(cache.surface);
    return cache.surface;
}

namespace {

// The part of the paper a spot light's cone reaches, as offsets from the foot of the light
// along the plane's axes; false when the cone's edge misses the paper within range.
bool SpotArea(const Light& light, Vec3 position, const PlaneFrame& f, float height, Rect& out) {
    // Shoots 16 rays round the cone's edge and one along its axis and bounds where they land. A
    // single ray that runs away from the paper, or lands farther than the range, makes the answer
    // false, and DrawGlow then keeps the whole disc.
    Quat rotation = light.GetTransform().Rotation();
    float half = std::clamp(light.spotAngle * 0.5f, 0.1f, 89.0f) * Deg2Rad;
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    Vec3 foot = position - f.normal * height;
    constexpr int Rays = 16;
    for (int i = 0; i <= Rays; ++i) {
        // The axis itself, then the cone's edge all round.
        float a = 2 * Pi * static_cast<float>(i) / Rays;
        Vec3 local = i == Rays ? Vec3{0, 0, 1}
                               : Vec3{std::sin(half) * std::cos(a), std::sin(half) * std::sin(a),
                                      std::cos(half)};
        Vec3 dir = rotation * local;
        float along = Vec3::Dot(dir, f.normal);
        // The distance at which the ray meets the paper, since height + t x along = 0 there. A ray
        // parallel to the paper gets -1 and fails the test below.
        float t = along != 0 ? -height / along : -1;
        if (t <= 0 || t > light.range) {
            return false;
        }
        Vec3 q = position + dir * t - foot;
        float qx = Vec3::Dot(q, f.x), qy = Vec3::Dot(q, f.y);
        x0 = std::min(x0, qx);
        y0 = std::min(y0, qy);
        x1 = std::max(x1, qx);
        y1 = std::max(y1, qy);
    }
    // NOTE: a cone meets a plane in an ellipse whose widest point may lie between two rays.
    float padX = (x1 - x0) * 0.05f, padY = (y1 - y0) * 0.05f;
    out = {x0 - padX, y0 - padY, x1 - x0 + 2 * padX, y1 - y0 + 2 * padY};
    return true;
}

} // namespace

// Lays the picture of one spot light or light with a cookie on the paper, adding to what is there.
// The picture has a fixed number of texels, so limiting the rectangle to a spot's cone spends them
// on the lit part.
void ScenePainter::DrawGlow(cairo_t* cr, const Light& light, const PagePlane& plane) {
    PlaneFrame f = FrameOf(plane);
    Vec3 position = light.GetTransform().Position();
    float height = Vec3::Dot(position - f.origin, f.normal);
    float range = light.range;
    if (range <= 0 || std::fabs(height) >= range) {
        return;
    }
    // The sphere of the light's range cut by the paper: range 5 at height 3 leaves a disc of
    // radius 4. The test above keeps the root real and above zero.
    float radius = std::sqrt(range * range - height * height);
    Vec3 foot = position - f.normal * height;
    // The glow's rectangle on the paper: the disc the light reaches, or a spot's cone within it.
    Rect area{-radius, -radius, 2 * radius, 2 * radius};
    Rect cone;
    if (light.type == LightType::Spot && SpotArea(light, position, f, height, cone)) {
        float xa = std::max(area.x, cone.x), ya = std::max(area.y, cone.y);
        float xb = std::min(area.x + area.width, cone.x + cone.width);
        float yb = std::min(area.y + area.height, cone.y + cone.height);
        if (xb <= xa || yb <= ya) {
            return;
        }
        area = {xa, ya, xb - xa, yb - ya};
    }
    // Where the glow picture's corners land: top-left, top-right, bottom-left, bottom-right.
    const float left = area.x, right = area.x + area.width, bottom = area.y,
                top = area.y + area.height;
    const std::array<Vec3, 4> world{foot + f.x * left + f.y * top, foot + f.x * right + f.y * top,
                                    foot + f.x * left + f.y * bottom,
                                    foot + f.x * right + f.y * bottom};
    std::array<Vec2, 4> device{};
    for (int i = 0; i < 4; ++i) {
        Vec3 c = worldToCamera_.MultiplyPoint(world[i]);
        if (c.z < near_) {
            return; // FIXME: a glow reaching behind the camera is left out rather than cut
        }
        device[static_cast<size_t>(i)] = Project(c);
    }
    float amount = light.intensity * light.glow * plane.glowStrength;
    cairo_surface_t* picture = GlowPicture(light, foot, f.x, f.y, height, area);
    const float size = GlowSize;
    Homography h;
    // Row by row, the same order as the corners in world; the two lists are matched by position,
    // so a change to one needs the same change to the other.
    const std::array<Vec2, 4> from{Vec2{0, 0}, Vec2{size, 0}, Vec2{0, size}, Vec2{size, size}};
    if (!Homography::FromPoints(from, device, h)) {
        return;
    }
    WarpStyle style;
    style.tint = {light.color.r * amount, light.color.g * amount, light.color.b * amount, 1};
    style.op = CAIRO_OPERATOR_ADD;
    DrawOnPaper(cr, picture, {0, 0, size, size}, from, world, h, {}, plane, style);
}

// Casts the four corner rays of the projector's frustum onto the paper and stretches the texture
// between the points they hit. Gives up when a ray runs parallel to the paper, meets it before the
// near distance, or lands behind the camera's near plane.
void ScenePainter::DrawProjection(cairo_t* cr, const Projector& projector, const PagePlane& plane) {
    const Material* material = projector.material.get();
    if (!material || !material->mainTexture) {
        return;
    }
    PlaneFrame f = FrameOf(plane);
    const Transform& t = projector.GetTransform();
    Quat rotation = t.Rotation();
    Vec3 origin = t.Position();
    Vec3 right = rotation * Vec3{1, 0, 0}, up = rotation * Vec3{0, 1, 0},
         forward = rotation * Vec3{0, 0, 1};
    // The frustum's corner rays (top-left, top-right, bottom-right, bottom-left) met by the paper.
    const float sx[4] = {-1, 1, 1, -1}, sy[4] = {1, 1, -1, -1};
    // Half the picture's height: in world units for an orthographic projector, otherwise at
    // distance 1, where a field of view of 60 degrees gives tan(30) = 0.577.
    float halfH = projector.orthographic ? projector.orthographicSize
                                         : std::tan(projector.fieldOfView * 0.5f * Deg2Rad);
    float halfW = halfH * projector.aspectRatio;
    std::array<Vec2, 4> device{};
    std::array<Vec3, 4> world{};
    bool reachable = false;
    for (int i = 0; i < 4; ++i) {
        Vec3 from = origin, dir = forward;
        if (projector.orthographic) {
            from = origin + right * (sx[i] * halfW) + up * (sy[i] * halfH);
        } else {
            dir = (forward + right * (sx[i] * halfW) + up * (sy[i] * halfH)).Normalized();
        }
        float denom = Vec3::Dot(dir, f.normal);
        if (std::fabs(denom) < 1e-6f) {
            return;
        }
        float s = Vec3::Dot(f.origin - from, f.normal) / denom;
        // FIXME: a frustum only partly meeting the paper (seen edge-on) is left out.
        if (s < projector.nearClipPlane) {
            return;
        }
        // One corner within the far distance is enough to show the whole picture; it is not cut at
        // that distance.
        reachable = reachable || s <= projector.farClipPlane;
        world[static_cast<size_t>(i)] = from + dir * s;
        Vec3 c = worldToCamera_.MultiplyPoint(world[static_cast<size_t>(i)]);
        if (c.z < near_) {
            return;
        }
        device[static_cast<size_t>(i)] = Project(c);
    }
    if (!reachable) {
        return;
    }
    const std::shared_ptr<Texture>& texture = material->mainTexture;
    // Texture coordinates of the corners, with the material's offset and scale.
    Vec2 scale = material->mainTextureScale, offset = material->mainTextureOffset;
    const Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    device_.assign(device.begin(), device.end());
    float texArea = std::fabs(scale.x * scale.y) * static_cast<float>(texture->width) *
                    static_cast<float>(texture->height);
    int level = 0;
    cairo_surface_t* surface =
        Level(texture, std::sqrt(texArea / std::max(PolygonArea(device_), 1.0f)), level);
    if (!surface) {
        return;
    }
    float lw = static_cast<float>(cairo_image_surface_get_width(surface));
    float lh = static_cast<float>(cairo_image_surface_get_height(surface));
    std::array<Vec2, 4> texel{};
    bool wrap = false;
    for (size_t i = 0; i < 4; ++i) {
        Vec2 s{uv[i].x * scale.x + offset.x, uv[i].y * scale.y + offset.y};
        wrap = wrap || s.x < -1e-3f || s.x > 1.001f || s.y < -1e-3f || s.y > 1.001f;
        // The texture's v runs up and the surface's rows run down, hence 1 - v. Values outside the
        // picture are kept as they are, since the repetition depends on them.
        texel[i] = {s.x * lw, (1 - s.y) * lh};
    }
    Homography h;
    if (!Homography::FromPoints(texel, device, h)) {
        return;
    }
    WarpStyle style;
    style.tint = {material->color.r, material->color.g, material->color.b, 1};
    style.add = material->Emission();
    style.alpha = material->alphaMode == AlphaMode::Opaque ? 1 : Clamp01(material->color.a);
    style.opaque = material->alphaMode == AlphaMode::Opaque;
    style.cutoff = material->alphaMode == AlphaMode::Cutout ? material->alphaCutoff : -1.0f;
    style.wrap = wrap;
    style.op =
        material->alphaMode == AlphaMode::Additive ? CAIRO_OPERATOR_ADD : CAIRO_OPERATOR_OVER;
    DrawOnPaper(cr, surface, {0, 0, lw, lh}, texel, world, h, device_, plane, style);
}

void ScenePainter::DrawOnPaper(cairo_t* cr, cairo_surface_t* picture, Rect src,
                               const std::array<Vec2, 4>& from, const std::array<Vec3, 4>& world,
                               const Homography& toDevice, std::span<const Vec2> clip,
                               const PagePlane& plane, const WarpStyle& style) {
    // The last step for glows, light maps and projections. On a bent page the corners are brought
    // back to the plane's own flat coordinates and the bent warp follows the curve from there. A
    // flat page, a picture the bend does not reach, or corners that give no map to the plane go
    // through the ordinary warp.
    if (!plane.bend.Flat()) {
        Mat4 toPlane = plane.GetTransform().WorldToLocal();
        std::array<Vec2, 4> local{};
        for (size_t i = 0; i < 4; ++i) {
            Vec3 p = toPlane.MultiplyPoint(world[i]);
            // The corners lie on the unbent plane, so their height above it is dropped.
            local[i] = {p.x, p.y};
        }
        Homography onPlane;
        if (Homography::FromPoints(from, local, onPlane)) {
            // The area covered, in texels of the picture. It comes from the corners and not from
            // src, because a repeated projection runs past the picture's own size.
            float x0 = std::min({from[0].x, from[1].x, from[2].x, from[3].x});
            float y0 = std::min({from[0].y, from[1].y, from[2].y, from[3].y});
            float x1 = std::max({from[0].x, from[1].x, from[2].x, from[3].x});
            float y1 = std::max({from[0].y, from[1].y, from[2].y, from[3].y});
            const Rect area{x0, y0, x1 - x0, y1 - y0};
            PlaneMap map = PlaneMap::OnPlane(onPlane);
            // NOTE: the paper's own pictures lie on it: no height to lean.
            if (BentWarp::Reaches(plane.bend, map, area, 0)) {
                bent_.Draw(cr, picture, src, area, map, plane, 0, style);
                return;
            }
        }
    }
    warp_.DrawMapped(cr, picture, src, toDevice, clip, size_, style);
}

} // namespace engine
