// The message pop-up's layouts and answers and the floating warning.
#include "app/core/ILocalization.hpp"
#include "app/ui/PopUpModel.hpp"
#include "app/ui/UIPopUpView.hpp"
#include "app/ui/UIWarningPopUpView.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/Outline.hpp"

#include "tests/app/ui/AdultsFixture.hpp"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using app::PopUpModel;
using app::PopUpReturn;
using app::PopUpType;
using E = app::EventGlobal;

// What the caller heard, and whether the pop-up's hide had been raised by then.
struct Heard {
    PopUpReturn status;
    std::string text;
    bool showHud;
    // Filled in when the answer arrives, which tells an answer given after the hide from one given
    // before it.
    bool hiddenBefore;
};

// The fixture listens for the hide event itself and hands each request a callback that records the
// answer. Comparing the two shows how many answers came, how often the pop-up was hidden and which
// happened first.
class MessagePopUpsTest : public uitest::AdultsTest {
  protected:
    void SetUp() override {
        AdultsTest::SetUp();
        Bus().AddListener(E::E_UIPopUpHide, this, &MessagePopUpsTest::OnHide);
    }
    void OnHide() { hides_ += 1; }

    app::UIPopUpView* Ask(PopUpType type, bool showHud = true) {
        // Both records start afresh with each request, so a test that asks in a loop sees only its
        // latest pop-up.
        heard.clear();
        hides_ = 0;
        Raise(E::E_UIPopUpShow, PopUpModel(
                                    type, "A title", "Some words",
                                    [this](app::PopUpReturnModel r) {
                                        // The count is read at the moment of the answer; read
                                        // after the press it would be 1 for every answered case
                                        // and the order would be lost.
                                        heard.push_back({r.status, r.text, r.showHUD, hides_ > 0});
                                    },
                                    nullptr, 0.2f, 0.4f, 0.6f, 1, showHud));
        return ViewOf<app::UIPopUpView>("UICanvasPopUp");
    }
    // Presses the button component whether or not its object is active, so a test can also try a
    // button that the layout hides.
    static void Press(const engine::Ref<engine::SceneObject>& part) {
        part->GetComponent<engine::Button>()->Press();
    }
    static void Type(app::UIPopUpView& view, const std::string& text) {
        view.InputFieldTextGO->GetComponent<engine::InputField>()->SetText(text);
    }

    std::vector<Heard> heard;
    int hides_ = 0;
};

TEST_F(MessagePopUpsTest, EachLayoutShowsItsParts) {
    using Parts = std::array<bool, 10>;
    // The columns are Yes, No, OK, close, title, description, input text, placeholder, second
    // description and icon. The last row, for example, shows OK, title, second description and
    // icon, but no close button.
    const std::pair<PopUpType, Parts> cases[] = {
        {PopUpType::PopUpWarning, {0, 0, 1, 1, 1, 1, 0, 0, 0, 0}},
        {PopUpType::PopUpOk, {0, 0, 1, 1, 1, 1, 0, 0, 0, 0}},
        {PopUpType::PopUpYesNo, {1, 1, 0, 0, 1, 1, 0, 0, 0, 0}},
        {PopUpType::PopUpEditBox, {1, 1, 0, 0, 1, 0, 1, 1, 0, 0}},
        {PopUpType::PopUpIconYesNo, {1, 1, 0, 0, 1, 0, 0, 0, 1, 1}},
        {PopUpType::PopUpIconOk, {0, 0, 1, 0, 1, 0, 0, 0, 1, 1}},
    };
    for (const auto& [type, on] : cases) {
        SCOPED_TRACE(static_cast<int>(type));
        app::UIPopUpView* view = Ask(type);
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(view->IsRegistered()) << "mediated at once";
        // Must keep the order of the columns above, as the loop pairs the two by index alone.
        const engine::SceneObject* parts[] = {
            view->YesButtonGO.Get(),      view->NoButtonGO.Get(),
            view->OkButtonGO.Get(),       view->CloseButtonGO.Get(),
            view->titleGO.Get(),          view->descriptionGO.Get(),
            view->InputFieldTextGO.Get(), view->InputFieldPlaceholderGO.Get(),
            view->description2GO.Get(),   view->IconGO.Get()};
        for (size_t i = 0; i < on.size(); ++i) {
            EXPECT_EQ(parts[i]->ActiveSelf(), on[i]) << "part " << i;
        }
        EXPECT_EQ(view->title->GetText(), "A title");
        EXPECT_TRUE(view->showHud);
        if (on[5]) {
            EXPECT_EQ(view->description->GetText(), "Some words");
        }
        if (on[9]) {
            EXPECT_EQ(view->icon->color, (engine::Color{0.2f, 0.4f, 0.6f, 1}));
        }
        EXPECT_TRUE(Logged("PopUpShowCommand"));
        // Removes this layout's pop-up so that the next round looks up its own view and not an old
        // one.
        Raise(E::E_UIPopUpHide);
        Step();
        EXPECT_EQ(Count("UICanvasPopUp"), 0);
    }
}

TEST_F(MessagePopUpsTest, AnswersByButtonAndBack) {
    enum Act { Yes, No, Ok, Close, Back };
    struct Case {
        std::string what;
        PopUpType type;
        // Without a value nothing is typed and the field keeps its initial text.
        std::optional<std::string> typed;
        Act act;
        std::optional<PopUpReturn> status; // none: no answer, the pop-up stays
        // Only an accepted Yes hides the pop-up first and answers afterwards; the other answers
        // come before the hide.
        bool hiddenBefore = false;
    };
    const std::string sixteen(16, 'x');
    // The edit box accepts 2 to 16 characters, tested on both sides of each limit. Two letters of
    // two bytes pass as two characters, not four. Back acts as No or OK according to the layout,
    // but with nothing typed in the edit box it gives no answer.
    const std::vector<Case> cases = {
        {"yes/no: Yes", PopUpType::PopUpYesNo, {}, Yes, PopUpReturn::PopUpPressYes, true},
        {"yes/no: No", PopUpType::PopUpYesNo, {}, No, PopUpReturn::PopUpPressNo},
        {"yes/no: back is No", PopUpType::PopUpYesNo, {}, Back, PopUpReturn::PopUpPressNo},
        {"OK: OK", PopUpType::PopUpOk, {}, Ok, PopUpReturn::PopUpPressOk},
        {"OK: close", PopUpType::PopUpOk, {}, Close, PopUpReturn::PopUpPressOk},
        {"OK: back is OK", PopUpType::PopUpOk, {}, Back, PopUpReturn::PopUpPressOk},
        {"icon and OK: back is OK", PopUpType::PopUpIconOk, {}, Back, PopUpReturn::PopUpPressOk},
        {"edit box: 1 character", PopUpType::PopUpEditBox, "A", Yes, {}},
        {"edit box: 2 characters", PopUpType::PopUpEditBox, "Ab", Yes, PopUpReturn::PopUpPressYes,
         true},
        {"edit box: 16 characters", PopUpType::PopUpEditBox, sixteen, Yes,
         PopUpReturn::PopUpPressYes, true},
        {"edit box: 17 characters", PopUpType::PopUpEditBox, sixteen + "y", Yes, {}},
        {"edit box: 2 letters of two bytes", PopUpType::PopUpEditBox, "\u010d\u0161", Yes,
         PopUpReturn::PopUpPressYes, true},
        {"edit box: OK with nothing typed", PopUpType::PopUpEditBox, "", Ok, {}},
        {"edit box: back with nothing typed", PopUpType::PopUpEditBox, "", Back, {}},
        {"edit box: No", PopUpType::PopUpEditBox, "A", No, PopUpReturn::PopUpPressNo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app::UIPopUpView* view = Ask(c.type, false);
        ASSERT_NE(view, nullptr);
        if (c.type == PopUpType::PopUpEditBox) {
            EXPECT_EQ(view->EnteredText(), "Character 1");
        }
        if (c.typed) {
            Type(*view, *c.typed);
        }
        switch (c.act) {
        case Yes:
            Press(view->YesButtonGO);
            break;
        case No:
            Press(view->NoButtonGO);
            break;
        case Ok:
            Press(view->OkButtonGO);
            break;
        case Close:
            Press(view->CloseButtonGO);
            break;
        case Back:
            // Calls the view's handler directly instead of raising the back event.
            view->onAppBackButton();
            break;
        }
        if (c.status) {
            ASSERT_EQ(heard.size(), 1u);
            EXPECT_EQ(heard[0].status, *c.status);
            // The answer carries the input field's text in each layout, so a plain yes/no pop-up
            // reports the initial "Character 1" too.
            EXPECT_EQ(heard[0].text, c.typed.value_or("Character 1"));
            EXPECT_FALSE(heard[0].showHud);
            EXPECT_EQ(heard[0].hiddenBefore, c.hiddenBefore);
            EXPECT_EQ(hides_, 1);
        } else {
            EXPECT_TRUE(heard.empty());
            EXPECT_EQ(hides_, 0);
        }
        // The message is checked for a refused Yes; for the refused OK and back cases the test
        // asks just that nothing is answered or hidden.
        if (c.act == Yes && !c.status) {
            EXPECT_EQ(view->error->GetText(), "Please use 2 to 16 characters.");
            Type(*view, "Abc");
            EXPECT_EQ(view->error->GetText(), "") << "typing clears the message";
        }
        // A refused case still has its pop-up open and needs this hide before the next round. It
        // comes after the checks on the count of hides, which it would otherwise raise.
        Raise(E::E_UIPopUpHide);
        Step();
        ASSERT_EQ(Count("UICanvasPopUp"), 0);
    }
}

TEST(PopUpModelTest, AColourWithoutAlphaIsOpaqueWhite) {
    // An alpha of exactly 0 stands for "no colour given" and becomes white. Even 0.01 keeps the
    // caller's colour, so a fully transparent icon can't be requested this way.
    PopUpModel clear(PopUpType::PopUpIconOk, "", "", nullptr, nullptr, 0, 0, 0, 0, false);
    EXPECT_EQ(clear.color, engine::Color::White());
    PopUpModel faint(PopUpType::PopUpIconOk, "", "", nullptr, nullptr, 0, 0, 0, 0.01f, false);
    EXPECT_EQ(faint.color, (engine::Color{0, 0, 0, 0.01f}));
}

// Knows the two captions of the yes/no layout and has no images, which is enough to see where the
// view takes its words from.
class Polish : public app::ILocalization {
  public:
    std::shared_ptr<engine::Sprite> GetImage(std::span<const app::LocalizationImage>) override {
        return nullptr;
    }
    const std::string& GetText(std::string_view key, bool) override {
        shown_ = key == "button.yes" ? "Tak" : key == "button.no" ? "Nie" : "";
        return shown_;
    }

  private:
    // GetText returns a reference, so the text needs a home that outlives the call. The next call
    // overwrites it, and a caller must copy what it wants to keep.
    std::string shown_;
};

TEST_F(MessagePopUpsTest, CaptionsFollowTheLanguageWhereItHasThem) {
    app::UIPopUpView* view = Ask(PopUpType::PopUpYesNo);
    EXPECT_EQ(view->YesButton->GetText(), "Yes") << "no table: the template's words";
    Polish polish;
    view->texts = &polish;
    // The captions are set while the pop-up is initialised, so it is run again with the same
    // request after the language source has been put in.
    view->InitPopUp(view->m_popUpModel);
    EXPECT_EQ(view->YesButton->GetText(), "Tak");
    EXPECT_EQ(view->NoButton->GetText(), "Nie");
}

TEST_F(MessagePopUpsTest, WithoutARequestButtonsOnlyClose) {
    // Raised without a model, so the view has neither a layout to show nor a callback to answer.
    Raise(E::E_UIPopUpShow);
    EXPECT_TRUE(Logged("eventData.data == NULL"));
    app::UIPopUpView* view = ViewOf<app::UIPopUpView>("UICanvasPopUp");
    ASSERT_NE(view, nullptr);
    for (const auto* part :
         {view->YesButtonGO.Get(), view->OkButtonGO.Get(), view->titleGO.Get()}) {
        EXPECT_FALSE(part->ActiveSelf());
    }
    // The OK button is hidden here, so its handler is called directly. The hide must still be
    // raised, or the pop-up could not be closed.
    view->OnOkButtonGO();
    EXPECT_EQ(hides_, 1);
    EXPECT_TRUE(Logged("PopUpHideCommand"));
}

TEST_F(MessagePopUpsTest, TwoRequestsMakeTwoAndAHideTakesOne) {
    Ask(PopUpType::PopUpOk);
    Ask(PopUpType::PopUpYesNo);
    EXPECT_EQ(Count("UICanvasPopUp"), 2);
    // One hide event takes away one pop-up and not all of them, so each request needs its own.
    Raise(E::E_UIPopUpHide);
    Step();
    EXPECT_EQ(Count("UICanvasPopUp"), 1);
    Raise(E::E_UIPopUpHide);
    Step();
    // Cleared so that the line looked for below can come only from the hide raised with no pop-up
    // left.
    headless.log.Clear();
    Raise(E::E_UIPopUpHide);
    EXPECT_TRUE(Logged("GameObject.Find UICanvasPopUp == NULL"));
}

TEST_F(MessagePopUpsTest, TheWarningRisesFadesFromOpaqueAndGoes) {
    // The request asks for an alpha of 0.2, far from the opaque start expected below, so using it
    // would show at once.
    Raise(E::E_ShowWarning, app::WarningPopUpModel("Saved!", 0, 0.5f, 0, 0.2f, 1, 1, 0, 0));
    auto* warning = ViewOf<app::UIWarningPopUpView>("UICanvasWarningPopUp");
    ASSERT_NE(warning, nullptr);
    EXPECT_TRUE(Logged("PopUpShowCommand"));
    Step();
    auto* text = warning->description->GetComponent<engine::Text>();
    EXPECT_EQ(text->GetText(), "Saved!");
    EXPECT_TRUE(warning->description->ActiveSelf());
    EXPECT_NEAR(text->color.a, 1, 0.01f) << "the request's alpha is not used";
    EXPECT_EQ(text->color.g, 0.5f);
    EXPECT_NEAR(warning->description->GetComponent<engine::Outline>()->effectColor.a, 1, 0.01f);
    // Taken after the first frame, so the rise is measured over exactly the second that follows:
    // about 90 units.
    const float y = warning->description->GetComponent<engine::RectTransform>()->anchoredPosition.y;
    headless.StepSeconds(1);
    EXPECT_NEAR(warning->description->GetComponent<engine::RectTransform>()->anchoredPosition.y - y,
                90, 2);
    // The alpha falls by 0.35 a second. After one second and the one frame before it, that is 1 -
    // 0.35 * 1.0167, or about 0.64.
    EXPECT_NEAR(text->color.a, 1 - 0.35f * (1 + 1.0f / 60), 0.02f);
    // About 2.82 seconds have passed by now, just short of the 1 / 0.35 = 2.86 at which the alpha
    // reaches zero. The further tenth of a second below crosses that point.
    headless.StepSeconds(1.8);
    EXPECT_EQ(Count("UICanvasWarningPopUp"), 1);
    headless.StepSeconds(0.1);
    EXPECT_EQ(Count("UICanvasWarningPopUp"), 0) << "gone after 1 / 0.35 s";

    // Without a request it stays, invisible.
    Raise(E::E_ShowWarning);
    // Longer than the 2.86 seconds a real warning lasts, so its still being there shows that no
    // fade is running.
    headless.StepSeconds(4);
    ASSERT_EQ(Count("UICanvasWarningPopUp"), 1);
    EXPECT_FALSE(
        ViewOf<app::UIWarningPopUpView>("UICanvasWarningPopUp")->description->ActiveSelf());
}

} // namespace
