#pragma once
// A solid made of flat faces: convex polygons over shared corners, each corner with a texture
// coordinate (u right, v up, 0..1 over the texture). A face's normal, cross(c1 - c0, c2 - c0),
// points to its front: in the engine's frame (x right, y up, z away from the viewer) its corners
// run clockwise as seen from the front.
//
// Built-in meshes by name, one unit across and centred on their object: "Quad" (a card in the
// x-y plane facing -z), "Box", "Disc" (in the x-y plane facing -z), "Cylinder" (axis along y)
// and "Sphere" (a few rings, axis along y). Others are read from a small JSON file of ours.
#include "engine/base/Math.hpp"
#include "engine/base/Result.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Mesh {
    struct Face {
        uint32_t first = 0;    // into `indices`
        uint32_t count = 0;    // corners, at least 3
        Vec3 normal;           // unit, in mesh space
        uint32_t material = 0; // the renderer's material slot (the last one when it has fewer)
    };

    std::string name;
    std::vector<Vec3> vertices;
    std::vector<Vec2> uv; // one per vertex
    std::vector<uint32_t> indices;
    std::vector<Face> faces;
    // True when no face can hide another face of the same mesh turned towards the camera, so
    // the faces need no sorting.
    bool convex = false;

    static std::shared_ptr<const Mesh> BuiltIn(std::string_view name);
    // {"vertices": [[x,y,z], ...], "uv": [[u,v], ...], "faces": [[0,1,2,3], ...],
    //  "convex": false}; uv may be left out (all zero); a face may be
    //  {"corners": [0,1,2], "material": 1} to take another of the renderer's materials.
    static Result<std::shared_ptr<Mesh>> Parse(std::string_view json);

    void AddFace(std::initializer_list<uint32_t> corners);
    uint32_t AddVertex(Vec3 position, Vec2 texcoord);
    // Recomputes every face normal from its first three corners.
    void ComputeNormals();
};

} // namespace engine
