#pragma once
// The desktop's language, from its locale variables as gettext reads them: the first of LC_ALL,
// LC_MESSAGES and LANG that is set names the locale; unless that is "C" or "POSIX", LANGUAGE
// may list preferred languages before it ("pl:cs"). A world service the program gives:
//
//   world.SetService(engine::DesktopLocale::FromEnvironment());
//
// A world given none has no desktop language, so tests never depend on the machine's.
#include "engine/scene/World.hpp"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class DesktopLocale : public Service {
  public:
    struct Variables {
        std::string language;   // LANGUAGE
        std::string lcAll;      // LC_ALL
        std::string lcMessages; // LC_MESSAGES
        std::string lang;       // LANG
    };

    explicit DesktopLocale(World&) {}
    explicit DesktopLocale(const Variables& variables);
    static std::unique_ptr<DesktopLocale> FromEnvironment();

    // Language codes in upper case, most preferred first ("pl_PL.UTF-8" gives "PL").
    const std::vector<std::string>& Languages() const { return languages_; }

  private:
    std::vector<std::string> languages_;
};

} // namespace engine
