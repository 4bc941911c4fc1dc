/*
 * Runs the camera and share modules' own registration first, then has each class with settings
 * declare its configuration keys, so a single call covers the types and settings keys of these
 * modules.
 */
#include "device/RegisterTypes.hpp"

#include "device/browser/Browser.hpp"
#include "device/browser/UrlOpener.hpp"
#include "device/camera/RegisterTypes.hpp"
#include "device/gallery/Gallery.hpp"
#include "device/http/HttpClient.hpp"
#include "device/permissions/Permissions.hpp"
#include "device/share/RegisterTypes.hpp"
#include "device/share/ShareSheet.hpp"

namespace device {

void RegisterTypes() {
    camera::RegisterTypes();
    share::RegisterTypes();
    Permissions::DeclareKeys();
    Browser::DeclareKeys();
    DesktopUrlOpener::DeclareKeys();
    HttpClient::DeclareKeys();
    Gallery::DeclareKeys();
    ShareSheet::DeclareKeys();
}

} // namespace device
