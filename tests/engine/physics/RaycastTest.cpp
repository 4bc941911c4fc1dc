/*
 * Casts rays from screen points at two boxes, one behind the other, and checks which is hit. The
 * fixture sets up screen, camera and boxes; Hit() turns a point into a ray, casts it and returns
 * the name of the object hit, keeping the details in "last". The tests vary layer mask, distance,
 * moved or inactive boxes and triggers.
 */
#include "engine/physics/Collider.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/platform/Screen.hpp"
#include "engine/render/Camera.hpp"
#include "engine/scene/SceneObject.hpp"
#include "tests/support/HeadlessWorld.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace engine;

// A camera at the origin looking along +z through a 200 x 100 screen, a near box (1 unit, its
// front face at z = 4.5) and a far one (z = 7.5) on the view's axis.
class RaycastTest : public pbtest::WorldTest {
  protected:
    void SetUp() override {
        // The rays depend on this size: its middle, (100, 50), looks straight down the z axis.
        world.GetService<Screen>().SetSize(200, 100);
        SceneObject* c = world.CreateObject("Main");
        c->SetTag("MainCamera");
        camera = c->AddComponent<Camera>();
        // The boxes sit on layers 2 and 4, so the mask ~(1 << 2) leaves out the near one, and 1 <<
        // 3 fits neither.
        nearBox = Box("Near", {0, 0, 5}, 2);
        farBox = Box("Far", {0, 0, 8}, 4);
    }
    SceneObject* Box(const char* name, Vec3 at, int layer) {
        SceneObject* o = world.CreateObject(name);
        o->GetTransform().localPosition = at;
        o->SetLayer(layer);
        o->AddComponent<BoxCollider>();
        return o;
    }
    // Returns "miss" if nothing is hit, and then leaves "last" as it was.
    std::string Hit(Vec2 screen, float maxDistance = Physics::Infinity,
                    int mask = Physics::AllLayers) {
        RaycastHit hit;
        if (!physics.Raycast(camera->ScreenPointToRay(screen), hit, maxDistance, mask)) {
            return "miss";
        }
        last = hit;
        return hit.object->Name();
    }
    Physics& physics = world.GetService<Physics>();
    Camera* camera = nullptr;
    SceneObject* nearBox = nullptr;
    SceneObject* farBox = nullptr;
    RaycastHit last;
};

TEST_F(RaycastTest, AScreenPointHitsTheNearerBoxWithinMaskAndDistance) {
    struct Case {
        Vec2 screen;
        float maxDistance;
        int mask;
        const char* expected;
    };
    // 86.6 pixels per unit of x / z (a 60 degree vertical view, 2:1): the near box's front face
    // spans 100 +- 9.6 pixels across, the far one's 100 +- 5.8.
    const Case cases[] = {
        {{100, 50}, Physics::Infinity, Physics::AllLayers, "Near"},
        {{100, 50}, Physics::Infinity, ~(1 << 2), "Far"},
        {{100, 50}, Physics::Infinity, 1 << 3, "miss"},
        {{100, 50}, 4.4f, Physics::AllLayers, "miss"},
        {{100, 50}, 4.6f, Physics::AllLayers, "Near"},
        {{100, 50}, 7.4f, ~(1 << 2), "miss"},
        {{104, 50}, Physics::Infinity, ~(1 << 2), "Far"},
        {{107, 50}, Physics::Infinity, ~(1 << 2), "miss"}, // past the far box's edge
        {{108.5f, 50}, Physics::Infinity, Physics::AllLayers, "Near"},
        {{111, 50}, Physics::Infinity, Physics::AllLayers, "miss"}, // past both boxes' edges
        {{10, 90}, Physics::Infinity, Physics::AllLayers, "miss"},
    };
    // For example, x = 107 is 7 pixels off the middle: 7 / 86.6 * 7.5 = 0.61 units at the far box,
    // past its half width of 0.5. At x = 108.5 the ray is 8.5 / 86.6 * 4.5 = 0.44 units off at the
    // near box and still hits.
    for (const Case& c : cases) {
        EXPECT_EQ(Hit(c.screen, c.maxDistance, c.mask), c.expected)
            << "at (" << c.screen.x << ", " << c.screen.y << ") within " << c.maxDistance
            << " mask " << c.mask;
    }
}

TEST_F(RaycastTest, AHitTellsItsPointNormalAndDistance) {
    // Must come first, as it fills "last" for the checks below.
    ASSERT_EQ(Hit({100, 50}), "Near");
    EXPECT_NEAR(last.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(last.point.z, 4.5f, 1e-3f);
    // The front face looks back at the camera, against the ray.
    EXPECT_NEAR(last.normal.z, -1, 1e-3f);
    EXPECT_EQ(last.collider, nearBox->GetComponent<Collider>());
}

TEST_F(RaycastTest, RaysSeeCollidersWhereTheLastStepLeftThemAndNoneThatLeft) {
    nearBox->GetTransform().localPosition = {3, 0, 5};
    EXPECT_EQ(Hit({100, 50}), "Near") << "not moved until a fixed step";
    // Brings the colliders to their objects' new places without a fixed step; the near box is now
    // 3 units aside and clears the view of the far one.
    physics.SyncTransforms();
    EXPECT_EQ(Hit({100, 50}), "Far");
    // Unlike a move, switching an object off counts at once, with no step in between.
    farBox->SetActive(false);
    EXPECT_EQ(Hit({100, 50}), "miss");
    farBox->SetActive(true);
    world.Step(0.03f); // a fixed step
    EXPECT_EQ(Hit({100, 50}), "Far");
}

TEST_F(RaycastTest, TriggersAreHitUnlessQueriesSkipThem) {
    nearBox->GetComponent<Collider>()->isTrigger = true;
    world.Step(0.03f); // a fixed step
    EXPECT_EQ(Hit({100, 50}), "Near");
    // Takes effect with the next ray, which now passes through the near box to the far one.
    physics.queriesHitTriggers = false;
    EXPECT_EQ(Hit({100, 50}), "Far");
}

} // namespace
