// The shipped gift-game page as the content loader places it: on "marker017" big and three times
// as fast, elsewhere as made; its presents take as long either way.
#include "app/page_behaviours/MeshokBehaviour.hpp"
#include "app/page_behaviours/SantaGame.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/platform/Config.hpp"
#include "engine/scene/SceneObject.hpp"
#include "tests/app/ar/ARFixture.hpp"

#include <gtest/gtest.h>

namespace {

using engine::Vec3;

class GiftGamePageTest : public artest::ARContextTest {
  protected:
    void SetUp() override {
        artest::ARContextTest::SetUp(); // the page's sprites come with the fixture's folders
        ASSERT_TRUE(world.GetService<engine::Config>()
                        .Set("ar.pageScene=Prefabs/ARContent/Play/GiftGame")
                        .Ok());
        StartApp();
    }
    app::SantaGame* Show(std::string_view page) {
        Target(page)->NotifyFound();
        Step(4);
        engine::SceneObject* content = Target(page)->Object().FindChild("ARContent");
        placed = content ? content->FindChild(page) : nullptr;
        return placed ? placed->GetComponentInChildren<app::SantaGame>() : nullptr;
    }
    // Starts the game; the seconds its first present takes to its path's end, and the distance
    // it went in the world meanwhile.
    std::pair<double, float> FirstPresent(app::SantaGame& game) {
        world.GetRandom().Seed(7); // the same path and present on both pages
        app::MainContextView::DispatchStrangeEvent("E_IntroEnd");
        game.startButton->onClick.Emit();
        engine::Ref<engine::SceneObject> gift = game.GiftInFlight();
        EXPECT_TRUE(gift);
        const double start = world.GetTime().time;
        Vec3 at = gift->GetTransform().Position();
        float travelled = 0;
        for (;;) {
            Step();
            if (!gift || game.GiftInFlight() != gift.Get() || world.GetTime().time - start > 30) {
                break;
            }
            const Vec3 now = gift->GetTransform().Position();
            travelled += Vec3::Distance(at, now);
            at = now;
        }
        return {world.GetTime().time - start, travelled};
    }
    engine::SceneObject* placed = nullptr;
};

TEST_F(GiftGamePageTest, ThePageCarriesAWholeGame) {
    app::SantaGame* game = Show("marker016");
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(game->_mouseAnimator && game->_sceneAnimator && game->_santaAnimator);
    EXPECT_TRUE(game->enterPopup && game->startButton && game->_collectedCountText);
    EXPECT_TRUE(game->giftCatchVFX && game->giftDownVFX);
    ASSERT_EQ(game->pathContainer.size(), 3u);
    for (const auto& path : game->pathContainer) {
        ASSERT_TRUE(path);
        EXPECT_GE(path->ChildCount(), 2);
    }
    auto* sack = placed->GetComponentInChildren<app::MeshokBehaviour>();
    ASSERT_NE(sack, nullptr);
    auto* volume = sack->GetComponent<engine::Collider>();
    ASSERT_NE(volume, nullptr);
    EXPECT_TRUE(volume->isTrigger);
}

TEST_F(GiftGamePageTest, PageSeventeenPlaysItBigAndThreeTimesAsFast) {
    app::SantaGame* game = Show("marker016");
    ASSERT_NE(game, nullptr);
    const float speed = game->speed;
    EXPECT_EQ(placed->GetTransform().localScale, Vec3::One());
    const auto [seconds, distance] = FirstPresent(*game);
    Target("marker016")->NotifyLost();
    Step(4);

    app::SantaGame* big = Show("marker017");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(placed->GetTransform().localScale, (Vec3{3, 3, 3}));
    EXPECT_FLOAT_EQ(big->speed, speed * 3);
    const auto [bigSeconds, bigDistance] = FirstPresent(*big);
    EXPECT_NEAR(bigDistance / distance, 3, 0.05) << "a path three times as long";
    EXPECT_NEAR(bigSeconds, seconds, 0.05) << "at three times the speed";
}

} // namespace
