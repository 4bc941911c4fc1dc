// The support service's address and query, and where its host and token come from.
#include "app/net/SendEmailModel.hpp"
#include "app/net/EmailService.hpp"
#include "engine/platform/Config.hpp"

#include "tests/support/TestHttpsServer.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using app::EmailService;

// The well-formed token the tests share: 32 lowercase hexadecimal digits. The malformed cases
// further down are each one step away from this shape (upper case, 31 digits, 33 digits, a g among
// the digits), so another shape here would change what they prove.
const std::string Token = "0123456789abcdef0123456789abcdef";

// Starts from a default EmailService, so timeoutMs keeps its default; a test that needs another
// value sets it afterwards, as the zero time-out case does.
EmailService Service(std::string host, std::string token, int port = 443) {
    EmailService s;
    s.host = std::move(host);
    s.apiToken = std::move(token);
    s.port = port;
    return s;
}

TEST(SendEmailModelTest, TheQueryHoldsFivePairsInOrderWithValuesEncoded) {
    app::SendEmailModel model("mum+books@example.pl", "version: 1.0 device: X a&b=c?d#e", {});
    const std::string query = model.GetQuery(Token);
    EXPECT_EQ(query, "api_token=" + Token +
                         "&email_type=support&email=mum%2Bbooks%40example.pl&language_code=en"
                         "&message=version%3A%201.0%20device%3A%20X%20a%26b%3Dc%3Fd%23e");
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {"api_token", Token},
        {"email_type", "support"},
        {"email", "mum+books@example.pl"},
        {"language_code", "en"},
        {"message", "version: 1.0 device: X a&b=c?d#e"}};
    // The literal above fixes the spelling of the escapes. Decoding shows that they lead back to
    // the original values: the & and = inside the message split no pair, and the plus in the
    // address does not turn into a space. The vector also holds the pairs to their order.
    EXPECT_EQ(pbtest::DecodeForm(query), pairs);
}

TEST(SendEmailModelTest, TheAddressIsTheServicesPathForApplicationNine) {
    app::SendEmailModel model("a@b.pl", "hello there", {});
    EXPECT_EQ(model.GetUri(Service("support.example.org", Token)),
              "https://support.example.org/api/apps/9/send_email.json?" + model.GetQuery(Token));
    // With a start position of 0, rfind can match only at the very beginning, so 0 means "starts
    // with". Port 443 is left out of the address above, while 8443 has to be written.
    EXPECT_EQ(model.GetUri(Service("127.0.0.1", Token, 8443)).rfind("https://127.0.0.1:8443/", 0),
              0u);
}

TEST(SendEmailModelTest, OnSendedTellsTheCallbackIfThereIsOne) {
    std::vector<bool> told;
    app::SendEmailModel({}, {}, [&](bool ok) { told.push_back(ok); }).OnSended(true);
    // Without a callback the call only has to return; told keeps its single entry from the first
    // model.
    app::SendEmailModel({}, {}, {}).OnSended(false);
    EXPECT_EQ(told, std::vector<bool>{true});
}

TEST(EmailServiceTest, DefaultsAreTheHttpsPortAndFiftySeconds) {
    engine::Config config;
    EmailService service = EmailService::Read(config);
    EXPECT_EQ(service.timeoutMs, 50000);
    EXPECT_EQ(service.port, 443);
    config.SetDefault(EmailService::TimeoutSetting, "250");
    EXPECT_EQ(EmailService::Read(config).timeoutMs, 250);
}

TEST(EmailServiceTest, ProblemsAreNamedWithoutTheToken) {
    struct Case {
        EmailService service;
        const char* mentions; // empty: usable
    };
    EmailService slow = Service("h.example", Token);
    // The other fields of slow are valid, so the time-out is the one thing left to complain about.
    slow.timeoutMs = 0;
    const Case cases[] = {
        {Service("support.example.org", Token), ""},
        {Service("127.0.0.1", Token, 8443), ""},
        {Service("", Token), "no e-mail service host"},
        {Service("h.example/path", Token), "not a plain host name"},
        {Service("user@h.example", Token), "not a plain host name"},
        {Service("h.example:99", Token), "not a plain host name"},
        {Service("h.example", Token, 0), "port"},
        {Service("h.example", Token, 70000), "port"},
        {Service("h.example", ""), "no e-mail service API token"},
        {Service("h.example", "0123456789ABCDEF0123456789ABCDEF"), "malformed"},
        {Service("h.example", Token.substr(1)), "malformed"},
        {Service("h.example", Token + "0"), "malformed"},
        {Service("h.example", "0123456789abcdeg0123456789abcdef"), "malformed"},
        {slow, "time-out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.service.host + " " + c.service.apiToken);
        const std::string problem = c.service.Problem();
        // Searching for an empty text succeeds at position 0 whatever the problem says, so a
        // usable service is checked by equality instead.
        if (std::string(c.mentions).empty()) {
            EXPECT_EQ(problem, "");
        } else {
            EXPECT_NE(problem.find(c.mentions), std::string::npos) << problem;
        }
        // An empty token would be "found" at position 0 of any message, so only real tokens are
        // looked for.
        if (!c.service.apiToken.empty()) {
            EXPECT_EQ(problem.find(c.service.apiToken), std::string::npos);
        }
    }
}

TEST(EmailServiceTest, TheConfigurationWinsOverTheEnvironment) {
    const std::string other = "ffffffffffffffffffffffffffffffff";
    setenv(EmailService::TokenVariable, other.c_str(), 1);
    setenv(EmailService::HostVariable, "env.example", 1);
    // Nothing is set in this configuration yet, so the first two reads fall through to the
    // environment variables.
    engine::Config config;
    EXPECT_EQ(EmailService::Read(config).apiToken, other);
    EXPECT_EQ(EmailService::Read(config).host, "env.example");
    config.SetDefault(EmailService::TokenSetting, Token);
    EXPECT_EQ(EmailService::Read(config).apiToken, Token);
    config.SetDefault(EmailService::TokenSetting, "");
    EXPECT_EQ(EmailService::Read(config).apiToken, "") << "an empty value is a value";
    // The environment belongs to the whole process; left in place, these values would reach later
    // tests that read an empty configuration.
    unsetenv(EmailService::TokenVariable);
    unsetenv(EmailService::HostVariable);
}

TEST(EmailServiceTest, MaskTakesTheTokenOutOfAnyText) {
    EmailService s = Service("h", Token);
    EXPECT_EQ(s.Mask("a " + Token + " b " + Token), "a *** b ***");
    // An empty token matches between all characters, so Mask has to leave the text as it is when
    // there is no token.
    EXPECT_EQ(Service("h", "").Mask("plain"), "plain");
}

} // namespace
