#pragma once
// The contact e-mail form: the reader's address and message, checked when Send is pressed. A
// valid form goes to the support service (E_SendEmail) and a pop-up tells whether it went; an
// invalid field flashes red. While a message is on its way the send button does nothing and
// the "Sending…" notice shows; the form stays open with its contents either way.
#include "app/core/BaseView.hpp"
#include "engine/base/Math.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/tween/Tween.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"

#include <string_view>
#include <vector>

namespace app {

class UIEmailView : public BaseView {
  public:
    static constexpr engine::Color FlashColor{1, 0, 0, 1};
    static constexpr float FlashDelay = 0.5f;
    static constexpr float FlashDuration = 1.0f;

    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::Button> sendButton;
    engine::Ref<engine::Text> message;
    engine::Ref<engine::Text> email;
    // Shown while a message is on its way.
    engine::Ref<engine::SceneObject> sendingNotice;

    void LoadView();
    void RemoveView();
    void onAppBackButton() { OnBack(); }
    // The settings screen comes back and the form goes.
    void OnBack();

    // Holds "@", and its last "." stands after the first "@" and is not the last character.
    static bool CheckEmail(std::string_view emailStr);
    // More than 5 characters (code points, so "żółwik" counts 6).
    static bool CheckMessage(std::string_view MessageStr);

    // Turns the text red and back to its colour over a second after half a second, its
    // outline too; a flash still running is stopped first, at the true colour.
    void HighlightText(engine::Text* text);

    void OnSend();
    void OnSendResult(bool isSuccess);
    bool IsSending() const { return sending_; }

  private:
    struct Flash {
        const engine::Component* target = nullptr;
        engine::TweenHandle tween;
        engine::Color remembered;
    };
    void FlashColour(engine::Component& target, const engine::ColorAccess& access);
    // The field's text, and its placeholder while nothing is typed (an empty text shows no red).
    void HighlightField(engine::Text* text);
    void SetSending(bool on);

    std::vector<Flash> flashes_;
    bool sending_ = false;
};

} // namespace app
