/*
 * Makes polygon meshes, either the built-in shapes or ones read from JSON. Both ways fill the same
 * arrays: `uv` runs parallel to `vertices`, and each face names a run of `indices` by its first
 * position and count. Normals depend on the corners and their order, so they are computed once a
 * face's corners are in place. The built-in solids that need it are then turned outwards, while a
 * parsed mesh keeps the winding it was given.
 */
#include "engine/render/Mesh.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr int Segments = 24;   // round meshes' corners around
constexpr int SphereRings = 7; // bands from pole to pole
// Limits for parsed meshes. At most 65536 faces of 64 corners make 4194304 indices, so the
// uint32_t offsets in a face cannot overflow.
constexpr size_t MaxVertices = 65536;
constexpr size_t MaxFaces = 65536;
constexpr size_t MaxCorners = 64;

// Newell's normal: robust for any planar polygon, whatever its first corners.
Vec3 PolygonNormal(const Mesh& m, const Mesh::Face& f) {
    // Sums over every edge, the modulo closing the last corner back to the first. For the unit
    // Quad the z terms are 0, -1, 0, -1, giving (0, 0, -2) and so the normal (0, 0, -1).
    Vec3 n{};
    for (uint32_t i = 0; i < f.count; ++i) {
        Vec3 a = m.vertices[m.indices[f.first + i]];
        Vec3 b = m.vertices[m.indices[f.first + (i + 1) % f.count]];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n.Normalized();
}

// Turns every face of a solid around the origin outwards (built-ins only).
void FaceOutwards(Mesh& m) {
    // The sum of the corners points the same way as the face's centre, and only the sign of the
    // dot product matters, so it is not divided by the count. Normals must already be computed.
    for (Mesh::Face& f : m.faces) {
        Vec3 c{};
        for (uint32_t i = 0; i < f.count; ++i) {
            c += m.vertices[m.indices[f.first + i]];
        }
        if (Vec3::Dot(f.normal, c) < 0) {
            // Reversing the corners flips the sign of their normal, so both change together to
            // keep the winding and the normal in agreement.
            std::reverse(m.indices.begin() + f.first, m.indices.begin() + f.first + f.count);
            f.normal = f.normal * -1.0f;
        }
    }
}

// A quad from its centre and half axes: corners (-u-v), (-u+v), (+u+v), (+u-v).
void AddQuad(Mesh& m, Vec3 c, Vec3 u, Vec3 v) {
    // The front is along cross(v, u): u along +x and v along +y face -z. Callers choose the signs
    // of u and v to turn the quad. Each quad has four vertices of its own, so the texture covers
    // it whole.
    uint32_t a = m.AddVertex(c - u - v, {0, 0});
    uint32_t b = m.AddVertex(c - u + v, {0, 1});
    uint32_t d = m.AddVertex(c + u + v, {1, 1});
    uint32_t e = m.AddVertex(c + u - v, {1, 0});
    m.AddFace({a, b, d, e});
}

std::shared_ptr<Mesh> MakeQuad() {
    auto m = std::make_shared<Mesh>();
    m->name = "Quad";
    AddQuad(*m, {}, {0.5f, 0, 0}, {0, 0.5f, 0});
    m->convex = true;
    return m;
}

// The half axes of each side are chosen so that cross(v, u) points away from the centre, which is
// why no FaceOutwards is needed here.
std::shared_ptr<Mesh> MakeBox() {
    auto m = std::make_shared<Mesh>();
    m->name = "Box";
    const float h = 0.5f;
    AddQuad(*m, {0, 0, -h}, {h, 0, 0}, {0, h, 0});
    AddQuad(*m, {0, 0, h}, {-h, 0, 0}, {0, h, 0});
    AddQuad(*m, {h, 0, 0}, {0, 0, h}, {0, h, 0});
    AddQuad(*m, {-h, 0, 0}, {0, 0, -h}, {0, h, 0});
    AddQuad(*m, {0, h, 0}, {h, 0, 0}, {0, 0, h});
    AddQuad(*m, {0, -h, 0}, {h, 0, 0}, {0, 0, -h});
    m->convex = true;
    return m;
}

std::shared_ptr<Mesh> MakeDisc() {
    auto m = std::make_shared<Mesh>();
    m->name = "Disc";
    Mesh::Face f;
    f.first = 0;
    // Clockwise seen from -z: the front faces a camera looking along +z.
    for (int i = 0; i < Segments; ++i) {
        // The minus sign makes the corners run from (0.5, 0) down to (0, -0.5) a quarter turn
        // later, at i = 6.
        float a = -2 * Pi * static_cast<float>(i) / Segments;
        Vec3 p{0.5f * std::cos(a), 0.5f * std::sin(a), 0};
        m->indices.push_back(m->AddVertex(p, {0.5f + p.x, 0.5f + p.y}));
    }
    f.count = Segments;
    m->faces.push_back(f);
    m->ComputeNormals();
    m->convex = true;
    return m;
}

// Sides and caps do not share vertices because their texture coordinates differ. The last side
// ends at u = 1 instead of returning to the first side's u = 0, so the texture does not run
// backwards across it.
std::shared_ptr<Mesh> MakeCylinder() {
    auto m = std::make_shared<Mesh>();
    m->name = "Cylinder";
    std::vector<uint32_t> top, bottom;
    for (int i = 0; i < Segments; ++i) {
        float a0 = 2 * Pi * static_cast<float>(i) / Segments;
        float a1 = 2 * Pi * static_cast<float>(i + 1) / Segments;
        float u0 = static_cast<float>(i) / Segments, u1 = static_cast<float>(i + 1) / Segments;
        Vec3 p0{0.5f * std::cos(a0), 0, 0.5f * std::sin(a0)};
        Vec3 p1{0.5f * std::cos(a1), 0, 0.5f * std::sin(a1)};
        uint32_t a = m->AddVertex(p0 + Vec3{0, -0.5f, 0}, {u0, 0});
        uint32_t b = m->AddVertex(p0 + Vec3{0, 0.5f, 0}, {u0, 1});
        uint32_t c = m->AddVertex(p1 + Vec3{0, 0.5f, 0}, {u1, 1});
        uint32_t d = m->AddVertex(p1 + Vec3{0, -0.5f, 0}, {u1, 0});
        m->AddFace({a, b, c, d});
        top.push_back(m->AddVertex(p0 + Vec3{0, 0.5f, 0}, {0.5f + p0.x, 0.5f + p0.z}));
        bottom.push_back(m->AddVertex(p0 + Vec3{0, -0.5f, 0}, {0.5f + p0.x, 0.5f - p0.z}));
    }
    // Both caps list their corners in the same rotation, so one of them starts out facing inwards.
    for (const auto* cap : {&top, &bottom}) {
        Mesh::Face f;
        f.first = static_cast<uint32_t>(m->indices.size());
        f.count = static_cast<uint32_t>(cap->size());
        m->indices.insert(m->indices.end(), cap->begin(), cap->end());
        m->faces.push_back(f);
    }
    m->ComputeNormals();
    // The top cap comes out with normal (0, -1, 0) while its corner sum is about (0, 12, 0); the
    // dot product is negative, so it is reversed.
    FaceOutwards(*m);
    m->convex = true;
    return m;
}

std::shared_ptr<Mesh> MakeSphere() {
    auto m = std::make_shared<Mesh>();
    m->name = "Sphere";
    const int around = Segments / 2;
    // Ring 0 is the pole at y = -0.5 and ring SphereRings the one at y = 0.5. Between two rings
    // the four corners form a trapezoid with parallel horizontal edges, so the quads are flat as a
    // face must be.
    auto at = [](int ring, int seg) {
        float lat = Pi * (static_cast<float>(ring) / SphereRings - 0.5f);
        float lon = 2 * Pi * static_cast<float>(seg) / (Segments / 2);
        return Vec3{0.5f * std::cos(lat) * std::cos(lon), 0.5f * std::sin(lat),
                    0.5f * std::cos(lat) * std::sin(lon)};
    };
    for (int r = 0; r < SphereRings; ++r) {
        for (int s = 0; s < around; ++s) {
            float u0 = static_cast<float>(s) / around, u1 = static_cast<float>(s + 1) / around;
            float v0 = static_cast<float>(r) / SphereRings;
            float v1 = static_cast<float>(r + 1) / SphereRings;
            uint32_t a = m->AddVertex(at(r, s), {u0, v0});
            uint32_t b = m->AddVertex(at(r + 1, s), {u0, v1});
            uint32_t c = m->AddVertex(at(r + 1, s + 1), {u1, v1});
            uint32_t d = m->AddVertex(at(r, s + 1), {u1, v0});
            if (r == 0) {
                m->AddFace({a, b, c}); // the pole's corners meet
            } else if (r == SphereRings - 1) {
                m->AddFace({a, b, d});
            } else {
                m->AddFace({a, b, c, d});
            }
        }
    }
    m->ComputeNormals();
    FaceOutwards(*m);
    m->convex = true;
    return m;
}

} // namespace

// Pushing to both arrays is what keeps one texture coordinate per vertex.
uint32_t Mesh::AddVertex(Vec3 position, Vec2 texcoord) {
    vertices.push_back(position);
    uv.push_back(texcoord);
    return static_cast<uint32_t>(vertices.size() - 1);
}

// The normal is computed at once, so the corners must be indices of vertices already added.
void Mesh::AddFace(std::initializer_list<uint32_t> corners) {
    Face f;
    f.first = static_cast<uint32_t>(indices.size());
    f.count = static_cast<uint32_t>(corners.size());
    indices.insert(indices.end(), corners.begin(), corners.end());
    f.normal = PolygonNormal(*this, f);
    faces.push_back(f);
}

// Needed after faces are pushed to `faces` directly, as that sets no normal. All corners of a face
// count, not just the first three.
void Mesh::ComputeNormals() {
    for (Face& f : faces) {
        f.normal = PolygonNormal(*this, f);
    }
}

// The first call builds all five shapes; later calls hand out the same read-only meshes. Names are
// case-sensitive, and an unknown one gives null.
std::shared_ptr<const Mesh> Mesh::BuiltIn(std::string_view name) {
    static const std::shared_ptr<const Mesh> quad = MakeQuad(), box = MakeBox(), disc = MakeDisc(),
                                             cylinder = MakeCylinder(), sphere = MakeSphere();
    if (name == "Quad") {
        return quad;
    }
    if (name == "Box" || name == "Cube") {
        return box;
    }
    if (name == "Disc") {
        return disc;
    }
    if (name == "Cylinder") {
        return cylinder;
    }
    if (name == "Sphere") {
        return sphere;
    }
    return nullptr;
}

// Stops at the first bad entry and returns an error naming it, so a partly filled mesh never gets
// out. An empty face list is accepted.
Result<std::shared_ptr<Mesh>> Mesh::Parse(std::string_view json) {
    // The last argument turns exceptions off: malformed text yields a discarded value, tested
    // next.
    nlohmann::json j = nlohmann::json::parse(json, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        return Error{"a mesh is a JSON object"};
    }
    auto m = std::make_shared<Mesh>();
    auto vertices = j.find("vertices");
    auto faces = j.find("faces");
    if (vertices == j.end() || !vertices->is_array() || vertices->empty() ||
        vertices->size() > MaxVertices) {
        return Error{"\"vertices\" must list 1 to " + std::to_string(MaxVertices) + " points"};
    }
    if (faces == j.end() || !faces->is_array() || faces->size() > MaxFaces) {
        return Error{"\"faces\" must list up to " + std::to_string(MaxFaces) + " faces"};
    }
    // Demands exactly n finite numbers. Callers pass the address of x, so this relies on a
    // vector's components lying next to each other as floats.
    auto floats = [](const nlohmann::json& a, size_t n, float* out) {
        if (!a.is_array() || a.size() != n) {
            return false;
        }
        for (size_t i = 0; i < n; ++i) {
            if (!a[i].is_number() || !std::isfinite(a[i].get<double>())) {
                return false;
            }
            out[i] = a[i].get<float>();
        }
        return true;
    };
    for (size_t i = 0; i < vertices->size(); ++i) {
        Vec3 p;
        if (!floats((*vertices)[i], 3, &p.x)) {
            return Error{"vertices[" + std::to_string(i) + "]: expected [x, y, z]"};
        }
        m->vertices.push_back(p);
    }
    // Sized before "uv" is looked up, so a mesh without it still has one coordinate per vertex.
    m->uv.assign(m->vertices.size(), Vec2{});
    if (auto uv = j.find("uv"); uv != j.end()) {
        if (!uv->is_array() || uv->size() != m->vertices.size()) {
            return Error{"\"uv\" must give one [u, v] per vertex"};
        }
        for (size_t i = 0; i < uv->size(); ++i) {
            if (!floats((*uv)[i], 2, &m->uv[i].x)) {
                return Error{"uv[" + std::to_string(i) + "]: expected [u, v]"};
            }
        }
    }
    for (size_t i = 0; i < faces->size(); ++i) {
        const nlohmann::json& entry = (*faces)[i];
        Face face;
        if (entry.is_object()) {
            auto material = entry.find("material");
            if (material != entry.end()) {
                // Negative numbers and fractions such as 1.0 are not unsigned integers in the
                // parser's eyes, so they are refused too.
                if (!material->is_number_unsigned() || material->get<uint64_t>() > 255) {
                    return Error{"faces[" + std::to_string(i) + "]: material is a slot 0..255"};
                }
                face.material = material->get<uint32_t>();
            }
        }
        // An object without "corners" falls through as itself and fails the array test below.
        const nlohmann::json& f =
            entry.is_object() && entry.contains("corners") ? entry["corners"] : entry;
        if (!f.is_array() || f.size() < 3 || f.size() > MaxCorners) {
            return Error{"faces[" + std::to_string(i) + "]: 3 to " + std::to_string(MaxCorners) +
                         " corners"};
        }
        // Taken before the corners are appended: a quad followed by a triangle gives first 0,
        // count 4, then first 4, count 3.
        face.first = static_cast<uint32_t>(m->indices.size());
        face.count = static_cast<uint32_t>(f.size());
        for (const nlohmann::json& c : f) {
            // Compared in 64 bits before narrowing, so 4294967296 is refused instead of wrapping
            // to 0. With 4 vertices, 0 to 3 pass.
            if (!c.is_number_unsigned() || c.get<uint64_t>() >= m->vertices.size()) {
                return Error{"faces[" + std::to_string(i) + "]: a corner is not a vertex index"};
            }
            m->indices.push_back(c.get<uint32_t>());
        }
        m->faces.push_back(face);
    }
    // A value that is not a boolean is ignored without an error, leaving the mesh to be sorted.
    if (auto convex = j.find("convex"); convex != j.end() && convex->is_boolean()) {
        m->convex = convex->get<bool>();
    }
    m->ComputeNormals();
    return m;
}

} // namespace engine
