#pragma once
// The phone's share sheet for one file and a text, as a desktop offers it: a small sheet of what
// a Linux desktop can do with them (send by e-mail with the file attached, open it in the image
// viewer, show its folder in the file manager, copy the picture to the clipboard). Each choice
// starts the first program of its row that the desktop has, without a shell: the file and the
// text are arguments of their own, never read as commands. The sheet's look is the
// application's template at PanelTemplate, whose root carries a ShareSheetPanel.
// A world service: world.GetService<device::ShareSheet>(). A world given none gets this base,
// which shows the sheet but keeps what it was asked to start instead of starting it:
//
//   world.SetService<device::ShareSheet>(std::make_unique<device::DesktopShareSheet>(world));
#include "engine/base/Result.hpp"
#include "engine/platform/ChildProcesses.hpp"
#include "engine/scene/Ref.hpp"
#include "engine/scene/World.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class SceneObject;
}

namespace device {

struct ShareRequest {
    std::vector<std::string> files;
    std::string text;
};

enum class ShareAction { Email, Viewer, FileManager, Clipboard };

// One program a choice can start: its argument vector, where "{file}", "{text}" and "{folder}"
// stand for whole arguments, whether the file goes to its standard input, and the environment
// variable the program needs (empty: none).
struct ShareProgram {
    std::vector<std::string_view> argv;
    bool fileOnInput = false;
    std::string_view needs;
};

struct ShareActionRow {
    ShareAction action;
    // Configuration key of a program to start instead of the first row's.
    std::string_view setting;
    std::vector<ShareProgram> programs;
    // Shown when the desktop has none of them.
    std::string_view missing;
};

const ShareActionRow& ShareActionRowOf(ShareAction action);

// A program as it was started (or, by the base, recorded).
struct ShareLaunch {
    ShareAction action;
    std::vector<std::string> argv;
    std::string input; // file on its standard input, or empty
    std::string file;  // the file shared
};

class ShareSheet : public engine::Service {
  public:
    // Declares the configuration keys it reads (device::RegisterTypes).
    static void DeclareKeys();
    static constexpr const char* PanelTemplate = "Prefabs/UI/UIShareSheet";

    explicit ShareSheet(engine::World& world) : world_(world) {}
    ~ShareSheet() override;
    ShareSheet(const ShareSheet&) = delete;
    ShareSheet& operator=(const ShareSheet&) = delete;

    // Shows the sheet for the request; a request while it is open takes the place of the last.
    void Open(ShareRequest request);
    void Close();
    bool IsOpen() const { return open_; }
    // The sheet's object, while it is shown.
    engine::SceneObject* Panel() const { return panel_.Get(); }

    // Starts the choice for the open request and closes the sheet; an error (a text for the
    // sheet) when there is no request or the desktop has no program for it.
    engine::Status Choose(ShareAction action);
    // The last error a choice gave, for the sheet to show; empty after a success.
    const std::string& Message() const { return message_; }

    const std::vector<ShareRequest>& Requests() const { return requests_; }
    const std::vector<ShareLaunch>& Launches() const { return launches_; }

  protected:
    // The program that runs a choice's row here; null when there is none.
    virtual const ShareProgram* Pick(const ShareActionRow& row, std::string& program) const;
    virtual engine::Status Start(const ShareLaunch& launch);
    engine::World& world_;

  private:
    std::vector<ShareRequest> requests_;
    std::vector<ShareLaunch> launches_;
    std::string message_;
    engine::Ref<engine::SceneObject> panel_;
    bool open_ = false;
};

// Starts the programs: the first of a row found on PATH (or named by the setting) whose
// environment variable is set, once the shared file is there.
class DesktopShareSheet final : public ShareSheet {
  public:
    explicit DesktopShareSheet(engine::World& world) : ShareSheet(world) {}

    // Waits until the programs started so far have exited.
    void WaitForPrograms() { programs_.WaitAll(); }

  protected:
    const ShareProgram* Pick(const ShareActionRow& row, std::string& program) const override;
    engine::Status Start(const ShareLaunch& launch) override;

  private:
    engine::ChildProcesses programs_;
};

// Whether `program` (a name looked up on PATH, or a path) can be started.
bool CanStart(std::string_view program);

} // namespace device
