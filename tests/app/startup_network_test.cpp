// The start-up version check against a slow or dead server: the window appears whatever the
// server does, and a "newer" answer that comes after the wait still asks to update and ends,
// though never while the user is in a modal window or watching a tutorial.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/player_window.h"
#include "app/site.h"
#include "app/version_check.h"
#include "app/web_server.h"
#include "tests/app/app_test_support.h"
#include "tests/fakes/http_server.h"
#include "tests/support/forms_test.h"
#include "tests/support/message_pump.h"

namespace {

using testsupport::Pump;
using testsupport::PumpUntil;

class SlowVersionServer : public testsupport::FormsTest {
protected:
    void SetUp() override
    {
        app::webServerHost = server.Host();
        app::versionCheckBudgetMs = kBudgetMs;
    }
    void TearDown() override
    {
        FormsTest::TearDown();
        app::StopLateVersionCheck();
        app::versionCheckBudgetMs = app::kVersionCheckBudgetMs;
        app::webServerHost = app::kWebServer;
    }
    bool AnswerSent() const { return server.AnswersSent("/kest/Vditionh.txt") > 0; }

    static constexpr int kBudgetMs = 300;
    static constexpr unsigned kLateMs = 800;
    TestHttpServer server;
    apptest::ShellRecorder shell;
};

TEST_F(SlowVersionServer, TheWindowAppearsWhateverTheServerDoes)
{
    struct Case {
        const char* what;
        HttpReply reply;
        bool refused;
    } cases[] = {
        {"at once", {.body = "Beta"}, false},
        {"within the wait", {.body = "Beta", .delayMs = kBudgetMs / 3}, false},
        {"after the wait", {.body = "Beta", .delayMs = kLateMs}, false},
        {"never", {.mode = HttpReply::Mode::Stall}, false},
        {"closes", {.mode = HttpReply::Mode::CloseWithoutAnswer}, false},
        {"error page", {.status = 500, .body = "9"}, false},  // an error page names no version
        {"refused", {}, true},
    };
    for (const Case& c : cases) {
        server.Set("/kest/Vditionh.txt", c.reply);
        app::webServerHost = c.refused ? "127.0.0.1:1" : server.Host();
        ui::Form* window = app::LoadMainWindow();
        ASSERT_NE(window, nullptr) << c.what;
        EXPECT_TRUE(IsWindowVisible(window->Window())) << c.what;
        EXPECT_EQ(window->CurrentPage(app::main_controls::kPages), 1) << c.what;
        Pump(kLateMs + 200);
        EXPECT_TRUE(IsWindow(window->Window())) << c.what;
        EXPECT_TRUE(shell.messages.empty()) << c.what;
        testsupport::DestroyOpenForms();
    }
}

TEST_F(SlowVersionServer, ALateNewerAnswerStillAsksToUpdateAndEnds)
{
    server.Set("/kest/Vditionh.txt", {.body = "1", .delayMs = kLateMs});
    ui::Form* window = app::LoadMainWindow();
    ASSERT_NE(window, nullptr);
    HWND main = window->Window();
    EXPECT_TRUE(IsWindowVisible(main));
    EXPECT_TRUE(shell.messages.empty());  // shown before the answer
    ASSERT_TRUE(PumpUntil([&] { return !shell.messages.empty(); }));
    EXPECT_EQ(shell.messages[0].text, "检测到最新版本，请更新!");
    EXPECT_EQ(shell.messages[0].title, "提示");
    EXPECT_EQ(shell.urls, std::vector<std::string>{app::kWebSite});
    Pump(50);
    EXPECT_FALSE(IsWindow(main));
    EXPECT_TRUE(ui::OpenForms().empty());
}

// A modal window disables MainWindow; the player window hides it. Either way the notice waits
// until it is closed, and then every window goes.
TEST_F(SlowVersionServer, ALateNoticeWaitsForAModalWindowOrThePlayer)
{
    for (bool player : {false, true}) {
        shell.messages.clear();
        shell.urls.clear();
        server.Set("/kest/Vditionh.txt", {.body = "1", .delayMs = kLateMs});
        ui::Form* window = app::LoadMainWindow();
        ASSERT_NE(window, nullptr);
        HWND main = window->Window();
        ui::Form* playerWindow = nullptr;
        if (player) {
            playerWindow = app::OpenPlayerWindow();
            ASSERT_NE(playerWindow, nullptr);
        } else {
            EnableWindow(main, FALSE);
        }
        ASSERT_TRUE(PumpUntil([&] { return AnswerSent(); }));
        Pump(400);
        EXPECT_TRUE(shell.messages.empty()) << player;
        EXPECT_TRUE(IsWindow(main)) << player;
        if (player)
            DestroyWindow(playerWindow->Window());
        else
            EnableWindow(main, TRUE);
        ASSERT_TRUE(PumpUntil([&] { return !shell.messages.empty(); })) << player;
        EXPECT_EQ(shell.urls, std::vector<std::string>{app::kWebSite});
        Pump(50);
        EXPECT_TRUE(ui::OpenForms().empty()) << player;
    }
}

TEST_F(SlowVersionServer, ALateAnswerForAWindowAlreadyClosedIsDropped)
{
    server.Set("/kest/Vditionh.txt", {.body = "1", .delayMs = kLateMs});
    ui::Form* window = app::LoadMainWindow();
    ASSERT_NE(window, nullptr);
    DestroyWindow(window->Window());
    ASSERT_TRUE(PumpUntil([&] { return AnswerSent(); }));
    Pump(400);
    EXPECT_TRUE(shell.messages.empty());
    EXPECT_TRUE(shell.urls.empty());
}

// A version document cut short (fewer bytes than its Content-Length) is no answer: the number read
// from what came could be any number the whole one starts with. The whole document still asks.
TEST_F(SlowVersionServer, ACutVersionDocumentIsNoAnswer)
{
    app::versionCheckBudgetMs = 60000;  // every answer is acted on inside the creation handler
    struct Case {
        const char* what;
        HttpReply reply;
        bool update;
    } cases[] = {
        {"cut in half", {.mode = HttpReply::Mode::CutShort, .body = "2345"}, false},
        {"shorter than announced", {.body = "2", .announcedSize = 3}, false},
        {"whole", {.body = "2"}, true},
    };
    for (const Case& c : cases) {
        shell.messages.clear();
        server.Set("/kest/Vditionh.txt", c.reply);
        ui::Form* window = app::LoadMainWindow();
        ASSERT_NE(window, nullptr) << c.what;
        EXPECT_EQ(shell.messages.size(), c.update ? 1u : 0u) << c.what;
        testsupport::DestroyOpenForms();
    }
}

}  // namespace
