/*
 * Parses CSV text into keys, language codes and a flat array of cells, and answers lookups on
 * them. Parse strips the byte-order mark and runs a TableReader, which first lists the bytes that
 * are not UTF-8, then feeds libcsv; OnField gathers cells into `row`, and OnRow has EndRow check
 * it and either add it to the table or report a Problem. The first row goes to ReadHeader instead,
 * and without a good one no later row is kept. Problems collect in the table itself, so a caller
 * gets both.
 */
#include "engine/localization/LocalizationTable.hpp"

#include <csv.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace engine {
namespace {

constexpr size_t None = std::string_view::npos;
// A damaged file (or one that is not a table at all) would list every byte.
constexpr size_t MaxProblems = 50;

bool SameCode(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// NOTE: spaces are part of a cell (RFC 4180); libcsv trims them unless told otherwise.
int NoSpace(unsigned char) {
    return 0;
}

} // namespace

// Feeds the text to libcsv one byte at a time, so every cell it hands back has a known place.
struct TableReader {
    struct Cell {
        std::string value;
        size_t start;
    };

    TableReader(LocalizationTable& t, std::string_view s) : table(t), text(s) {}

    LocalizationTable& table;
    std::string_view text;
    size_t offset = 0;        // of the byte being fed
    size_t fieldStart = None; // of the cell being read
    bool rowStart = true;     // nothing of the current row read yet
    bool header = true;       // the next row is the first one
    bool headerOk = false;
    std::vector<Cell> row;
    std::vector<size_t> badBytes; // invalid UTF-8, in file order
    size_t nextBad = 0;

    void Problem(size_t at, std::string message) {
        // With 50 listed, the next one is stored as the closing message, which makes 51;
        // everything after that is dropped.
        if (table.problems_.size() > MaxProblems) {
            return;
        }
        if (table.problems_.size() == MaxProblems) {
            message = "more problems follow; fix these first";
        }
        auto [line, column] = Position(at);
        table.problems_.push_back({line, column, std::move(message)});
    }

    // Lines end at LF, CRLF or a lone CR; columns count characters, not bytes.
    std::pair<int, int> Position(size_t at) const {
        int line = 1, column = 1;
        for (size_t i = 0; i < at && i < text.size(); ++i) {
            unsigned char b = static_cast<unsigned char>(text[i]);
            if (b == '\n' || (b == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
                ++line;
                column = 1;
            } else if (b != '\r' && (b & 0xC0) != 0x80) {
                ++column;
            }
        }
        return {line, column};
    }

    void FindBadBytes() {
        int32_t i = 0;
        const auto* s = reinterpret_cast<const uint8_t*>(text.data());
        const auto n = static_cast<int32_t>(text.size());
        while (i < n) {
            int32_t at = i;
            UChar32 c;
            // U8_NEXT moves i past the damaged sequence and makes c negative, so the place must be
            // kept in `at`.
            U8_NEXT(s, i, n, c);
            if (c < 0) {
                badBytes.push_back(static_cast<size_t>(at));
                char hex[8];
                std::snprintf(hex, sizeof hex, "0x%02X", s[at]);
                Problem(static_cast<size_t>(at),
                        std::string("not UTF-8 (byte ") + hex + "); save the table as UTF-8");
            }
        }
    }

    static void OnField(void* s, size_t length, void* self) {
        auto& r = *static_cast<TableReader*>(self);
        r.row.push_back({std::string(s ? static_cast<const char*>(s) : "", length), r.fieldStart});
        r.fieldStart = None;
    }

    static void OnRow(int, void* self) {
        auto& r = *static_cast<TableReader*>(self);
        r.EndRow();
        r.row.clear();
        r.rowStart = true;
    }

    // True when the row holds a byte that is not UTF-8 (already reported).
    bool RowHasBadBytes() {
        bool bad = false;
        // nextBad only moves forward: with bad bytes at 12 and 40, a row over 10 to 30 takes 12
        // and leaves 40 for a later row.
        while (nextBad < badBytes.size() && badBytes[nextBad] <= offset) {
            bad = bad || badBytes[nextBad] >= row.front().start;
            ++nextBad;
        }
        return bad;
    }

    void EndRow() {
        if (row.empty()) {
            return;
        }
        // Done before any return below, header row included, so that nextBad keeps pace with the
        // rows.
        bool bad = RowHasBadBytes();
        if (header) {
            header = false;
            headerOk = !bad && ReadHeader();
            return;
        }
        if (!headerOk || bad) {
            return;
        }
        bool blank =
            std::all_of(row.begin(), row.end(), [](const Cell& c) { return c.value.empty(); });
        if (blank) {
            return;
        }
        const size_t languages = table.languages_.size();
        // With key,EN,PL a row hi,Hello, you,Hej has four cells where three fit; the problem is
        // placed at the fourth and speaks of 3 texts.
        if (row.size() > languages + 1) {
            Problem(row[languages + 1].start,
                    std::to_string(row.size() - 1) + " texts, but the first row names " +
                        std::to_string(languages) +
                        " languages (is a text with a comma not quoted?)");
            return;
        }
        const std::string& key = row[0].value;
        if (key.empty()) {
            Problem(row[0].start, "texts without a key");
            return;
        }
        if (auto it = table.index_.find(key); it != table.index_.end()) {
            Problem(row[0].start, "the key \"" + key + "\" again; it is first on line " +
                                      std::to_string(table.lines_[it->second]));
            return;
        }
        // keys_.size() before the push is the new row's number; index_, keys_, lines_ and cells_
        // must gain the row together.
        table.index_.emplace(key, static_cast<int>(table.keys_.size()));
        table.keys_.push_back(key);
        table.lines_.push_back(Position(row[0].start).first);
        // A short row is filled up with empty cells, since Cell finds a text at row * languages +
        // language: with 2 languages row 3 starts at 6.
        for (size_t l = 0; l < languages; ++l) {
            table.cells_.push_back(l + 1 < row.size() ? std::move(row[l + 1].value) : "");
        }
    }

    bool ReadHeader() {
        if (row.size() < 2) {
            Problem(row[0].start, "the first row names no languages (key,EN,PL,...)");
            return false;
        }
        for (size_t i = 1; i < row.size(); ++i) {
            const std::string& code = row[i].value;
            if (code.empty()) {
                Problem(row[i].start, "the first row needs a language code here");
                return false;
            }
            // Looks among the codes taken so far and ignores case, so EN followed by en is
            // refused.
            if (table.LanguageIndex(code) >= 0) {
                Problem(row[i].start, "the language " + code + " again");
                return false;
            }
            table.languages_.push_back(code);
        }
        return true;
    }

    void Read() {
        FindBadBytes();
        csv_parser p;
        // Strict mode turns a stray quote into an error, and CSV_STRICT_FINI does so for a quote
        // still open at the end.
        if (csv_init(&p, CSV_STRICT | CSV_STRICT_FINI) != 0) {
            Problem(0, "out of memory");
            return;
        }
        csv_set_space_func(&p, NoSpace);
        for (offset = 0; offset < text.size(); ++offset) {
            unsigned char b = static_cast<unsigned char>(text[offset]);
            // Set before csv_parse, whose callbacks read fieldStart. Line ends between rows open
            // no cell, such as the LF after a CR that already ended the row.
            if (fieldStart == None && !(rowStart && (b == '\r' || b == '\n'))) {
                fieldStart = offset;
                rowStart = false;
            }
            if (csv_parse(&p, &b, 1, OnField, OnRow, this) != 1) {
                Problem(offset, p.quoted ? "a quote ends this text, but more follows it (write a "
                                           "quote inside a quoted text as two)"
                                         : "a quote inside a text that does not start with one "
                                           "(quote the whole text and write the quote as two)");
                csv_free(&p);
                return;
            }
        }
        offset = text.size();
        // Noted before csv_fini, which hands over a last row without a line end and so may run
        // OnField, which resets fieldStart.
        const size_t start = fieldStart;
        if (csv_fini(&p, OnField, OnRow, this) != 0) {
            Problem(start, "the quote that opens this text is never closed");
        }
        csv_free(&p);
    }
};

LocalizationTable LocalizationTable::Parse(std::string_view text, std::string origin) {
    LocalizationTable table;
    table.origin_ = std::move(origin);
    // NOTE: spreadsheet programs start a UTF-8 file with a byte-order mark.
    constexpr std::string_view Bom = "\xEF\xBB\xBF";
    if (text.starts_with(Bom)) {
        // Left in, the mark would count as column 1 and, before an opening quote, make that quote
        // an error.
        text.remove_prefix(Bom.size());
    }
    TableReader reader(table, text);
    reader.Read();
    // header is still true only when no row was finished; a problem already listed explains that
    // better.
    if (reader.header && table.problems_.empty()) {
        table.problems_.push_back({1, 1, "the table is empty"});
    }
    return table;
}

int LocalizationTable::LanguageIndex(std::string_view code) const {
    for (size_t i = 0; i < languages_.size(); ++i) {
        if (SameCode(languages_[i], code)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool LocalizationTable::HasTexts(int language) const {
    // LanguageIndex's -1 is accepted, so callers can pass its result straight in.
    if (language < 0 || static_cast<size_t>(language) >= languages_.size()) {
        return false;
    }
    for (size_t row = 0; row < keys_.size(); ++row) {
        if (!Cell(row, static_cast<size_t>(language)).empty()) {
            return true;
        }
    }
    return false;
}

int LocalizationTable::Find(std::string_view key) const {
    auto it = index_.find(key);
    return it == index_.end() ? -1 : it->second;
}

std::string LocalizationTable::Describe(const TableProblem& problem) const {
    return origin_ + ":" + std::to_string(problem.line) + ":" + std::to_string(problem.column) +
           ": " + problem.message;
}

} // namespace engine
