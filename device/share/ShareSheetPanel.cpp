/*
 * Connects the buttons of the sheet's template to the ShareSheet service and shows its answers.
 * Awake wires the clicks, the service calls Show each time it opens the sheet with this panel, and
 * a click goes through Choose back to the service. The panel keeps no share state of its own: the
 * request and the error text live in the service.
 */
#include "device/share/ShareSheetPanel.hpp"

#include "device/share/RegisterTypes.hpp"
#include "device/share/ShareSheet.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"

#include <filesystem>
#include <utility>

namespace device {
namespace {
using P = ShareSheetPanel;

} // namespace

void share::RegisterShareSheetPanel() {
    engine::TypeRegistry::Register<P>("ShareSheetPanel")
        .Field("emailButton", &P::emailButton)
        .Field("viewerButton", &P::viewerButton)
        .Field("folderButton", &P::folderButton)
        .Field("clipboardButton", &P::clipboardButton)
        .Field("closeButton", &P::closeButton)
        .Field("message", &P::message)
        .Field("fileName", &P::fileName);
}

void ShareSheetPanel::Awake() {
    const std::pair<engine::Button*, ShareAction> choices[] = {
        {emailButton.Get(), ShareAction::Email},
        {viewerButton.Get(), ShareAction::Viewer},
        {folderButton.Get(), ShareAction::FileManager},
        {clipboardButton.Get(), ShareAction::Clipboard},
    };
    for (auto [button, action] : choices) {
        if (button) {
            // The init-capture gives each handler its own copy of the action, which outlives the
            // loop. A button the template leaves unset is skipped.
            button->onClick.ConnectOwned(*this, [this, action = action] { Choose(action); });
        }
    }
    if (engine::Button* close = closeButton.Get()) {
        close->onClick.ConnectOwned(*this, [this] { GetWorld().GetService<ShareSheet>().Close(); });
    }
}

void ShareSheetPanel::Show(const std::string& file) {
    if (engine::Text* name = fileName.Get()) {
        // Only the last path component is shown: /tmp/shots/a.png gives a.png, and an empty path
        // gives an empty name.
        name->text = std::filesystem::path(file).filename().string();
    }
    if (engine::Text* text = message.Get()) {
        text->Object().SetActive(false);
    }
}

void ShareSheetPanel::Choose(ShareAction action) {
    ShareSheet& sheet = GetWorld().GetService<ShareSheet>();
    // A successful choice has already closed the sheet and had this panel's object destroyed
    // through the world, so nothing of the panel is touched after it.
    if (sheet.Choose(action)) {
        return;
    }
    if (engine::Text* text = message.Get()) {
        text->text = sheet.Message();
        text->Object().SetActive(true);
    }
}

} // namespace device
