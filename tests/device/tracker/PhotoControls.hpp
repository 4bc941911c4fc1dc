#pragma once
// The printed book as a phone films it: the page on paper with a margin and its name, a slightly
// distorting lens with vignetting, sensor noise, sharpening and JPEG (where it is held is left
// to the caller).
#include "device/camera/SyntheticCamera.hpp"

namespace pbtest {

inline void PhonePhoto(device::SyntheticControls& c) {
    c = {};
    c.margin = 0.06f;
    c.printedName = true;
    c.distortion = -0.03f;
    c.vignette = 0.3f;
    c.noise = 2.5f;
    c.sharpen = 0.4f;
    c.jpegQuality = 80;
}

} // namespace pbtest
