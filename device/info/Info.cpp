/*
 * Reads the machine's model name once, at construction, and follows the input service to learn of
 * a touch screen. The version is not kept here but asked of the application on each call.
 */
#include "device/info/Info.hpp"

#include "engine/input/Input.hpp"
#include "engine/platform/Application.hpp"

#include <algorithm>
#include <array>
#include <fstream>

namespace device {
namespace {

// Counted before the spaces are trimmed, so leading spaces use up part of it.
constexpr size_t MaxModelLength = 64;

// Firmware that was never filled in answers one of these.
constexpr std::array<std::string_view, 4> Placeholders = {
    "To Be Filled By O.E.M.", "System Product Name", "Default string", "Not Specified"};

} // namespace

Info::Info(engine::World& world) : world_(world), model_(ReadModel()) {
    auto& input = world.GetService<engine::Input>();
    // A touch may have come before this service was made, so the present state is read as well as
    // later signals.
    touchScreenSeen_ = input.TouchScreenSeen();
    touchWatch_ = input.onTouchScreenSeen.Connect<&Info::SetTouchScreenSeen>(this);
}

std::string Info::ReadModel(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string raw(256, '\0');
    in.read(raw.data(), static_cast<std::streamsize>(raw.size()));
    // A file shorter than 256 bytes ends the read early, and gcount tells what arrived. It is 0
    // for a file that did not open, which leads to "Desktop".
    raw.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));

    // NOTE: the name goes into e-mails and labels, so nothing but printable ASCII survives.
    std::string model;
    for (char c : raw) {
        if (c >= 0x20 && c <= 0x7e && model.size() < MaxModelLength) {
            model += c;
        }
    }
    // "  Model 5 " has first 2 and last 8, so 7 characters remain: "Model 5".
    size_t first = model.find_first_not_of(' ');
    size_t last = model.find_last_not_of(' ');
    model = first == std::string::npos ? "" : model.substr(first, last - first + 1);
    if (model.empty() ||
        std::find(Placeholders.begin(), Placeholders.end(), model) != Placeholders.end()) {
        return "Desktop";
    }
    return model;
}

const std::string& Info::ApplicationVersion() const {
    return world_.GetService<engine::Application>().Version();
}

} // namespace device
