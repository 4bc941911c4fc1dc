/*
 * Exercises the asset service against real files: resolving paths, loading and caching, requests
 * that advance with frames, unloading, loaders registered for new types, and reading a template's
 * assets ahead of its load. The fixture points the service at a fresh folder before each test body
 * runs. The tests for reading ahead add a loader that counts its reads and can be held halfway, so
 * they can show which thread read a file and how often. That loader's state is one static object,
 * reset before each of those tests and guarded by its mutex.
 */
#include "engine/assets/Assets.hpp"
#include "engine/assets/ObjectTemplate.hpp"
#include "engine/routine/Routine.hpp"
#include "engine/routine/RoutineScheduler.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "tests/engine/assets/AssetFolder.hpp"
#include "tests/support/HeadlessWorld.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using engine::Assets;
using engine::PixelFormat;
using engine::Sprite;
using engine::Texture;
using testing::HasSubstr;

// The world comes from the base fixture, so it exists before these members and the service
// references can be taken from it in their initialisers.
class AssetsTest : public pbtest::WorldTest {
  protected:
    void SetUp() override { assets.SetRoot(folder.Assets()); }
    pbtest::AssetFolder folder;
    // NOTE: the scheduler first, so its frame phases run before the asset service's.
    engine::RoutineScheduler& scheduler = world.GetService<engine::RoutineScheduler>();
    // Members initialise in declaration order, so moving this line above the scheduler would
    // change which service is asked for first.
    Assets& assets = world.GetService<Assets>();
};

// Resource paths are given without an extension and resolved with a list of candidates, while
// streaming paths carry their own. Each refused case names a piece of the expected message, so it
// must fail for the right reason: "../outside/secret" would lead to assets/outside, which does not
// exist either, yet the error has to be about the ".." and not about a missing file.
TEST_F(AssetsTest, PathsThatLeaveTheFolderAreRefused) {
    namespace fs = std::filesystem;
    folder.Write("Resources/Inside.txt", "in");
    folder.Write("StreamingAssets/pack/inside.etd", "in");
    std::ofstream(folder.root / "outside" / "secret.txt") << "secret";
    // These paths contain no ".." and are not absolute, so only following the link shows that they
    // end outside the assets folder. Streaming gets its own link, since it resolves from a
    // different directory.
    fs::create_directory_symlink(folder.root / "outside", folder.Resources() / "linkdir");
    fs::create_symlink(folder.root / "outside" / "secret.txt", folder.Resources() / "leak.txt");
    fs::create_directory_symlink(folder.root / "outside",
                                 folder.Assets() / "StreamingAssets" / "linkdir");
    // A link that stays inside is fine.
    fs::create_symlink(folder.Resources() / "Inside.txt", folder.Resources() / "Alias.txt");

    struct Case {
        const char* path;
        bool streaming;
        const char* error; // empty: resolves
    };
    const Case cases[] = {
        {"Inside", false, ""},
        {"Alias", false, ""},
        {"pack/inside.etd", true, ""},
        {"../outside/secret", false, "\"..\""},
        {"Sub/../../outside/secret", false, "\"..\""},
        {"/etc/passwd", false, "absolute"},
        {"linkdir/secret", false, "outside"},
        {"leak", false, "outside"},
        {"", false, "empty"},
        {"../../outside/secret.txt", true, "\"..\""},
        {"/etc/passwd", true, "absolute"},
        {"linkdir/secret.txt", true, "outside"},
        {"Missing", false, "no resource"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto resolved = c.streaming ? assets.ResolveStreaming(c.path)
                                    : assets.ResolveResource(c.path, {".txt"});
        if (*c.error == '\0') {
            ASSERT_TRUE(resolved.Ok()) << resolved.ErrorText();
            EXPECT_TRUE(fs::exists(*resolved));
        } else {
            ASSERT_FALSE(resolved.Ok());
            EXPECT_THAT(resolved.ErrorText(), HasSubstr(c.error));
        }
    }
    // Loading goes through the same check.
    auto text = assets.LoadText("leak");
    ASSERT_FALSE(text.Ok());
    EXPECT_THAT(text.ErrorText(), HasSubstr("outside"));
}

TEST_F(AssetsTest, LoadsTexturesSpritesAndText) {
    folder.WritePng("Resources/Pics/Clear.png", 5, 3, true);
    folder.WritePng("Resources/Pics/Solid.png", 4, 2, false);
    folder.WritePng("Resources/Pics/Cut.png", 8, 8, true);
    // The description sits beside the picture under the same base name. Clear.png has none, so its
    // sprite covers the whole 5x3 texture.
    folder.Write("Resources/Pics/Cut.sprite.json",
                 R"({"rect": [2, 1, 4, 5], "pivot": [0, 1], "pixelsPerUnit": 50})");
    folder.Write("Resources/Data/table.csv", "a,b\n1,2\n");

    auto clear = assets.LoadTexture("Pics/Clear");
    ASSERT_TRUE(clear.Ok()) << clear.ErrorText();
    // The first star opens the result and the second the shared pointer; `clear` keeps the texture
    // alive for as long as `t` is used.
    const Texture& t = **clear;
    EXPECT_EQ(t.width, 5);
    EXPECT_EQ(t.height, 3);
    EXPECT_EQ(t.format, PixelFormat::RGBA32);
    EXPECT_EQ(t.Row(2)[4 * 4 + 0], 4); // x
    EXPECT_EQ(t.Row(2)[4 * 4 + 1], 2); // y: rows run top to bottom
    EXPECT_EQ(t.Row(2)[4 * 4 + 3], 200);

    auto solid = assets.LoadTexture("Pics/Solid");
    ASSERT_TRUE(solid.Ok()) << solid.ErrorText();
    EXPECT_EQ((*solid)->format, PixelFormat::RGB24);
    // Three bytes a pixel with no padding at the row ends: 4 * 2 * 3 = 24.
    EXPECT_EQ((*solid)->pixels.size(), 4u * 2u * 3u);

    auto whole = assets.LoadSprite("Pics/Clear");
    ASSERT_TRUE(whole.Ok()) << whole.ErrorText();
    EXPECT_EQ((*whole)->texture, clear.Value()); // shares the cached texture
    EXPECT_EQ((*whole)->rect, (engine::Rect{0, 0, 5, 3}));

    auto cut = assets.LoadSprite("Pics/Cut");
    ASSERT_TRUE(cut.Ok()) << cut.ErrorText();
    EXPECT_EQ((*cut)->rect, (engine::Rect{2, 1, 4, 5}));
    EXPECT_EQ((*cut)->pivot.x, 0);
    EXPECT_EQ((*cut)->pixelsPerUnit, 50);

    auto text = assets.LoadText("Data/table");
    ASSERT_TRUE(text.Ok()) << text.ErrorText();
    EXPECT_EQ(*text, "a,b\n1,2\n");
}

// Each case breaks at a different stage: the picture does not decode, the picture is good but its
// 9x9 rect does not fit in 4x4, or there is no file at all. None of the failures leaves a cache
// entry of its own, which is why the count at the end is exactly 1.
TEST_F(AssetsTest, BrokenFilesFailWithTheirName) {
    folder.Write("Resources/Pics/Fake.png", "not a png at all");
    folder.WritePng("Resources/Pics/Small.png", 4, 4, false);
    folder.Write("Resources/Pics/Small.sprite.json", R"({"rect": [0, 0, 9, 9]})");
    struct Case {
        const char* path;
        const char* error;
    };
    const Case cases[] = {
        {"Pics/Fake", "Fake.png: not a readable PNG"},
        {"Pics/Small", "Small.sprite.json: /rect: outside the 4x4 texture"},
        {"Pics/None", "no resource \"Pics/None\""},
    };
    for (const Case& c : cases) {
        auto sprite = assets.LoadSprite(c.path);
        ASSERT_FALSE(sprite.Ok()) << c.path;
        EXPECT_THAT(sprite.ErrorText(), HasSubstr(c.error));
    }
    EXPECT_EQ(assets.CachedCount(), 1u); // the small texture itself was fine
}

// The request is taken by value so that the coroutine holds a share of it while suspended. The two
// raw pointers are used after resuming, so what they point to must outlive the routine.
engine::Routine AwaitLoad(std::shared_ptr<engine::LoadRequest<Texture>> request, long* resumedAt,
                          engine::World* world) {
    co_await engine::WaitFor(*request);
    *resumedAt = world->GetTime().frameCount;
}

// A request moves one stage a frame: progress is 0 when made, 0.5 after the first step and 1 after
// the second. A missing file follows the same schedule, so its error is read from the finished
// request and not from the call that made it.
TEST_F(AssetsTest, AsyncRequestsAdvanceOverFrames) {
    folder.WritePng("Resources/Pics/Far.png", 3, 3, false);
    auto request = assets.LoadAsync<Texture>("Pics/Far");
    auto missing = assets.LoadAsync<Texture>("Pics/Nowhere");
    // Stands for "not resumed yet"; the routine overwrites it with the frame count.
    long resumedAt = -1;
    engine::StartRoutine(world, AwaitLoad(request, &resumedAt, &world));

    EXPECT_FALSE(request->IsDone());
    EXPECT_EQ(request->Progress(), 0.0f);
    Step();
    EXPECT_FALSE(request->IsDone());
    EXPECT_EQ(request->Progress(), 0.5f);
    // Halfway through, the texture is not yet in the cache.
    EXPECT_FALSE(assets.IsCached(typeid(Texture), "Pics/Far"));
    EXPECT_EQ(resumedAt, -1);
    Step();
    ASSERT_TRUE(request->IsDone());
    EXPECT_EQ(request->Progress(), 1.0f);
    ASSERT_TRUE(request->Ok()) << request->ErrorText();
    EXPECT_EQ(request->Asset()->width, 3);
    EXPECT_EQ(resumedAt, world.GetTime().frameCount); // resumed in the frame it finished

    ASSERT_TRUE(missing->IsDone());
    EXPECT_FALSE(missing->Ok());
    EXPECT_EQ(missing->Asset(), nullptr);
    EXPECT_THAT(missing->ErrorText(), HasSubstr("Pics/Nowhere"));
    EXPECT_EQ(assets.PendingCount(), 0u);
}

TEST_F(AssetsTest, UnloadUnusedReleasesWhatNobodyHolds) {
    folder.WritePng("Resources/Pics/A.png", 2, 2, true);
    folder.WritePng("Resources/Pics/B.png", 2, 2, true);
    auto sprite = assets.LoadSprite("Pics/A"); // holds texture A
    ASSERT_TRUE(sprite.Ok());
    // Weak pointers let the test watch the textures without counting as holders, which would keep
    // them from being unloaded.
    std::weak_ptr<Texture> textureA = (*sprite)->texture;
    // The result is a temporary, so after this statement the cache is the only owner of B.
    std::weak_ptr<Texture> textureB = assets.LoadTexture("Pics/B").Value();
    // The sprite, its texture A and texture B are three separate entries.
    EXPECT_EQ(assets.CachedCount(), 3u);
    EXPECT_EQ(assets.LoadTexture("Pics/A").Value(), textureA.lock()); // cached, same one

    EXPECT_EQ(assets.UnloadUnused(), 1u); // only B: the sprite is held, and it holds A
    EXPECT_TRUE(textureB.expired());
    EXPECT_FALSE(textureA.expired());

    // Assigning an error over the result drops the test's only share in the sprite.
    sprite = engine::Error{"dropped"};
    // Texture A becomes unused only once the sprite is gone, so a single call has to follow that
    // chain and count both.
    EXPECT_EQ(assets.UnloadUnused(), 2u); // the sprite, then the texture it held
    EXPECT_TRUE(textureA.expired());
    EXPECT_EQ(assets.CachedCount(), 0u);
}

// A kind added by another module, as the audio clips are.
struct Tone {
    using AssetTag = void;
    std::string notes;
};

// Registration gives the service a list of extensions and a function from file to asset. After
// that the new type loads by an extensionless path, just like the built-in ones.
TEST_F(AssetsTest, RegisteredKindsLoadByTheirExtensions) {
    Assets::RegisterLoader<Tone>(
        {".tone"}, [](const std::filesystem::path& file) -> engine::Result<std::shared_ptr<Tone>> {
            auto text = engine::ReadTextFile(file);
            // Passing the read error on keeps its text for whoever asked for the asset.
            if (!text) {
                return engine::Error{text.ErrorText()};
            }
            return std::make_shared<Tone>(Tone{*text});
        });
    folder.Write("Resources/Sounds/Beep.tone", "C E G");
    auto tone = assets.Load<Tone>("Sounds/Beep");
    ASSERT_TRUE(tone.Ok()) << tone.ErrorText();
    EXPECT_EQ((*tone)->notes, "C E G");
    EXPECT_TRUE(Assets::HasLoader(typeid(Tone)));
}

// --- preparing a template's assets in the background ---

// A sound that counts its reads and where they ran; a read can be held at its start.
struct Chord {
    using AssetTag = void;
    std::string notes;
};

// Shared between the loader, which may run on another thread, and the test. The mutex guards the
// other members, and `changed` is notified when a read has entered and when the hold is lifted.
struct ChordReads {
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;
    bool hold = false, entered = false;
    std::vector<std::thread::id> threads;
};
// One object for the whole process, so its values carry over from test to test until the fixture
// resets them.
ChordReads& Reads() {
    static ChordReads reads;
    return reads;
}

class Chime : public engine::Component {
  public:
    std::shared_ptr<Chord> chord;
    std::shared_ptr<Chord> echo;
    std::shared_ptr<engine::ObjectTemplate> part;
};

// Runs before every test of the fixture. The loader is registered each time, but the component
// type only once.
void RegisterChordKind() {
    Assets::RegisterLoader<Chord>(
        {".chord"},
        [](const std::filesystem::path& file) -> engine::Result<std::shared_ptr<Chord>> {
            ChordReads& r = Reads();
            {
                std::unique_lock lock(r.mutex);
                ++r.count;
                r.threads.push_back(std::this_thread::get_id());
                r.entered = true;
                r.changed.notify_all();
                // Waiting gives up the mutex, so the test can lock it to lift the hold. With no
                // hold set, the predicate is true at once and the read goes straight on. The file
                // itself is read after the lock is released.
                r.changed.wait(lock, [&] { return !r.hold; });
            }
            auto text = engine::ReadTextFile(file);
            if (!text) {
                return engine::Error{text.ErrorText()};
            }
            return std::make_shared<Chord>(Chord{*text});
        });
    // A function-local static is initialised on the first call only, so later tests skip the type
    // registration.
    static const bool registered = [] {
        engine::TypeRegistry::Register<Chime>("Chime")
            .Field("chord", &Chime::chord)
            .Field("echo", &Chime::echo)
            .Field("part", &Chime::part);
        return true;
    }();
    (void)registered;
}

class PreparedAssets : public AssetsTest {
  protected:
    // The base SetUp comes first because it sets the service's root to this test's folder. The
    // counters start from zero here, so the tests can compare absolute numbers of reads.
    void SetUp() override {
        AssetsTest::SetUp();
        RegisterChordKind();
        ChordReads& r = Reads();
        std::lock_guard lock(r.mutex);
        r.count = 0;
        r.hold = r.entered = false;
        r.threads.clear();
        folder.Write("Resources/Sounds/Do.chord", "C E G");
        folder.Write("Resources/Sounds/Re.chord", "D F A");
        folder.Write("Resources/Part.json", R"({"name": "Part"})");
        // Names three chords but only two different files: Sounds/Do on the root and again as the
        // child's echo, Sounds/Re once. It also refers to another template, Part.
        folder.Write("Resources/Page.json", R"({"name": "Page",
            "components": [{"type": "Chime", "fields": {"chord": "Sounds/Do"}}],
            "children": [{"name": "Bell", "components": [{"type": "Chime",
                "fields": {"chord": "Sounds/Re", "echo": "Sounds/Do", "part": "Part"}}]}]})");
    }
    // Takes the lock because a background read may be changing the count at the same moment.
    int ReadsSoFar() {
        std::lock_guard lock(Reads().mutex);
        return Reads().count;
    }
};

// Preparing starts the reads and FinishPreparing waits for them, after which both chords are
// cached. Loading and instantiating the template must then use those entries: the count stays at
// 2, and the two fields naming Sounds/Do end up with the same pointer.
TEST_F(PreparedAssets, AreReadOnceOffTheMainThreadAndTakenByTheTemplate) {
    ASSERT_TRUE(assets.PrepareTemplateAssets("Page"));
    assets.FinishPreparing();
    EXPECT_EQ(assets.PreparingCount(), 0u);
    EXPECT_TRUE(assets.IsCached(typeid(Chord), "Sounds/Do"));
    EXPECT_TRUE(assets.IsCached(typeid(Chord), "Sounds/Re"));
    EXPECT_FALSE(assets.IsCached(typeid(engine::ObjectTemplate), "Part")) << "not standalone";
    EXPECT_EQ(ReadsSoFar(), 2) << "Sounds/Do named twice, read once";
    // Preparation has finished, so nothing is appending to this list while it is read without the
    // lock.
    for (std::thread::id id : Reads().threads) {
        EXPECT_NE(id, std::this_thread::get_id());
    }

    auto page = assets.LoadTemplate("Page");
    ASSERT_TRUE(page.Ok()) << page.ErrorText();
    engine::SceneObject* made = engine::Instantiate(world, **page);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(ReadsSoFar(), 2);
    auto* bell = made->FindChild("Bell")->GetComponent<Chime>();
    EXPECT_EQ(bell->echo, made->GetComponent<Chime>()->chord);
    EXPECT_EQ(bell->chord->notes, "D F A");
}

// Holds a background read at its start, then asks for a chord on the main thread while the
// preparation is still under way. Had the load read the file itself, the total would be 3 and not
// 2.
TEST_F(PreparedAssets, ALoadOfOneBeingReadWaitsForItInsteadOfReadingItAgain) {
    {
        // The lock ends with this block, before the preparation starts, because the loader needs
        // the same mutex.
        std::lock_guard lock(Reads().mutex);
        Reads().hold = true;
    }
    ASSERT_TRUE(assets.PrepareTemplateAssets("Page"));
    {
        std::unique_lock lock(Reads().mutex);
        // Without this wait the load below could run before the background thread had begun any
        // read.
        Reads().changed.wait(lock, [] { return Reads().entered; });
    }
    // The hold has to be lifted from another thread, since this one is about to block inside Load.
    std::thread release([] {
        std::lock_guard lock(Reads().mutex);
        Reads().hold = false;
        Reads().changed.notify_all();
    });
    auto chord = assets.Load<Chord>("Sounds/Do");
    // Joined before the assertion: an early return would destroy a joinable thread, which ends the
    // process.
    release.join();
    ASSERT_TRUE(chord.Ok()) << chord.ErrorText();
    EXPECT_EQ((*chord)->notes, "C E G");
    assets.FinishPreparing();
    EXPECT_EQ(ReadsSoFar(), 2);
    auto again = assets.Load<Chord>("Sounds/Do");
    ASSERT_TRUE(again.Ok());
    EXPECT_EQ(*again, *chord);
}

// Preparing reports only whether the template file was found, so a malformed one still gives true.
// The problem itself surfaces in the load that follows.
TEST_F(PreparedAssets, WhatCannotBePreparedIsLeftToTheLoadThatReportsIt) {
    folder.Write("Resources/Broken.json", R"({"name": "Broken", "components": [)");
    // Mixes wrong shapes with entries that yield nothing to read: fields under an unknown type, a
    // chord with no file, a number in place of a path, and components and children that are not
    // objects. So even Sounds/Do, which exists, is not read.
    folder.Write("Resources/Strange.json", R"({"name": "Strange", "components": [
        {"type": "NoSuchType", "fields": {"chord": "Sounds/Do"}},
        {"type": "Chime", "fields": {"chord": "Sounds/Missing", "echo": 3}},
        {"type": "Chime"}, 7, {"fields": {}}], "children": [1, {"name": "Deep"}]})");
    struct Case {
        const char* path;
        bool found;
        const char* error; // of the template's load afterwards
    };
    const Case cases[] = {
        {"Nowhere", false, "no resource"},
        {"Broken", true, "Broken.json"},
        {"Strange", true, "NoSuchType"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(assets.PrepareTemplateAssets(c.path), c.found);
        assets.FinishPreparing();
        auto loaded = assets.LoadTemplate(c.path);
        ASSERT_FALSE(loaded.Ok());
        EXPECT_THAT(loaded.ErrorText(), HasSubstr(c.error));
    }
    EXPECT_EQ(ReadsSoFar(), 0);
    EXPECT_EQ(assets.CachedCount(), 0u);
}

TEST_F(PreparedAssets, AnotherAssetsFolderWaitsForThePreparationAndKeepsNothingOfIt) {
    ASSERT_TRUE(assets.PrepareTemplateAssets("Page"));
    pbtest::AssetFolder other;
    // Called without FinishPreparing, so changing the root must itself wait for the reads in
    // progress and drop their results.
    assets.SetRoot(other.Assets());
    EXPECT_EQ(assets.PreparingCount(), 0u);
    EXPECT_EQ(assets.CachedCount(), 0u);
    // Frames are run to show that no result of the old preparation arrives late and enters the
    // cache.
    Step(2);
    EXPECT_EQ(assets.CachedCount(), 0u);
}

} // namespace
