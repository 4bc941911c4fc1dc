/*
 * Checks mesh geometry without a world or a renderer: the built-in meshes by name, then meshes
 * parsed from JSON text. Faces are read as runs in a common index list, and their normals tell
 * which side is the front.
 */
#include "engine/render/Mesh.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace engine;

// Every face of the built-in solids points away from the centre, flat and a unit across.
TEST(MeshTest, BuiltInSolidsFaceOutwards) {
    for (const char* name : {"Box", "Cylinder", "Sphere"}) {
        auto mesh = Mesh::BuiltIn(name);
        ASSERT_TRUE(mesh) << name;
        EXPECT_TRUE(mesh->convex);
        float reach = 0;
        for (const Mesh::Face& f : mesh->faces) {
            Vec3 c{};
            // A face's corners are count entries of the index list starting at first; their
            // average is the face's centre. As the solids are centred on the origin, a normal that
            // points the same way as that centre points outwards.
            for (uint32_t i = 0; i < f.count; ++i) {
                Vec3 v = mesh->vertices[mesh->indices[f.first + i]];
                c += v;
                reach = std::max(reach, v.Length());
            }
            c = c / static_cast<float>(f.count);
            EXPECT_GT(Vec3::Dot(f.normal, c), 0) << name;
            EXPECT_NEAR(f.normal.Length(), 1, 1e-5f) << name;
        }
        // The farthest a corner of a unit box can be is sqrt(0.75) = 0.8660.
        EXPECT_LE(reach, 0.8661f) << name;
    }
    EXPECT_EQ(Mesh::BuiltIn("Box")->faces.size(), 6u);
    // Compares pointers: both names give the very same mesh, not two equal ones. An unknown name
    // gives null.
    EXPECT_EQ(Mesh::BuiltIn("Cube"), Mesh::BuiltIn("Box"));
    EXPECT_EQ(Mesh::BuiltIn("Teapot"), nullptr);
}

// Cards and discs face -z, where a camera looking along +z sees their front.
TEST(MeshTest, FlatMeshesFaceACameraLookingAlongZ) {
    for (const char* name : {"Quad", "Disc"}) {
        auto mesh = Mesh::BuiltIn(name);
        ASSERT_EQ(mesh->faces.size(), 1u) << name;
        EXPECT_NEAR(mesh->faces[0].normal.z, -1, 1e-6f) << name;
    }
    // The card's texture stands upright: u along +x, v along +y.
    auto quad = Mesh::BuiltIn("Quad");
    // Positions run from -0.5 to 0.5, so adding a half gives 0 to 1 exactly and plain equality
    // holds.
    for (size_t i = 0; i < quad->vertices.size(); ++i) {
        EXPECT_EQ(quad->uv[i].x, quad->vertices[i].x + 0.5f);
        EXPECT_EQ(quad->uv[i].y, quad->vertices[i].y + 0.5f);
    }
}

TEST(MeshTest, FilesGiveFacesWithTheirMaterialsOrFailWithTheReason) {
    // A face is either a bare list of corners or an object that also names its material slot.
    auto tent = Mesh::Parse(R"({"vertices": [[0,0,0],[1,0,0],[0,1,0],[0,0,1]],
        "uv": [[0,0],[1,0],[0,1],[1,1]],
        "faces": [[0,2,1], {"corners": [0,1,3], "material": 1}]})");
    ASSERT_TRUE(tent.Ok()) << tent.ErrorText();
    ASSERT_EQ((*tent)->faces.size(), 2u);
    // Corner order sets the front: for 0, 2, 1 the edges are +y and +x, whose cross product is -z.
    EXPECT_NEAR((*tent)->faces[0].normal.z, -1, 1e-6f);
    EXPECT_EQ((*tent)->faces[1].material, 1u);
    EXPECT_FALSE((*tent)->convex);
    struct Case {
        const char* json;
        const char* error;
    };
    // Each text breaks one rule, and the message has to contain the given part. Face 0 with two
    // corners is too short, and index 7 is past the only vertex.
    const Case cases[] = {
        {R"([])", "JSON object"},
        {R"({"faces": []})", "vertices"},
        {R"({"vertices": [[0,0]], "faces": []})", "vertices[0]"},
        {R"({"vertices": [[0,0,0]], "faces": [[0,0]]})", "faces[0]: 3 to 64"},
        {R"({"vertices": [[0,0,0]], "faces": [[0,0,7]]})", "not a vertex index"},
        {R"({"vertices": [[0,0,0]], "uv": [], "faces": []})", "one [u, v] per vertex"},
        {R"({"vertices": [[0,0,0]], "faces": [{"corners": [0,0,0], "material": -1}]})",
         "material is a slot"},
    };
    for (const Case& c : cases) {
        auto m = Mesh::Parse(c.json);
        ASSERT_FALSE(m.Ok()) << c.json;
        EXPECT_NE(m.ErrorText().find(c.error), std::string::npos) << m.ErrorText();
    }
}

} // namespace
