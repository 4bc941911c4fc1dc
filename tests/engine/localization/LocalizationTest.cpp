/*
 * Tests the Localization service from its table to the text on a label. Setting or loading a table
 * settles the current language, from a remembered choice, the desktop or English; SetLanguage then
 * changes it, stores the choice and sends "ChangedLanguage" to the active objects, which is how a
 * LocalizedText keeps up. Most tests share the fixture's world, while those about the start build
 * their own, because settings and desktop language must be in place before the table is set.
 */
#include "engine/localization/Localization.hpp"

#include "engine/localization/DesktopLocale.hpp"
#include "engine/localization/LocalizedText.hpp"
#include "engine/platform/UserFolders.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/settings/StoredSettings.hpp"
#include "engine/ui/Text.hpp"
#include "tests/support/HeadlessWorld.hpp"
#include "tests/support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace {

using engine::Localization;
using engine::LocalizationTable;

// The gaps matter: IT has no text at all and is refused as a language, while SK has a greeting but
// no "bold", so it can be chosen and still lack a text. A <br> in a cell comes out as a line
// break.
constexpr const char* Table = "key,EN,PL,SK,IT\n"
                              "greeting,Hello<br>friend,Cześć<br>przyjacielu,Ahoj,\n"
                              "bold,<b>big</b> straße,<b>duży</b> żółw,,\n";

// Counts the "ChangedLanguage" messages that reach an active object.
struct Listener : engine::Component {
    // Shared by all listeners and kept from test to test, so a test sets it to 0 before it counts.
    static inline int heard = 0;
    void ChangedLanguage() { ++heard; }
};

class LocalizationTest : public pbtest::WorldTest {
  protected:
    // Runs once before the tests of this fixture; the registered name is what lets a message sent
    // by name find the method.
    static void SetUpTestSuite() {
        engine::TypeRegistry::Register<Listener>("LocalizationTestListener")
            .Method("ChangedLanguage", &Listener::ChangedLanguage);
    }
    Localization& Layer() { return world.GetService<Localization>(); }
    void UseTable(const char* csv = Table) {
        Layer().SetTable(LocalizationTable::Parse(csv, "test.csv"));
    }
};

TEST_F(LocalizationTest, TextsOfTheCurrentLanguageWithLineBreaksAndCapitals) {
    UseTable();
    EXPECT_EQ(Layer().CurrentLanguage(), "EN");
    EXPECT_EQ(Layer().Text("greeting"), "Hello\nfriend");
    // Capitals leave the tags as they are, and ß becomes SS.
    EXPECT_EQ(Layer().Text("bold", true), "<b>BIG</b> STRASSE");
    // The code is taken in any case, but reported as the table's first row spells it.
    ASSERT_TRUE(Layer().SetLanguage("pl"));
    EXPECT_EQ(Layer().CurrentLanguage(), "PL");
    EXPECT_EQ(Layer().Text("greeting"), "Cześć\nprzyjacielu");
    EXPECT_EQ(Layer().Text("greeting", true), "CZEŚĆ\nPRZYJACIELU");
    EXPECT_EQ(Layer().Text("bold", true), "<b>DUŻY</b> ŻÓŁW");
    EXPECT_EQ(Layer().Text("missing"), "");
    // One text is enough for a language to be accepted, even though "bold" is empty in it.
    ASSERT_TRUE(Layer().SetLanguage("SK"));
    EXPECT_EQ(Layer().Text("bold"), "") << "no text in this language";
}

TEST_F(LocalizationTest, ASwitchReachesEveryActiveObjectAndIsRemembered) {
    UseTable();
    engine::SceneObject* root = world.CreateObject("Screen");
    engine::SceneObject* child = world.CreateObject("Label", root);
    child->AddComponent<Listener>();
    world.CreateObject("Hidden", root)->AddComponent<Listener>();
    // Two listeners exist from here on, one of them inactive, so one switch must be heard once.
    world.FindIncludingInactive("Hidden")->SetActive(false);
    Listener::heard = 0;
    ASSERT_TRUE(Layer().SetLanguage("PL"));
    EXPECT_EQ(Listener::heard, 1);
    auto& settings = world.GetService<engine::StoredSettings>();
    EXPECT_EQ(settings.GetString(Localization::LanguageSetting), "PL");
    // The same language again is a switch too.
    ASSERT_TRUE(Layer().SetLanguage("PL"));
    EXPECT_EQ(Listener::heard, 2);
}

TEST_F(LocalizationTest, ALanguageWithoutTextsIsRefusedAndLogged) {
    UseTable();
    // Starts from a language other than the default, so that staying in PL can be told from
    // falling back to EN.
    ASSERT_TRUE(Layer().SetLanguage("PL"));
    Listener::heard = 0;
    world.CreateObject("Label")->AddComponent<Listener>();
    // IT is a column without texts, and the others are no columns at all; both kinds are refused
    // alike.
    for (const char* code : {"IT", "CS", "", "xx"}) {
        EXPECT_FALSE(Layer().SetLanguage(code)) << code;
    }
    EXPECT_EQ(Layer().CurrentLanguage(), "PL");
    EXPECT_EQ(Listener::heard, 0);
    EXPECT_TRUE(
        headless.log.Contains("localization: no texts in the language \"IT\"; staying in PL"));
    EXPECT_TRUE(
        headless.log.Contains("localization: no texts in the language \"CS\"; staying in PL"));
}

TEST(LocalizationRestart, TheChoiceSurvivesARestart) {
    pbtest::TempFolder dir;
    // Plays one start of the program: a new world over the same folders, gone when the lambda
    // returns, so what the second run knows can only come from the files. The folders are set
    // before the layer is first asked for.
    auto run = [&](auto&& body) {
        pbtest::HeadlessWorld h;
        h.world.SetService(std::make_unique<engine::UserFolders>(dir / "data", dir / "config"));
        auto& layer = h.world.GetService<Localization>();
        layer.SetTable(LocalizationTable::Parse(Table, "test.csv"));
        body(layer);
    };
    run([](Localization& layer) {
        EXPECT_EQ(layer.CurrentLanguage(), "EN");
        // SK is neither the default nor the first column, so finding it again proves that it was
        // stored.
        ASSERT_TRUE(layer.SetLanguage("SK"));
    });
    run([](Localization& layer) {
        EXPECT_EQ(layer.CurrentLanguage(), "SK");
        EXPECT_EQ(layer.Text("greeting"), "Ahoj");
    });
}

struct StartCase {
    const char* name;
    // In the order LANGUAGE, LC_ALL, LC_MESSAGES, LANG, as the cases below show.
    engine::DesktopLocale::Variables desktop;
    const char* remembered; // null: nothing stored
    const char* start;
};

// A language counts only if the table has texts in it: "it:pl" starts in PL because the IT column
// is empty, and "de:sk_SK" in SK because there is no DE. A remembered IT is passed over for the
// same reason, and the desktop's PL is used.
const StartCase starts[] = {
    {"no desktop language", {}, nullptr, "EN"},
    {"LANG", {"", "", "", "pl_PL.UTF-8"}, nullptr, "PL"},
    {"LC_MESSAGES over LANG", {"", "", "sk_SK.UTF-8", "pl_PL.UTF-8"}, nullptr, "SK"},
    {"LC_ALL over both", {"", "pl_PL", "sk_SK.UTF-8", "en_GB.UTF-8"}, nullptr, "PL"},
    {"LANGUAGE first", {"it:pl", "", "", "en_US.UTF-8"}, nullptr, "PL"},
    {"LANGUAGE skips what the table lacks", {"de:sk_SK", "", "", "en_US.UTF-8"}, nullptr, "SK"},
    {"LANGUAGE ignored in the C locale", {"pl", "", "", "C.UTF-8"}, nullptr, "EN"},
    {"a desktop language the table lacks", {"", "", "", "de_DE.UTF-8"}, nullptr, "EN"},
    {"a remembered choice wins", {"", "", "", "pl_PL.UTF-8"}, "SK", "SK"},
    {"a remembered choice the table lost", {"", "", "", "pl_PL.UTF-8"}, "IT", "PL"},
};

TEST(StartLanguage, FollowsTheDesktopUnlessAChoiceIsRemembered) {
    for (const StartCase& c : starts) {
        SCOPED_TRACE(c.name);
        pbtest::HeadlessWorld h;
        h.world.SetService(std::make_unique<engine::DesktopLocale>(c.desktop));
        if (c.remembered) {
            // Stored before the table is set, since the start language is settled from it then.
            h.world.GetService<engine::StoredSettings>().SetString(Localization::LanguageSetting,
                                                                   c.remembered);
        }
        auto& layer = h.world.GetService<Localization>();
        layer.SetTable(LocalizationTable::Parse(Table, "test.csv"));
        EXPECT_EQ(layer.CurrentLanguage(), c.start);
    }
}

TEST_F(LocalizationTest, TheShippedTableStartsInEnglishWithoutDesktopLanguage) {
    // No UseTable here: the layer answers from the table it has by itself.
    EXPECT_TRUE(Layer().Table().Problems().empty());
    EXPECT_EQ(Layer().CurrentLanguage(), "EN");
    EXPECT_EQ(Layer().Text("button.yes"), "Yes");
    for (const char* code : {"EN", "PL", "SK", "IT", "CS"}) {
        EXPECT_TRUE(Layer().HasTexts(code)) << code;
    }
}

TEST_F(LocalizationTest, AMissingOrDamagedFileIsReportedAndWhatCanBeReadIsUsed) {
    pbtest::TempFolder dir;
    EXPECT_FALSE(Layer().LoadTable(dir / "absent.csv"));
    { std::ofstream(dir / "texts.csv") << "key,EN,PL\nok,Fine,Dobrze\nbad,A,B,C\n"; }
    // One faulty row does not fail the load: "bad" has three texts for two languages and is
    // logged, while "ok" is used.
    ASSERT_TRUE(Layer().LoadTable(dir / "texts.csv"));
    EXPECT_TRUE(headless.log.Contains("localization: " + (dir / "texts.csv").string() +
                                      ":3:9: 3 texts, but the first row names 2 languages (is a "
                                      "text with a comma not quoted?)"));
    ASSERT_TRUE(Layer().SetLanguage("PL"));
    EXPECT_EQ(Layer().Text("ok"), "Dobrze");
    { std::ofstream(dir / "broken.csv") << "\"key,EN\n"; }
    // The open quote swallows the whole file, so no language is left; the load fails and the
    // language goes from PL back to EN.
    EXPECT_FALSE(Layer().LoadTable(dir / "broken.csv"));
    EXPECT_EQ(Layer().CurrentLanguage(), "EN") << "nothing left to show but the default";
}

TEST_F(LocalizationTest, ALookupOfAShownTextAllocatesNothing) {
    UseTable();
    const std::string& first = Layer().Text("greeting", true);
    const std::string& again = Layer().Text("greeting", true);
    // Compares addresses, not texts: the second call must return the very string the first one
    // made.
    EXPECT_EQ(&first, &again) << "capitals are made once and kept";
}

TEST_F(LocalizationTest, ALocalizedTextFollowsTheLanguageAndSaysWhatIsMissing) {
    UseTable();
    // Builds a label whose key is set before EndConstruction, so the component has it when it
    // starts and the text is right as soon as this returns.
    auto label = [&](std::string key) {
        engine::SceneObject* o = world.CreateObjectUnderConstruction("Label");
        auto* text = o->AddComponent<engine::Text>();
        auto* localized = o->AddComponent<engine::LocalizedText>();
        localized->key = std::move(key);
        localized->uppercase = true;
        world.EndConstruction(o);
        return text;
    };
    engine::Text* greeting = label("greeting");
    EXPECT_EQ(greeting->GetText(), "HELLO\nFRIEND");
    ASSERT_TRUE(Layer().SetLanguage("PL"));
    // The label was not touched since the switch; the language change alone replaced its text.
    EXPECT_EQ(greeting->GetText(), "CZEŚĆ\nPRZYJACIELU");
    ASSERT_TRUE(Layer().SetLanguage("SK"));
    // A missing text leaves the label empty and is logged with the object's name, the key and the
    // language.
    EXPECT_EQ(label("bold")->GetText(), "");
    EXPECT_TRUE(headless.log.Contains("LocalizedText on Label: no text for \"bold\" in SK"));
    label("");
    EXPECT_TRUE(headless.log.Contains("LocalizedText on Label: no key"));
}

} // namespace
