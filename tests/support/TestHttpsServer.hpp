#pragma once
// A real HTTPS server on 127.0.0.1 for tests, on a free port, serving from its own threads.
// Handlers are given per path; every request that arrives is recorded first, in order, with its
// query split into pairs and decoded by this file's own decoder (not the client's code).
// Gates let a handler wait until the test lets it go on; the server opens them all when it
// stops, so no thread is left waiting.
#include "tests/support/TempFolder.hpp"
#include "tests/support/TestAuthority.hpp"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pbtest {

class Gate {
  public:
    void Open();
    void Wait();
    // Waits until the gate is opened or `count` waiters are parked at it.
    void WaitForWaiters(int count);

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    int waiting_ = 0;
};

struct ReceivedRequest {
    std::string method;
    std::string target; // path and query as sent
    std::string path;
    std::string rawQuery;
    std::vector<std::pair<std::string, std::string>> query; // decoded, in order
    std::vector<std::pair<std::string, std::string>> form;  // a urlencoded body, decoded
    std::string body;
    std::map<std::string, std::string> headers; // names in lower case
};

struct Reply {
    static constexpr size_t Never = static_cast<size_t>(-1);
    int status = 200;
    std::string body;
    std::string contentType = "text/plain";
    bool withoutLength = false; // chunked, so the client cannot know the size
    size_t breakAfter = Never;  // drop the connection after this many bytes of the body
    size_t pauseAfter = Never;  // after this many bytes wait for `pause`
    Gate* pause = nullptr;
    Gate* holdAnswer = nullptr; // wait for it before answering at all
};

// Decodes "a=1%202&b=x%26y" into pairs; "+" is a blank.
std::vector<std::pair<std::string, std::string>> DecodeForm(std::string_view text);

class TestHttpsServer {
  public:
    enum class Protocols { Modern, OnlyTls11 };
    using Handler = std::function<void(const ReceivedRequest&, Reply&)>;

    explicit TestHttpsServer(const TlsIdentity& identity, Protocols protocols = Protocols::Modern);
    ~TestHttpsServer();
    TestHttpsServer(const TestHttpsServer&) = delete;
    TestHttpsServer& operator=(const TestHttpsServer&) = delete;

    int Port() const { return port_; }
    // "https://127.0.0.1:<port>" followed by `pathAndQuery`.
    std::string Url(std::string_view pathAndQuery) const;

    // GET and POST on exactly this path; other paths answer 404.
    void Handle(const std::string& path, Handler handler);
    // A gate owned by the server.
    Gate& NewGate();
    // Requests to `path` are answered with `body` once the gate returned is opened.
    Gate& HoldAt(const std::string& path, std::string body = "");

    std::vector<ReceivedRequest> Received() const;
    size_t ReceivedCount() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
};

// What most tests need: a temporary folder, an authority made in it, and a server on
// 127.0.0.1 with a certificate of that authority for "localhost" and 127.0.0.1.
struct TestSite {
    TempFolder folder;
    TestAuthority authority{folder.Path(), "picturebook test CA"};
    TlsIdentity identity = authority.Issue("server", {"localhost"}, {"127.0.0.1"});
    TestHttpsServer server{identity};
};

// Opens a TLS connection to 127.0.0.1:port allowing exactly the protocol version given
// (an OpenSSL constant such as TLS1_1_VERSION): whether the handshake succeeds.
bool HandshakeSucceeds(int port, int version);

} // namespace pbtest
