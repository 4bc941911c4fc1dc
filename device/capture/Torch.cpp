/*
 * Reads and sets the flash LED mode control of a V4L2 device. Each call opens the device by path
 * for itself and closes it on return, so no state is kept between calls.
 */
#include "device/capture/Torch.hpp"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace device {

namespace {

// Owns one descriptor, negative when opening failed. Copying is off because two owners would close
// the same descriptor.
class Fd {
  public:
    explicit Fd(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_NONBLOCK)) {}
    ~Fd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return fd_; }

  private:
    int fd_;
};

} // namespace

bool DeviceHasTorch(const std::string& devicePath) {
    Fd fd(devicePath);
    if (fd.Get() < 0) {
        return false;
    }
    v4l2_queryctrl query{};
    query.id = V4L2_CID_FLASH_LED_MODE;
    // The query fails when the driver lacks the control; a control flagged as disabled counts as
    // absent too.
    return ::ioctl(fd.Get(), VIDIOC_QUERYCTRL, &query) == 0 &&
           !(query.flags & V4L2_CTRL_FLAG_DISABLED);
}

engine::Status SetDeviceTorch(const std::string& devicePath, bool on) {
    Fd fd(devicePath);
    if (fd.Get() < 0) {
        return engine::Error{"cannot open " + devicePath + ": " + std::strerror(errno)};
    }
    v4l2_control control{};
    control.id = V4L2_CID_FLASH_LED_MODE;
    control.value = on ? V4L2_FLASH_LED_MODE_TORCH : V4L2_FLASH_LED_MODE_NONE;
    if (::ioctl(fd.Get(), VIDIOC_S_CTRL, &control) != 0) {
        return engine::Error{devicePath + " has no torch: " + std::strerror(errno)};
    }
    return engine::Status::Success();
}

} // namespace device
