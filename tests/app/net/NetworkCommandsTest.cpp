// The network commands run from a binding, against a real HTTPS server: results in the records,
// the file download's five attempts, failures that stop a sequence, and the form post.
#include "app/net/NetworkCommands.hpp"

#include "engine/assets/Texture.hpp"

#include "tests/app/net/NetFixture.hpp"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using app::EventKey;

// Runs after the network command in a sequence: it runs only when that one succeeded.
struct After : app::Command {
    // Static because a binding names the command by its type and a test never holds an instance.
    // The count outlives a test, so SetUp has to clear it.
    static inline int runs = 0;
    void Execute() override { ++runs; }
};

class NetworkCommandsTest : public nettest::NetTest {
  protected:
    void SetUp() override {
        // The base goes first: it sets the server's address and token in the configuration and
        // binds the network service that the commands need.
        NetTest::SetUp();
        After::runs = 0;
    }
    // Binds C and then After to one key and fires it with the payload, so After::runs shows
    // whether C let its sequence go on. The payload keeps the exact type it is passed with, and
    // that type is what a command checks: a shared_ptr to a record for the downloads, an
    // EmailPostRequestModel by value for the form post.
    template <typename C, typename Payload> void Fire(Payload payload, bool pooled = false) {
        const EventKey key("NetworkTest");
        // Unbinding must leave the pool of commands alone: the pooled test fires twice through
        // here and still expects a single pooled instance.
        commands.Unbind(key); // a fresh binding per firing
        auto b = commands.Bind(key);
        b.template To<C, After>().InSequence();
        if (pooled) {
            b.Pooled();
        }
        commands.ReactTo({key, app::Payload(std::move(payload))});
    }
    // Answers 500 to the first `failures` requests, then `body`.
    void FailFirst(const std::string& path, int failures, std::string body) {
        // The handler outlives this call and may be copied, so the count is shared by pointer.
        // Being atomic, it stays right whichever thread the server answers on.
        auto count = std::make_shared<std::atomic<int>>(0);
        server.Handle(path, [=](const pbtest::ReceivedRequest&, pbtest::Reply& r) {
            // The count is read before it grows: with failures = 4 the requests see 0, 1, 2 and 3
            // and get 500, and the fifth sees 4 and gets the body.
            if ((*count)++ < failures) {
                r.status = 500;
            } else {
                r.body = body;
            }
        });
    }
};

// Counts calls instead of keeping flags, so a handler that is called twice shows up. The record's
// handlers refer to it, so it must outlive the download.
struct FileLog {
    int callbacks = 0;
    int errors = 0;
    std::string bytes;
    std::string error;
};

// Both handlers capture the log by reference, and each download needs a log of its own if its
// outcome is to be told from another's.
std::shared_ptr<app::FileRequestModel> FileRecord(std::string url, FileLog& log) {
    return std::make_shared<app::FileRequestModel>(
        std::move(url),
        [&log](app::FileRequestModel& r) {
            ++log.callbacks;
            log.bytes.assign(r.rawFile.begin(), r.rawFile.end());
        },
        nullptr, nullptr, app::NetworkHeaders{},
        [&log](const std::string& e) {
            ++log.errors;
            log.error = e;
        });
}

TEST_F(NetworkCommandsTest, AFileThatFailsFourTimesThenArrivesCallsBackOnce) {
    // Four failures and one success use up exactly the five attempts, so one attempt fewer would
    // end in an error here.
    FailFirst("/file", 4, "the file");
    FileLog log;
    auto record = FileRecord(server.Url("/file"), log);
    Fire<app::NetworkLoadFileCommand>(record);
    // Waits for either outcome, so a wrong one ends the wait at once and fails the checks below
    // instead of stepping up to the cap.
    ASSERT_TRUE(StepUntil([&] { return log.callbacks + log.errors > 0; }));
    EXPECT_EQ(log.callbacks, 1);
    EXPECT_EQ(log.errors, 0);
    EXPECT_EQ(log.bytes, "the file");
    EXPECT_EQ(server.ReceivedCount(), 5u);
    // No frame is stepped after the wait, so the next command of the sequence must have run by the
    // end of the frame that called back.
    EXPECT_EQ(After::runs, 1);
    ASSERT_TRUE(record->www);
    EXPECT_TRUE(record->www->IsDisposed()) << "the request object is disposed after the callback";
}

TEST_F(NetworkCommandsTest, AFileThatFailsFiveTimesReportsOnceAndStopsItsSequence) {
    // The body would be served to a sixth request only, so no callback and a count of five
    // together show that the command gave up after its fifth attempt.
    FailFirst("/file", 5, "too late");
    FileLog log;
    Fire<app::NetworkLoadFileCommand>(FileRecord(server.Url("/file"), log));
    ASSERT_TRUE(StepUntil([&] { return log.callbacks + log.errors > 0; }));
    // A second error report, a sixth request or a wrongly continued sequence would need more
    // frames to appear.
    Step(5);
    EXPECT_EQ(log.errors, 1);
    EXPECT_EQ(log.callbacks, 0);
    EXPECT_NE(log.error.find("500"), std::string::npos);
    EXPECT_EQ(server.ReceivedCount(), 5u);
    EXPECT_EQ(After::runs, 0);
    EXPECT_TRUE(headless.log.Contains(server.Url("/file")));
    EXPECT_TRUE(headless.log.Contains(server.Url("/file") + "\n" + log.error));
}

TEST_F(NetworkCommandsTest, APooledFileCommandGetsAllItsAttemptsEveryTime) {
    // More failures than both rounds together can use up, so neither download ever succeeds.
    FailFirst("/file", 1000, "");
    // Separate logs, because the first round's error would otherwise satisfy the second wait
    // before the second round had finished.
    FileLog first, second;
    Fire<app::NetworkLoadFileCommand>(FileRecord(server.Url("/file"), first), true);
    ASSERT_TRUE(StepUntil([&] { return first.errors > 0; }));
    Fire<app::NetworkLoadFileCommand>(FileRecord(server.Url("/file"), second), true);
    ASSERT_TRUE(StepUntil([&] { return second.errors > 0; }));
    EXPECT_EQ(commands.PoolSize(app::CommandTypeOf<app::NetworkLoadFileCommand>()), 1u);
    // Five for each firing. A reused command that kept its spent attempts from the first round
    // would send fewer in the second.
    EXPECT_EQ(server.ReceivedCount(), 10u);
}

TEST_F(NetworkCommandsTest, JsonAnsweredWithAnErrorStatusReachesOnlyTheErrorHandler) {
    server.Handle("/data.json", [](const pbtest::ReceivedRequest&, pbtest::Reply& r) {
        r.status = 404;
        // The body is valid JSON, so only the status can be the reason for the error.
        r.body = "{}";
    });
    int callbacks = 0;
    std::string error;
    Fire<app::NetworkGetJSONCommand>(std::make_shared<app::JSONRequestModel>(
        server.Url("/data.json"), [&](const std::string&) { ++callbacks; }, nullptr,
        app::NetworkHeaders{}, [&](const std::string& e) { error = e; }));
    ASSERT_TRUE(StepUntil([&] { return !error.empty(); }));
    EXPECT_EQ(callbacks, 0);
    EXPECT_NE(error.find("404"), std::string::npos);
    EXPECT_EQ(server.ReceivedCount(), 1u) << "no retries for JSON";
    EXPECT_EQ(After::runs, 0);
    EXPECT_TRUE(headless.log.Contains(server.Url("/data.json") + "\n" + error));
}

TEST_F(NetworkCommandsTest, JsonAndTexturesLandInTheirRecords) {
    server.Handle("/data.json", [](const pbtest::ReceivedRequest&, pbtest::Reply& r) {
        r.body = R"({"pages": 37})";
    });
    // A real picture from the assets, since the texture command has to decode what it receives.
    const std::string png = ReadFile(PB_SOURCE_DIR "/assets/Resources/UI/Sprites/Sun.png");
    server.Handle("/sun.png",
                  [png](const pbtest::ReceivedRequest&, pbtest::Reply& r) { r.body = png; });
    std::string json;
    auto record = std::make_shared<app::JSONRequestModel>(
        server.Url("/data.json"), [&](const std::string& j) { json = j; }, nullptr,
        app::NetworkHeaders{{"page", "1"}});
    Fire<app::NetworkGetJSONCommand>(record);
    ASSERT_TRUE(StepUntil([&] { return !json.empty(); }));
    EXPECT_EQ(json, R"({"pages": 37})");
    EXPECT_EQ(record->json, json);
    // The record's headers travel as the query of the address: page and 1 become ?page=1.
    EXPECT_EQ(server.Received().at(0).target, "/data.json?page=1");

    std::shared_ptr<engine::Texture> texture;
    Fire<app::NetworkLoadTextureCommand>(std::make_shared<app::TextureRequestModel>(
        server.Url("/sun.png"), [&](const std::shared_ptr<engine::Texture>& t) { texture = t; }));
    ASSERT_TRUE(StepUntil([&] { return texture != nullptr; }));
    EXPECT_GT(texture->width, 0);
    // One run for each of the two firings, as the count is cleared in SetUp and not in Fire.
    EXPECT_EQ(After::runs, 2);
}

TEST_F(NetworkCommandsTest, WrongEventDataIsLoggedAndSendsNothing) {
    // Each case has its own command and payload type, so the calls of the Fire template are
    // wrapped in functions of one type to fit in one array.
    struct Case {
        std::function<void()> fire;
        const char* error;
    };
    const Case cases[] = {
        {[&] { Fire<app::NetworkGetJSONCommand>(42); },
         "NetworkGetJSONCommand: eventData.data != JSONRequestModel"},
        {[&] { Fire<app::NetworkLoadFileCommand>(std::string("file")); },
         "NetworkLoadFileCommand: eventData.data != FileRequestModel"},
        {[&] { Fire<app::NetworkLoadTextureCommand>(true); },
         "NetworkLoadTextureCommand: eventData.data != TextureRequestModel"},
        {[&] { Fire<app::NetworkPostEmailCommand>(1.5f); },
         "NetworkPostEmailCommand: eventData.data != EmailPostRequestModel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        c.fire();
        // A command that logged the error but still began a request would have these frames to
        // send it before the count is checked.
        Step(3);
        EXPECT_TRUE(LogMentions(c.error));
    }
    EXPECT_EQ(server.ReceivedCount(), 0u);
    EXPECT_EQ(After::runs, 0);
}

TEST_F(NetworkCommandsTest, TheFormPostSendsTheTokenFirstThenThePairsInOrder) {
    server.Handle("/form", [](const pbtest::ReceivedRequest&, pbtest::Reply& r) { r.body = "ok"; });
    std::vector<bool> answers;
    // The message holds the form's own separators & and =, a space and characters of several
    // bytes, so it arrives intact only if the values are escaped.
    const app::NetworkHeaders pairs = {{"email", "a@b.pl"}, {"message", "x&y=z ż 🐻"}};
    Fire<app::NetworkPostEmailCommand>(app::EmailPostRequestModel(
        server.Url("/form"), pairs, [&](bool ok) { answers.push_back(ok); }));
    // The post is finished by waiting for the worker threads and stepping one frame, in which the
    // answer is handed over.
    FinishBackground();
    // Comparing the whole list checks both the value and that the callback came exactly once.
    ASSERT_EQ(answers, std::vector<bool>{true});
    auto got = server.Received().at(0);
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.headers["content-type"], "application/x-www-form-urlencoded");
    // The comparison depends on order: the token from the configuration comes first, though the
    // caller never passed it.
    const app::NetworkHeaders expected = {
        {"api_token", nettest::Token}, {"email", "a@b.pl"}, {"message", "x&y=z ż 🐻"}};
    EXPECT_EQ(got.form, expected);
    EXPECT_TRUE(headless.log.Contains("Email Sended (response from server): ok"));
    EXPECT_EQ(After::runs, 1);
}

TEST_F(NetworkCommandsTest, AFailedFormPostSaysWhyAndNotTheToken) {
    server.Handle("/form", [](const pbtest::ReceivedRequest&, pbtest::Reply& r) {
        r.status = 500;
        r.body = nettest::Token; // a server that echoes the token must not get it into the log
    });
    std::vector<bool> answers;
    Fire<app::NetworkPostEmailCommand>(app::EmailPostRequestModel(
        server.Url("/form"), {}, [&](bool ok) { answers.push_back(ok); }));
    FinishBackground();
    ASSERT_EQ(answers, std::vector<bool>{false});
    EXPECT_TRUE(LogMentions("WebException Message: the server answered with HTTP status 500"));
    EXPECT_TRUE(headless.log.Contains("WebException Status: HttpError"));
    EXPECT_FALSE(LogMentions(nettest::Token));
}

} // namespace
