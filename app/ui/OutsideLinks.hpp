#pragma once
// The addresses outside the application that screens open, each a configuration value with the
// default a fresh installation uses (keys are listed in the README).
//
//   OpenOutsideLink(world, OutsideLinks::PrivacyPolicy);
#include <string>
#include <string_view>

namespace engine {
class World;
}

namespace app {

struct OutsideLink {
    std::string_view setting;
    std::string_view fallback;
};

struct OutsideLinks {
    // The client's web site (settings) and its privacy policy.
    static constexpr OutsideLink ClientSite{"web.site", "https://picturebook.example.org/"};
    static constexpr OutsideLink PrivacyPolicy{"web.privacyPolicy",
                                               "https://picturebook.example.org/privacy"};
    // The publisher's web site (the book pop-up, through the parent gate).
    static constexpr OutsideLink PublisherSite{"web.publisherSite",
                                               "https://publisher.example.org/"};
    // The external web site of the start menu.
    static constexpr OutsideLink ExternalSite{"web.externalSite",
                                              "https://picturebook.example.org/"};
    // The application's own package identifier, which names its store page.
    static constexpr OutsideLink PackageIdentifier{"app.packageIdentifier",
                                                   "org.example.picturebook"};
};

// Declares every link's configuration key with its default, so --set and the file know them.
void DeclareOutsideLinks();
// The configured value, or the default.
std::string LinkAddress(engine::World& world, const OutsideLink& link);
// "market://details?id=" followed by the package identifier.
std::string StoreLink(engine::World& world);
// Hands the address to the device browser; a link nobody opens changes nothing here.
void OpenOutsideLink(engine::World& world, const OutsideLink& link);
void OpenURL(engine::World& world, const std::string& address);

} // namespace app
