// Without libFuzzer: runs a harness once over every file of the folders (or files) given, so
// the ordinary tests replay each corpus and an input that once crashed stays fixed. With
// --mutate N it then runs N inputs made from the corpus by seeded random changes (bytes flipped,
// set, inserted, removed or repeated, dictionary tokens put in, two inputs spliced): no coverage
// guidance, but no build of its own either, and the same inputs on every run. An input that
// brings the program down is written to $TMPDIR/<program>-crash first.
//
//   fuzz_<name> [--mutate N] [--seed S] [--dict FILE] PATH...
#include "fuzz/FuzzInput.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Applies to mutated inputs only; files given on the command line are replayed at their full
// length.
constexpr size_t MaxLength = 64 * 1024;

// What the crash handler writes: set before each mutated input runs.
const Bytes* current = nullptr;
// Filled in main before the handlers are installed; while it is empty nothing is written.
char crashFile[4096] = {};

// Runs inside a signal handler or the sanitizer's death callback, so it keeps to plain system
// calls and static storage and allocates nothing. Clearing `current` at the end makes a second
// call do nothing, should both routes fire for one crash.
void KeepCurrent() {
    if (!current || !crashFile[0]) {
        return;
    }
    int fd = open(crashFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        ssize_t ignored = write(fd, current->data(), current->size());
        (void)ignored;
        close(fd);
    }
    static const char said[] = "fuzz: the input that failed is in ";
    ssize_t ignored = write(2, said, sizeof said - 1);
    ignored = write(2, crashFile, std::strlen(crashFile));
    ignored = write(2, "\n", 1);
    (void)ignored;
    current = nullptr;
}

void OnCrash(int signal) {
    KeepCurrent();
    // With the default action back, raising the signal again ends the process with the original
    // signal instead of entering this handler once more.
    std::signal(signal, SIG_DFL);
    raise(signal);
}

// A file that cannot be opened gives empty bytes, which still run as an input.
Bytes ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The tokens of a libFuzzer dictionary: one quoted string a line, with \\, \" and \xHH.
std::vector<Bytes> ReadDictionary(const fs::path& file) {
    std::vector<Bytes> tokens;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // The token lies between the first and the last quote, so a name in front is ignored:
        // kw="ab" gives ab. A line with a single quote has close equal to open and is skipped.
        size_t open = line.find('"');
        size_t close = line.rfind('"');
        if (line.starts_with("#") || open == std::string::npos || close <= open) {
            continue;
        }
        Bytes token;
        for (size_t i = open + 1; i < close; ++i) {
            // For \x41 the index stops on x, the two digits become the byte 0x41, and i ends on
            // the last digit for the loop to step past. Any other escaped character stands for
            // itself.
            if (line[i] == '\\' && i + 1 < close) {
                ++i;
                if (line[i] == 'x' && i + 2 < close) {
                    token.push_back(static_cast<uint8_t>(
                        std::strtoul(line.substr(i + 1, 2).c_str(), nullptr, 16)));
                    i += 2;
                    continue;
                }
            }
            token.push_back(static_cast<uint8_t>(line[i]));
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

// All randomness comes from one mt19937, whose sequence the standard fixes, so the same seed,
// corpus order and dictionary give the same inputs. Adding, dropping or reordering a draw changes
// the inputs that follow.
class Mutator {
  public:
    Mutator(uint32_t seed, std::vector<Bytes> corpus, std::vector<Bytes> dictionary)
        : rng_(seed), corpus_(std::move(corpus)), dictionary_(std::move(dictionary)) {}

    Bytes Next() {
        // Needs at least one corpus entry; main returns early when there are no files. The entry
        // is copied, so the corpus stays as it was read.
        Bytes b = corpus_[Below(corpus_.size())];
        for (size_t changes = 1 + Below(4); changes > 0; --changes) {
            Change(b);
        }
        if (b.size() > MaxLength) {
            b.resize(MaxLength);
        }
        return b;
    }

  private:
    // A plain remainder is used because the standard distributions may differ between libraries.
    // Zero gives 0 without using up a draw.
    size_t Below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(rng_() % n); }

    void Change(Bytes& b) {
        // Ranges from 0 to the size inclusive, so insertions can also land at the very end or in
        // an empty input.
        const size_t at = Below(b.size() + 1);
        // Eight equal chances: two of them insert a dictionary token, and the last one, 7,
        // splices.
        switch (Below(8)) {
        case 0:
            if (!b.empty()) {
                b[Below(b.size())] ^= static_cast<uint8_t>(1u << Below(8));
            }
            break;
        case 1:
            if (!b.empty()) {
                b[Below(b.size())] = static_cast<uint8_t>(rng_());
            }
            break;
        case 2:
            b.insert(b.begin() + static_cast<ptrdiff_t>(at), static_cast<uint8_t>(rng_()));
            break;
        case 3:
            // Removes 0 to 63 bytes and never runs past the end: with 10 bytes and at = 7,
            // Below(4) allows at most the 3 that remain.
            b.erase(b.begin() + static_cast<ptrdiff_t>(at),
                    b.begin() + static_cast<ptrdiff_t>(
                                    at + Below(std::min<size_t>(b.size() - at + 1, 64))));
            break;
        case 4: {
            size_t length = Below(std::min<size_t>(b.size() - at + 1, 256));
            // The stretch is copied out first, because inserting into b can invalidate iterators
            // into it. One to eight further copies follow.
            Bytes part(b.begin() + static_cast<ptrdiff_t>(at),
                       b.begin() + static_cast<ptrdiff_t>(at + length));
            for (size_t times = 1 + Below(8); times > 0; --times) {
                b.insert(b.begin() + static_cast<ptrdiff_t>(at), part.begin(), part.end());
            }
            break;
        }
        case 5:
        case 6:
            if (!dictionary_.empty()) {
                const Bytes& token = dictionary_[Below(dictionary_.size())];
                b.insert(b.begin() + static_cast<ptrdiff_t>(at), token.begin(), token.end());
            }
            break;
        default: {
            // Keeps the first `at` bytes and appends the tail of a corpus entry, which may be the
            // one b started from.
            const Bytes& other = corpus_[Below(corpus_.size())];
            size_t from = Below(other.size() + 1);
            b.resize(at);
            b.insert(b.end(), other.begin() + static_cast<ptrdiff_t>(from), other.end());
            break;
        }
        }
    }

    std::mt19937 rng_;
    std::vector<Bytes> corpus_;
    std::vector<Bytes> dictionary_;
};

} // namespace

int main(int argc, char** argv) {
    long mutations = 0;
    uint32_t seed = 24;
    fs::path dictionary;
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option given last, without its value, falls through and is taken as a path.
        if (arg == "--mutate" && i + 1 < argc) {
            mutations = std::atol(argv[++i]);
        } else if (arg == "--seed" && i + 1 < argc) {
            seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (arg == "--dict" && i + 1 < argc) {
            dictionary = argv[++i];
        } else if (std::error_code ec; fs::is_directory(arg, ec)) {
            // Only files directly in the folder are taken; subfolders are not entered.
            for (const auto& e : fs::directory_iterator(arg, ec)) {
                if (e.is_regular_file(ec)) {
                    files.push_back(e.path());
                }
            }
        } else {
            files.emplace_back(arg);
        }
    }
    // Directory order is unspecified, and the mutator picks entries by index, so sorting is what
    // keeps runs repeatable.
    std::sort(files.begin(), files.end());
    std::vector<Bytes> corpus;
    for (const fs::path& f : files) {
        corpus.push_back(ReadAll(f));
        // No handler is installed yet: an input that crashes here already exists as a file.
        LLVMFuzzerTestOneInput(corpus.back().data(), corpus.back().size());
    }
    std::printf("replayed %zu inputs\n", files.size());
    if (files.empty()) {
        return 1;
    }
    if (mutations <= 0) {
        return 0;
    }

    const fs::path crash =
        fs::temp_directory_path() / (fs::path(argv[0]).filename().string() + "-crash");
    std::snprintf(crashFile, sizeof crashFile, "%s", crash.c_str());
    for (int s : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) {
        std::signal(s, OnCrash);
    }
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer can end the process without raising one of the signals above, so it needs its
    // own way to KeepCurrent.
    __sanitizer_set_death_callback(KeepCurrent);
#endif
    Mutator mutator(seed, std::move(corpus),
                    dictionary.empty() ? std::vector<Bytes>{} : ReadDictionary(dictionary));
    for (long i = 0; i < mutations; ++i) {
        Bytes input = mutator.Next();
        // Points at this round's local, so it is cleared again before the bytes go away.
        current = &input;
        LLVMFuzzerTestOneInput(input.data(), input.size());
        current = nullptr;
    }
    std::printf("ran %ld changed inputs (seed %u)\n", mutations, seed);
    return 0;
}
