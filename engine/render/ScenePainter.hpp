#pragma once
// Draws the solid parts of page scenes for the renderer: meshes face by face in true
// perspective (each face through its own projective map, lit per face), particles as
// camera-facing pictures written straight into the target, and on the paper of page planes the
// glows of lights and the pictures of projectors. Everything below a bent page plane is drawn
// through its bend: points (corners, particles) move with the paper, faces and the paper's
// pictures are cut in slabs across the bend. Scratch buffers and pictures made from textures
// are kept from frame to frame, so a steady frame makes none.
#include "engine/base/Math.hpp"
#include "engine/render/BentWarp.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/render/PerspectiveWarp.hpp"
#include "engine/render/SurfaceCache.hpp"
#include "engine/scene/RectTransform.hpp"

#include <cairo.h>

#include <array>
#include <memory>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

class Camera;
class Light;
class Material;
class MeshRenderer;
class PagePlane;
class ParticleSystem;
class Projector;
class SceneLighting;
class World;
struct Texture;

class ScenePainter {
  public:
    ScenePainter(World& world, SurfaceCache& surfaces, PerspectiveWarp& warp);
    ~ScenePainter();
    ScenePainter(const ScenePainter&) = delete;
    ScenePainter& operator=(const ScenePainter&) = delete;

    // Starts a camera's picture `size` pixels big: takes the camera's view and the lights.
    void Begin(const Camera& camera, Vec2 size);
    // Glows and projections on every page plane the camera sees.
    void DrawPaper(cairo_t* cr);
    void DrawMesh(cairo_t* cr, MeshRenderer& renderer);
    void DrawParticles(cairo_t* cr, const ParticleSystem& system);
    // Forgets the copies of textures that are gone.
    void Prune();

    // Camera-space point to device pixels (y down).
    Vec2 Project(Vec3 p) const { return {cx_ + focal_ * p.x / p.z, cy_ - focal_ * p.y / p.z}; }
    // Lays flat pictures on bent page planes, in this camera's picture.
    BentWarp& Bent() { return bent_; }

  private:
    struct Corner {
        Vec3 position; // camera space
        Vec2 uv;
    };
    struct FaceRef {
        float depth; // mean camera-space z of its corners
        uint32_t face;
        bool front;
        Vec3 normal; // world space, towards the side seen
        Vec3 centre; // world space
    };
    struct Mips;

    // A face's texture coordinates as an affine map of its plane, p(u, v) = c0 + u a + v b, from
    // three of its corners; false when the texture is not spread over it.
    static bool UvFrame(const std::vector<Corner>& polygon, Vec3& a, Vec3& b, Vec3& c0);

    void DrawFace(cairo_t* cr, MeshRenderer& renderer, const Material& material,
                  const FaceRef& face, int layer);
    // How far past the bend's start a face's corners reach, least and most.
    std::pair<float, float> PastRange(const Mesh& mesh, const Mesh::Face& face) const;
    // The longest a slab of the face may be along the bend (plane units).
    float SlabLength(const Mesh& mesh, const Mesh::Face& face) const;
    // A face lying across a bent plane's bend, slab by slab.
    void DrawBentFace(cairo_t* cr, MeshRenderer& renderer, const Material& material,
                      const FaceRef& face, int layer);
    // How an opaque polygon is grown so its neighbours show no hairline between them: a solid's
    // faces a third of a pixel about their centres, the slabs of a bent face along their edges.
    enum class Widening { None, AboutCentre, Edges };
    // polygon_ (camera space) lit as a face at `centre` facing `normal` (world space); its
    // texture through `uvToDevice` when given, else as the plane of its corners maps it.
    void DrawPolygon(cairo_t* cr, MeshRenderer& renderer, const Material& material, Vec3 centre,
                     Vec3 normal, int layer, Widening widen,
                     const Homography* uvToDevice = nullptr);
    // Lays the paper's picture `src` through `toDevice` (within `clip`), or through the plane's
    // bend when it reaches it: `from` are picture points and `world` where they lie on `plane`.
    void DrawOnPaper(cairo_t* cr, cairo_surface_t* picture, Rect src,
                     const std::array<Vec2, 4>& from, const std::array<Vec3, 4>& world,
                     const Homography& toDevice, std::span<const Vec2> clip, const PagePlane& plane,
                     const WarpStyle& style);
    // polygon_ cut to the near plane into clipped_; false when too little is left.
    bool ClipNear();
    // A light with a picture of its own (a spot, a cookie) on the paper.
    void DrawGlow(cairo_t* cr, const Light& light, const PagePlane& plane);
    // The plain point lights glows_[begin, end), of one plane, through one light map.
    void DrawLightMap(cairo_t* cr, size_t begin, size_t end);
    void DrawProjection(cairo_t* cr, const Projector& projector, const PagePlane& plane);
    // The texture (or its smaller copy) for a picture drawn `texelsPerPixel` texels a pixel.
    cairo_surface_t* Level(const std::shared_ptr<Texture>& texture, float texelsPerPixel,
                           int& level);
    // A light's own glow over `area` (offsets from its foot along the plane's axes), made
    // again only when the light moves against the paper or changes.
    cairo_surface_t* GlowPicture(const Light& light, Vec3 foot, Vec3 axisX, Vec3 axisY,
                                 float height, Rect area);
    // The soft dot of particles without a texture, at its level for `sizePx` pixels.
    cairo_surface_t* Dot(float sizePx);
    static void Blit(cairo_surface_t* target, cairo_surface_t* sprite, Vec2 centre, float size,
                     Color color, bool additive);

    World& world_;
    SurfaceCache& surfaces_;
    PerspectiveWarp& warp_;
    BentWarp bent_{warp_};
    SceneLighting* lighting_ = nullptr;

    // The current camera.
    const Camera* camera_ = nullptr;
    Mat4 worldToCamera_;
    Vec3 eye_;
    float focal_ = 1, cx_ = 0, cy_ = 0, near_ = 0.01f;
    Vec2 size_;

    // Scratch, kept from frame to frame.
    std::vector<Vec3> world_pts_;
    std::vector<Vec3> camera_pts_;
    std::vector<FaceRef> faces_;
    std::vector<Corner> polygon_;
    std::vector<Corner> clipped_;
    std::vector<Vec2> device_;
    std::vector<std::pair<float, uint32_t>> order_;
    // The bent plane of the mesh being drawn, and its points in that plane's space (unbent).
    const PagePlane* bentPlane_ = nullptr;
    float bentAnchor_ = 0; // how far past the bend's start the mesh's origin lies
    Mat4 planeToWorld_;
    std::vector<Vec3> plane_pts_;
    std::vector<Corner> slab_, slabCut_; // positions in the plane's space

    // A plain point light's glow: where on its plane (x, y along the plane's axes) and how much.
    struct PaperGlow {
        const PagePlane* plane;
        float x, y, radius;
        Color tint;
    };
    std::vector<PaperGlow> glows_;
    std::vector<float> lightMap_;             // RGB per texel
    cairo_surface_t* lightSurface_ = nullptr; // the light map as laid down

    std::unordered_map<const Texture*, std::unique_ptr<Mips>> mips_;
    std::unique_ptr<Mips> dot_; // the soft dot, by halving sizes
};

} // namespace engine
