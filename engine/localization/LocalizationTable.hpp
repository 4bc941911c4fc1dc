#pragma once
// The localization table as a translator keeps it: a UTF-8 CSV file (RFC 4180 quoting, with or
// without a byte-order mark, LF or CRLF line ends) that a spreadsheet program opens and saves.
// The first row names the languages after a first cell of its own:
//
//   key,EN,PL,SK,IT,CS
//   button.ok,OK,OK,OK,OK,OK
//   "intro.text","Hello, ""friend""",...
//
// Reading never fails as a whole: what is wrong is listed with its line and column (both from
// 1; columns count characters) and left out, and the rest is kept. A row with a problem is left
// out whole; after a quoting error nothing further can be read.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

struct TableProblem {
    int line = 0;
    int column = 0;
    std::string message;
};

class LocalizationTable {
  public:
    LocalizationTable() = default;

    // `origin` names the file in Describe's lines.
    static LocalizationTable Parse(std::string_view text, std::string origin);

    // Language codes as the first row spells them.
    const std::vector<std::string>& Languages() const { return languages_; }
    // The column of a language code, in any letter case; -1 when the table has none.
    int LanguageIndex(std::string_view code) const;
    // True when the language has at least one text.
    bool HasTexts(int language) const;

    size_t Size() const { return keys_.size(); }
    // The row of a key; -1 when there is none.
    int Find(std::string_view key) const;
    const std::string& Key(size_t row) const { return keys_[row]; }
    // The text of a row in a language; empty when the row gave none.
    const std::string& Cell(size_t row, size_t language) const {
        return cells_[row * languages_.size() + language];
    }
    // The file line a row starts on.
    int Line(size_t row) const { return lines_[row]; }

    const std::string& Origin() const { return origin_; }
    const std::vector<TableProblem>& Problems() const { return problems_; }
    // "<origin>:<line>:<column>: <message>"
    std::string Describe(const TableProblem& problem) const;

  private:
    friend struct TableReader;
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    std::string origin_;
    std::vector<std::string> languages_;
    std::vector<std::string> keys_;
    std::vector<std::string> cells_; // row-major, one per language
    std::vector<int> lines_;
    std::unordered_map<std::string, int, KeyHash, std::equal_to<>> index_;
    std::vector<TableProblem> problems_;
};

} // namespace engine
