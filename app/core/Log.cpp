/*
 * Turns a message into a finished line and hands it to the platform log at one of three levels.
 * Write, Warning and Error check isLogEnadle and pass through TextProcessing, which also feeds the
 * optional log file and the in-memory console text. The switches, buffers and counter are static
 * fields without locking, so calls belong on one thread. The desktop log folder is derived from
 * the root's world, so lines saved before that root exists wait in textFromFile.
 */
#include "app/core/Log.hpp"

#include "app/core/MainContextView.hpp"

#include "engine/assets/Assets.hpp"
#include "engine/base/PlatformLog.hpp"
#include "engine/scene/World.hpp"

#include <cxxabi.h>
#include <execinfo.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace app {
namespace {

// Byte length of the first `count` UTF-8 characters, so a cut never splits a character.
std::size_t PrefixBytes(std::string_view text, std::size_t count) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character, so only lead bytes count. For "aéb" and
        // count 2 the lead bytes sit at 0, 1 and 3, and the result is 3: both bytes of é are kept.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (chars == count) {
                return i;
            }
            ++chars;
        }
    }
    return text.size();
}

// Puts the text between an opening and a closing tag; "size=14" gives "<size=14>text</size>", as
// the closing tag takes the name alone.
std::string Wrap(std::string text, std::string_view tag) {
    std::string_view name = tag;
    std::string_view value;
    bool hasValue = false;
    if (auto eq = tag.find('='); eq != std::string_view::npos) {
        name = tag.substr(0, eq);
        value = tag.substr(eq + 1);
        // Drops anything from a second '=' on: "a=b=c" has the value "b".
        value = value.substr(0, value.find('='));
        hasValue = true;
    }
    std::string out;
    // The 5 covers the brackets and the slash; the name twice plus "=value" fits in two tag
    // lengths.
    out.reserve(text.size() + 2 * tag.size() + 5);
    out.append("<").append(name);
    if (hasValue) {
        out.append("=").append(value);
    }
    out.append(">").append(text).append("</").append(name).append(">");
    return out;
}

// "lib.so(_ZN3app3Log5ErrorESt17basic_string_viewIcSt11char_traitsIcEE+0x2c) [0x7f..]" with the
// mangled name replaced by its readable form.
std::string Demangled(const char* symbol) {
    std::string_view s = symbol;
    auto open = s.find('(');
    auto plus = s.find('+', open == std::string_view::npos ? 0 : open);
    // A frame without a symbol name, such as "lib.so(+0x2c)", has '+' right after the bracket and
    // is returned as it came.
    if (open == std::string_view::npos || plus == std::string_view::npos || plus == open + 1) {
        return std::string(s);
    }
    std::string mangled(s.substr(open + 1, plus - open - 1));
    int status = 0;
    // The demangler returns a malloc'd buffer, hence free as the deleter. A name it can't read,
    // such as a plain C function, sets a nonzero status and the frame stays unchanged.
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), &std::free);
    if (status != 0 || !name) {
        return std::string(s);
    }
    return std::string(s.substr(0, open + 1)) + name.get() + std::string(s.substr(plus));
}

} // namespace

void Log::Write(std::string_view textIn, std::initializer_list<std::string_view> tags) {
    Write(textIn, Tags(tags.begin(), tags.size()));
}

void Log::Write(std::string_view textIn, Tags tags) {
    if (!isLogEnadle) {
        return;
    }
    engine::PlatformLog::Info(TextProcessing(textIn, tags));
}

void Log::Warning(std::string_view text) {
    if (!isLogEnadle) {
        return;
    }
    engine::PlatformLog::Warn(TextProcessing(text, {}));
}

void Log::Error(std::string_view text) {
    if (!isLogEnadle) {
        return;
    }
    // The stack is added after processing, so it is neither trimmed nor copied to the file or the
    // console text.
    engine::PlatformLog::Error(TextProcessing(text, {}) + " Stack:" + StackText());
}

// The order of steps matters: the file receives the full text, the console the trimmed text
// without tags, and tags go on last so that trimming can't cut off a closing tag.
std::string Log::TextProcessing(std::string_view textIn, Tags tags) {
    if (!isLogEnadle) {
        return {};
    }
    if (isSaveToFileEnable) {
        SaveLog(textIn, "LOG.txt");
    }
    std::string text(textIn);
    if (isTrimEnable) {
        text.resize(PrefixBytes(text, MaxTextLength));
    }
    if (isSaveToLogConsoleEnable) {
        ++consoleLogMessageCount;
        // With the initial values of 10, the first message replaces the text and sets the count to
        // 0, the next ten are appended, and the twelfth starts afresh. The text thus holds at most
        // eleven messages.
        if (consoleLogMessageCount > maxConsoleLogMessage) {
            textFromLogConsole = text;
            consoleLogMessageCount = 0;
        } else {
            textFromLogConsole.append("\n").append(text);
        }
    }
    // The first tag ends up innermost: "b" then "size=14" gives "<size=14><b>text</b></size>".
    for (std::string_view tag : tags) {
        text = Wrap(std::move(text), tag);
    }
    return text;
}

void Log::SaveLog(std::string_view text, std::string_view filename) {
    // The buffer grows before the path is known, and the file is rewritten whole from it. A line
    // that had no path yet therefore reaches the disk with a later save. The buffer is shared by
    // all file names.
    textFromFile.append("\n").append(text);
    std::filesystem::path path = pathForDocumentsFile(filename);
    if (path.empty()) {
        return;
    }
    std::error_code ec;
    // The error_code form reports a failure through ec instead of throwing; an existing folder is
    // no error.
    std::filesystem::create_directories(path.parent_path(), ec);
    // NOTE: logging never fails its caller; a file that cannot be written is simply skipped.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << textFromFile;
}

std::string Log::ApplicationDataPath() {
    if (!MainContextView::instance) {
        return {};
    }
    return MainContextView::instance->GetWorld().GetService<engine::Assets>().Root().string();
}

std::string Log::pathForDocumentsFile(std::string_view filename) {
    if (isMobilePlatform) {
        return MainContextView::APPLICATION_PERSISTENTDATAPATH + "/" + std::string(filename);
    }
    const std::string dataPath = ApplicationDataPath();
    if (dataPath.empty()) {
        return {};
    }
    // Swaps the last path component for "logs": "/opt/game/assets" with "LOG.txt" becomes
    // "/opt/game/logs/LOG.txt".
    std::string_view data = dataPath;
    std::string folder(
        data.substr(0, data.rfind('/') == std::string_view::npos ? 0 : data.rfind('/')));
    folder += "/logs";
    return (std::filesystem::path(folder) / filename).string();
}

std::string Log::StackText() {
    std::array<void*, 48> frames{};
    int count = backtrace(frames.data(), static_cast<int>(frames.size()));
    // The strings live in the same malloc'd block as the pointer array, so one free releases
    // everything; freeing them singly would corrupt the heap.
    std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames.data(), count),
                                                         &std::free);
    std::string text;
    if (!symbols) {
        return text;
    }
    // NOTE: frame 0 is this function; callers want the stack from where they asked for it.
    for (int i = 1; i < count; ++i) {
        text.append("\n  ").append(Demangled(symbols.get()[i]));
    }
    return text;
}

} // namespace app
