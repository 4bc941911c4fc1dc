#pragma once
// An asset being loaded over a few frames. Routines wait for it with `co_await WaitFor(*request)`;
// per-frame code polls IsDone(). Progress is 0 when asked for, 0.5 once the load has begun and 1
// when done, whether the asset loaded or not.
#include "engine/routine/Routine.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>

namespace engine {

class Assets;

class LoadRequestBase : public AsyncOperation {
  public:
    LoadRequestBase(std::type_index kind, std::string path) : kind_(kind), path_(std::move(path)) {}

    bool IsDone() const override { return stage_ == Stage::Done; }
    float Progress() const override;
    // Done and loaded.
    bool Ok() const { return IsDone() && asset_ != nullptr; }
    // Why the load failed; empty while loading and after success.
    const std::string& ErrorText() const { return error_; }
    const std::string& Path() const { return path_; }
    std::type_index Kind() const { return kind_; }

  protected:
    std::shared_ptr<void> asset_;

  private:
    friend class Assets;
    enum class Stage : uint8_t { Queued, Started, Done };

    std::type_index kind_;
    std::string path_;
    std::string error_;
    Stage stage_ = Stage::Queued;
};

template <typename T> class LoadRequest : public LoadRequestBase {
  public:
    using LoadRequestBase::LoadRequestBase;
    // The loaded asset; null until done, and after a failed load.
    std::shared_ptr<T> Asset() const { return std::static_pointer_cast<T>(asset_); }
};

} // namespace engine
