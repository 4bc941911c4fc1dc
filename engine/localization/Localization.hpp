#pragma once
// The localization layer: texts by key in the current language, from the table in
// "Resources/Localization/texts.csv" (see LocalizationTable.hpp). Switching the language
// remembers it in the stored settings and sends "ChangedLanguage" by name to every active
// object, so that whatever shows a text can show it again. A world service:
// world.GetService<engine::Localization>().
//
// The start language is the one remembered, else the desktop's (DesktopLocale) when the table
// has texts for it, else English. A table that is missing or has problems is reported in the
// log with file, line and column; what could be read of it is used.
//
// Texts are kept ready for the current language ("<br>" already a line feed, capitals made on
// first use), so a lookup neither allocates nor copies.
#include "engine/base/Result.hpp"
#include "engine/localization/LocalizationTable.hpp"
#include "engine/scene/World.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Text;

class Localization : public Service {
  public:
    static constexpr std::string_view TablePath = "Localization/texts";
    static constexpr std::string_view LanguageSetting = "localization.language";
    static constexpr std::string_view ChangedMessage = "ChangedLanguage";
    static constexpr std::string_view English = "EN";
    static constexpr uintmax_t MaxTableBytes = 4u << 20;

    // Reads the shipped table and takes the start language.
    explicit Localization(World& world);

    // Another table (tests, tools); the start language is taken again, nothing is sent.
    void SetTable(LocalizationTable table);
    // Reads a table file; its problems are logged. Fails only when nothing could be read.
    Status LoadTable(const std::filesystem::path& file);
    const LocalizationTable& Table() const { return table_; }

    // The current language's code as the table spells it ("EN" when the table has none).
    const std::string& CurrentLanguage() const { return current_; }
    bool HasTexts(std::string_view code) const;

    // The text of `key` in the current language, in capitals when asked; empty when there is
    // none. Stays valid until the language or the table changes.
    const std::string& Text(std::string_view key, bool uppercase = false);

    // Shows `key` in `text` (a widget's text is set only when it changes): not at all for an
    // empty key; the empty text for a key without one, unless no table could be read at all, when
    // the text the widget had stays.
    enum class Shown { Text, NoKey, NoText };
    Shown Show(engine::Text& text, std::string_view key, bool uppercase);

    // Switches to `code`, remembers it and sends ChangedMessage; a language without texts is
    // refused (and logged). True when switched.
    bool SetLanguage(std::string_view code);

  private:
    void TakeStartLanguage();
    void Prepare(int language);

    World& world_;
    LocalizationTable table_;
    std::string current_{English};
    std::vector<std::string> shown_; // per row, in the current language
    std::vector<std::string> upper_;
    std::vector<uint8_t> upperReady_;
};

} // namespace engine
