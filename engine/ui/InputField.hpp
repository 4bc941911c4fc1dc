#pragma once
// An editable text: selected by a click, then keys typed go in at the caret (Backspace, Delete,
// arrows, Home, End; shift extends the selection; Return ends a single-line edit). Each change
// calls the value-changed listeners; the text shows in its text component, the placeholder
// while it is empty.
#include "engine/base/Signal.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Text.hpp"

#include <array>
#include <string>
#include <utility>

namespace engine {

enum class LineType { SingleLine, MultiLineNewline };
constexpr auto EnumNames(LineType*) {
    return std::array{std::pair{"SingleLine", LineType::SingleLine},
                      std::pair{"MultiLineNewline", LineType::MultiLineNewline}};
}
enum class ContentType { Standard, EmailAddress, Password };
constexpr auto EnumNames(ContentType*) {
    return std::array{std::pair{"Standard", ContentType::Standard},
                      std::pair{"EmailAddress", ContentType::EmailAddress},
                      std::pair{"Password", ContentType::Password}};
}

class InputField : public Selectable, public PointerClickHandler {
  public:
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    int characterLimit = 0; // 0: no limit
    LineType lineType = LineType::SingleLine;
    ContentType contentType = ContentType::Standard;
    Signal<const std::string&> onValueChanged;
    Signal<const std::string&> onEndEdit;

    const std::string& GetText() const { return text_; }
    // Sets the text, calling the value-changed listeners when it differs.
    void SetText(std::string value);
    void SetTextWithoutNotify(std::string value);

    bool IsFocused() const { return focused_; }
    // Caret and selection as byte offsets into the text; the selection runs between them.
    int CaretPosition() const { return caret_; }
    int SelectionAnchor() const { return anchor_; }
    void SetCaret(int position, bool extendSelection = false);
    void SelectAll();

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerClick(const PointerEventData& e) override;

  protected:
    void Start() override;
    void Update() override;

  private:
    void Insert(std::string_view typed);
    void EraseSelectionOr(int from, int to);
    void ShowText();
    int PrevChar(int at) const;
    int NextChar(int at) const;

    std::string text_;
    int caret_ = 0;
    int anchor_ = 0;
    bool focused_ = false;
};

} // namespace engine
