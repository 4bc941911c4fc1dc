/*
 * Turns relative asset paths into cached objects. Load looks in the cache by kind and path, then
 * finds the kind's loader, resolves the path to a file confined to the Resources folder and runs
 * the loader, which may call Load again for what the asset refers to. Queued requests go the same
 * way from RunPhase, one step a frame. A background thread can read the standalone assets of a
 * template ahead; its results wait behind a mutex until the main thread moves them into the cache,
 * which the thread itself leaves alone. The table of loaders is shared by the whole process.
 */
#include "engine/assets/Assets.hpp"

#include "engine/assets/PngReader.hpp"
#include "engine/assets/TemplateReader.hpp"
#include "engine/base/JsonText.hpp"
#include "engine/base/OutsideFile.hpp"
#include "engine/scene/TypeRegistry.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace engine {
namespace fs = std::filesystem;

namespace {

// How one kind of asset is read. The extensions are tried in their order, and a kind has one
// entry, since registering it again replaces the old one.
struct LoaderEntry {
    std::type_index kind;
    std::vector<std::string> extensions;
    Assets::AnyLoader load;
    bool standalone = false; // needs only its file
};

Result<std::shared_ptr<Sprite>> ReadSprite(Assets& assets, std::string_view path,
                                           const fs::path& file);

std::vector<LoaderEntry>& Loaders() {
    // NOTE: built in here, so the kinds of this module need no registration call.
    static std::vector<LoaderEntry> loaders = [] {
        std::vector<LoaderEntry> l;
        auto add = [&l](std::type_index kind, std::vector<std::string> exts, Assets::AnyLoader load,
                        bool standalone = false) {
            // Loaders return shared_ptr<void>, which still destroys the object as its real type.
            // The kind is the only record of what that type is, so a loader has to return exactly
            // what it is registered for.
            l.push_back({kind, std::move(exts), std::move(load), standalone});
        };
        add(typeid(ObjectTemplate), {".json"},
            [](Assets& a, std::string_view path,
               const fs::path& file) -> Result<std::shared_ptr<void>> {
                auto t = TemplateReader::Read(a, path, file);
                if (!t) {
                    return Error{t.ErrorText()};
                }
                return std::static_pointer_cast<void>(t.Value());
            });
        // ".json" serves templates too: one path can be cached both as a template and as text,
        // because the kind is part of the key.
        add(typeid(TextAsset), {".json", ".txt", ".csv", ".tsv", ".xml"},
            [](Assets&, std::string_view path,
               const fs::path& file) -> Result<std::shared_ptr<void>> {
                auto text = ReadTextFile(file);
                if (!text) {
                    return Error{text.ErrorText()};
                }
                auto asset = std::make_shared<TextAsset>();
                asset->name = file.stem().string();
                asset->path = std::string(path);
                asset->text = std::move(text.Value());
                return std::static_pointer_cast<void>(asset);
            });
        add(
            typeid(Texture), {".png"},
            [](Assets&, std::string_view, const fs::path& file) -> Result<std::shared_ptr<void>> {
                // Uses neither the service nor the path, which is what allows the standalone flag
                // below and with it a call from the Preparer's thread.
                auto t = ReadPngFile(file);
                if (!t) {
                    return Error{t.ErrorText()};
                }
                return std::static_pointer_cast<void>(t.Value());
            },
            true);
        // Not standalone: ReadSprite goes back to the service for its texture, and so has to stay
        // on the main thread.
        add(typeid(Sprite), {".png"},
            [](Assets& a, std::string_view path,
               const fs::path& file) -> Result<std::shared_ptr<void>> {
                auto s = ReadSprite(a, path, file);
                if (!s) {
                    return Error{s.ErrorText()};
                }
                return std::static_pointer_cast<void>(s.Value());
            });
        return l;
    }();
    return loaders;
}

// The pointer goes into the vector of loaders and is good only until the next RegisterAnyLoader.
const LoaderEntry* FindLoader(std::type_index kind) {
    for (const LoaderEntry& l : Loaders()) {
        if (l.kind == kind) {
            return &l;
        }
    }
    return nullptr;
}

std::string Quoted(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

// Refuses what could leave a folder before the file system is asked anything.
Status CheckRelative(std::string_view path) {
    if (path.empty()) {
        return Error{"empty asset path"};
    }
    // System calls end a path at the first NUL, so the file opened would not be the one checked
    // here.
    if (path.find('\0') != std::string_view::npos) {
        return Error{"asset path with a NUL character refused"};
    }
    fs::path p(path);
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) {
        return Error{"absolute asset path " + Quoted(path) + " refused"};
    }
    // Compares whole components: "a/../b" is refused, while a name such as "a..b" passes.
    for (const fs::path& part : p) {
        if (part == "..") {
            return Error{"asset path " + Quoted(path) + " refused: \"..\" leaves the folder"};
        }
    }
    return {};
}

// Compares component by component, not as text: for the folder /a/Resources the file
// /a/ResourcesOld/x is outside, as the walk stops at the folder's last component. Both paths must
// be canonical already, or a link or ".." could hide where they lead.
bool Inside(const fs::path& folder, const fs::path& file) {
    auto [f, p] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
    return f == folder.end();
}

// The existing file `folder/relative`, if it stays inside `folder` once links are followed.
Result<fs::path> Confine(const fs::path& folder, std::string_view path, const fs::path& candidate) {
    // Both sides are made canonical, so an assets folder that is itself reached through a link
    // still matches its files.
    std::error_code ec;
    fs::path realFolder = fs::canonical(folder, ec);
    if (ec) {
        return Error{"assets folder " + folder.string() + " is missing"};
    }
    fs::path realFile = fs::canonical(candidate, ec);
    if (ec) {
        return Error{"cannot read " + candidate.string() + ": " + ec.message()};
    }
    if (!fs::is_regular_file(realFile, ec)) {
        return Error{"asset path " + Quoted(path) + " is not a file"};
    }
    if (!Inside(realFolder, realFile)) {
        return Error{"asset path " + Quoted(path) + " refused: it leads outside " +
                     folder.string()};
    }
    // The resolved path is returned rather than the candidate, so the caller opens the file that
    // was checked.
    return realFile;
}

std::string JoinExtensions(const std::vector<std::string>& exts) {
    std::string s;
    for (const auto& e : exts) {
        s += (s.empty() ? "" : " ") + e;
    }
    return s;
}

// Applies a layout file over the defaults ReadSprite has set; keys the file leaves out keep them.
// The texture must be in place first, since the rectangle is checked against its size.
Status SpriteLayout(Sprite& sprite, const fs::path& file) {
    auto text = ReadTextFile(file);
    if (!text) {
        return Error{text.ErrorText()};
    }
    auto parsed = ParseJson(*text, file.string());
    if (!parsed) {
        return Error{parsed.ErrorText()};
    }
    nlohmann::json& j = *parsed;
    // Errors name the file and the key, as in "hero.sprite.json: /pivot: ...".
    auto bad = [&](const std::string& what) { return Error{file.string() + ": " + what}; };
    if (!j.is_object()) {
        return bad("expected a JSON object {\"rect\", \"pivot\", \"pixelsPerUnit\"}");
    }
    for (auto& [key, value] : j.items()) {
        if (key == "rect") {
            auto r = detail::Floats<4>(value);
            if (!r) {
                return bad("/rect: " + r.ErrorText());
            }
            auto [x, y, w, h] = *r;
            // The rectangle may touch the texture's edge but not cross it: at width 64, x 48 with
            // w 16 ends at 64 and passes, w 17 is refused. An empty rectangle is refused as well.
            if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > sprite.texture->width ||
                y + h > sprite.texture->height) {
                return bad("/rect: outside the " + std::to_string(sprite.texture->width) + "x" +
                           std::to_string(sprite.texture->height) + " texture");
            }
            sprite.rect = {x, y, w, h};
        } else if (key == "pivot") {
            auto p = detail::Floats<2>(value);
            if (!p) {
                return bad("/pivot: " + p.ErrorText());
            }
            sprite.pivot = {p->at(0), p->at(1)};
        } else if (key == "pixelsPerUnit") {
            if (!value.is_number() || value.get<float>() <= 0) {
                return bad("/pixelsPerUnit: expected a positive number");
            }
            sprite.pixelsPerUnit = value.get<float>();
        } else {
            // A misspelt key fails the load instead of silently leaving its default.
            return bad("/" + key + ": unknown key");
        }
    }
    return {};
}

Result<std::shared_ptr<Sprite>> ReadSprite(Assets& assets, std::string_view path,
                                           const fs::path& file) {
    // Loaded through the cache, so the sprite shares the texture with whoever else loads that
    // path. The same path does not count as a reference to itself, because the kinds differ.
    auto texture = assets.LoadTexture(path);
    if (!texture) {
        return Error{texture.ErrorText()};
    }
    auto sprite = std::make_shared<Sprite>();
    sprite->name = file.stem().string();
    sprite->texture = texture.Value();
    // Without a layout file the sprite covers the whole texture.
    sprite->rect = {0, 0, static_cast<float>(sprite->texture->width),
                    static_cast<float>(sprite->texture->height)};
    std::error_code ec;
    // Asked first because the layout is optional: a missing file is fine, but one that exists and
    // cannot be resolved or read fails the sprite.
    if (fs::exists(assets.Root() / "Resources" / (std::string(path) + ".sprite.json"), ec)) {
        auto layout = assets.ResolveResource(path, {".sprite.json"});
        if (!layout) {
            return Error{layout.ErrorText()};
        }
        if (Status s = SpriteLayout(*sprite, *layout); !s) {
            return Error{s.ErrorText()};
        }
    }
    return sprite;
}

Result<fs::path> ResolveIn(const fs::path& root, std::string_view path,
                           const std::vector<std::string>& extensions) {
    if (Status s = CheckRelative(path); !s) {
        return Error{s.ErrorText()};
    }
    fs::path folder = root / "Resources";
    for (const std::string& ext : extensions) {
        fs::path candidate = folder / (std::string(path) + ext);
        std::error_code ec;
        if (fs::exists(candidate, ec)) {
            return Confine(folder, path, candidate);
        }
    }
    return Error{"no resource " + Quoted(path) + " in " + folder.string() + " (tried " +
                 JoinExtensions(extensions) + ")"};
}

} // namespace

// The background thread of PrepareTemplateAssets. It reads a template's text, finds the fields
// naming assets of a standalone kind and reads those; the main thread takes what it has read.
// It touches nothing of the service but what a job carries (root folder, loaders).
class Assets::Preparer {
  public:
    // A copy of a loader table entry, so that RegisterAnyLoader can change the table on the main
    // thread while a job runs.
    struct Loader {
        std::type_index kind;
        std::vector<std::string> extensions;
        AnyLoader load;
    };
    struct Job {
        fs::path root;
        fs::path file;
        std::vector<Loader> loaders;
    };
    struct Made {
        Key key;
        std::shared_ptr<void> asset;
    };

    explicit Preparer(Assets& assets) : assets_(assets) {}
    ~Preparer() {
        {
            // Set under the mutex, or the thread could test the condition just before the change,
            // miss the wake-up and sleep on while join waits. The lock must be released before
            // join, as the thread needs it to finish.
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    void Start(Job job) {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        ++busy_;
        // The thread is made by the first job and then kept for later ones. It blocks on the mutex
        // until this function returns.
        if (!thread_.joinable()) {
            thread_ = std::thread([this] { Loop(); });
        }
        wake_.notify_one();
    }
    // Jobs not ended, plus assets read and not yet taken: nothing to do while 0.
    bool Busy() const { return busy_.load(std::memory_order_acquire) > 0; }
    size_t Jobs() const {
        std::lock_guard lock(mutex_);
        return jobs_.size() + (running_ ? 1 : 0);
    }
    // What has been read so far; first waits while `key` is being read, or with `all` until
    // every job has ended.
    std::vector<Made> Take(const Key* key, bool all) {
        std::unique_lock lock(mutex_);
        // With no key and all false this returns at once. A key whose job is still queued or being
        // parsed is not in reading_ yet, so there is no wait for it either and the main thread
        // reads the asset itself.
        done_.wait(lock, [&] {
            if (all) {
                return jobs_.empty() && !running_;
            }
            return !key || !reading_.contains(*key);
        });
        std::vector<Made> out = std::move(made_);
        // A moved-from vector has unspecified contents; clearing makes it surely empty.
        made_.clear();
        busy_ -= out.size();
        return out;
    }

  private:
    void Loop() {
        std::unique_lock lock(mutex_);
        for (;;) {
            // quit_ is looked at only between jobs: the one running is finished, those still
            // queued are dropped.
            wake_.wait(lock, [&] { return quit_ || !jobs_.empty(); });
            if (quit_) {
                return;
            }
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            // Set under the same lock that takes the job off the queue, so Take and Jobs never see
            // an empty queue with the job in hand not counted.
            running_ = true;
            // Run works without the lock, so the main thread can queue jobs and take results
            // during slow reads. Run takes the lock itself where it needs it.
            lock.unlock();
            Run(job);
            lock.lock();
            running_ = false;
            --busy_;
            done_.notify_all();
        }
    }

    struct Wanted {
        Key key;
        // Points into the job's loaders; the job lives in Loop until Run has returned.
        const Loader* loader;
        fs::path file;
    };

    // Gathers the assets of a node's components, then those of its children, recursively. Parts of
    // an unexpected shape are passed over without an error.
    void Collect(const Job& job, const nlohmann::ordered_json& node, std::vector<Wanted>& out) {
        if (!node.is_object()) {
            return;
        }
        if (auto components = node.find("components");
            components != node.end() && components->is_array()) {
            for (const auto& c : *components) {
                CollectFields(job, c, out);
            }
        }
        if (auto children = node.find("children"); children != node.end() && children->is_array()) {
            for (const auto& child : *children) {
                Collect(job, child, out);
            }
        }
    }

    void CollectFields(const Job& job, const nlohmann::ordered_json& c, std::vector<Wanted>& out) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string() ||
            !c.contains("fields") || !c["fields"].is_object()) {
            return;
        }
        const TypeInfo* type = TypeRegistry::Find(c["type"].get_ref<const std::string&>());
        if (!type) {
            return;
        }
        for (const auto& [name, value] : c["fields"].items()) {
            // Only a string can be an asset path here; other values are skipped, as are fields the
            // type does not know or that hold no asset.
            const FieldInfo* field = value.is_string() ? type->FindField(name) : nullptr;
            if (!field || field->asset == typeid(void)) {
                continue;
            }
            // The job carries standalone loaders only, so a field of a kind such as Sprite, whose
            // built-in loader is not standalone, matches none and is left to the main thread.
            for (const Loader& l : job.loaders) {
                if (l.kind != field->asset) {
                    continue;
                }
                Key key{l.kind, value.get<std::string>()};
                auto file = ResolveIn(job.root, key.second, l.extensions);
                // A texture named by ten components is read once. A path that does not resolve is
                // dropped here, without a report.
                bool seen = std::any_of(out.begin(), out.end(),
                                        [&](const Wanted& w) { return w.key == key; });
                if (file && !seen) {
                    out.push_back({std::move(key), &l, std::move(file.Value())});
                }
            }
        }
    }

    void Run(const Job& job) {
        // NOTE: a template that does not read or parse is left to the main thread's load, which
        // reports it.
        auto text = ReadOutsideFile(job.file, FileKinds::Template);
        if (!text) {
            return;
        }
        auto doc = ParseOrderedJson(*text, job.file.string());
        if (!doc) {
            return;
        }
        std::vector<Wanted> wanted;
        Collect(job, *doc, wanted);
        {
            // All the keys are marked before the first read, so a Load of any of them waits for
            // this thread instead of reading the file a second time. The wait can include the
            // files that come earlier in the list.
            std::lock_guard lock(mutex_);
            std::erase_if(wanted, [&](const Wanted& w) { return reading_.contains(w.key); });
            for (const Wanted& w : wanted) {
                reading_.insert(w.key);
            }
        }
        for (const Wanted& w : wanted) {
            std::shared_ptr<void> asset;
            // An exception leaving the thread's function would end the program.
            try {
                auto loaded = w.loader->load(assets_, w.key.second, w.file);
                if (loaded) {
                    asset = std::move(loaded.Value());
                }
            } catch (...) {
                // NOTE: the main thread's load meets the same failure and reports it.
            }
            // The key leaves reading_ and the asset enters made_ under one lock, so a waiting Take
            // wakes to find the result. After a failure it finds nothing, and the main thread's
            // Load goes on to read the file itself.
            std::lock_guard lock(mutex_);
            reading_.erase(w.key);
            if (asset) {
                made_.push_back({w.key, std::move(asset)});
                ++busy_;
            }
            done_.notify_all();
        }
    }

    Assets& assets_; // passed to the loaders, which being standalone do not use it
    mutable std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<Job> jobs_;
    // Assets the running job has chosen and not yet read; Take waits on these.
    std::set<Key> reading_;
    std::vector<Made> made_;
    // Changed under the mutex but read without it, so the checks in Load and RunPhase cost little.
    // A job with three textures starts at 1, reaches 4 if nothing is taken meanwhile, drops to 3
    // when it ends and to 0 once Take has handed them over.
    std::atomic<size_t> busy_{0};
    bool running_ = false;
    bool quit_ = false;
    std::thread thread_;
};

fs::path DefaultAssetsRoot() {
    // The environment variable wins when set and not empty, whether or not the folder exists.
    if (const char* env = std::getenv("PB_ASSETS"); env && *env) {
        return env;
    }
    // NOTE: an installed program finds its assets next to its bin/ folder wherever the install
    // was put; a program in the build tree uses the source tree's.
    std::error_code ec;
    // Two steps up from the program: /opt/app/bin/game gives /opt/app, and the assets are looked
    // for below its share folder. If the link cannot be read, ec is set and the source tree is
    // used.
    fs::path installed = fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() /
                         "share" / "picturebook" / "assets";
    if (!ec && fs::is_directory(installed, ec)) {
        return installed;
    }
    return fs::path(PB_SOURCE_DIR) / "assets";
}

Result<std::string> ReadTextFile(const fs::path& file) {
    return ReadOutsideFile(file, FileKinds::Text);
}

// Loading is a single step inside Advance, so there are just three values: 0, 0.5 and 1. A failed
// request also ends at 1.
float LoadRequestBase::Progress() const {
    switch (stage_) {
    case Stage::Queued:
        return 0.0f;
    case Stage::Started:
        return 0.5f;
    case Stage::Done:
        break;
    }
    return 1.0f;
}

Assets::Assets(World& world) : world_(world), root_(DefaultAssetsRoot()) {
    world_.AddSystem(this);
}

Assets::~Assets() {
    world_.RemoveSystem(this);
    // Requests may outlive the service. They are ended with an error, so that code polling one
    // does not wait for ever.
    for (auto& r : pending_) {
        if (r->stage_ != LoadRequestBase::Stage::Done) {
            r->stage_ = LoadRequestBase::Stage::Done;
            r->error_ = "the asset service was shut down before " + Quoted(r->path_) + " loaded";
        }
    }
}

void Assets::SetRoot(fs::path root) {
    // Must come first: jobs carry the old root, and their results would otherwise enter the
    // cleared cache under paths that now mean files of the new one. Assets held elsewhere live on,
    // but the next Load reads afresh.
    FinishPreparing();
    root_ = std::move(root);
    cache_.clear();
}

bool Assets::PrepareTemplateAssets(std::string_view path) {
    // Resolved before anything is queued, so false means there is no such template file; problems
    // inside the file do not show in the result.
    auto file = ResolveResource(path, {".json"});
    if (!file) {
        return false;
    }
    if (IsCached(typeid(ObjectTemplate), path)) {
        return true; // made before: it holds its assets
    }
    Preparer::Job job{root_, std::move(file.Value()), {}};
    for (const LoaderEntry& l : Loaders()) {
        if (l.standalone) {
            job.loaders.push_back({l.kind, l.extensions, l.load});
        }
    }
    if (!preparer_) {
        preparer_ = std::make_unique<Preparer>(*this);
    }
    preparer_->Start(std::move(job));
    return true;
}

void Assets::FinishPreparing() {
    if (preparer_) {
        TakePrepared(nullptr, true);
    }
}

// Counts jobs only. It can be 0 while assets already read still wait to be taken into the cache.
size_t Assets::PreparingCount() const {
    return preparer_ ? preparer_->Jobs() : 0;
}

void Assets::TakePrepared(const Key* key, bool all) {
    for (Preparer::Made& made : preparer_->Take(key, all)) {
        // A key not seen before gets an empty entry, whose weak pointer counts as expired, so new
        // and released assets are treated alike. If a live asset is there, the prepared copy is
        // dropped and everyone keeps the same object.
        Entry& entry = cache_[made.key];
        if (entry.weak.expired()) { // not loaded on the main thread meanwhile
            entry = {made.asset, made.asset};
        }
    }
}

Result<fs::path> Assets::ResolveResource(std::string_view path,
                                         const std::vector<std::string>& extensions) const {
    return ResolveIn(root_, path, extensions);
}

Result<fs::path> Assets::ResolveStreaming(std::string_view path) const {
    if (Status s = CheckRelative(path); !s) {
        return Error{s.ErrorText()};
    }
    fs::path folder = root_ / "StreamingAssets";
    // No extension is added: a streaming path names the whole file.
    fs::path candidate = folder / std::string(path);
    std::error_code ec;
    if (!fs::exists(candidate, ec)) {
        return Error{"no streaming asset " + Quoted(path) + " in " + folder.string()};
    }
    return Confine(folder, path, candidate);
}

void Assets::RegisterAnyLoader(std::type_index kind, std::vector<std::string> extensions,
                               AnyLoader loader, bool standalone) {
    auto& loaders = Loaders();
    // Loaders() has put in the built-in kinds by now, so these can be replaced too.
    std::erase_if(loaders, [&](const LoaderEntry& l) { return l.kind == kind; });
    loaders.push_back({kind, std::move(extensions), std::move(loader), standalone});
}

bool Assets::HasLoader(std::type_index kind) {
    return FindLoader(kind) != nullptr;
}

Result<std::shared_ptr<void>> Assets::Load(std::type_index kind, std::string_view path) {
    Key key{kind, std::string(path)};
    // Takes over what the thread has read before looking in the cache, and waits if it is reading
    // this very asset.
    if (preparer_ && preparer_->Busy()) {
        TakePrepared(&key, false);
    }
    if (auto it = cache_.find(key); it != cache_.end()) {
        // If the cache has let go but the object still lives, it takes hold again rather than
        // making a second copy. If the object is gone, the entry is erased and the asset read
        // anew.
        if (!it->second.strong) {
            it->second.strong = it->second.weak.lock();
        }
        if (it->second.strong) {
            return it->second.strong;
        }
        cache_.erase(it);
    }
    const LoaderEntry* loader = FindLoader(kind);
    if (!loader) {
        return Error{"no loader for the kind of asset " + Quoted(path)};
    }
    // The key is here while its loader is still on the call stack. Template A naming B, which
    // names A again, comes back here and gets an error instead of recursing without end.
    if (loading_.contains(key)) {
        return Error{"asset " + Quoted(path) + " refers to itself"};
    }
    auto file = ResolveResource(path, loader->extensions);
    if (!file) {
        return Error{file.ErrorText()};
    }
    // NOTE: copied, since the loader may register kinds or load more assets.
    AnyLoader load = loader->load;
    loading_.insert(key);
    Result<std::shared_ptr<void>> loaded = Error{};
    try {
        loaded = load(*this, path, *file);
    } catch (const std::exception& e) {
        // NOTE: library exceptions stop here; the caller gets an error like any other.
        loaded = Error{std::string("cannot load: ") + e.what()};
    }
    loading_.erase(key);
    if (!loaded) {
        // The file name is put in front unless the loader already did so. A bad layout gives
        // "hero.png: hero.sprite.json: ...", since that text starts with another file. Failures
        // are not cached, so the next Load tries again.
        std::string prefix = file->string() + ":";
        const std::string& why = loaded.ErrorText();
        return Error{why.starts_with(prefix) ? why : prefix + " " + why};
    }
    // A null pointer in the cache would look the same as an expired entry.
    if (!loaded.Value()) {
        return Error{file->string() + ": the loader returned nothing"};
    }
    cache_[key] = {loaded.Value(), loaded.Value()};
    return loaded;
}

Result<std::shared_ptr<ObjectTemplate>> Assets::LoadTemplate(std::string_view path) {
    return Load<ObjectTemplate>(path);
}

Result<std::shared_ptr<Texture>> Assets::LoadTexture(std::string_view path) {
    return Load<Texture>(path);
}

Result<std::shared_ptr<Sprite>> Assets::LoadSprite(std::string_view path) {
    return Load<Sprite>(path);
}

Result<std::string> Assets::LoadText(std::string_view path) {
    auto text = Load<TextAsset>(path);
    if (!text) {
        return Error{text.ErrorText()};
    }
    return text.Value()->text;
}

size_t Assets::UnloadUnused() {
    size_t released = 0;
    // Releasing one asset can leave others it held unused; go on until nothing changes.
    for (bool changed = true; changed;) {
        changed = false;
        for (auto& [key, entry] : cache_) {
            // A count of 1 means the cache is the only owner. A sprite held by nobody else has 1
            // and its texture 2, for the cache and the sprite; releasing the sprite brings the
            // texture to 1, so this pass or the next releases it and the result is 2.
            if (entry.strong && entry.strong.use_count() == 1) {
                entry.strong.reset();
                ++released;
                changed = true;
            }
        }
    }
    std::erase_if(cache_, [](const auto& kv) { return kv.second.weak.expired(); });
    return released;
}

bool Assets::IsCached(std::type_index kind, std::string_view path) const {
    // An entry alone is not enough, as its object may be gone. Assets the Preparer has read but
    // not handed over do not count yet.
    auto it = cache_.find(Key{kind, std::string(path)});
    return it != cache_.end() && !it->second.weak.expired();
}

size_t Assets::CachedCount() const {
    return static_cast<size_t>(std::count_if(
        cache_.begin(), cache_.end(), [](const auto& kv) { return !kv.second.weak.expired(); }));
}

void Assets::Enqueue(std::shared_ptr<LoadRequestBase> request) {
    pending_.push_back(std::move(request));
}

void Assets::Advance(LoadRequestBase& request) {
    using Stage = LoadRequestBase::Stage;
    // The first step only marks the request, so a caller sees 0.5 for a frame before the load,
    // which blocks the main thread in the next step.
    if (request.stage_ == Stage::Queued) {
        request.stage_ = Stage::Started;
        return;
    }
    auto loaded = Load(request.kind_, request.path_);
    if (loaded) {
        request.asset_ = std::move(loaded.Value());
    } else {
        request.error_ = loaded.ErrorText();
    }
    request.stage_ = Stage::Done;
}

void Assets::RunPhase(FramePhase phase) {
    // NOTE: at the start of the frame, so Update and the routines resumed after it agree on
    // whether a request is done, whichever system was added first.
    if (phase != FramePhase::Input) {
        return;
    }
    // Takes what is ready without waiting, ahead of the requests, so that these find it in the
    // cache.
    if (preparer_ && preparer_->Busy()) {
        TakePrepared(nullptr, false);
    }
    if (pending_.empty()) {
        return;
    }
    // A load may enqueue further requests and make pending_ reallocate. Hence the index, the
    // copied pointer and the count fixed beforehand; new requests start next frame.
    for (size_t i = 0, n = pending_.size(); i < n; ++i) {
        std::shared_ptr<LoadRequestBase> request = pending_[i];
        // Two owners are the list and the local copy; a third is a caller.
        if (request.use_count() > 2) { // somebody still waits for it
            Advance(*request);
        }
    }
    // The local copies are gone here, so a count of 1 means that only the list holds the request:
    // it was abandoned and is dropped, loaded or not.
    std::erase_if(pending_, [](const std::shared_ptr<LoadRequestBase>& r) {
        return r->IsDone() || r.use_count() == 1;
    });
}

} // namespace engine
