// The contact e-mail form in a running context, sending to a real HTTPS server on 127.0.0.1:
// field rules and flashes, what arrives at the service, the result pop-ups, time-outs, servers
// that cannot be trusted, one message at a time, and the token kept out of every log line.
#include "app/net/EmailService.hpp"
#include "app/sound/SFXManager.hpp"
#include "app/ui/UIEmailView.hpp"
#include "device/http/HttpClient.hpp"
#include "device/info/Info.hpp"
#include "engine/audio/AudioListener.hpp"
#include "engine/platform/Config.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/Outline.hpp"

#include "tests/app/ui/ScreenFixture.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/TestHttpsServer.hpp"

#include <openssl/ssl.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using app::EventGlobal;
using app::UIEmailView;
using E = EventGlobal;

// The malformed-token test feeds an upper-case and an eight-character token and expects both to be
// refused, so this one has to stay 32 lower-case hexadecimal digits.
const std::string Token = "5f2b9c0d1e3a4f6789abcdef01234567";
// The server's handlers and gates are registered under this exact path, so it must equal the path
// that the service requests.
const std::string Path = "/api/apps/9/send_email.json";

// The fixture joins a screen context with a local HTTPS server and the authority that signed its
// certificate. SetUp points the e-mail service at that server and opens the form; a test then
// types, presses send, and compares what the server received with the pop-ups, raised events and
// log lines. Requests run on a background worker, so a result has to be waited for and then handed
// over by a frame.
class EmailFormTest : public uitest::ScreenTest, protected pbtest::TestSite {
  protected:
    // Points into the scene and is filled in by OpenForm. It is stale once the form has been
    // hidden, so a test that closes the form must call OpenForm before using it again.
    UIEmailView* form = nullptr;

    void SetUp() override {
        ScreenTest::SetUp();
        auto& config = world.GetService<engine::Config>();
        // Makes the client accept certificates signed by the test's own authority. Without it an
        // ordinary send would end like the "unknown authority" case.
        config.SetDefault(device::HttpClient::CaFileSetting, authority.CertificateFile());
        config.SetDefault(app::EmailService::HostSetting, "127.0.0.1");
        PointAt(server);
        config.SetDefault(app::EmailService::TokenSetting, Token);
        // The model name is part of the text sent in front of the user's message, and a test
        // compares that text literally, so it is fixed here.
        world.GetService<device::Info>().SetDeviceModel("Test Tablet");
        Answer(200, R"({"status":"sent"})");
        // Tests compare the recorded list as a whole. Events not named here, such as the back
        // button a test raises itself, are not expected in it.
        Watch({E::E_SendEmail, E::E_UIEmailSentShow, E::E_UIEmailFailShow,
               E::E_UICanvasSettingsShow, E::E_UICanvasEmailHide});
        // A listening camera, so the form's sounds play.
        engine::SceneObject* camera = world.CreateObject("Main Camera");
        camera->AddComponent<engine::Camera>();
        camera->AddComponent<engine::AudioListener>();
        camera->SetTag("MainCamera");
        OpenForm();
    }
    void PointAt(const pbtest::TestHttpsServer& s) {
        world.GetService<engine::Config>().SetDefault(app::EmailService::PortSetting,
                                                      std::to_string(s.Port()));
    }
    // The status and body are captured by value because the handler runs long after this call has
    // returned. Calling it again for the same path replaces the earlier answer.
    void Answer(int status, std::string body) {
        server.Handle(Path, [status, body](const pbtest::ReceivedRequest&, pbtest::Reply& r) {
            r.status = status;
            r.body = body;
        });
    }
    // The assertions leave only this helper when they fail, so a test calling it directly would
    // carry on after the failure.
    void OpenForm() {
        Raise(E::E_UICanvasEmailShow);
        Step(); // the view registers on its first frame
        engine::SceneObject* root = world.Find("UICanvasEmail");
        ASSERT_NE(root, nullptr);
        form = root->GetComponent<UIEmailView>();
        ASSERT_TRUE(form && form->IsRegistered());
        // Cleared last, so that the events and log lines of opening the form don't count in the
        // test that follows.
        uitest::raised.clear();
        headless.log.Clear();
    }
    // The text component sits on a child of the input field's object, hence the one step up to the
    // parent. Both must exist, as nothing is checked here.
    static engine::InputField* FieldOf(engine::Text* text) {
        return text->Object().Parent()->GetComponent<engine::InputField>();
    }
    // Sets both fields through their input fields, replacing the previous contents, so cases in a
    // loop don't add to each other.
    void Type(const std::string& address, const std::string& message) {
        FieldOf(form->email.Get())->SetText(address);
        FieldOf(form->message.Get())->SetText(message);
    }
    // Presses send, lets the worker finish and hands its outcome over on the next frame.
    void SendAndWait() {
        form->sendButton->Press();
        // The wait has to come before the frame. Stepping first could pass while the request is
        // still running, and the pop-up would then not be there when it is counted. When the form
        // refuses its fields there is no request to wait for, and the call simply goes on.
        world.GetService<device::HttpClient>().WaitForBackground();
        Step();
    }
    // Looks at the log since it was last cleared, so a test that clears it in a loop must check
    // again in each round.
    bool NoLineHolds(const std::string& secret) const {
        return !pbtest::AnyLineHolds(headless.log, secret);
    }
    bool Raised(EventGlobal e) const {
        return std::find(uitest::raised.begin(), uitest::raised.end(), app::EventKey(e)) !=
               uitest::raised.end();
    }
    // Wants three lines, in any order, each recognised by its beginning: rfind with position 0 can
    // match only at the start. The port differs between servers, so the address is compared just
    // up to the colon before it.
    bool FailureLogged(const std::string& status) const {
        auto texts = headless.log.Texts();
        auto has = [&](const std::string& start) {
            return std::any_of(texts.begin(), texts.end(),
                               [&](const std::string& t) { return t.rfind(start, 0) == 0; });
        };
        return has("SendEmailCommand.Send: GET https://127.0.0.1:") &&
               has("WebException Message: ") && has("WebException Status: " + status);
    }
};

TEST_F(EmailFormTest, TheMessageArrivesWhole) {
    // Mixes characters that have a meaning in a URL with letters and emoji of several bytes. The
    // "%20" must arrive as three typed characters and not as a space, and the plus sign in the
    // address must survive too.
    const std::string typed =
        "Kocham tę książkę! a&b=c?d#e+f%20g \"quoted\" 'single' 🐻🌙 żółć & więcej=?";
    Type("mama+czytanie@przyklad.pl", typed);
    SendAndWait();
    ASSERT_EQ(server.ReceivedCount(), 1u);
    const pbtest::ReceivedRequest got = server.Received()[0];
    EXPECT_EQ(got.method, "GET");
    EXPECT_EQ(got.path, Path);
    // A vector of pairs rather than a map, so the order of the parameters and any repeated one are
    // compared as well.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"api_token", Token},
        {"email_type", "support"},
        {"email", "mama+czytanie@przyklad.pl"},
        {"language_code", "en"},
        {"message", "version: 1.0.0 device: Test Tablet " + typed}};
    EXPECT_EQ(got.query, expected);
    // Checks the query before decoding: spaces, quotes and hashes must have been escaped. A bare
    // "#" would end the query and cut off the rest of the message.
    EXPECT_EQ(got.rawQuery.find_first_of(" \"'#"), std::string::npos) << got.rawQuery;

    EXPECT_EQ(Count("UICanvasEmailSent"), 1);
    EXPECT_EQ(Count("UICanvasEmail"), 1) << "the form stays with its contents";
    EXPECT_EQ(form->message->GetText(), typed);
    EXPECT_TRUE(Logged(R"(Email Sended (response from server): {"status":"sent"})"));
    EXPECT_TRUE(NoLineHolds(Token));
}

TEST_F(EmailFormTest, ErrorAnswersShowTheFailurePopUpAndTheFormSendsAgain) {
    for (int status : {404, 500}) {
        SCOPED_TRACE(status);
        headless.log.Clear();
        uitest::raised.clear();
        // The answer's body repeats the token, so logging an error body unaltered would make the
        // token check below fail.
        Answer(status, "token " + Token + " rejected");
        Type("tata@przyklad.pl", "Where is page 12?");
        SendAndWait();
        EXPECT_EQ(Count("UICanvasEmailFail"), 1);
        EXPECT_EQ(Count("UICanvasEmailSent"), 0);
        EXPECT_TRUE(FailureLogged("HttpError"));
        EXPECT_TRUE(Logged("WebException Message: the server answered with HTTP status " +
                           std::to_string(status) +
                           (status == 404 ? " (Not Found)" : " (Internal Server Error)")));
        EXPECT_TRUE(NoLineHolds(Token));
        // Takes the pop-up away so that the count of one in the next round can only come from that
        // round's failure.
        Raise(E::E_UIEmailFailHide);
        Step();
        EXPECT_EQ(Count("UICanvasEmailFail"), 0);
    }
    // The same form, pressed again, goes out again and arrives.
    Answer(200, "ok");
    SendAndWait();
    // One request for 404, one for 500 and this last one: a failure neither blocks the form nor
    // triggers a retry of its own.
    EXPECT_EQ(server.ReceivedCount(), 3u);
    EXPECT_EQ(Count("UICanvasEmailSent"), 1);
}

TEST_F(EmailFormTest, AServerThatNeverAnswersEndsInTheFailurePopUpAtTheTimeOut) {
    // Read before the next line replaces the value, otherwise the default could no longer be seen.
    EXPECT_EQ(app::EmailService::Read(world.GetService<engine::Config>()).timeoutMs, 50000)
        << "the configured default";
    // 300 milliseconds in place of 50 seconds, so that the test waits for a real time-out without
    // taking long.
    world.GetService<engine::Config>().SetDefault(app::EmailService::TimeoutSetting, "300");
    server.HoldAt(Path); // opened only when the server stops
    Type("a@b.pl", "hello there");
    SendAndWait();
    // The request did reach the server, so the failure comes from the missing answer and not from
    // the connection.
    EXPECT_EQ(server.ReceivedCount(), 1u);
    EXPECT_EQ(Count("UICanvasEmailFail"), 1);
    EXPECT_TRUE(FailureLogged("TimedOut"));
    EXPECT_FALSE(form->IsSending());
}

TEST_F(EmailFormTest, ServersThatCannotBeTrustedAreRefused) {
    pbtest::TestAuthority stranger(folder.Path(), "someone else");
    struct Case {
        const char* what;
        pbtest::TestHttpsServer server;
        const char* status;
    };
    // Each server is wrong in one respect. The second has a certificate from the accepted
    // authority, but for another host name; the third has the fixture's own good identity, but
    // speaks an old protocol version.
    Case cases[] = {
        {"an unknown authority", pbtest::TestHttpsServer(stranger.Issue("s", {}, {"127.0.0.1"})),
         "CertificateRejected"},
        {"another host's certificate",
         pbtest::TestHttpsServer(authority.Issue("other", {"other.example"}, {})),
         "CertificateRejected"},
        {"TLS 1.1 only",
         pbtest::TestHttpsServer(identity, pbtest::TestHttpsServer::Protocols::OnlyTls11),
         "TlsHandshakeFailed"},
    };
    // Shows that the old-protocol server does complete a handshake with a peer willing to use TLS
    // 1.1. Without this, a server that couldn't talk to anyone would make the case pass.
    ASSERT_TRUE(pbtest::HandshakeSucceeds(cases[2].server.Port(), TLS1_1_VERSION));
    Type("a@b.pl", "hello there");
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        headless.log.Clear();
        PointAt(c.server);
        SendAndWait();
        // The token and the message travel in the query, so no received request means that neither
        // was handed over.
        EXPECT_EQ(c.server.ReceivedCount(), 0u);
        EXPECT_EQ(Count("UICanvasEmailFail"), 1);
        EXPECT_TRUE(FailureLogged(c.status));
        Raise(E::E_UIEmailFailHide);
        Step();
    }
}

TEST_F(EmailFormTest, ASecondPressWhileSendingSendsNothing) {
    pbtest::Gate& answer = server.HoldAt(Path, "ok");
    Type("a@b.pl", "hello there");
    form->sendButton->Press();
    // Returns once the request is held at the server, so the checks below surely look at a form in
    // the middle of sending.
    answer.WaitForWaiters(1);
    EXPECT_TRUE(form->IsSending());
    ASSERT_TRUE(form->sendingNotice);
    EXPECT_TRUE(form->sendingNotice->ActiveSelf());
    EXPECT_FALSE(form->sendButton->interactable);
    form->sendButton->Press();
    // Calls the handler directly, because a disabled button would otherwise hide whether the form
    // itself refuses a second send.
    form->OnSend(); // even past the button
    Step(3);
    // Must come before the wait: with the gate shut, the worker would sit there until the request
    // timed out.
    answer.Open();
    world.GetService<device::HttpClient>().WaitForBackground();
    Step();
    EXPECT_EQ(server.ReceivedCount(), 1u);
    EXPECT_EQ(
        std::count(uitest::raised.begin(), uitest::raised.end(), app::EventKey(E::E_SendEmail)), 1);
    EXPECT_EQ(Count("UICanvasEmailSent"), 1);
    EXPECT_FALSE(form->IsSending());
    EXPECT_FALSE(form->sendingNotice->ActiveSelf());
    EXPECT_TRUE(form->sendButton->interactable);
}

TEST_F(EmailFormTest, AMissingOrMalformedTokenSaysWhyAndSendsNothing) {
    struct Case {
        std::string token;
        const char* why;
    };
    // The second token has the right length but upper-case letters and the third is too short, so
    // both the alphabet and the length are covered.
    const Case cases[] = {{"", "no e-mail service API token"},
                          {"5F2B9C0D1E3A4F6789ABCDEF01234567", "malformed"},
                          {"5f2b9c0d", "malformed"}};
    Type("a@b.pl", "hello there");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        headless.log.Clear();
        world.GetService<engine::Config>().SetDefault(app::EmailService::TokenSetting, c.token);
        // No wait and no frame follow, since the refusal is expected within the press itself,
        // before any work goes to the background.
        form->sendButton->Press();
        EXPECT_EQ(Count("UICanvasEmailFail"), 1) << "told at once";
        auto texts = headless.log.Texts();
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const std::string& t) {
            return t.find("SendEmailCommand: cannot send: ") == 0 &&
                   t.find(c.why) != std::string::npos;
        }));
        // An empty string is found in any line, so the check would say nothing about a leak.
        if (!c.token.empty()) {
            EXPECT_TRUE(NoLineHolds(c.token));
        }
        Raise(E::E_UIEmailFailHide);
        Step();
    }
    EXPECT_EQ(server.ReceivedCount(), 0u);
}

TEST_F(EmailFormTest, FieldRules) {
    // address, message, whether each is valid; a valid pair is sent, invalid fields flash.
    struct Case {
        std::string email;
        std::string message;
        bool emailOk;
        bool messageOk;
    };
    // A message needs at least six characters, counted as characters and not bytes: five bears are
    // 20 bytes and still too short. The address rule is loose: nothing is needed before the at
    // sign, and a dot may follow it directly, as "@.x" shows.
    const Case cases[] = {
        {"a@b.pl", "hello!", true, true},
        {"a.b@c.d", "123456", true, true},
        {"a@.pl", "żółwik", true, true}, // 6 letters in 9 bytes
        {"@.x", "🐻🐻🐻🐻🐻🐻", true, true},
        {"a@b", "hello!", false, true},    // no dot after the at sign
        {"a.b@pl", "hello!", false, true}, // the only dot before it
        {"a@b.", "hello!", false, true},   // ends with its dot
        {"ab.pl", "hello!", false, true},  // no at sign
        {"", "hello!", false, true},       //
        {"a@b.pl", "12345", true, false},  // exactly 5 characters
        {"a@b.pl", "ąęćłń", true, false},  // 5 letters in 10 bytes
        {"a@b.pl", "🐻🐻🐻🐻🐻", true, false},  //
        {"a@b.pl", "", true, false},       //
        {"a@b", "hi", false, false},       // both flash
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.email + " / " + c.message);
        EXPECT_EQ(UIEmailView::CheckEmail(c.email), c.emailOk);
        EXPECT_EQ(UIEmailView::CheckMessage(c.message), c.messageOk);
        // The server's count runs on through all the cases, so each one is measured against its
        // own starting value.
        const size_t before = server.ReceivedCount();
        Type(c.email, c.message);
        // Taken before the press, while no flash is running, as the colours the texts must return
        // to.
        const engine::Color emailColour = form->email->color;
        const engine::Color messageColour = form->message->color;
        SendAndWait();
        const bool sends = c.emailOk && c.messageOk;
        EXPECT_EQ(server.ReceivedCount(), before + (sends ? 1 : 0));
        EXPECT_EQ(form->email->color == UIEmailView::FlashColor, !c.emailOk);
        EXPECT_EQ(form->message->color == UIEmailView::FlashColor, !c.messageOk);
        // Outlasts the whole flash, so the next case starts from the true colours.
        headless.StepSeconds(1.6);
        EXPECT_EQ(form->email->color, emailColour) << "back to its own colour";
        EXPECT_EQ(form->message->color, messageColour);
        Raise(E::E_UIEmailSentHide);
        Step();
    }
}

TEST_F(EmailFormTest, AFlashRunsBackToTheTrueColourEvenWhenRestarted) {
    engine::Text& text = *form->email;
    const engine::Color ink = text.color;
    auto* outline = text.Object().GetComponent<engine::Outline>();
    ASSERT_NE(outline, nullptr) << "the template's field texts carry an outline";
    // A translucent outline shows that its own alpha is restored too, and not just the text's
    // colour.
    outline->effectColor = {0, 0, 0, 0.25f};
    form->HighlightText(&text);
    EXPECT_EQ(text.color, UIEmailView::FlashColor);
    EXPECT_EQ(outline->effectColor, UIEmailView::FlashColor);
    headless.StepSeconds(0.45);
    EXPECT_EQ(text.color, UIEmailView::FlashColor) << "red for half a second";
    // Now 0.95 seconds in: past the red half second but before the end of the fade, so the colour
    // is neither of the two.
    headless.StepSeconds(0.5);
    EXPECT_NE(text.color, UIEmailView::FlashColor) << "fading back";
    EXPECT_NE(text.color, ink);
    // Restarted in mid-fade. If the flash took the present colour as the one to return to, the
    // text would stay reddish for good.
    form->HighlightText(&text); // again, half way back
    EXPECT_EQ(text.color, UIEmailView::FlashColor);
    headless.StepSeconds(1.6);
    EXPECT_EQ(text.color, ink);
    EXPECT_EQ(outline->effectColor, (engine::Color{0, 0, 0, 0.25f}));
}

TEST_F(EmailFormTest, AnEmptyFieldFlashesItsHint) {
    // The message is long enough to be valid, so just the address may flash, and the other field's
    // hint serves as the control.
    Type("", "hello there");
    form->sendButton->Press();
    auto* hint = dynamic_cast<engine::Text*>(FieldOf(form->email.Get())->placeholder.Get());
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->color, UIEmailView::FlashColor);
    auto* otherHint = dynamic_cast<engine::Text*>(FieldOf(form->message.Get())->placeholder.Get());
    EXPECT_NE(otherHint->color, UIEmailView::FlashColor);
}

TEST_F(EmailFormTest, BackAndCloseBringTheSettingsBack) {
    EXPECT_NE(world.Find("PlaySFX: window_appear"), nullptr);
    for (bool back : {true, false}) {
        SCOPED_TRACE(back ? "back key" : "close button");
        uitest::raised.clear();
        if (back) {
            Raise(E::E_AppBackButton);
        } else {
            form->closeButton->Press();
        }
        // The whole list is compared, so the order counts: the settings are shown before the form
        // is hidden.
        const std::vector<app::EventKey> expected = {E::E_UICanvasSettingsShow,
                                                     E::E_UICanvasEmailHide};
        EXPECT_EQ(uitest::raised, expected);
        EXPECT_NE(world.Find("PlaySFX: exit_button"), nullptr);
        Step();
        EXPECT_EQ(Count("UICanvasEmail"), 0);
        if (back) {
            // The first round removed the form, so it is opened anew, which also renews the
            // pointer for the close button's round.
            OpenForm();
        }
    }
}

TEST_F(EmailFormTest, BothButtonsOfEachPopUpTakeItAway) {
    struct Case {
        EventGlobal show;
        const char* name;
    };
    for (const Case& c : {Case{E::E_UIEmailSentShow, "UICanvasEmailSent"},
                          Case{E::E_UIEmailFailShow, "UICanvasEmailFail"}}) {
        for (const char* button : {"Window/OkButton", "Window/CloseButton"}) {
            SCOPED_TRACE(std::string(c.name) + " " + button);
            // The pop-up is shown by its event alone, so no message has to be sent to test its
            // buttons.
            Raise(c.show);
            ASSERT_EQ(Count(c.name), 1);
            world.Find(c.name)->FindChild(button)->GetComponent<engine::Button>()->Press();
            // The press asks for the removal; the count is taken after a frame, when the object is
            // gone.
            Step();
            EXPECT_EQ(Count(c.name), 0);
            EXPECT_EQ(Count("UICanvasEmail"), 1) << "the form stays";
        }
    }
}

} // namespace
