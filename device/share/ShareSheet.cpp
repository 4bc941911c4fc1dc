/*
 * Turns a share request into one started desktop program, picked from a fixed table of actions.
 * Open keeps the request and shows the panel; Choose then takes the action's row, lets Pick settle
 * on a program, fills in its arguments, hands the result to Start and closes the sheet once that
 * succeeds. Pick and Start are virtual: the base takes the row's first program and starts nothing,
 * while the desktop sheet tests what can run and starts it. A choice that finds no program or
 * fails to start leaves the sheet open, with the reason in message_.
 */
#include "device/share/ShareSheet.hpp"

#include "device/share/ShareSheetPanel.hpp"
#include "engine/assets/Assets.hpp"
#include "engine/base/PlatformLog.hpp"
#include "engine/platform/Config.hpp"
#include "engine/scene/SceneObject.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace device {
namespace {

using A = ShareAction;

// Rows stand in the order of ShareAction's values, because ShareActionRowOf uses the value as the
// index. Within a row, earlier programs are preferred. wl-copy has no {file} argument and gets the
// picture on its standard input, while xclip is given the file's name.
const std::array<ShareActionRow, 4> rows = {{
    {A::Email,
     "share.email",
     {{{"xdg-email", "--attach", "{file}", "--body", "{text}"}, false, ""}},
     "This computer has no e-mail program to send the photo with."},
    {A::Viewer,
     "share.viewer",
     {{{"xdg-open", "{file}"}, false, ""}},
     "This computer has no program to open the photo with."},
    {A::FileManager,
     "share.filemanager",
     {{{"xdg-open", "{folder}"}, false, ""}},
     "This computer has no file manager to show the photo in."},
    {A::Clipboard,
     "share.clipboard",
     {{{"wl-copy", "--type", "image/png"}, true, "WAYLAND_DISPLAY"},
      {{"xclip", "-selection", "clipboard", "-t", "image/png", "-i", "{file}"}, false, "DISPLAY"}},
     "This computer has no clipboard program (wl-copy or xclip) to copy the photo with."},
}};

// The program's arguments with the request put in; an option whose value is an empty text is
// left out together with it.
std::vector<std::string> Arguments(const ShareProgram& p, const std::string& program,
                                   const ShareRequest& request) {
    const std::string file = request.files.empty() ? std::string() : request.files.front();
    std::vector<std::string> argv = {program};
    for (size_t i = 1; i < p.argv.size(); ++i) {
        std::string_view arg = p.argv[i];
        // Looking one argument ahead drops the option along with its value: with an empty text the
        // e-mail row becomes xdg-email --attach photo.png, with no --body left waiting for a
        // value.
        bool textNext = i + 1 < p.argv.size() && p.argv[i + 1] == "{text}";
        if ((arg == "{text}" || textNext) && request.text.empty()) {
            continue;
        }
        if (arg == "{file}") {
            argv.push_back(file);
        } else if (arg == "{text}") {
            argv.push_back(request.text);
        } else if (arg == "{folder}") {
            argv.push_back(std::filesystem::path(file).parent_path().string());
        } else {
            argv.emplace_back(arg);
        }
    }
    return argv;
}

} // namespace

const ShareActionRow& ShareActionRowOf(ShareAction action) {
    return rows[static_cast<size_t>(action)];
}

ShareSheet::~ShareSheet() = default;

void ShareSheet::Open(ShareRequest request) {
    requests_.push_back(std::move(request));
    open_ = true;
    message_.clear();
    // An Open while the panel is up reuses it and only refreshes what it shows.
    if (!panel_) {
        auto loaded = world_.GetService<engine::Assets>().LoadTemplate(PanelTemplate);
        if (!loaded) {
            engine::PlatformLog::Warn("share sheet: " + loaded.ErrorText());
            return;
        }
        panel_ = engine::Instantiate(world_, *loaded.Value());
    }
    if (engine::SceneObject* panel = panel_.Get()) {
        if (auto* look = panel->GetComponent<ShareSheetPanel>()) {
            const auto& files = requests_.back().files;
            look->Show(files.empty() ? std::string() : files.front());
        }
    }
}

void ShareSheet::Close() {
    open_ = false;
    if (engine::SceneObject* panel = panel_.Get()) {
        world_.Destroy(panel);
    }
    // Dropping the reference makes the next Open build a new panel; the kept requests and launches
    // stay.
    panel_ = nullptr;
}

engine::Status ShareSheet::Choose(ShareAction action) {
    if (!open_ || requests_.empty()) {
        message_ = "There is nothing to share.";
        return engine::Error{message_};
    }
    const ShareActionRow& row = ShareActionRowOf(action);
    std::string program;
    const ShareProgram* picked = Pick(row, program);
    if (!picked) {
        message_ = row.missing;
        return engine::Error{message_};
    }
    const ShareRequest& request = requests_.back();
    const std::string file = request.files.empty() ? std::string() : request.files.front();
    ShareLaunch launch{action, Arguments(*picked, program, request),
                       picked->fileOnInput ? file : std::string(), file};
    // Start reads the launch before it is moved into launches_, so a failed start is not recorded.
    // Returning early also skips Close, which keeps the panel there to show the message.
    if (engine::Status started = Start(launch); !started) {
        message_ = started.ErrorText();
        return started;
    }
    launches_.push_back(std::move(launch));
    message_.clear();
    Close();
    return engine::Status::Success();
}

const ShareProgram* ShareSheet::Pick(const ShareActionRow& row, std::string& program) const {
    std::string chosen = world_.GetService<engine::Config>().GetString(row.setting);
    // The setting replaces the program's name alone; the arguments stay those of the row's first
    // program.
    program = chosen.empty() ? std::string(row.programs.front().argv.front()) : chosen;
    return &row.programs.front();
}

engine::Status ShareSheet::Start(const ShareLaunch& launch) {
    (void)launch;
    return engine::Status::Success();
}

const ShareProgram* DesktopShareSheet::Pick(const ShareActionRow& row, std::string& program) const {
    std::string chosen = world_.GetService<engine::Config>().GetString(row.setting);
    for (const ShareProgram& p : row.programs) {
        const char* needed = p.needs.empty() ? "" : std::getenv(std::string(p.needs).c_str());
        // The setting stands in for the first program only, whose needed variable must still be
        // set. With share.clipboard set to mycopy but WAYLAND_DISPLAY unset, the loop moves on to
        // xclip, which needs DISPLAY.
        program = &p == &row.programs.front() && !chosen.empty() ? chosen : std::string(p.argv[0]);
        if ((p.needs.empty() || (needed && *needed)) && CanStart(program)) {
            return &p;
        }
    }
    return nullptr;
}

engine::Status DesktopShareSheet::Start(const ShareLaunch& launch) {
    std::error_code ec;
    // With an error_code a path that can't be examined counts as no file instead of throwing.
    if (launch.file.empty() || !std::filesystem::is_regular_file(launch.file, ec)) {
        return engine::Error{"The photo is not there yet. Take a photo first!"};
    }
    // NOTE: an argument vector, no shell: nothing in the file name or the text is interpreted.
    if (engine::Status started = programs_.Start(launch.argv, launch.input); !started) {
        return engine::Error{"Could not start the program: " + started.ErrorText()};
    }
    return engine::Status::Success();
}

bool CanStart(std::string_view program) {
    auto runnable = [](const std::filesystem::path& p) {
        struct stat st {};
        // stat follows symbolic links, so a link to a program counts; the regular-file test keeps
        // out directories, which can carry execute permission too.
        return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(p.c_str(), X_OK) == 0;
    };
    if (program.empty()) {
        return false;
    }
    if (program.find('/') != std::string_view::npos) {
        return runnable(std::filesystem::path(program));
    }
    const char* path = std::getenv("PATH");
    std::string_view dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!dirs.empty()) {
        // The first min turns npos into the remaining length for the last entry, and the one below
        // keeps remove_prefix within the view. /usr/bin::/bin gives /usr/bin, an empty part that
        // is skipped, and /bin.
        size_t end = std::min(dirs.find(':'), dirs.size());
        std::string_view dir = dirs.substr(0, end);
        if (!dir.empty() && runnable(std::filesystem::path(dir) / program)) {
            return true;
        }
        dirs.remove_prefix(std::min(end + 1, dirs.size()));
    }
    return false;
}

void ShareSheet::DeclareKeys() {
    for (const ShareActionRow& row : rows) {
        engine::Config::Declare(std::string(row.setting), engine::ConfigType::Text);
    }
}

} // namespace device
