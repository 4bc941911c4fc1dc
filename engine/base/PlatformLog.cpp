/*
 * Sends a log line to the attached LogCapture, the console logger and the file logger. Info, Warn
 * and Error go through Write, which hands the raw text to the capture first and then lets each
 * logger apply its level. Both loggers live in one Logger built on first use; SetConsole and
 * OpenFile change where lines go by adding or removing sinks. A capture registers itself in a
 * global pointer when constructed and clears that pointer when destroyed.
 */
#include "engine/base/PlatformLog.hpp"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "engine/base/LogMarkup.hpp"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>

namespace engine {
namespace {

std::atomic<LogCapture*> capture{nullptr};

// NOTE: the console and the files get different texts of a line (terminal colours, plain), so
// each has a logger of its own.
struct Logger {
    std::shared_ptr<spdlog::logger> logger; // the console
    std::shared_ptr<spdlog::logger> files;
    bool console = true;
    // Tested once, when the Logger is built; Write uses it to choose between the terminal and the
    // plain form of a marked-up line.
    bool terminal = isatty(STDERR_FILENO) == 1;
    // Held here as well as in the logger, so SetConsole can take the sink out and later put the
    // same one back.
    std::shared_ptr<spdlog::sinks::sink> consoleSink =
        std::make_shared<spdlog::sinks::stderr_color_sink_mt>();

    Logger() {
        logger = std::make_shared<spdlog::logger>("picturebook");
        files = std::make_shared<spdlog::logger>("picturebook-files");
        consoleSink->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
        if (console) {
            logger->sinks().push_back(consoleSink);
        }
        // Warnings and errors are flushed at once, while info lines may wait in a buffer.
        for (auto* l : {&logger, &files}) {
            (*l)->set_level(spdlog::level::info);
            (*l)->flush_on(spdlog::level::warn);
        }
    }
};

Logger& Get() {
    static Logger instance;
    return instance;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return spdlog::level::info;
    case LogLevel::Warning:
        return spdlog::level::warn;
    case LogLevel::Error:
        return spdlog::level::err;
    }
    return spdlog::level::info;
}

} // namespace

namespace PlatformLog {

void Write(LogLevel level, std::string_view text) {
    if (LogCapture* c = capture.load()) {
        c->Append(level, text);
    }
    Logger& l = Get();
    if (text.find('<') == std::string_view::npos) {
        // The text goes in as an argument of "{}", so braces inside it are not read as format
        // fields.
        l.logger->log(ToSpd(level), "{}", text);
        l.files->log(ToSpd(level), "{}", text);
        return;
    }
    std::string plain = LogMarkup::Strip(text);
    l.logger->log(ToSpd(level), "{}", l.terminal ? LogMarkup::ToTerminal(text) : plain);
    l.files->log(ToSpd(level), "{}", plain);
}

void SetLevel(LogLevel lowest) {
    for (auto* l : {&Get().logger, &Get().files}) {
        (*l)->set_level(ToSpd(lowest));
    }
}

void Info(std::string_view text) {
    Write(LogLevel::Info, text);
}
void Warn(std::string_view text) {
    Write(LogLevel::Warning, text);
}
void Error(std::string_view text) {
    Write(LogLevel::Error, text);
}

void SetConsole(bool on) {
    Logger& l = Get();
    // Without this check a second SetConsole(true) would add the sink again and print each line
    // twice.
    if (on == l.console) {
        return;
    }
    auto& sinks = l.logger->sinks();
    if (on) {
        sinks.push_back(l.consoleSink);
    } else {
        std::erase(sinks, l.consoleSink);
    }
    l.console = on;
}

bool OpenFile(const std::string& folder) {
    try {
        std::filesystem::create_directories(folder);
        // The final true rotates on opening; reaching 4 MiB during a run rotates as well. The
        // constructor throws when the file cannot be opened, so the file logger then keeps the
        // sinks it had.
        auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
            folder + "/picturebook.log", 4 * 1024 * 1024, 3, true);
        sink->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
        Get().files->sinks().push_back(sink);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace PlatformLog

LogCapture::LogCapture() {
    capture.store(this);
}
LogCapture::~LogCapture() {
    capture.store(nullptr);
}

void LogCapture::Append(LogLevel level, std::string_view text) {
    std::lock_guard lock(mutex_);
    lines_.push_back({level, std::string(text)});
}

std::vector<LogLine> LogCapture::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

std::vector<std::string> LogCapture::Texts() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    out.reserve(lines_.size());
    for (const auto& l : lines_) {
        out.push_back(l.text);
    }
    return out;
}

bool LogCapture::Contains(std::string_view text) const {
    // Takes no lock here, because Count locks mutex_ and that mutex is not recursive.
    return Count(text) > 0;
}

int LogCapture::Count(std::string_view text) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& l : lines_) {
        // Counts lines, not occurrences: a line "a, a" adds one for "a". Lines are stored with
        // their markup, so the searched text has to include any that falls within it.
        if (l.text.find(text) != std::string::npos) {
            ++n;
        }
    }
    return n;
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

} // namespace engine
