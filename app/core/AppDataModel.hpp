#pragma once
// Application-wide flags, bound as a singleton.
namespace app {

class AppDataModel {
  public:
    static inline bool isDebug = false;
};

} // namespace app
