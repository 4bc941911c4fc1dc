// The network service: addresses and queries, progress every frame, call-backs, abort all, and
// what each request type decodes; against a real HTTPS server.
#include "app/core/Log.hpp"
#include "engine/assets/Texture.hpp"
#include "engine/audio/AudioClip.hpp"

#include "tests/app/net/NetFixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using app::HTTPMethod;
using app::NetworkRequest;
using app::RequestType;

class NetworkServiceTest : public nettest::NetTest {
  protected:
    // Holds the finished requests, so their content can be read after the service has dropped them
    // from its own list.
    std::vector<std::shared_ptr<NetworkRequest>> done;
    std::vector<float> progress;

    // Starts a GET whose result lands in done and, unless switched off, whose progress values land
    // in progress. It returns before the answer has come, so a test steps frames until done fills.
    void Send(const std::string& path, app::NetworkHeaders headers = {},
              RequestType type = RequestType::RT_Get, bool withProgress = true) {
        // Stays empty when no progress is wanted, which the service has to accept.
        app::INetworkService::ProgressCallback onProgress;
        if (withProgress) {
            onProgress = [this](float p) { progress.push_back(p); };
        }
        Service().SendRequest(
            server.Url(path),
            [this](const std::shared_ptr<NetworkRequest>& r) { done.push_back(r); }, onProgress,
            HTTPMethod::Get, {}, std::move(headers), true, type);
    }
    void Serve(const std::string& path, std::string body) {
        server.Handle(path,
                      [body](const pbtest::ReceivedRequest&, pbtest::Reply& r) { r.body = body; });
    }
};

TEST_F(NetworkServiceTest, HeadersBecomeTheQueryInTheirOrder) {
    Serve("/list", "ok");
    Send("/list", {{"a", "1 2"}, {"b", "x&y"}});
    ASSERT_TRUE(StepUntil([&] { return !done.empty(); }));
    ASSERT_EQ(server.ReceivedCount(), 1u);
    // Only names and values are escaped: the space becomes %20 and the & inside a value %26, while
    // the & between the pairs stays.
    EXPECT_EQ(server.Received()[0].target, "/list?a=1%202&b=x%26y");
    EXPECT_TRUE(headless.log.Contains("url:: " + server.Url("/list?a=1%202&b=x%26y")));
    EXPECT_EQ(done[0]->Text(), "ok");
    EXPECT_TRUE(done[0]->ErrorText().empty());
    // A finished request must leave both lists, or a later abort would still count it.
    EXPECT_TRUE(Service().requests.empty());
    EXPECT_TRUE(Service().routines.empty());
}

TEST_F(NetworkServiceTest, WithoutHeadersTheEscapedAddressGoesAlone) {
    // The path is registered in its escaped form, as it arrives: the space as %20 and ż as its two
    // UTF-8 bytes C5 BC.
    Serve("/a%20b/%C5%BC", "found");
    Send("/a b/ż");
    ASSERT_TRUE(StepUntil([&] { return !done.empty(); }));
    EXPECT_EQ(server.Received().at(0).target, "/a%20b/%C5%BC");
    EXPECT_TRUE(headless.log.Contains("url:: " + server.Url("/a%20b/%C5%BC")));
    EXPECT_EQ(done[0]->Text(), "found");
}

TEST_F(NetworkServiceTest, ProgressComesEveryFrameInOrderAndEndsAtOne) {
    pbtest::Gate& half = server.NewGate();
    const std::string body(300000, 'f');
    server.Handle("/file", [&](const pbtest::ReceivedRequest&, pbtest::Reply& r) {
        r.body = body;
        // The server stops after 150000 of 300000 bytes until the gate opens, which holds the
        // progress at exactly 0.5.
        r.pauseAfter = body.size() / 2;
        r.pause = &half;
    });
    Send("/file");
    EXPECT_EQ(progress.size(), 1u) << "the first look is inside SendRequest";
    // Reading the last value is valid from the start, because SendRequest has already reported
    // one.
    ASSERT_TRUE(StepUntil([&] { return progress.back() >= 0.5f; }));
    EXPECT_FLOAT_EQ(progress.back(), 0.5f);
    const size_t frames = progress.size();
    // No bytes arrive while the gate is closed, so these three values come from the frames and not
    // from new data.
    Step(3);
    EXPECT_EQ(progress.size(), frames + 3) << "one value per frame while it waits";
    half.Open();
    ASSERT_TRUE(StepUntil([&] { return !done.empty(); }));
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.front(), 0.0f);
    EXPECT_EQ(progress.back(), 1.0f);
    // The full value is reported once, at the end; a frame that saw all bytes before the request
    // was finished must not report it as well.
    EXPECT_EQ(std::count(progress.begin(), progress.end(), 1.0f), 1);
    EXPECT_EQ(done[0]->Bytes().size(), body.size());
    EXPECT_TRUE(headless.log.Contains("downloadProgress 0.5"));
}

TEST_F(NetworkServiceTest, AnUnknownSizeGivesProgressZeroNotNegative) {
    server.Handle("/stream", [](const pbtest::ReceivedRequest&, pbtest::Reply& r) {
        r.body = std::string(40000, 's');
        // Without a stated length there is nothing to divide by. The log shows the raw -1, while
        // the callback gets 0 until the end.
        r.withoutLength = true;
    });
    Send("/stream");
    ASSERT_TRUE(StepUntil([&] { return !done.empty(); }));
    EXPECT_TRUE(headless.log.Contains("downloadProgress -1"));
    // Makes sure that at least one value precedes the last; the range below leaves out the last
    // one, which is the final 1.
    ASSERT_GE(progress.size(), 2u);
    EXPECT_TRUE(std::all_of(progress.begin(), progress.end() - 1, [](float p) { return p == 0; }));
    EXPECT_EQ(progress.back(), 1.0f);
}

TEST_F(NetworkServiceTest, AbortingAllStopsBothRequestsWithoutCallingBack) {
    pbtest::Gate& hold = server.HoldAt("/slow", "late");
    Send("/slow");
    Send("/slow");
    // Both requests must have reached the server first, so that the abort meets running downloads
    // and not ones still waiting to start.
    ASSERT_TRUE(StepUntil([&] { return server.ReceivedCount() == 2; }));
    const size_t seen = progress.size();
    Service().AbortAllRequests();
    EXPECT_TRUE(headless.log.Contains("WARNING!!!!!!!!!! Aborting all requests, 2"));
    EXPECT_TRUE(Service().requests.empty());
    EXPECT_TRUE(Service().routines.empty());
    EXPECT_EQ(world.GetService<device::HttpClient>().RunningDownloads(), 0u);
    // The held answers are let go only after the abort, and the frames that follow give a late
    // callback or progress value time to appear.
    hold.Open();
    Step(30);
    EXPECT_TRUE(done.empty());
    EXPECT_EQ(progress.size(), seen);
    // The counter numbers the requests ever started, so aborting does not turn it back.
    EXPECT_EQ(Service().counter, 2);
}

TEST_F(NetworkServiceTest, FailedRequestsCallBackWithTheirErrorText) {
    server.Handle("/gone",
                  [](const pbtest::ReceivedRequest&, pbtest::Reply& r) { r.status = 404; });
    // Unlike an abort, a failure does call back, and the caller tells it from a success by the
    // error text.
    Send("/gone");
    ASSERT_TRUE(StepUntil([&] { return !done.empty(); }));
    EXPECT_NE(done[0]->ErrorText().find("404"), std::string::npos) << done[0]->ErrorText();
    EXPECT_EQ(done[0]->StatusCode(), 404);
    EXPECT_NE(progress.back(), 1.0f) << "a failed download never shows full progress";
}

TEST_F(NetworkServiceTest, EachRequestTypeDecodesItsContent) {
    const std::string png = ReadFile(PB_SOURCE_DIR "/assets/Resources/UI/Sprites/Star.png");
    const std::string ogg = ReadFile(PB_SOURCE_DIR "/assets/Resources/Sounds/button_sound.ogg");
    ASSERT_FALSE(png.empty());
    ASSERT_FALSE(ogg.empty());
    Serve("/star.png", png);
    Serve("/click.ogg", ogg);
    Serve("/pack.bundle", "bundle bytes");
    Serve("/not-a-picture.png", "hello");
    Send("/star.png", {}, RequestType::RT_GetTexture, false);
    Send("/click.ogg", {}, RequestType::RT_GetAudioClip, false);
    Send("/pack.bundle", {}, RequestType::RT_GetAssetBundle, false);
    // A value outside the named types is still sent, and its answer stays plain text with nothing
    // decoded.
    Send("/pack.bundle", {}, static_cast<RequestType>(7), false);
    Send("/not-a-picture.png", {}, RequestType::RT_GetTexture, false);
    ASSERT_TRUE(StepUntil([&] { return done.size() == 5; }));
    // The five requests run at the same time and may finish in any order, so results are looked
    // up. The address alone is not enough, since /pack.bundle is requested with two types.
    auto find = [&](const std::string& path, RequestType type) {
        for (const auto& r : done) {
            if (r->Url() == server.Url(path) && r->Type() == type) {
                return r;
            }
        }
        return std::shared_ptr<NetworkRequest>();
    };
    auto texture = find("/star.png", RequestType::RT_GetTexture);
    // The message tests the pointer again, because it is built exactly when the request or its
    // texture is missing.
    ASSERT_TRUE(texture && texture->Texture()) << (texture ? texture->ErrorText() : "missing");
    EXPECT_GT(texture->Texture()->width, 0);
    // The texture is named after the last part of its address.
    EXPECT_EQ(texture->Texture()->name, "star.png");
    auto clip = find("/click.ogg", RequestType::RT_GetAudioClip);
    ASSERT_TRUE(clip && clip->AudioClip()) << (clip ? clip->ErrorText() : "missing");
    EXPECT_GT(clip->AudioClip()->Length(), 0.0f);
    auto bundle = find("/pack.bundle", RequestType::RT_GetAssetBundle);
    ASSERT_TRUE(bundle && bundle->Bundle());
    EXPECT_EQ(std::string(bundle->Bundle()->bytes.begin(), bundle->Bundle()->bytes.end()),
              "bundle bytes");
    auto plain = find("/pack.bundle", static_cast<RequestType>(7));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->Text(), "bundle bytes");
    EXPECT_FALSE(plain->Texture() || plain->AudioClip() || plain->Bundle());
    auto broken = find("/not-a-picture.png", RequestType::RT_GetTexture);
    ASSERT_TRUE(broken);
    // The download itself succeeds here; the error comes from decoding, and it must reach the
    // caller in the same error text as a failed transfer.
    EXPECT_NE(broken->ErrorText().find("texture"), std::string::npos);
}

TEST_F(NetworkServiceTest, SecretsInTheQueryNeverReachTheLog) {
    Serve("/api", "{}");
    Send("/api", {{"api_token", nettest::Token}, {"q", "books"}});
    ASSERT_TRUE(StepUntil([&] { return !done.empty(); }));
    // The server receives the real token, so the masking applies to the logged address and not to
    // the one that is sent.
    EXPECT_EQ(server.Received().at(0).query.at(0).second, nettest::Token);
    // Only the token's value is replaced; its name and the other pairs stay readable in the log.
    EXPECT_TRUE(headless.log.Contains("url:: " + server.Url("/api?api_token=***&q=books")));
    EXPECT_FALSE(LogMentions(nettest::Token));
}

TEST_F(NetworkServiceTest, RequestNumbersAreNeverReused) {
    Serve("/n", "n");
    for (int i = 0; i < 3; ++i) {
        Send("/n");
        // Each request is finished before the next one starts, so a number taken from the count of
        // running requests would be 1 every time.
        ASSERT_TRUE(StepUntil([&] { return done.size() == static_cast<size_t>(i + 1); }));
        EXPECT_EQ(Service().counter, i + 1);
    }
    // Both addresses are compared whole: the first wraps the application's data path as an archive
    // and points at the assets folder inside it.
    EXPECT_EQ(app::NetworkService::SERVER_URL(),
              "jar:file://" + app::Log::ApplicationDataPath() + "!/assets/");
    EXPECT_EQ(app::NetworkService::CONFIGURATION_FILENAME_URL(), "zentro/zentroconfig.json");
}

} // namespace
