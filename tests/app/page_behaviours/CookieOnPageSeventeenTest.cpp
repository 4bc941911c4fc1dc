// Page seventeen's content is placed at three times its size by the page loader; its light
// cookies, ranges and projections grow with it, on other pages they keep the template's sizes.
#include "app/page_behaviours/LightCookieScaler.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/Projector.hpp"
#include "tests/app/ar/ARFixture.hpp"

#include <gtest/gtest.h>

namespace {

class CookieOnPageSeventeen : public artest::ARContextTest {
  protected:
    // Reports the marker as found, then gives the page four frames to appear and its behaviours
    // time to run. The page hangs below ARContent under the marker's own name; the result is null
    // if either is absent, so callers check it first.
    engine::SceneObject* Shown(std::string_view name) {
        Target(name)->NotifyFound();
        Step(4);
        engine::SceneObject* content = Target(name)->Object().FindChild("ARContent");
        return content ? content->FindChild(name) : nullptr;
    }
};

TEST_F(CookieOnPageSeventeen, CookiesRangesAndProjectionsGrowThreefold) {
    WriteTemplate("Prefabs/ARContent/ARPoster", R"({"name": "ARPoster", "children": [
        {"name": "Lamp", "components": [
            {"type": "Light", "fields": {"type": "Spot", "range": 0.5, "cookieSize": 0.2}},
            {"type": "LightCookieScaler"}]},
        {"name": "Beam", "components": [
            {"type": "Projector", "fields": {"orthographic": true, "orthographicSize": 0.1,
                                             "farClipPlane": 1}},
            {"type": "LightCookieScaler"}]}]})");
    StartApp();
    struct Sizes {
        float cookie, range, projection, far;
    };
    auto sizes = [](engine::SceneObject* page) {
        auto* l = page->FindChild("Lamp")->GetComponent<engine::Light>();
        auto* p = page->FindChild("Beam")->GetComponent<engine::Projector>();
        return Sizes{l->cookieSize, l->range, p->orthographicSize, p->farClipPlane};
    };
    engine::SceneObject* ordinary = Shown("marker016");
    ASSERT_NE(ordinary, nullptr);
    // Copied as plain numbers while the page is still shown, since the marker is reported lost
    // right after.
    const Sizes base = sizes(ordinary);
    Target("marker016")->NotifyLost();
    Step();

    engine::SceneObject* big = Shown("marker017");
    ASSERT_NE(big, nullptr);
    // Checked first, because the growth below follows from this scale; with another scale the
    // later failures would point at the wrong place.
    ASSERT_EQ(big->GetTransform().localScale, (engine::Vec3{3, 3, 3}));
    const Sizes grown = sizes(big);
    // Compared with the ordinary page, not with the template's numbers: a range of 0.5 there has
    // to be 1.5 here, and a far plane of 1 has to be 3.
    EXPECT_FLOAT_EQ(grown.cookie, base.cookie * 3);
    EXPECT_FLOAT_EQ(grown.range, base.range * 3);
    EXPECT_FLOAT_EQ(grown.projection, base.projection * 3);
    EXPECT_FLOAT_EQ(grown.far, base.far * 3);
}

} // namespace
