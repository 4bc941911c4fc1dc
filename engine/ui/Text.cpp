/*
 * Keeps the parsed runs of a label and parses again only when something they depend on has
 * changed. Public fields can change without notice, so Runs compares them with the copies from the
 * last parse.
 */
#include "engine/ui/Text.hpp"

#include "engine/scene/TypeRegistry.hpp"
#include "engine/ui/RegisterTypes.hpp"

namespace engine {

void ui::RegisterText() {
    TypeRegistry::Register<Text>("Text")
        .Base<Graphic>()
        .Field("text", &Text::text)
        .Field("font", &Text::font)
        .Field("fontSize", &Text::fontSize)
        .Field("fontStyle", &Text::fontStyle)
        .Field("alignment", &Text::alignment)
        .Field("horizontalOverflow", &Text::horizontalOverflow)
        .Field("verticalOverflow", &Text::verticalOverflow)
        .Field("lineSpacing", &Text::lineSpacing)
        .Field("supportRichText", &Text::supportRichText);
}

// The reference is to a member that a later parse overwrites. Changes are noticed only here, so
// call this before reading RunsVersion.
const std::vector<TextRun>& Text::Runs() const {
    // Version 0 means never parsed. Alignment, overflow and line spacing are not compared, since
    // they do not affect the runs.
    if (runsVersion_ == 0 || parsedText_ != text || parsedSize_ != fontSize ||
        parsedStyle_ != fontStyle || parsedRich_ != supportRichText) {
        parsedText_ = text;
        parsedSize_ = fontSize;
        parsedStyle_ = fontStyle;
        parsedRich_ = supportRichText;
        TextStyle base;
        base.bold = fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldAndItalic;
        base.italic = fontStyle == FontStyle::Italic || fontStyle == FontStyle::BoldAndItalic;
        base.size = static_cast<float>(fontSize);
        ParseRichText(text, base, supportRichText, runs_);
        ++runsVersion_;
    }
    return runs_;
}

} // namespace engine
