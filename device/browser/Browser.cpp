/*
 * Checks a requested link, rewrites it where needed and hands the result to the world's UrlOpener.
 * OpenURL takes the store web address from Config and opens what MapLink returned, not the text it
 * was given; a refusal or a failed start is logged and returned to the caller. MapLink is static
 * and keeps no state, so its rules apply without a world.
 */
#include "device/browser/Browser.hpp"

#include "device/browser/UrlOpener.hpp"
#include "engine/base/PlatformLog.hpp"
#include "engine/platform/Config.hpp"

#include <algorithm>
#include <cctype>

namespace device {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// Printable ASCII only: a link with blanks, controls or raw bytes is not a link we made.
bool Printable(std::string_view url) {
    return std::all_of(url.begin(), url.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}

bool HasHost(std::string_view url) {
    size_t start = url.find("://") + 3;
    size_t end = url.find_first_of("/?#", start);
    return (end == std::string_view::npos ? url.size() : end) > start;
}

} // namespace

engine::Result<std::string> Browser::MapLink(std::string_view url,
                                             std::string_view storeWebAddress) {
    if (!Printable(url)) {
        return engine::Error{"browser: refused a link with blanks or unprintable characters"};
    }
    if (StartsWithNoCase(url, "market://")) {
        if (storeWebAddress.empty()) {
            return engine::Error{"browser: refused a market link, no store web address is set"};
        }
        // Without this check the call below would land in the market branch again and blame a
        // missing store address.
        if (StartsWithNoCase(storeWebAddress, "market://")) {
            return engine::Error{"browser: the store web address is not a web address"};
        }
        return MapLink(std::string(storeWebAddress) + std::string(url.substr(9)), "");
    }
    if (!StartsWithNoCase(url, "http://") && !StartsWithNoCase(url, "https://")) {
        return engine::Error{"browser: refused a link that is not http, https or market"};
    }
    if (!HasHost(url)) {
        return engine::Error{"browser: refused a link without a host"};
    }
    return std::string(url);
}

engine::Status Browser::OpenURL(std::string_view url) {
    const auto& config = world_.GetService<engine::Config>();
    auto link = MapLink(url, config.GetString(StoreSetting));
    if (!link) {
        engine::PlatformLog::Warn(link.ErrorText());
        return engine::Error{link.ErrorText()};
    }
    if (engine::Status s = world_.GetService<UrlOpener>().Open(link.Value()); !s) {
        engine::PlatformLog::Error(s.ErrorText());
        return s;
    }
    // NOTE: the query part stays out of the log; links may carry identifiers.
    engine::PlatformLog::Info("browser: opened " + link->substr(0, link->find_first_of("?#")));
    return engine::Status::Success();
}

void Browser::DeclareKeys() {
    engine::Config::Declare(StoreSetting, engine::ConfigType::Text);
}

} // namespace device
