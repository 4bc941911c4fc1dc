// A parent writes to support, as a reader would do it: the form opens over the camera view
// (as the settings screen's e-mail button opens it), Send with empty fields flashes both, an
// address without a dot after its at sign flashes alone, the mended form goes to a real HTTPS
// server on 127.0.0.1 and the sent pop-up closes on OK. The input script clicks and types.
// With PB_SCREEN_SHOTS=<folder> the form's moments are written there.
#include "app/core/EventDispatcher.hpp"
#include "app/core/MainContextInput.hpp"
#include "app/core/MainContextView.hpp"
#include "app/core/MainScene.hpp"
#include "app/ui/UIEmailView.hpp"
#include "device/camera/CameraService.hpp"
#include "device/http/HttpClient.hpp"
#include "device/info/Info.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/InputScript.hpp"
#include "engine/platform/Config.hpp"
#include "tests/scenarios/StartRoad.hpp"
#include "tests/support/HeadlessWorld.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/TestHttpsServer.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using app::EventGlobal;
using E = EventGlobal;

const std::string Token = "c0ffee00c0ffee00c0ffee00c0ffee00";

// Screen pixels (720 x 1280, bottom-left origin): the notice's OK, the instructions' third page
// and its way out, then the form's e-mail field, message field and send button, and the
// pop-up's OK.
constexpr const char* Script = R"({"events": [
    {"at": 0.0, "type": "camera", "book": false},
    {"at": 1.0, "type": "click", "pos": [360, 350]},
    {"at": 2.0, "type": "click", "pos": [467, 350]},
    {"at": 3.0, "type": "click", "pos": [360, 236]},
    {"at": 6.0, "type": "click", "pos": [360, 307]},
    {"at": 7.0, "type": "click", "pos": [360, 860]},
    {"at": 7.2, "type": "text", "text": "mama@przyklad"},
    {"at": 7.5, "type": "click", "pos": [360, 620]},
    {"at": 7.7, "type": "text", "text": "Hello from page 12! Could the bear sing once more?"},
    {"at": 8.0, "type": "click", "pos": [360, 307]},
    {"at": 9.0, "type": "click", "pos": [360, 860]},
    {"at": 9.2, "type": "key", "key": "End"},
    {"at": 9.4, "type": "text", "text": ".pl"},
    {"at": 10.0, "type": "click", "pos": [360, 307]},
    {"at": 12.0, "type": "click", "pos": [360, 393]}]})";

class EmailScenario : protected pbtest::TestSite, public scenario::ScriptedRun {};

TEST_F(EmailScenario, FromAnEmptyFormToTheSentPopUp) {
    auto& config = world.GetService<engine::Config>();
    config.SetDefault(device::HttpClient::CaFileSetting, authority.CertificateFile());
    config.SetDefault("email.host", "127.0.0.1");
    config.SetDefault("email.port", std::to_string(server.Port()));
    config.SetDefault("email.apiToken", Token);
    world.GetService<device::Info>().SetDeviceModel("Test Tablet");
    pbtest::Gate& answer = server.HoldAt("/api/apps/9/send_email.json", "queued");

    ASSERT_TRUE(Start(Script));

    // Into the camera view, then the form, as the settings screen's e-mail button opens it.
    Until(5.0);
    ASSERT_NE(world.Find("UICanvasHUD"), nullptr);
    ASSERT_EQ(world.Find("UICanvasInstructions"), nullptr);
    app::MainContextView::instance->context->GetDispatcher()->Dispatch(E::E_UICanvasEmailShow);
    Until(5.5);
    engine::SceneObject* root = world.Find("UICanvasEmail");
    ASSERT_NE(root, nullptr);
    auto* form = root->GetComponent<app::UIEmailView>();
    ASSERT_TRUE(form->IsRegistered());
    Shot("email-1-form.png");

    // Send on an empty form: both fields flash, nothing goes out.
    Until(6.1);
    EXPECT_EQ(form->email->color, app::UIEmailView::FlashColor);
    EXPECT_EQ(form->message->color, app::UIEmailView::FlashColor);
    Shot("email-2-empty-flashes.png");
    Until(7.9);
    EXPECT_NE(form->email->color, app::UIEmailView::FlashColor) << "the flash is over";

    // An address without a dot after its at sign: only the address flashes.
    Until(8.1);
    EXPECT_EQ(form->email->GetText(), "mama@przyklad");
    EXPECT_EQ(form->email->color, app::UIEmailView::FlashColor);
    EXPECT_NE(form->message->color, app::UIEmailView::FlashColor);
    Shot("email-3-address-flashes.png");
    EXPECT_EQ(server.ReceivedCount(), 0u);

    // Mended and sent: the service gets it and the sent pop-up comes.
    Until(10.05);
    EXPECT_TRUE(form->IsSending());
    Shot("email-4-sending.png");
    answer.Open();
    world.GetService<device::HttpClient>().WaitForBackground();
    Until(10.5);
    ASSERT_EQ(server.ReceivedCount(), 1u);
    const auto got = server.Received()[0];
    EXPECT_EQ(got.query.at(2), (std::pair<std::string, std::string>{"email", "mama@przyklad.pl"}));
    EXPECT_EQ(got.query.at(4).second,
              "version: 1.0.0 device: Test Tablet Hello from page 12! Could the bear sing once "
              "more?");
    ASSERT_NE(world.Find("UICanvasEmailSent"), nullptr);
    EXPECT_FALSE(form->IsSending());
    EXPECT_TRUE(headless.log.Contains("Email Sended (response from server): queued"));
    Shot("email-5-sent.png");

    // OK: the pop-up goes, the form stays with what was written.
    Until(12.5);
    EXPECT_EQ(world.Find("UICanvasEmailSent"), nullptr);
    EXPECT_NE(world.Find("UICanvasEmail"), nullptr);
    Shot("email-6-after-ok.png");
    EXPECT_FALSE(pbtest::AnyLineHolds(headless.log, Token));
    world.GetService<engine::Input>().RemoveSource(&*input);
}

} // namespace
