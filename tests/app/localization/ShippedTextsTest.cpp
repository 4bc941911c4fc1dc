// Every shipped template against the localization table: each localized text names a key of
// the table, every key has a text in every language, a screen shows no words without a key,
// every localized picture exists in every language, and no localized text overflows its element
// at the reference resolution in any language, set with the renderer's own text layout.
// With PB_SCREEN_SHOTS=<folder> every screen is written there as one sheet of its languages.
#include "app/localization/LocalizeImage.hpp"
#include "app/localization/LocalizeUIText.hpp"
#include "engine/assets/Assets.hpp"
#include "engine/localization/CaseMapping.hpp"
#include "engine/localization/Localization.hpp"
#include "engine/localization/LocalizedText.hpp"
#include "engine/platform/Screen.hpp"
#include "engine/render/PngEncoder.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/TextLayout.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/UIGeometry.hpp"
#include "tests/support/HeadlessWorld.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int ReferenceWidth = 1080, ReferenceHeight = 1920;

// "Prefabs/UI/UICanvasHUD" for every template file under Resources/Prefabs.
std::vector<std::string> ShippedTemplates(const engine::Assets& assets) {
    const fs::path resources = assets.Root() / "Resources";
    std::vector<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(resources / "Prefabs")) {
        if (entry.is_regular_file() && entry.path().extension() == ".json") {
            out.push_back(fs::relative(entry.path(), resources).replace_extension().string());
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// A third of `frame`'s size (each pixel the mean of 3 x 3) into `sheet` at column `slot`.
void PasteSmall(const engine::Texture& frame, engine::Texture& sheet, int slot) {
    const int k = 3, c = frame.Channels();
    for (int y = 0; y < sheet.height; ++y) {
        for (int x = 0; x < frame.width / k; ++x) {
            uint8_t* out = sheet.Row(y) + static_cast<size_t>(slot * frame.width / k + x) * 4;
            for (int ch = 0; ch < 4; ++ch) {
                int sum = 0;
                for (int dy = 0; dy < k; ++dy) {
                    for (int dx = 0; dx < k; ++dx) {
                        const uint8_t* p = frame.Row(y * k + dy) + (x * k + dx) * c;
                        sum += ch < c ? p[ch] : 255;
                    }
                }
                out[ch] = static_cast<uint8_t>(sum / (k * k));
            }
        }
    }
}

std::string PathOf(const engine::SceneObject& object) {
    return object.Parent() ? PathOf(*object.Parent()) + "/" + object.Name() : object.Name();
}

// A localized text of either kind: the application's LocalizeUIText, or the engine's
// LocalizedText on the screens the device layer makes.
struct Localized {
    engine::SceneObject* object;
    engine::Text* text;
    std::string key;
    std::function<void()> localize;
};

std::vector<Localized> LocalizedTexts(engine::SceneObject& root) {
    std::vector<Localized> out;
    for (auto* l : root.GetComponentsInChildren<app::LocalizeUIText>(true)) {
        out.push_back(
            {&l->Object(), l->_textComponent.Get(), l->localizeKey, [l] { l->Localize(); }});
    }
    for (auto* l : root.GetComponentsInChildren<engine::LocalizedText>(true)) {
        out.push_back(
            {&l->Object(), l->GetComponent<engine::Text>(), l->key, [l] { l->Localize(); }});
    }
    return out;
}

// A text of two letters or more in a template node needs a localized text beside it; one
// letter is a glyph ("i"), and a text a component fills in is empty in the template.
void ExpectKeysForWords(const nlohmann::json& node, const std::string& parent) {
    const std::string path =
        parent.empty() ? node.value("name", "") : parent + "/" + node.value("name", "");
    bool localized = false;
    std::vector<std::string> words;
    for (const auto& c : node.value("components", nlohmann::json::array())) {
        const std::string type = c.value("type", "");
        localized = localized || type == "LocalizeUIText" || type == "LocalizedText";
        if (type == "Text") {
            std::string shown = c.value("fields", nlohmann::json::object()).value("text", "");
            if (engine::CountLetters(shown) >= 2) {
                words.push_back(shown);
            }
        }
    }
    for (const std::string& shown : words) {
        EXPECT_TRUE(localized) << path << " shows \"" << shown
                               << "\" without a key: give it L(\"...\") in "
                                  "tools/screens/make_screens.py";
    }
    for (const auto& child : node.value("children", nlohmann::json::array())) {
        ExpectKeysForWords(child, path);
    }
}

class ShippedTexts : public pbtest::WorldTest {
  protected:
    void SetUp() override {
        world.GetService<engine::Screen>().SetSize(ReferenceWidth, ReferenceHeight);
        templates = ShippedTemplates(world.GetService<engine::Assets>());
        ASSERT_FALSE(templates.empty());
    }
    engine::Localization& Layer() { return world.GetService<engine::Localization>(); }

    // Each template made once, laid out at the reference resolution, then `check`ed.
    template <typename Check> void ForEachTemplate(Check check) {
        for (const std::string& path : templates) {
            SCOPED_TRACE(path);
            auto loaded = world.GetService<engine::Assets>().LoadTemplate(path);
            ASSERT_TRUE(loaded.Ok()) << loaded.ErrorText();
            engine::SceneObject* root = engine::Instantiate(world, *loaded.Value());
            ASSERT_NE(root, nullptr);
            Step(); // the canvas takes the screen's size
            check(path, *root);
            world.DestroyImmediate(root);
        }
    }

    std::vector<std::string> templates;
};

TEST_F(ShippedTexts, EveryKeyHasATextInEveryLanguage) {
    const engine::LocalizationTable& table = Layer().Table();
    EXPECT_TRUE(table.Problems().empty()) << table.Describe(table.Problems().front());
    EXPECT_EQ(table.Languages(), (std::vector<std::string>{"EN", "PL", "SK", "IT", "CS"}));
    for (size_t row = 0; row < table.Size(); ++row) {
        for (size_t l = 0; l < table.Languages().size(); ++l) {
            EXPECT_FALSE(table.Cell(row, l).empty())
                << table.Origin() << ":" << table.Line(row) << ": " << table.Key(row)
                << " has no text in " << table.Languages()[l];
        }
    }
}

TEST_F(ShippedTexts, EveryWordAScreenShowsHasAKeyOfTheTable) {
    ForEachTemplate([&](const std::string& path, engine::SceneObject& root) {
        for (const Localized& l : LocalizedTexts(root)) {
            EXPECT_GE(Layer().Table().Find(l.key), 0) << PathOf(*l.object) << ": no key \"" << l.key
                                                      << "\" in " << Layer().Table().Origin();
        }
        if (path.rfind("Prefabs/UI/", 0) != 0) {
            return; // page scenes carry the book's own lettering
        }
        // NOTE: what the template says, before any component has filled a text in.
        auto json = world.GetService<engine::Assets>().LoadText(path);
        ASSERT_TRUE(json.Ok()) << json.ErrorText();
        ExpectKeysForWords(nlohmann::json::parse(json.Value()), "");
    });
}

TEST_F(ShippedTexts, EveryLocalizedPictureExistsInEveryLanguage) {
    int pictures = 0;
    ForEachTemplate([&](const std::string&, engine::SceneObject& root) {
        for (auto* localized : root.GetComponentsInChildren<app::LocalizeImage>(true)) {
            ++pictures;
            for (const std::string& code : Layer().Table().Languages()) {
                const app::LocalizationImage* image = app::ImageFor(localized->images, code);
                EXPECT_TRUE(image && image->sprite)
                    << PathOf(localized->Object()) << " has no picture for " << code;
            }
        }
    });
    EXPECT_GT(pictures, 0) << "the loading screen's title is a picture with lettering";
}

TEST_F(ShippedTexts, NoTextOverflowsItsElementInAnyLanguage) {
    engine::FontCache fonts;
    engine::TextLayout layout;
    int measured = 0;
    const char* shots = std::getenv("PB_SCREEN_SHOTS");
    ForEachTemplate([&](const std::string& path, engine::SceneObject& root) {
        std::vector<Localized> localized = LocalizedTexts(root);
        const auto& languages = Layer().Table().Languages();
        engine::Texture sheet(ReferenceWidth / 3 * static_cast<int>(languages.size()),
                              ReferenceHeight / 3, engine::PixelFormat::RGBA32);
        for (const std::string& code : languages) {
            ASSERT_TRUE(Layer().SetLanguage(code));
            for (const Localized& l : localized) {
                l.localize(); // inactive parts too
                const engine::Text* text = l.text;
                const engine::RectTransform* rt = text ? text->GetRectTransform() : nullptr;
                if (!rt) {
                    continue;
                }
                const engine::Rect r = rt->GetRect();
                const engine::Affine2 m = engine::LocalToScreen(*rt);
                engine::TextBox box =
                    engine::TextBoxFor(*text, r.width, r.height, std::hypot(m.a, m.b));
                box.truncate = false; // every line, to see what a cut would hide
                layout.Build(fonts, text->Runs(), box);
                ++measured;
                EXPECT_LE(layout.linesWidth, box.width + 0.5f)
                    << code << ": " << PathOf(*l.object) << " \"" << text->GetText()
                    << "\" is wider than its element";
                EXPECT_LE(layout.linesHeight, box.height + 0.5f)
                    << code << ": " << PathOf(*l.object) << " \"" << text->GetText()
                    << "\" is taller than its element";
            }
            if (shots && path.rfind("Prefabs/UI/", 0) == 0) {
                auto& renderer = world.GetService<engine::Renderer>();
                renderer.RenderFrame();
                PasteSmall(renderer.ReadFrame(), sheet, Layer().Table().LanguageIndex(code));
            }
        }
        if (shots && path.rfind("Prefabs/UI/", 0) == 0) {
            std::string file = std::string(shots) + "/" + root.Name() + ".png";
            ASSERT_TRUE(engine::WritePng(sheet, file).Ok()) << file;
        }
    });
    EXPECT_GT(measured, 0);
}

} // namespace
