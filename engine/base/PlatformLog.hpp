#pragma once
// The platform log: information, warning and error lines to the console and, once a folder is
// given, to a rotating file. Tests attach a capturing sink to read what was written.
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

namespace PlatformLog {

void Info(std::string_view text);
void Warn(std::string_view text);
void Error(std::string_view text);
void Write(LogLevel level, std::string_view text);

// Lines below `lowest` are left out of the console and the files (captures see every line).
void SetLevel(LogLevel lowest);
// Console output, on until turned off (the test world keeps it quiet).
void SetConsole(bool on);
// Adds a rotating file "<folder>/picturebook.log", started afresh by each run (the last three
// runs' files are kept as .1 to .3); false when the file cannot be opened.
bool OpenFile(const std::string& folder);

} // namespace PlatformLog

// Collects every platform log line while it lives. One capture at a time.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> Lines() const;
    std::vector<std::string> Texts() const;
    bool Contains(std::string_view text) const;
    int Count(std::string_view text) const;
    void Clear();

    void Append(LogLevel level, std::string_view text);

  private:
    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
};

} // namespace engine
