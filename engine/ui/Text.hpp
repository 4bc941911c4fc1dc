#pragma once
// A label on a canvas: text in DejaVu Sans at a size and style, aligned in its rectangle,
// wrapped or not, with optional rich-text mark-up (see RichText.hpp).
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RichText.hpp"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace engine {

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
constexpr auto EnumNames(FontStyle*) {
    return std::array{std::pair{"Normal", FontStyle::Normal}, std::pair{"Bold", FontStyle::Bold},
                      std::pair{"Italic", FontStyle::Italic},
                      std::pair{"BoldAndItalic", FontStyle::BoldAndItalic}};
}

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
constexpr auto EnumNames(TextAnchor*) {
    return std::array{std::pair{"UpperLeft", TextAnchor::UpperLeft},
                      std::pair{"UpperCenter", TextAnchor::UpperCenter},
                      std::pair{"UpperRight", TextAnchor::UpperRight},
                      std::pair{"MiddleLeft", TextAnchor::MiddleLeft},
                      std::pair{"MiddleCenter", TextAnchor::MiddleCenter},
                      std::pair{"MiddleRight", TextAnchor::MiddleRight},
                      std::pair{"LowerLeft", TextAnchor::LowerLeft},
                      std::pair{"LowerCenter", TextAnchor::LowerCenter},
                      std::pair{"LowerRight", TextAnchor::LowerRight}};
}

enum class HorizontalWrapMode { Wrap, Overflow };
constexpr auto EnumNames(HorizontalWrapMode*) {
    return std::array{std::pair{"Wrap", HorizontalWrapMode::Wrap},
                      std::pair{"Overflow", HorizontalWrapMode::Overflow}};
}
enum class VerticalWrapMode { Truncate, Overflow };
constexpr auto EnumNames(VerticalWrapMode*) {
    return std::array{std::pair{"Truncate", VerticalWrapMode::Truncate},
                      std::pair{"Overflow", VerticalWrapMode::Overflow}};
}

class Text : public Graphic {
  public:
    std::string text;
    std::string font = "DejaVu Sans";
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1;
    bool supportRichText = true;

    GraphicKind Kind() const override { return GraphicKind::Text; }
    void SetText(std::string value) { text = std::move(value); }
    const std::string& GetText() const { return text; }

    // The styled runs of the current text; parsed again only when the text or style changed.
    const std::vector<TextRun>& Runs() const;
    // Bumped whenever Runs() had to parse again (the renderer's layout follows it).
    uint64_t RunsVersion() const { return runsVersion_; }

  private:
    mutable std::vector<TextRun> runs_;
    mutable std::string parsedText_;
    mutable int parsedSize_ = -1;
    mutable FontStyle parsedStyle_ = FontStyle::Normal;
    mutable bool parsedRich_ = true;
    mutable uint64_t runsVersion_ = 0;
};

} // namespace engine
