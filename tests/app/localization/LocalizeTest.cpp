// The localized components on their widgets, and the context's ILocalization.
#include "app/core/ILocalization.hpp"
#include "app/core/InjectionBinder.hpp"
#include "app/core/MainContextInput.hpp"
#include "app/core/MainContextView.hpp"
#include "app/core/MainScene.hpp"
#include "app/localization/LocalizationManager.hpp"
#include "app/localization/LocalizeImage.hpp"
#include "app/localization/LocalizeUIText.hpp"
#include "engine/localization/Localization.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "tests/support/HeadlessWorld.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace {

using engine::Localization;

// One column per language after the key. "<br>" stands for a line break, the turtle row has
// letters outside ASCII for the capitals, and the last row leaves PL and CS empty to provoke a
// missing text.
constexpr const char* Table = "key,EN,PL,CS\n"
                              "two,First<br>second,Pierwszy<br>drugi,První<br>druhý\n"
                              "turtle,turtle,żółw,želva\n"
                              "english.only,Only here,,\n";

class LocalizeTest : public pbtest::WorldTest {
  protected:
    // Runs before each test body, so every label created there already finds the table.
    void SetUp() override { Layer().SetTable(engine::LocalizationTable::Parse(Table, "test.csv")); }
    Localization& Layer() { return world.GetService<Localization>(); }

    // A screen with one label, its fields set before it wakes, as a template sets them.
    engine::Text* Label(std::string key, bool upper = false, std::string shown = "template",
                        bool active = true) {
        engine::SceneObject* screen = world.CreateObjectUnderConstruction("UICanvasTest");
        engine::SceneObject* label = world.CreateObjectUnderConstruction("Label", screen);
        // An inactive label stays asleep when construction ends and is localized only once it is
        // activated.
        label->SetActive(active);
        auto* text = label->AddComponent<engine::Text>();
        text->text = std::move(shown);
        auto* localized = label->AddComponent<app::LocalizeUIText>();
        localized->localizeKey = std::move(key);
        localized->isUppercase = upper;
        // Ending construction on the screen wakes its child as well, and only then does
        // LocalizeUIText read the key and the capitals flag set above.
        world.EndConstruction(screen);
        return text;
    }
    // The sprite has no picture data; the tests tell sprites apart by name alone.
    static std::shared_ptr<engine::Sprite> Picture(std::string name) {
        auto sprite = std::make_shared<engine::Sprite>();
        sprite->name = std::move(name);
        return sprite;
    }
    engine::Image* Picture(std::vector<app::LocalizationImage> images) {
        engine::SceneObject* sign = world.CreateObjectUnderConstruction("Sign");
        auto* image = sign->AddComponent<engine::Image>();
        // Differs from the names in the lists, so a picture that was not localized would show up
        // in the checks.
        image->sprite = Picture("template");
        sign->AddComponent<app::LocalizeImage>()->images = std::move(images);
        world.EndConstruction(sign);
        return image;
    }
};

TEST_F(LocalizeTest, ABreakShowsAsTwoLinesAndCapitalsKeepTheirDiacritics) {
    EXPECT_EQ(Label("two")->GetText(), "First\nsecond");
    ASSERT_TRUE(Layer().SetLanguage("PL"));
    // Each call builds a new screen, which opens in the language set just before. The break must
    // survive the capitals: "<br>" becomes a newline and not a visible "<BR>".
    EXPECT_EQ(Label("two", true)->GetText(), "PIERWSZY\nDRUGI");
    // Capitals for ASCII alone would leave ż, ó and ł small.
    EXPECT_EQ(Label("turtle", true)->GetText(), "ŻÓŁW");
    ASSERT_TRUE(Layer().SetLanguage("CS"));
    EXPECT_EQ(Label("turtle", true)->GetText(), "ŽELVA");
}

TEST_F(LocalizeTest, ASwitchChangesAnOpenScreenAtOnceAndALaterOneOpensInTheNewLanguage) {
    engine::Text* open = Label("turtle");
    engine::Text* hidden = Label("two", false, "template", false);
    EXPECT_EQ(open->GetText(), "turtle");
    ASSERT_TRUE(Layer().SetLanguage("PL"));
    EXPECT_EQ(open->GetText(), "żółw") << "in the frame of the switch, with no step";
    EXPECT_EQ(Label("turtle")->GetText(), "żółw");
    // The switch happened while the label was inactive, so waking it has to fetch the text of the
    // current language, not the one it was created under.
    hidden->Object().SetActive(true);
    EXPECT_EQ(hidden->GetText(), "Pierwszy\ndrugi") << "shown once activated";
}

TEST_F(LocalizeTest, WhatIsMissingIsReportedWithTheObjectAndItsScreen) {
    engine::Text* noKey = Label("", false, "kept");
    EXPECT_EQ(noKey->GetText(), "kept");
    EXPECT_TRUE(headless.log.Contains("Label in UICanvasTest NO LOCALIZATION KEY"));

    ASSERT_TRUE(Layer().SetLanguage("PL"));
    // Cleared so that the check below can only match a line logged from here on.
    headless.log.Clear();
    engine::Text* noText = Label("english.only");
    // An empty cell blanks the label and does not fall back to the English "Only here", whereas a
    // missing key leaves the text alone.
    EXPECT_EQ(noText->GetText(), "");
    EXPECT_TRUE(headless.log.Contains("Label in UICanvasTest NO TEXT"));

    headless.log.Clear();
    engine::SceneObject* bare = world.CreateObject("Bare");
    auto* localized = bare->AddComponent<app::LocalizeUIText>();
    EXPECT_TRUE(headless.log.Contains("Text component missing!"));
    // Key and Text are both supplied too late: the component found no Text when it was added, so
    // even a direct Localize changes nothing.
    localized->localizeKey = "turtle";
    bare->AddComponent<engine::Text>()->text = "untouched";
    localized->Localize();
    EXPECT_EQ(bare->GetComponent<engine::Text>()->text, "untouched") << "inert from the start";
    bare->AddComponent<app::LocalizeImage>();
    EXPECT_TRUE(headless.log.Contains("Image component missing!"));
}

TEST_F(LocalizeTest, WithoutAnyTableTheTemplatesEnglishStays) {
    // Replaces the table from SetUp with an empty one. Unlike an empty cell, a missing table keeps
    // the template's text, though the lack is still logged.
    Layer().SetTable(engine::LocalizationTable::Parse("", "absent.csv"));
    EXPECT_EQ(Label("turtle", false, "Turtle")->GetText(), "Turtle");
    EXPECT_TRUE(headless.log.Contains("Label in UICanvasTest NO TEXT"));
}

TEST_F(LocalizeTest, APictureFollowsTheLanguageAndTheFirstOfTwoEntriesWins) {
    engine::Image* sign = Picture({{Picture("sign-en"), "EN"},
                                   {Picture("sign-pl"), "PL"},
                                   {Picture("sign-pl-second"), "PL"}});
    EXPECT_EQ(sign->sprite->name, "sign-en");
    ASSERT_TRUE(Layer().SetLanguage("PL"));
    EXPECT_EQ(sign->sprite->name, "sign-pl");
    headless.log.Clear();
    ASSERT_TRUE(Layer().SetLanguage("CS"));
    EXPECT_EQ(sign->sprite->name, "sign-pl") << "no Czech picture: the last one stays";
    // The sign has no parent and so is its own screen, which is why the name appears twice.
    EXPECT_TRUE(headless.log.Contains("Sign in Sign NO IMAGE FOR CS"));
}

TEST_F(LocalizeTest, TheContextsLocalizationIsTheLayersWithoutCopies) {
    app::BuildMainScene(world);
    // The context is used only after this step, once the scene has had a frame to start.
    Step();
    auto* texts =
        app::MainContextView::instance->context->GetInjectionBinder().Get<app::ILocalization>();
    // The cast also yields null if the binder returned nothing, so this one check covers both
    // cases.
    ASSERT_NE(dynamic_cast<app::LocalizationManager*>(texts), nullptr);
    ASSERT_TRUE(Layer().SetLanguage("PL"));
    EXPECT_EQ(texts->GetText("two", false), "Pierwszy\ndrugi");
    EXPECT_EQ(texts->GetText("turtle", true), "ŻÓŁW");
    // Equal addresses prove that the call hands on the layer's own string; a copy with the same
    // text would fail.
    EXPECT_EQ(&texts->GetText("turtle", true), &Layer().Text("turtle", true));
    EXPECT_EQ(texts->GetText("absent", false), "");

    // The lower-case "pl" is matched by the language "PL", so the case of the code is ignored. If
    // it counted, the result would be "pl2".
    std::vector<app::LocalizationImage> images = {
        {Picture("en"), "EN"}, {Picture("pl"), "pl"}, {Picture("pl2"), "PL"}};
    ASSERT_NE(texts->GetImage(images), nullptr);
    EXPECT_EQ(texts->GetImage(images)->name, "pl");
    ASSERT_TRUE(Layer().SetLanguage("CS"));
    // Without a match the lookup returns null; keeping the previous picture is left to the
    // component.
    EXPECT_EQ(texts->GetImage(images), nullptr);
}

} // namespace
