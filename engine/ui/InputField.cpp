/*
 * Edits a line or block of UTF-8 text from the keyboard and mirrors it into a linked Text and
 * placeholder. The event system's selection decides who has the keyboard: Update reads input only
 * while this field is selected, and reports the end of editing once that stops. The caret and
 * anchor are byte offsets into text_, with the selection between them, and are equal when nothing
 * is selected. Code that changes text_ has to keep both within the text and at character starts.
 */
#include "engine/ui/InputField.hpp"

#include "engine/input/Input.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/RegisterTypes.hpp"

#include <algorithm>

namespace engine {
namespace {

// UTF-8 continuation bytes have the form 10xxxxxx; every other byte starts a character.
bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Counts characters by their first bytes, so a two-byte "é" counts once.
int CodePoints(std::string_view s) {
    return static_cast<int>(
        std::count_if(s.begin(), s.end(), [](char c) { return !IsContinuation(c); }));
}

} // namespace

// The text property goes through SetTextWithoutNotify, so setting it from data emits no change.
void ui::RegisterInputField() {
    TypeRegistry::Register<InputField>("InputField")
        .Base<Selectable>()
        .Property<std::string>(
            "text", [](InputField& f, std::string v) { f.SetTextWithoutNotify(std::move(v)); })
        .Field("textComponent", &InputField::textComponent)
        .Field("placeholder", &InputField::placeholder)
        .Field("characterLimit", &InputField::characterLimit)
        .Field("lineType", &InputField::lineType)
        .Field("contentType", &InputField::contentType);
}

void InputField::Start() {
    // ShowText skips links that are not set, so text given before its Text was linked appears
    // here.
    ShowText();
}

void InputField::SetText(std::string value) {
    if (value == text_) {
        return;
    }
    SetTextWithoutNotify(std::move(value));
    onValueChanged.Emit(text_);
}

void InputField::SetTextWithoutNotify(std::string value) {
    text_ = std::move(value);
    // A shorter text would otherwise leave the caret and anchor past its end.
    caret_ = std::min(caret_, static_cast<int>(text_.size()));
    anchor_ = std::min(anchor_, static_cast<int>(text_.size()));
    ShowText();
}

void InputField::SetCaret(int position, bool extendSelection) {
    caret_ = std::clamp(position, 0, static_cast<int>(text_.size()));
    // An offset inside a multi-byte character moves back to its first byte, so an edit can't split
    // it.
    while (caret_ > 0 && caret_ < static_cast<int>(text_.size()) &&
           IsContinuation(text_[static_cast<size_t>(caret_)])) {
        --caret_;
    }
    // Leaving the anchor in place is what grows or shrinks the selection.
    if (!extendSelection) {
        anchor_ = caret_;
    }
}

void InputField::SelectAll() {
    anchor_ = 0;
    caret_ = static_cast<int>(text_.size());
}

int InputField::PrevChar(int at) const {
    do {
        --at;
    } while (at > 0 && IsContinuation(text_[static_cast<size_t>(at)]));
    // From 0 the loop steps to -1 and this brings it back to 0, which makes Backspace at the start
    // an empty range.
    return std::max(at, 0);
}

int InputField::NextChar(int at) const {
    int n = static_cast<int>(text_.size());
    do {
        ++at;
    } while (at < n && IsContinuation(text_[static_cast<size_t>(at)]));
    return std::min(at, n);
}

void InputField::OnPointerDown(const PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (!IsInteractable()) {
        return;
    }
    if (!focused_) {
        // NOTE: the first click into a field selects all of it, so typing replaces it.
        focused_ = true;
        SelectAll();
        return;
    }
    const EventSystem* es = GetWorld().FindService<EventSystem>();
    Text* t = textComponent.Get();
    // The locator's index goes through SetCaret, which clamps it and aligns it to a character.
    SetCaret(es && t ? es->LocateCaret(*t, e.position) : static_cast<int>(text_.size()));
}

void InputField::OnPointerClick(const PointerEventData&) {}

void InputField::Update() {
    // Losing the selection or becoming non-interactable ends the edit; focused_ makes onEndEdit
    // fire once rather than every frame.
    if (!IsSelected() || !IsInteractable()) {
        if (focused_) {
            focused_ = false;
            onEndEdit.Emit(text_);
        }
        return;
    }
    focused_ = true;
    const Input& in = GetWorld().GetService<Input>();
    bool shift = in.GetKey(KeyCode::LeftShift) || in.GetKey(KeyCode::RightShift);
    // Comparing with this copy at the end gives at most one onValueChanged from here per frame,
    // however many keys changed the text.
    std::string before = text_;
    if (!in.InputString().empty()) {
        Insert(in.InputString());
    }
    if (in.GetKeyDown(KeyCode::Backspace)) {
        EraseSelectionOr(PrevChar(caret_), caret_);
    }
    if (in.GetKeyDown(KeyCode::Delete)) {
        EraseSelectionOr(caret_, NextChar(caret_));
    }
    if (in.GetKeyDown(KeyCode::LeftArrow)) {
        SetCaret(PrevChar(caret_), shift);
    }
    if (in.GetKeyDown(KeyCode::RightArrow)) {
        SetCaret(NextChar(caret_), shift);
    }
    if (in.GetKeyDown(KeyCode::Home)) {
        SetCaret(0, shift);
    }
    if (in.GetKeyDown(KeyCode::End)) {
        SetCaret(static_cast<int>(text_.size()), shift);
    }
    if (in.GetKeyDown(KeyCode::Return)) {
        if (lineType == LineType::MultiLineNewline) {
            Insert("\n");
        } else {
            // Focus is cleared here so that the next Update, finding the field deselected, doesn't
            // emit onEndEdit again.
            focused_ = false;
            if (EventSystem* es = GetWorld().FindService<EventSystem>()) {
                es->SetSelectedObject(nullptr);
            }
            onEndEdit.Emit(text_);
        }
    }
    if (text_ != before) {
        ShowText();
        onValueChanged.Emit(text_);
    }
}

// Replaces the selection with the typed text, after dropping control characters and, in
// single-line fields, line breaks.
void InputField::Insert(std::string_view typed) {
    std::string clean;
    for (char c : typed) {
        if (c == '\n' || c == '\r') {
            if (lineType == LineType::SingleLine) {
                continue;
            }
            c = '\n';
        } else if (static_cast<unsigned char>(c) < 0x20) {
            continue;
        }
        clean.push_back(c);
    }
    int lo = std::min(caret_, anchor_), hi = std::max(caret_, anchor_);
    // The selection goes before the limit is checked, so its characters make room for the new
    // ones.
    text_.erase(static_cast<size_t>(lo), static_cast<size_t>(hi - lo));
    if (characterLimit > 0) {
        int room = characterLimit - CodePoints(text_);
        size_t cut = 0;
        // Cuts at whole characters: with limit 5 and 3 characters left in the text, room is 2, and
        // typing "abc" stops at the third start byte, keeping "ab".
        for (int kept = 0; cut < clean.size(); ++cut) {
            if (!IsContinuation(clean[cut]) && kept++ == room) {
                break;
            }
        }
        // A text already over the limit makes room negative, which kept never equals, so zero is
        // forced here.
        clean.resize(room > 0 ? cut : 0);
    }
    text_.insert(static_cast<size_t>(lo), clean);
    caret_ = anchor_ = lo + static_cast<int>(clean.size());
}

// A selection overrides the given range, so Backspace and Delete both remove just the selected
// text.
void InputField::EraseSelectionOr(int from, int to) {
    if (caret_ != anchor_) {
        from = std::min(caret_, anchor_);
        to = std::max(caret_, anchor_);
    }
    if (to <= from) {
        return;
    }
    text_.erase(static_cast<size_t>(from), static_cast<size_t>(to - from));
    caret_ = anchor_ = from;
}

void InputField::ShowText() {
    if (Text* t = textComponent.Get()) {
        // One star per character rather than per byte, so the mask has as many signs as the text
        // has characters.
        t->text = contentType == ContentType::Password
                      ? std::string(static_cast<size_t>(CodePoints(text_)), '*')
                      : text_;
        // NOTE: typed text is shown as typed, never read as mark-up.
        t->supportRichText = false;
    }
    if (Graphic* p = placeholder.Get()) {
        // The placeholder is enabled only while the text is empty.
        p->SetEnabled(text_.empty());
    }
}

} // namespace engine
