/*
 * Turns four locale variables into an ordered list of upper-case language codes. FromEnvironment
 * reads them from the process and hands them to the constructor, which picks the main locale, puts
 * the entries of LANGUAGE ahead of it and drops repeats and whatever LanguageOf rejects.
 */
#include "engine/localization/DesktopLocale.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

namespace engine {
namespace {

// "pl_PL.UTF-8@euro" -> "PL"; empty for the C locale and what is not a language.
std::string LanguageOf(std::string_view locale) {
    std::string_view code = locale.substr(0, locale.find_first_of("_.@"));
    // The lambda takes an unsigned char because isalpha is undefined for the negative chars that
    // bytes above 0x7F can give.
    if (code.empty() || code == "C" || code == "POSIX" ||
        !std::all_of(code.begin(), code.end(),
                     [](unsigned char c) { return std::isalpha(c) != 0; })) {
        return {};
    }
    std::string out(code);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

DesktopLocale::DesktopLocale(const Variables& v) {
    const std::string& locale =
        !v.lcAll.empty() ? v.lcAll : (!v.lcMessages.empty() ? v.lcMessages : v.lang);
    std::string main = LanguageOf(locale);
    if (main.empty()) {
        return; // NOTE: gettext ignores LANGUAGE in the C locale, and so do we.
    }
    auto add = [this](std::string code) {
        if (!code.empty() &&
            std::find(languages_.begin(), languages_.end(), code) == languages_.end()) {
            languages_.push_back(std::move(code));
        }
    };
    // LANGUAGE "pl:cs:pl" with LANG "en_US.UTF-8" gives PL, CS, EN: the second "pl" is dropped by
    // add, and the main language comes last as the fallback.
    std::string_view list = v.language;
    while (!list.empty()) {
        size_t colon = list.find(':');
        add(LanguageOf(list.substr(0, colon)));
        list = colon == std::string_view::npos ? std::string_view{} : list.substr(colon + 1);
    }
    add(std::move(main));
}

std::unique_ptr<DesktopLocale> DesktopLocale::FromEnvironment() {
    return std::make_unique<DesktopLocale>(Variables{Variable("LANGUAGE"), Variable("LC_ALL"),
                                                     Variable("LC_MESSAGES"), Variable("LANG")});
}

} // namespace engine
