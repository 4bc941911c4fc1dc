#pragma once
// Programs the application starts on the desktop (the URL opener, the share sheet's programs):
// started from an argument vector without a shell, so nothing in an argument is ever read as a
// command, and reaped as they end.
#include "engine/base/Result.hpp"

#include <string>
#include <sys/types.h>
#include <vector>

namespace engine {

class ChildProcesses {
  public:
    ChildProcesses() = default;
    ~ChildProcesses() { Reap(); }
    ChildProcesses(const ChildProcesses&) = delete;
    ChildProcesses& operator=(const ChildProcesses&) = delete;

    // Starts argv[0] (looked up on PATH unless it holds a '/') with its standard input read
    // from `input`, or from /dev/null when that is empty.
    Status Start(const std::vector<std::string>& argv, const std::string& input = {});
    // Forgets the programs that have exited.
    void Reap();
    // Waits until every program started so far has exited.
    void WaitAll();

  private:
    std::vector<pid_t> children_;
};

} // namespace engine
