// The HTTP client against a real HTTPS server on 127.0.0.1 whose authority is made here.
#include "device/http/HttpClient.hpp"

#include "engine/platform/Config.hpp"
#include "tests/support/HeadlessWorld.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/TestHttpsServer.hpp"

#include <openssl/ssl.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

using device::HttpClient;
using device::HttpFailure;
using device::HttpOutcome;
using device::HttpRequest;

// The base classes are constructed before the members, so `world` already exists when `client` is
// fetched from it. SetUp runs later still, so the client has to pick up the certificate setting
// after its own construction.
class HttpClientTest : public pbtest::WorldTest, protected pbtest::TestSite {
  protected:
    HttpClient& client = world.GetService<HttpClient>();

    void SetUp() override {
        // The server's certificate comes from an authority made for the test, which no system
        // store knows. Without this setting the requests to `server` would end as
        // CertificateRejected, like the unknown authority below.
        world.GetService<engine::Config>().SetDefault(HttpClient::CaFileSetting,
                                                      authority.CertificateFile());
        server.Handle("/hello", [](const pbtest::ReceivedRequest&, pbtest::Reply& r) {
            r.body = "hello there";
        });
    }
    HttpOutcome Get(const std::string& url, long timeoutMs = 0) {
        HttpRequest request = HttpRequest::Get(url);
        request.timeoutMs = timeoutMs;
        return client.Perform(request);
    }
    // Steps frames until `done` holds; false when the cap is reached first.
    bool StepUntil(const std::function<bool()>& done, int cap = 2000000) {
        // The cap counts frames, not time. `done` runs before each step and once more for the
        // result, so a condition that is true at once is called twice without a step; conditions
        // with side effects must allow for that.
        for (int i = 0; i < cap && !done(); ++i) {
            Step();
        }
        return done();
    }
};

TEST_F(HttpClientTest, AGetGivesTheBodyAndNamesTheApplication) {
    HttpOutcome out = Get(server.Url("/hello"));
    ASSERT_TRUE(out.Ok()) << out.message;
    EXPECT_EQ(out.status, 200);
    EXPECT_EQ(out.Text(), "hello there");
    ASSERT_EQ(server.ReceivedCount(), 1u);
    // Searching backwards from position 0 can match just at the start, which makes this a prefix
    // test.
    EXPECT_EQ(server.Received()[0].headers["user-agent"].rfind("picturebook/", 0), 0u);
}

TEST_F(HttpClientTest, AStatusOutside2xxIsAnHttpErrorWithItsBody) {
    // 302 is in the list because a redirect is handed back as it is, with its own status and body,
    // and not followed.
    for (int status : {404, 500, 302}) {
        SCOPED_TRACE(status);
        // The handler stays registered after this round of the loop, so it holds its own copy of
        // the status.
        server.Handle("/status", [status](const pbtest::ReceivedRequest&, pbtest::Reply& r) {
            r.status = status;
            r.body = "nope";
        });
        HttpOutcome out = Get(server.Url("/status"));
        EXPECT_EQ(out.failure, HttpFailure::HttpError);
        EXPECT_EQ(out.status, status);
        EXPECT_EQ(out.Text(), "nope");
        EXPECT_NE(out.message.find(std::to_string(status)), std::string::npos) << out.message;
    }
}

TEST_F(HttpClientTest, ServersTheClientCannotTrustAreRefusedBeforeAnyRequest) {
    pbtest::TestAuthority stranger(folder.Path(), "someone else");
    pbtest::TestHttpsServer unknown(stranger.Issue("unknown", {"localhost"}, {"127.0.0.1"}));
    // The trusted authority issues this one, so the wrong host name is the sole reason left to
    // refuse it.
    pbtest::TestHttpsServer misnamed(authority.Issue("misnamed", {"other.example"}, {}));
    pbtest::TestHttpsServer old(identity, pbtest::TestHttpsServer::Protocols::OnlyTls11);
    // These two checks prove the premise of the third case: the server is up and the local TLS
    // library can still speak 1.1, so a refusal by the client comes from its own minimum version.
    ASSERT_TRUE(pbtest::HandshakeSucceeds(old.Port(), TLS1_1_VERSION))
        << "the old server does speak TLS 1.1";
    ASSERT_FALSE(pbtest::HandshakeSucceeds(old.Port(), TLS1_2_VERSION));

    struct Case {
        const char* what;
        pbtest::TestHttpsServer& server;
        HttpFailure expected;
    };
    const Case cases[] = {
        {"an unknown authority", unknown, HttpFailure::CertificateRejected},
        {"a certificate for another host", misnamed, HttpFailure::CertificateRejected},
        {"a server that speaks only TLS 1.1", old, HttpFailure::TlsHandshakeFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HttpOutcome out = Get(c.server.Url("/hello"));
        EXPECT_EQ(out.failure, c.expected) << out.message;
        EXPECT_FALSE(out.message.empty());
        // Nothing was received, so the connection ended during the handshake, before any address
        // or header was sent.
        EXPECT_EQ(c.server.ReceivedCount(), 0u);
    }
    // The same client still talks to the server it trusts.
    EXPECT_TRUE(Get(server.Url("/hello")).Ok());
}

TEST_F(HttpClientTest, AServerThatNeverAnswersTimesOut) {
    server.HoldAt("/silent"); // opened only when the server stops
    HttpOutcome out = Get(server.Url("/silent"), 300);
    EXPECT_EQ(out.failure, HttpFailure::TimedOut) << out.message;
    // The request did arrive, so the 300 ms ran out while waiting for the answer and not while
    // connecting.
    EXPECT_EQ(server.ReceivedCount(), 1u);
}

TEST_F(HttpClientTest, AnswersThatBreakOffOrRunTooLongFail) {
    const std::string big(200000, 'x');
    server.Handle("/broken", [&big](const pbtest::ReceivedRequest&, pbtest::Reply& r) {
        r.body = big;
        // The connection breaks after 50000 of 200000 bytes; a partial body must count as a
        // failure, not as a short answer.
        r.breakAfter = 50000;
    });
    server.Handle("/big", [&big](const pbtest::ReceivedRequest&, pbtest::Reply& r) {
        r.body = big;
        // With no announced length the client can't refuse up front and has to count the bytes as
        // they arrive.
        r.withoutLength = true;
    });
    EXPECT_EQ(Get(server.Url("/broken")).failure, HttpFailure::ReceiveFailed);
    HttpRequest capped;
    capped.url = server.Url("/big");
    capped.maxBytes = 1000;
    HttpOutcome out = client.Perform(capped);
    EXPECT_EQ(out.failure, HttpFailure::TooLarge) << out.message;
    // A body over the limit is dropped entirely; the first 1000 bytes are not handed out.
    EXPECT_TRUE(out.body.empty());
    // The limit is inclusive: 200000 bytes pass under a limit of 200000.
    capped.maxBytes = big.size();
    EXPECT_EQ(client.Perform(capped).body.size(), big.size());
}

TEST_F(HttpClientTest, OnlyWebAddressesAreFetched) {
    for (const char* url :
         {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "not an address"}) {
        SCOPED_TRACE(url);
        HttpOutcome out = Get(url);
        EXPECT_FALSE(out.Ok());
        EXPECT_TRUE(out.body.empty());
    }
    // The loop accepts whichever failure each address gives; for the file scheme the exact reason
    // is fixed as well.
    EXPECT_EQ(Get("file:///etc/passwd").failure, HttpFailure::BadAddress);
}

TEST_F(HttpClientTest, APostSendsItsBodyWithItsType) {
    HttpRequest post;
    post.url = server.Url("/hello");
    post.verb = device::HttpVerb::Post;
    post.body = "a=1&b=%26";
    post.contentType = "application/x-www-form-urlencoded";
    ASSERT_TRUE(client.Perform(post).Ok());
    // Perform returns after the answer has come, so the request is already recorded here.
    auto got = server.Received().at(0);
    EXPECT_EQ(got.method, "POST");
    // The body must travel as written: encoding it again would turn %26 into %2526, and the server
    // would then read "%26" instead of "&".
    EXPECT_EQ(got.body, "a=1&b=%26");
    const std::vector<std::pair<std::string, std::string>> form = {{"a", "1"}, {"b", "&"}};
    EXPECT_EQ(got.form, form);
}

TEST_F(HttpClientTest, DownloadsReportGrowingProgressEndingAtOne) {
    pbtest::Gate& half = server.NewGate();
    const std::string body(400000, 'p');
    server.Handle("/file", [&](const pbtest::ReceivedRequest&, pbtest::Reply& r) {
        r.body = body;
        // Half of 400000 bytes is sent before the gate holds the rest, so progress stops at 200000
        // / 400000 = 0.5 and can be checked without a race.
        r.pauseAfter = body.size() / 2;
        r.pause = &half;
    });
    auto download = client.StartDownload(HttpRequest::Get(server.Url("/file")));
    std::vector<float> seen;
    // Progress is noted before IsDone is asked, and StepUntil calls this once more after success,
    // so the last value noted belongs to the finished download.
    auto look = [&] {
        seen.push_back(download->Progress());
        return download->IsDone();
    };
    ASSERT_TRUE(StepUntil([&] { return look() || download->Progress() >= 0.5f; }));
    EXPECT_FLOAT_EQ(download->Progress(), 0.5f) << "the server holds the second half";
    half.Open();
    ASSERT_TRUE(StepUntil(look));
    ASSERT_TRUE(download->Outcome().Ok()) << download->Outcome().message;
    EXPECT_EQ(download->Outcome().body.size(), body.size());
    // Equal neighbours count as sorted, so frames in which no data arrived are fine; a step
    // backwards is not.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), 1.0f);
    EXPECT_EQ(client.RunningDownloads(), 0u);
}

TEST_F(HttpClientTest, ADownloadOfUnknownSizeHasNoProgressUntilDone) {
    server.Handle("/stream", [](const pbtest::ReceivedRequest&, pbtest::Reply& r) {
        r.body = std::string(50000, 's');
        r.withoutLength = true;
    });
    auto download = client.StartDownload(HttpRequest::Get(server.Url("/stream")));
    // -1 stands for an unknown share, so a caller drawing a bar must handle it before using the
    // value as a fraction.
    EXPECT_EQ(download->Progress(), -1.0f);
    ASSERT_TRUE(StepUntil([&] { return download->IsDone(); }));
    EXPECT_TRUE(download->Outcome().Ok());
    EXPECT_EQ(download->Progress(), 1.0f);
}

TEST_F(HttpClientTest, AbortedAndDroppedDownloadsStopAtOnce) {
    pbtest::Gate& hold = server.HoldAt("/slow", "late");
    auto first = client.StartDownload(HttpRequest::Get(server.Url("/slow")));
    auto second = client.StartDownload(HttpRequest::Get(server.Url("/slow")));
    // Both requests must be waiting at the server first, or the test would be stopping downloads
    // that had not really begun.
    ASSERT_TRUE(StepUntil([&] { return server.ReceivedCount() == 2; }));
    first->Abort();
    // No frame is stepped between the abort and these checks: the outcome is set within Abort
    // itself.
    EXPECT_TRUE(first->IsDone());
    EXPECT_EQ(first->Outcome().failure, HttpFailure::Cancelled);
    EXPECT_EQ(client.RunningDownloads(), 1u);
    // Giving up the handle is enough to stop a download; the count falls from 1 to 0 without a
    // call to Abort.
    second.reset();
    EXPECT_EQ(client.RunningDownloads(), 0u);
    // The server may now send its late answer, and the five frames give it a chance to overwrite
    // the outcome, which must not happen.
    hold.Open();
    Step(5);
    EXPECT_EQ(first->Outcome().failure, HttpFailure::Cancelled) << "nothing arrives after";
}

TEST_F(HttpClientTest, BackgroundRequestsAreReadOnTheMainThreadOnceDone) {
    pbtest::Gate& hold = server.HoldAt("/slow", "done");
    auto background = client.StartInBackground(HttpRequest::Get(server.Url("/slow")));
    // Blocks until the server holds the request at its gate, so "not done" on the next line is
    // certain and not a matter of timing.
    hold.WaitForWaiters(1);
    EXPECT_FALSE(background->IsDone());
    EXPECT_EQ(client.RunningWorkers(), 1u);
    // The gate has to open before the wait below, which would otherwise sit waiting for an answer
    // that is still held.
    hold.Open();
    client.WaitForBackground();
    ASSERT_TRUE(background->IsDone());
    EXPECT_EQ(background->Outcome().Text(), "done");
    EXPECT_EQ(client.RunningWorkers(), 0u);
}

TEST_F(HttpClientTest, ShuttingDownCancelsAWorkerThatWaits) {
    pbtest::Gate& never = server.HoldAt("/silent");
    // A second client on the same world can be destroyed here while the fixture's own stays in
    // place.
    auto own = std::make_unique<HttpClient>(world);
    auto background = own->StartInBackground(HttpRequest::Get(server.Url("/silent")));
    never.WaitForWaiters(1);
    own.reset(); // as when the world goes and takes its client with it
    // The handle outlives its client and stays readable. Since the gate is never opened here, the
    // destructor must have cancelled the worker instead of waiting for its answer.
    ASSERT_TRUE(background->IsDone());
    EXPECT_EQ(background->Outcome().failure, HttpFailure::Cancelled);
}

} // namespace
