/*
 * Parses CSV text into a LocalizationTable and checks the cells, the problems it lists and their
 * places. Two lists of cases carry most of it: sound files, which must read back without a
 * problem, and faulty ones, which must name the fault by line and column and still keep the good
 * rows. The other tests cover languages without texts, the limit on the number of problems, and
 * random input.
 */
#include "engine/localization/LocalizationTable.hpp"

#include <gtest/gtest.h>

#include <random>

#include <string>
#include <vector>

namespace {

using engine::LocalizationTable;

std::string CellOf(const LocalizationTable& t, std::string_view key, std::string_view code) {
    int row = t.Find(key);
    int language = t.LanguageIndex(code);
    if (row < 0 || language < 0) {
        return "<none>";
    }
    return t.Cell(static_cast<size_t>(row), static_cast<size_t>(language));
}

struct ReadCase {
    const char* name;
    std::string csv;
    const char* key;
    const char* code;
    const char* expected;
};

// What a spreadsheet program writes reads back as the translator typed it.
const std::vector<ReadCase> reads = {
    {"plain", "key,EN,PL\nhello,Hello,Cześć\n", "hello", "PL", "Cześć"},
    {"quoted comma", "key,EN,PL\nlist,\"one, two\",\"jeden, dwa\"\n", "list", "EN", "one, two"},
    {"doubled quotes", "key,EN\nsay,\"She said \"\"hi\"\"\"\n", "say", "EN", "She said \"hi\""},
    {"cell over two lines", "key,EN\nlines,\"first\nsecond\"\n", "lines", "EN", "first\nsecond"},
    {"byte-order mark", "\xEF\xBB\xBFkey,EN\nhello,Hello\n", "hello", "EN", "Hello"},
    {"CRLF line ends", "key,EN,PL\r\nhello,Hello,Cześć\r\nbye,Bye,Pa\r\n", "bye", "PL", "Pa"},
    {"no line end at the end", "key,EN\nhello,Hello", "hello", "EN", "Hello"},
    {"spaces belong to the text", "key,EN\npad, Hi there \n", "pad", "EN", " Hi there "},
    {"blank lines between rows", "key,EN\n\nhello,Hello\n\n\nbye,Bye\n", "bye", "EN", "Bye"},
    {"a short row leaves the rest empty", "key,EN,PL\nhello,Hello\n", "hello", "PL", ""},
    {"language codes in any case", "key,en,Pl\nhello,Hello,Cześć\n", "hello", "PL", "Cześć"},
    {"an empty quoted text", "key,EN,PL\nhello,\"\",Cześć\n", "hello", "EN", ""},
};

TEST(LocalizationTable, ReadsWhatASpreadsheetWritesAsTyped) {
    for (const ReadCase& c : reads) {
        SCOPED_TRACE(c.name);
        LocalizationTable t = LocalizationTable::Parse(c.csv, "t.csv");
        // The message is built on failure alone, so front() is not called on an empty list.
        EXPECT_TRUE(t.Problems().empty()) << t.Describe(t.Problems().front());
        EXPECT_EQ(CellOf(t, c.key, c.code), c.expected);
    }
}

struct ProblemCase {
    const char* name;
    std::string csv;
    // Both count from 1, and the column counts characters. In the "columns count characters" case
    // the space after the closing quote is character 17 of its line, though it is byte 26.
    int line, column;
    const char* says;              // part of the message
    std::vector<const char*> kept; // keys read all the same
};

// The place is where the fault begins: an unclosed quote is reported where it opens, a surplus
// text where the first surplus cell starts. A row with too many cells or invalid UTF-8 costs that
// row alone, so "later" is kept, but after a stray quote the reading stops and "later" is lost. Of
// two rows with the same key the first stays.
const std::vector<ProblemCase> problems = {
    {"quote left open", "key,EN\nok,Fine\nbad,\"never closed\n", 3, 5, "never closed", {"ok"}},
    {"quote inside an unquoted text",
     "key,EN\nbad,say \"hi\"\nlater,Later\n",
     2,
     9,
     "does not start with one",
     {}},
    {"text after a closing quote",
     "key,EN\nok,Fine\nbad,\"hi\" there\n",
     3,
     9,
     "more follows it",
     {"ok"}},
    {"a row with more cells than languages",
     "key,EN,PL\nok,A,B\nbad,A,B,C\nlater,A,B\n",
     3,
     9,
     "3 texts, but the first row names 2 languages",
     {"ok", "later"}},
    {"a duplicate key",
     "key,EN\nhello,Hello\nbye,Bye\nhello,Again\n",
     4,
     1,
     "\"hello\" again; it is first on line 2",
     {"hello", "bye"}},
    {"invalid UTF-8",
     "key,EN,PL\nok,A,B\nbad,A,Za\xBF\xF3\xB3\xE6\nlater,A,B\n",
     3,
     9,
     "not UTF-8 (byte 0xBF)",
     {"ok", "later"}},
    {"columns count characters", "key,EN,PL\nżółw,Żółw,\"Żółw\" x\n", 2, 17, "more follows it", {}},
    {"texts without a key", "key,EN\n,Orphan\nok,Fine\n", 2, 1, "without a key", {"ok"}},
    {"a row of only a key name", "key\nhello,Hello\n", 1, 1, "names no languages", {}},
    {"a language twice", "key,EN,PL,en\nhello,A,B,C\n", 1, 11, "the language en again", {}},
    {"nothing at all", "", 1, 1, "empty", {}},
    {"position after CRLF ends",
     "key,EN\r\nok,Fine\r\nbad,\"x\"y\r\n",
     3,
     8,
     "more follows it",
     {"ok"}},
};

TEST(LocalizationTable, ProblemsAreNamedWithTheirPlaceAndTheRestIsKept) {
    for (const ProblemCase& c : problems) {
        SCOPED_TRACE(c.name);
        LocalizationTable t = LocalizationTable::Parse(c.csv, "texts.csv");
        // Without a problem front() would be undefined, so the case fails here and the loop goes
        // on to the next one.
        if (t.Problems().empty()) {
            ADD_FAILURE() << "no problem found";
            continue;
        }
        const engine::TableProblem& p = t.Problems().front();
        EXPECT_EQ(p.line, c.line) << t.Describe(p);
        EXPECT_EQ(p.column, c.column) << t.Describe(p);
        EXPECT_NE(p.message.find(c.says), std::string::npos) << t.Describe(p);
        // rfind with position 0 can match at the very start only, so this asks whether the text
        // begins with, say, "texts.csv:3:5: ".
        EXPECT_EQ(t.Describe(p).rfind("texts.csv:" + std::to_string(c.line) + ":" +
                                          std::to_string(c.column) + ": ",
                                      0),
                  0u);
        // The size and the lookups together prove that the table holds these keys and no others.
        EXPECT_EQ(t.Size(), c.kept.size());
        for (const char* key : c.kept) {
            EXPECT_GE(t.Find(key), 0) << key;
        }
        EXPECT_EQ(t.Find("bad"), -1) << "a row with a problem is left out";
    }
}

TEST(LocalizationTable, ALanguageWithoutTextsHasNone) {
    // PL has a text in one row of two, which is enough; the SK cells are empty in both.
    LocalizationTable t = LocalizationTable::Parse("key,EN,PL,SK\na,A,,\nb,B,Bé,\n", "t.csv");
    EXPECT_TRUE(t.HasTexts(t.LanguageIndex("EN")));
    EXPECT_TRUE(t.HasTexts(t.LanguageIndex("PL")));
    EXPECT_FALSE(t.HasTexts(t.LanguageIndex("SK")));
    // IT is not in the first row, so HasTexts is given the index for "not found" and must answer
    // false.
    EXPECT_FALSE(t.HasTexts(t.LanguageIndex("IT")));
    EXPECT_EQ(t.Line(static_cast<size_t>(t.Find("b"))), 3);
}

TEST(LocalizationTable, ABinaryFileListsAFewProblemsNotEveryByte) {
    std::string junk = "key,EN\n";
    // 5000 bytes that are never valid in UTF-8: the list of problems must stay short however many
    // there are.
    junk.append(5000, '\xFF');
    LocalizationTable t = LocalizationTable::Parse(junk, "t.csv");
    EXPECT_LE(t.Problems().size(), 51u);
    EXPECT_EQ(t.Size(), 0u);
}

// Seeded garbage of the characters that matter to a CSV reader, and of any byte.
TEST(LocalizationTable, AnyBytesReadWithoutHarm) {
    // A fixed seed, so a failing round fails again on the next run.
    std::mt19937 random(17);
    // Holds whole and broken multi-byte characters alike, since the bytes are drawn one by one.
    const std::string alphabet = "key,EN\"\r\n ab\xC5\xBC\xEF\xBB\xBF\xFF";
    // Odd rounds start with a sound header, so that the garbage lands in the rows; every third
    // round draws from all 256 byte values, the others from the alphabet.
    for (int round = 0; round < 3000; ++round) {
        std::string text = round % 2 ? "key,EN,PL\n" : "";
        const int length = static_cast<int>(random() % 64);
        for (int i = 0; i < length; ++i) {
            text.push_back(round % 3 ? alphabet[random() % alphabet.size()]
                                     : static_cast<char>(random() % 256));
        }
        LocalizationTable t = LocalizationTable::Parse(text, "t.csv");
        EXPECT_LE(t.Problems().size(), 51u);
        for (size_t row = 0; row < t.Size(); ++row) {
            // Holds only if no key occurs twice, as a second one would be found at the row of the
            // first.
            EXPECT_EQ(t.Find(t.Key(row)), static_cast<int>(row));
            for (size_t l = 0; l < t.Languages().size(); ++l) {
                (void)t.Cell(row, l).size();
            }
        }
    }
}

} // namespace
