#pragma once
// The world's asset service: finds files in the assets folder and loads them by kind, caching
// each (kind, path) until UnloadUnused finds nobody else holding it.
//
//   Resources/<path>.<ext>   found by resource path without extension ("Prefabs/UI/UICanvasHUD")
//   StreamingAssets/<path>   found by path with its extension ("pack1/marker001.etd")
//
// Kinds: ObjectTemplate (.json), TextAsset (.json .txt .csv .tsv .xml), Texture (.png), Sprite
// (a texture as a whole-image sprite, or as "<path>.sprite.json" describes it); more kinds
// register with RegisterLoader. Template fields of type std::shared_ptr<Kind> load through here.
//
// The root folder is $PB_ASSETS when set, else the source tree's assets/; SetRoot changes it.
// A path that would leave its folder ("..", absolute, a link pointing outside) is refused.
//
// PrepareTemplateAssets reads, on a background thread, the assets a template names that need
// nothing but their file (audio clips, textures), so that making the template later does not
// spend its frame decoding them. Everything else happens on the main thread.
#include "engine/assets/LoadRequest.hpp"
#include "engine/assets/ObjectTemplate.hpp"
#include "engine/assets/TextAsset.hpp"
#include "engine/assets/Texture.hpp"
#include "engine/base/Result.hpp"
#include "engine/scene/World.hpp"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

namespace engine {

// PB_ASSETS when set; else share/picturebook/assets beside the program's bin/ folder when it is
// installed; else the source tree's assets.
std::filesystem::path DefaultAssetsRoot();

class Assets : public Service, public System {
  public:
    // Reads one file of a kind, given the resource path it was asked by and the file found;
    // gets the service for assets that are made of other assets.
    using AnyLoader = std::function<Result<std::shared_ptr<void>>(
        Assets&, std::string_view path, const std::filesystem::path& file)>;

    explicit Assets(World& world);
    ~Assets() override;
    Assets(const Assets&) = delete;
    Assets& operator=(const Assets&) = delete;

    // --- folders ---
    const std::filesystem::path& Root() const { return root_; }
    // Switches to another assets folder; everything cached is forgotten.
    void SetRoot(std::filesystem::path root);
    // Resources/<path><ext> for the first extension (".json") that exists.
    Result<std::filesystem::path> ResolveResource(std::string_view path,
                                                  const std::vector<std::string>& extensions) const;
    // StreamingAssets/<path>, which must exist.
    Result<std::filesystem::path> ResolveStreaming(std::string_view path) const;

    // --- kinds ---
    // Process-wide: a module registers its kind once, from its RegisterTypes.
    // `loader` is called as loader(file), loader(assets, file) or loader(assets, path, file)
    // and returns Result<std::shared_ptr<T>>. Extensions include the dot, tried in order.
    template <typename T, typename Fn>
    static void RegisterLoader(std::vector<std::string> extensions, Fn loader);
    // A `standalone` loader needs only its file (it may run on the background thread).
    static void RegisterAnyLoader(std::type_index kind, std::vector<std::string> extensions,
                                  AnyLoader loader, bool standalone = false);
    static bool HasLoader(std::type_index kind);

    // --- loading now ---
    template <typename T> Result<std::shared_ptr<T>> Load(std::string_view path);
    Result<std::shared_ptr<void>> Load(std::type_index kind, std::string_view path);

    Result<std::shared_ptr<ObjectTemplate>> LoadTemplate(std::string_view path);
    Result<std::shared_ptr<Texture>> LoadTexture(std::string_view path);
    Result<std::shared_ptr<Sprite>> LoadSprite(std::string_view path);
    Result<std::string> LoadText(std::string_view path);

    // --- loading over frames ---
    // The load begins on the next frame and finishes on the one after (at the start of the
    // frame, so per-frame updates and routines see the same state within a frame).
    template <typename T> std::shared_ptr<LoadRequest<T>> LoadAsync(std::string_view path);
    size_t PendingCount() const { return pending_.size(); }

    // --- preparing in the background ---
    // Starts reading the standalone assets named by the fields of the template at `path` (the
    // template itself is not made): each enters the cache when read, and a Load of one still being
    // read waits for it instead of reading it again. False when the template is not there.
    bool PrepareTemplateAssets(std::string_view path);
    // Waits until every preparation has ended and its assets are in the cache.
    void FinishPreparing();
    // Preparations started and not yet ended.
    size_t PreparingCount() const;

    // --- cache ---
    // Drops every cached asset that nobody else holds (assets held only by such assets too);
    // returns how many were released.
    size_t UnloadUnused();
    bool IsCached(std::type_index kind, std::string_view path) const;
    size_t CachedCount() const;

    void RunPhase(FramePhase phase) override;

  private:
    struct Entry {
        std::shared_ptr<void> strong;
        std::weak_ptr<void> weak;
    };
    using Key = std::pair<std::type_index, std::string>;

    class Preparer;

    void Enqueue(std::shared_ptr<LoadRequestBase> request);
    void Advance(LoadRequestBase& request);
    // Moves what the background thread has read into the cache; with `key`, first waits while
    // that asset is being read, with `all` until every preparation has ended.
    void TakePrepared(const Key* key, bool all);

    World& world_;
    std::filesystem::path root_;
    std::map<Key, Entry> cache_;
    std::set<Key> loading_; // kinds and paths being loaded right now, to refuse cycles
    std::vector<std::shared_ptr<LoadRequestBase>> pending_;
    std::unique_ptr<Preparer> preparer_; // made by the first preparation
};

template <typename T, typename Fn>
void Assets::RegisterLoader(std::vector<std::string> extensions, Fn loader) {
    RegisterAnyLoader(
        typeid(T), std::move(extensions),
        [loader = std::move(loader)](
            [[maybe_unused]] Assets& assets, [[maybe_unused]] std::string_view path,
            const std::filesystem::path& file) -> Result<std::shared_ptr<void>> {
            Result<std::shared_ptr<T>> loaded = [&] {
                using Path = const std::filesystem::path&;
                if constexpr (std::is_invocable_v<const Fn&, Assets&, std::string_view, Path>) {
                    return loader(assets, path, file);
                } else if constexpr (std::is_invocable_v<const Fn&, Assets&, Path>) {
                    return loader(assets, file);
                } else {
                    return loader(file);
                }
            }();
            if (!loaded) {
                return Error{loaded.ErrorText()};
            }
            return std::static_pointer_cast<void>(std::move(loaded.Value()));
        },
        std::is_invocable_v<const Fn&, const std::filesystem::path&>);
}

template <typename T> Result<std::shared_ptr<T>> Assets::Load(std::string_view path) {
    auto loaded = Load(typeid(T), path);
    if (!loaded) {
        return Error{loaded.ErrorText()};
    }
    return std::static_pointer_cast<T>(std::move(loaded.Value()));
}

template <typename T> std::shared_ptr<LoadRequest<T>> Assets::LoadAsync(std::string_view path) {
    auto request = std::make_shared<LoadRequest<T>>(typeid(T), std::string(path));
    Enqueue(request);
    return request;
}

} // namespace engine
