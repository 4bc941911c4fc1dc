/*
 * Runs an HTTPS server on a loopback port in a thread of its own, records requests and answers
 * them from handlers registered by path. A request goes from the library's callback to Serve,
 * which decodes it, stores it and finds its handler under the mutex, then runs the handler and
 * sends the answer outside it. Gates let a test hold an answer before it starts or partway through
 * its body; the destructor opens those the server made before it stops and joins the thread. A
 * separate client probe tries a handshake at one TLS version.
 */
#include "tests/support/TestHttpsServer.hpp"

#include <httplib.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <thread>

namespace pbtest {
namespace {

// Gives -1 for a character that is not a hex digit, which is how Decode tells an escape from a
// stray percent sign.
int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Undoes form encoding: "a+b%21" becomes "a b!". A percent sign without two hex digits after it is
// kept as it stands.
std::string Decode(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
                   HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

} // namespace

// Splits at each '&', then at the first '=' of a piece: "a=1&b&c=x=y" gives (a, 1), (b, empty) and
// (c, x=y). Decoding comes after splitting, so an escaped '&' or '=' stays inside its name or
// value. Order and repeated names are kept. Empty text gives no pairs, while a trailing '&' adds
// an empty one.
std::vector<std::pair<std::string, std::string>> DecodeForm(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> pairs;
    size_t start = 0;
    while (start <= text.size() && !text.empty()) {
        size_t end = text.find('&', start);
        std::string_view piece =
            text.substr(start, end == std::string_view::npos ? end : end - start);
        size_t eq = piece.find('=');
        if (eq == std::string_view::npos) {
            pairs.emplace_back(Decode(piece), "");
        } else {
            pairs.emplace_back(Decode(piece.substr(0, eq)), Decode(piece.substr(eq + 1)));
        }
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return pairs;
}

void Gate::Open() {
    std::lock_guard lock(mutex_);
    // The flag is kept, so a Wait that starts after this passes too instead of missing the signal.
    open_ = true;
    changed_.notify_all();
}

void Gate::Wait() {
    std::unique_lock lock(mutex_);
    ++waiting_;
    // Wakes WaitForWaiters, which watches the count on the same condition variable.
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
    --waiting_;
}

// An open gate also ends the wait, since its waiters may have left already and the count might
// never be reached.
void Gate::WaitForWaiters(int count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this, count] { return open_ || waiting_ >= count; });
}

struct TestHttpsServer::Impl {
    explicit Impl(const std::function<bool(SSL_CTX&)>& setup) : server(setup) {}

    httplib::SSLServer server;
    std::thread thread;
    mutable std::mutex mutex;
    std::vector<ReceivedRequest> received;
    std::map<std::string, Handler> handlers;
    // A deque, because emplace_back leaves references to existing elements valid, and NewGate
    // hands such references out.
    std::deque<Gate> gates;

    void Serve(const httplib::Request& req, httplib::Response& res) {
        ReceivedRequest r;
        r.method = req.method;
        r.target = req.target;
        size_t q = req.target.find('?');
        r.path = req.target.substr(0, q);
        r.rawQuery = q == std::string::npos ? "" : req.target.substr(q + 1);
        r.query = DecodeForm(r.rawQuery);
        r.body = req.body;
        for (const auto& [name, value] : req.headers) {
            // Names are lower-cased so that handlers can look them up in one spelling; of a
            // repeated header, the last value stays.
            r.headers[Lower(name)] = value;
        }
        if (r.headers["content-type"] == "application/x-www-form-urlencoded") {
            r.form = DecodeForm(r.body);
        }
        Handler handler;
        {
            // The handler is copied out so that it runs without the lock and may itself block or
            // call Handle. Recording comes before answering, so a test can see a request whose
            // answer is still held.
            std::lock_guard lock(mutex);
            received.push_back(r);
            if (auto it = handlers.find(r.path); it != handlers.end()) {
                handler = it->second;
            }
        }
        Reply reply;
        if (handler) {
            handler(r, reply);
        } else {
            reply.status = 404;
            reply.body = "no such page";
        }
        if (reply.holdAnswer) {
            reply.holdAnswer->Wait();
        }
        Answer(reply, res);
    }

    static void Answer(const Reply& reply, httplib::Response& res) {
        res.status = reply.status;
        if (reply.breakAfter == Reply::Never && reply.pauseAfter == Reply::Never &&
            !reply.withoutLength) {
            res.set_content(reply.body, reply.contentType);
            return;
        }
        // The library calls the provider after this function has returned, so the provider keeps
        // its own copy of the reply and shares ownership of the body.
        auto body = std::make_shared<std::string>(reply.body);
        auto provide = [body, reply](size_t offset, httplib::DataSink& sink) {
            if (offset >= reply.breakAfter) {
                return false; // drops the connection
            }
            if (offset == reply.pauseAfter && reply.pause) {
                reply.pause->Wait();
            }
            // A piece ends at the nearest of the body's end, 16384 bytes on, breakAfter, and
            // pauseAfter while that is still ahead. The next call then starts exactly at the pause
            // or break, which the checks above rely on. A 40000-byte body with pauseAfter 20000
            // and no break goes out in pieces ending at 16384, 20000, 36384 and 40000.
            size_t end = std::min({body->size(), offset + 16384, reply.breakAfter,
                                   offset < reply.pauseAfter ? reply.pauseAfter : body->size()});
            if (end > offset) {
                sink.write(body->data() + offset, end - offset);
            }
            // A chunked answer announces no length, so the client learns of the end from the last
            // chunk that done() sends.
            if (end >= body->size() && reply.withoutLength) {
                sink.done();
            }
            return true;
        };
        if (reply.withoutLength) {
            res.set_chunked_content_provider(reply.contentType, provide);
        } else {
            // The full length is announced even when breakAfter cuts the body short, so the client
            // can tell that bytes are lacking.
            res.set_content_provider(body->size(), reply.contentType,
                                     [provide](size_t offset, size_t, httplib::DataSink& sink) {
                                         return provide(offset, sink);
                                     });
        }
    }
};

TestHttpsServer::TestHttpsServer(const TlsIdentity& identity, Protocols protocols) {
    // Called while the server object is being constructed; returning false leaves that object
    // invalid, which the check below turns into an exception.
    auto setup = [identity, protocols](SSL_CTX& ctx) {
        if (SSL_CTX_use_certificate_chain_file(&ctx, identity.certificateFile.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(&ctx, identity.keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
            return false;
        }
        if (protocols == Protocols::OnlyTls11) {
            // NOTE: OpenSSL 3 refuses TLS 1.1 above security level 0.
            SSL_CTX_set_security_level(&ctx, 0);
            SSL_CTX_set_cipher_list(&ctx, "DEFAULT@SECLEVEL=0");
            SSL_CTX_set_min_proto_version(&ctx, TLS1_1_VERSION);
            SSL_CTX_set_max_proto_version(&ctx, TLS1_1_VERSION);
        } else {
            SSL_CTX_set_min_proto_version(&ctx, TLS1_2_VERSION);
        }
        return true;
    };
    impl_ = std::make_unique<Impl>(setup);
    if (!impl_->server.is_valid()) {
        throw std::runtime_error("the test server's TLS set-up failed");
    }
    auto serve = [this](const httplib::Request& req, httplib::Response& res) {
        impl_->Serve(req, res);
    };
    // NOTE: one request per connection, so stopping never waits out a kept-alive one.
    impl_->server.set_keep_alive_max_count(1);
    // One pattern catches all paths, so Serve makes the choice of handler and gives the 404
    // itself.
    impl_->server.Get(".*", serve);
    impl_->server.Post(".*", serve);
    // Binding before the thread starts means the port is known, and Url usable, once the
    // constructor returns.
    port_ = impl_->server.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) {
        throw std::runtime_error("the test server cannot listen");
    }
    impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
    // NOTE: a stop before the accept loop runs would be lost, and the loop would never end.
    while (!impl_->server.is_running()) {
        std::this_thread::yield();
    }
}

TestHttpsServer::~TestHttpsServer() {
    {
        // Gates open first: a worker still blocked in one would keep the server's loop from
        // finishing, and the join below would not return.
        std::lock_guard lock(impl_->mutex);
        for (Gate& g : impl_->gates) {
            g.Open();
        }
    }
    impl_->server.stop();
    impl_->thread.join();
}

std::string TestHttpsServer::Url(std::string_view pathAndQuery) const {
    return "https://127.0.0.1:" + std::to_string(port_) + std::string(pathAndQuery);
}

void TestHttpsServer::Handle(const std::string& path, Handler handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->handlers[path] = std::move(handler);
}

Gate& TestHttpsServer::NewGate() {
    std::lock_guard lock(impl_->mutex);
    return impl_->gates.emplace_back();
}

// The gate comes back closed. A test can call WaitForWaiters on it to learn that the request has
// arrived, then Open to release the answer. The handler's reference to the gate holds as long as
// the server lives.
Gate& TestHttpsServer::HoldAt(const std::string& path, std::string body) {
    Gate& gate = NewGate();
    Handle(path, [&gate, body = std::move(body)](const ReceivedRequest&, Reply& r) {
        r.body = body;
        r.holdAnswer = &gate;
    });
    return gate;
}

std::vector<ReceivedRequest> TestHttpsServer::Received() const {
    // Returns a copy, so the caller can read it while further requests are being recorded.
    std::lock_guard lock(impl_->mutex);
    return impl_->received;
}

size_t TestHttpsServer::ReceivedCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->received.size();
}

// Allows only the given version, an OpenSSL constant such as TLS1_1_VERSION, so success means the
// server accepts that very one. The certificate is not verified, as the client context keeps
// OpenSSL's default mode. A failed connection also gives false.
bool HandshakeSucceeds(int port, int version) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    // Level 0 lets this client offer old versions, so that a refusal comes from the server and not
    // from this side.
    SSL_CTX_set_security_level(ctx, 0);
    SSL_CTX_set_cipher_list(ctx, "DEFAULT@SECLEVEL=0");
    SSL_CTX_set_min_proto_version(ctx, version);
    SSL_CTX_set_max_proto_version(ctx, version);
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = false;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        SSL* ssl = SSL_new(ctx);
        SSL_set_fd(ssl, fd);
        ok = SSL_connect(ssl) == 1;
        if (ok) {
            SSL_shutdown(ssl);
        }
        SSL_free(ssl);
    }
    close(fd);
    SSL_CTX_free(ctx);
    return ok;
}

} // namespace pbtest
