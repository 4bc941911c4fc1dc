/*
 * Serves texts by key from a parsed table in one current language. Each way to a new table or
 * language ends in Prepare, which rebuilds the per-row lists that Text then indexes by the table's
 * row numbers, so table_ and those lists must change together. LoadTable goes through SetTable to
 * TakeStartLanguage, which chooses among the remembered, desktop and English codes; SetLanguage
 * prepares first and only then saves and broadcasts.
 */
#include "engine/localization/Localization.hpp"

#include "engine/assets/Assets.hpp"
#include "engine/base/PlatformLog.hpp"
#include "engine/localization/CaseMapping.hpp"
#include "engine/localization/DesktopLocale.hpp"
#include "engine/settings/StoredSettings.hpp"
#include "engine/ui/Text.hpp"

#include <system_error>

namespace engine {
namespace {

const std::string Empty;

std::string WithLineBreaks(const std::string& text) {
    constexpr std::string_view Break = "<br>";
    std::string out;
    out.reserve(text.size());
    size_t from = 0;
    // "a<br>b" finds the mark at 1, copies "a", adds a line feed and goes on from 5; the append
    // after the loop brings "b". Only this exact lower-case spelling is replaced.
    for (size_t at = text.find(Break); at != std::string::npos; at = text.find(Break, from)) {
        out.append(text, from, at - from);
        out.push_back('\n');
        from = at + Break.size();
    }
    out.append(text, from);
    return out;
}

} // namespace

Localization::Localization(World& world) : world_(world) {
    Assets& assets = world_.GetService<Assets>();
    auto file = assets.ResolveResource(TablePath, {".csv"});
    if (!file) {
        PlatformLog::Error("localization: no table: " + file.ErrorText());
    } else if (Status loaded = LoadTable(file.Value()); !loaded) {
        PlatformLog::Error("localization: " + loaded.ErrorText());
    }
    // A load that failed early never reached SetTable, so the language and the lists are set up
    // here too.
    TakeStartLanguage();
}

Status Localization::LoadTable(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        return Error{"no table file " + file.string()};
    }
    if (std::filesystem::file_size(file, ec) > MaxTableBytes || ec) {
        return Error{file.string() + " is too large for a table"};
    }
    auto text = ReadTextFile(file);
    if (!text) {
        return Error{text.ErrorText()};
    }
    LocalizationTable table = LocalizationTable::Parse(text.Value(), file.string());
    for (const TableProblem& problem : table.Problems()) {
        PlatformLog::Error("localization: " + table.Describe(problem));
    }
    // Asked before the move, which leaves nothing to rely on in `table`.
    bool empty = table.Languages().empty();
    SetTable(std::move(table));
    if (empty) {
        return Error{"nothing could be read of " + file.string()};
    }
    return Status::Success();
}

void Localization::SetTable(LocalizationTable table) {
    table_ = std::move(table);
    TakeStartLanguage();
}

void Localization::TakeStartLanguage() {
    std::vector<std::string> wanted;
    StoredSettings& settings = world_.GetService<StoredSettings>();
    if (settings.HasKey(LanguageSetting)) {
        wanted.push_back(settings.GetString(LanguageSetting));
    }
    if (const DesktopLocale* desktop = world_.FindService<DesktopLocale>()) {
        wanted.insert(wanted.end(), desktop->Languages().begin(), desktop->Languages().end());
    }
    wanted.emplace_back(English);
    // A remembered code that this table has no texts for is passed over without an error; the
    // setting itself stays as it was.
    for (const std::string& code : wanted) {
        if (HasTexts(code)) {
            Prepare(table_.LanguageIndex(code));
            return;
        }
    }
    current_ = English;
    Prepare(-1);
}

bool Localization::HasTexts(std::string_view code) const {
    return table_.HasTexts(table_.LanguageIndex(code));
}

void Localization::Prepare(int language) {
    if (language >= 0) {
        current_ = table_.Languages()[static_cast<size_t>(language)];
    }
    // One entry per row even when language is -1, so Text can index any row Find returns without a
    // check.
    shown_.assign(table_.Size(), std::string());
    for (size_t row = 0; language >= 0 && row < table_.Size(); ++row) {
        shown_[row] = WithLineBreaks(table_.Cell(row, static_cast<size_t>(language)));
    }
    upper_.assign(table_.Size(), std::string());
    upperReady_.assign(table_.Size(), 0);
}

const std::string& Localization::Text(std::string_view key, bool uppercase) {
    int row = table_.Find(key);
    if (row < 0) {
        return Empty;
    }
    auto r = static_cast<size_t>(row);
    if (!uppercase) {
        return shown_[r];
    }
    // A flag, not an empty string, marks what is done: the capitals of an empty text are empty too
    // and would be made again each time.
    if (!upperReady_[r]) {
        upper_[r] = ToUpper(shown_[r], current_);
        upperReady_[r] = 1;
    }
    return upper_[r];
}

Localization::Shown Localization::Show(engine::Text& text, std::string_view key, bool uppercase) {
    if (key.empty()) {
        return Shown::NoKey;
    }
    const std::string& shown = Text(key, uppercase);
    if (shown.empty() && table_.Languages().empty()) {
        return Shown::NoText;
    }
    if (text.GetText() != shown) {
        text.SetText(shown);
    }
    return shown.empty() ? Shown::NoText : Shown::Text;
}

bool Localization::SetLanguage(std::string_view code) {
    if (!HasTexts(code)) {
        PlatformLog::Warn("localization: no texts in the language \"" + std::string(code) +
                          "\"; staying in " + current_);
        return false;
    }
    Prepare(table_.LanguageIndex(code));
    StoredSettings& settings = world_.GetService<StoredSettings>();
    settings.SetString(LanguageSetting, current_);
    if (Status saved = settings.Save(); !saved) {
        PlatformLog::Warn("localization: the language " + current_ +
                          " is not remembered: " + saved.ErrorText());
    }
    // Sent last, so that receivers asking for their text already get the new language; a failed
    // save does not undo the switch.
    world_.BroadcastMessage(ChangedMessage);
    return true;
}

} // namespace engine
