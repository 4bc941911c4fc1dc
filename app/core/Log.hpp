#pragma once
// The application's logging facade over the platform log. Lines can be wrapped in rich-text tags,
// trimmed, and kept in an in-memory console text and a log file. Main thread only.
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace app {

class Log {
  public:
    using Tags = std::span<const std::string_view>;

    static void Write(std::string_view textIn, std::initializer_list<std::string_view> tags = {});
    static void Write(std::string_view textIn, Tags tags);
    static void Warning(std::string_view text);
    // Appends " Stack:" and the current call stack.
    static void Error(std::string_view text);

    // The formatted line; empty when logging is off.
    static std::string TextProcessing(std::string_view textIn, Tags tags);
    static void SaveLog(std::string_view text, std::string_view filename);
    // Empty before the root component has started: there is no data folder to go beside yet.
    static std::string pathForDocumentsFile(std::string_view filename);
    // The application's data folder (the assets folder of the root's world); empty before then.
    static std::string ApplicationDataPath();
    // The current call stack, one frame per line.
    static std::string StackText();

    static inline bool isLogEnadle = true;
    static inline bool isTrimEnable = true;
    static inline bool isSaveToFileEnable = false;
    static inline bool isSaveToLogConsoleEnable = false;
    static inline std::string textFromFile;
    static inline std::string textFromLogConsole;
    static inline int consoleLogMessageCount = 10;
    static inline int maxConsoleLogMessage = 10;

    // NOTE: a phone keeps the log in the persistent data folder; the desktop keeps it in "logs"
    // beside the application's data folder (the assets folder of the root's world).
    static constexpr bool isMobilePlatform = false;

    static constexpr std::size_t MaxTextLength = 160;
};

} // namespace app
