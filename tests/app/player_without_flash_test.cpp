// The player window where there is no Flash control: after the start button it says why nothing
// plays and offers the tutorial in the browser, through the web player's address with the play
// address percent-encoded as UTF-8. Where the control is there, nothing of this appears.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/player_slot.h"
#include "app/player_window.h"
#include "app/site.h"
#include "app/web_player_link.h"
#include "player/flash_player.h"
#include "tests/app/app_test_support.h"
#include "tests/player/flash_host/flash_test_support.h"
#include "tests/support/forms_test.h"
#include "tests/support/message_pump.h"
#include "ui/dpi.h"
#include "ui/form.h"

namespace {

using jv::flash::test::FakeFlash;
using testsupport::Pump;
namespace pc = app::player_controls;

class PlayerWithoutFlash : public testsupport::FormsTest {
protected:
    static void SetUpTestSuite()
    {
        FormsTest::SetUpTestSuite();
        CoInitialize(nullptr);  // kept for the process, so the fake control stays loaded
        app::CreatePlayer();
    }
    static void TearDownTestSuite()
    {
        app::DestroyPlayer();
        FakeFlash::Get().Unregister();
    }
    // Opens the window as the tutorial list does (the address written right after creation) and
    // clicks the start button.
    static ui::Form* OpenAndStart(const std::string& address)
    {
        ui::Form* player = app::OpenPlayerWindow();
        if (!player)
            return nullptr;
        player->SetText(pc::kAddressLabel, address);
        apptest::PostClick(player->Find(pc::kStartButton));
        Pump(50);
        return player;
    }
    static void ExpectPlace(ui::Form& player, const char* name, ui::Rect table)
    {
        ui::Rect scaled = ui::ScaleRect(table, player.Dpi());
        RECT rect = apptest::RectInParent(player.Find(name));
        EXPECT_EQ(rect.left, scaled.x) << name;
        EXPECT_EQ(rect.top, scaled.y) << name;
        EXPECT_EQ(rect.right - rect.left, scaled.width) << name;
        EXPECT_EQ(rect.bottom - rect.top, scaled.height) << name;
    }

    apptest::ShellRecorder shell;
};

TEST_F(PlayerWithoutFlash, SaysWhyAndTheButtonOpensTheEncodedAddress)
{
    ASSERT_HRESULT_SUCCEEDED(FakeFlash::Get().Unregister());
    ui::Form* player = OpenAndStart("http://127.0.0.1/movies/101.swf");
    ASSERT_NE(player, nullptr);
    EXPECT_FALSE(app::Player->HasControl());
    EXPECT_FALSE(IsWindowVisible(player->Find(pc::kStartButton)));

    HWND note = player->Find(pc::kNoControlNote), button = player->Find(pc::kBrowserButton);
    ASSERT_NE(note, nullptr);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(IsWindowVisible(note));
    EXPECT_TRUE(IsWindowVisible(button));
    EXPECT_EQ(apptest::WindowText(note), "本机没有可用的 Flash 播放组件，无法在此窗口播放。");
    EXPECT_EQ(apptest::WindowText(button), "在浏览器中播放");
    // Both on the large box, centred on it together, at the window's DPI.
    HWND cover = player->Find(pc::kAdCover);
    EXPECT_EQ(GetParent(note), cover);
    EXPECT_EQ(GetParent(button), cover);
    ExpectPlace(*player, pc::kNoControlNote, {150, 234, 700, 28});
    ExpectPlace(*player, pc::kBrowserButton, {430, 278, 140, 36});
    // White text with the box's maroon showing through around it.
    RECT place = apptest::RectInParent(note);
    int white = 0, maroon = 0, other = 0;
    for (int y = (place.top + place.bottom) / 2 - 4; y <= (place.top + place.bottom) / 2 + 4; y += 4) {
        for (int x = place.left; x < place.right; x += 2) {
            COLORREF colour = apptest::Pixel(cover, x, y);
            (colour == RGB(255, 255, 255) ? white : colour == RGB(128, 0, 0) ? maroon : other)++;
        }
    }
    EXPECT_GT(white, 10);
    EXPECT_GT(maroon, white + other);

    // The button reads the address when it is clicked; the window stays open each time.
    struct Case {
        const char* what;
        std::string address;
        const char* encoded;
    };
    const std::vector<Case> cases = {
        {"ASCII", "http://127.0.0.1/movies/101.swf", "http%3A%2F%2F127.0.0.1%2Fmovies%2F101.swf"},
        {"Chinese", "http://127.0.0.1/教程/第1课.swf",
         "http%3A%2F%2F127.0.0.1%2F%E6%95%99%E7%A8%8B%2F%E7%AC%AC1%E8%AF%BE.swf"},
        {"spaces", "http://127.0.0.1/my movies/a b.swf", "http%3A%2F%2F127.0.0.1%2Fmy%20movies%2Fa%20b.swf"},
        {"query and fragment", "http://127.0.0.1/m.swf?a=1&b=2#top",
         "http%3A%2F%2F127.0.0.1%2Fm.swf%3Fa%3D1%26b%3D2%23top"},
        {"percent", "http://127.0.0.1/100%.swf", "http%3A%2F%2F127.0.0.1%2F100%25.swf"},
        {"plus", "http://127.0.0.1/c++.swf", "http%3A%2F%2F127.0.0.1%2Fc%2B%2B.swf"},
        {"unreserved kept", "AZaz09-_.~", "AZaz09-_.~"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shell.urls.clear();
        player->SetText(pc::kAddressLabel, c.address);
        apptest::PostClick(button);
        Pump(20);
        EXPECT_EQ(shell.urls, std::vector<std::string>{std::string(app::kWebPlayer) + "?movie=" + c.encoded});
        EXPECT_EQ(ui::FindOpenForm(app::kPlayerWindow), player);
        EXPECT_TRUE(IsWindowVisible(player->Window()));
    }
    EXPECT_STREQ(app::kWebPlayer, "http://127.0.0.1/player/") << "the demo default";

    // Bytes that are no GBK text reach the button as the hidden label gives them back, which is
    // also what the control would get: the link encodes exactly that text.
    shell.urls.clear();
    player->SetText(pc::kAddressLabel, "http://127.0.0.1/\x81 x\xFE");
    apptest::PostClick(button);
    Pump(20);
    EXPECT_EQ(shell.urls,
              std::vector<std::string>{app::WebPlayerLink(app::kWebPlayer, player->Text(pc::kAddressLabel))});

    // An empty address: nothing to open, so a note that says so and no button.
    DestroyWindow(player->Window());
    Pump(10);
    shell.urls.clear();
    player = OpenAndStart("");
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(IsWindowVisible(player->Find(pc::kNoControlNote)));
    EXPECT_EQ(apptest::WindowText(player->Find(pc::kNoControlNote)), "这个教程没有播放地址。");
    EXPECT_FALSE(IsWindowVisible(player->Find(pc::kBrowserButton)));
    EXPECT_TRUE(shell.urls.empty());
}

// From the keyboard: Enter on the start button leaves the focus on the way on, where a screen
// reader reads it, and Tab takes the button in its place in the window's order.
TEST_F(PlayerWithoutFlash, TheKeyboardFocusMovesOnToTheBrowserButton)
{
    ASSERT_HRESULT_SUCCEEDED(FakeFlash::Get().Unregister());
    ui::Form* player = app::OpenPlayerWindow();
    ASSERT_NE(player, nullptr);
    player->SetText(pc::kAddressLabel, "http://127.0.0.1/movies/101.swf");
    HWND start = player->Find(pc::kStartButton), button = player->Find(pc::kBrowserButton);
    const auto press = [](WPARAM key) {
        HWND focus = GetFocus();
        PostMessageW(focus, WM_KEYDOWN, key, 1);
        PostMessageW(focus, WM_KEYUP, key, LPARAM(0xC0000001));
        Pump(20);
    };
    SetFocus(start);
    press(VK_RETURN);
    EXPECT_FALSE(IsWindowVisible(start));
    EXPECT_EQ(GetFocus(), button);
    press(VK_TAB);
    EXPECT_EQ(GetFocus(), player->Find(pc::kCloseButton));
    press(VK_TAB);
    EXPECT_EQ(GetFocus(), button) << "the hidden start button is passed over";
}

TEST_F(PlayerWithoutFlash, WithTheControlNothingOfItAppears)
{
    ASSERT_HRESULT_SUCCEEDED(FakeFlash::Get().Register());
    for (const char* address : {"http://127.0.0.1/movies/101.swf", ""}) {
        SCOPED_TRACE(address);
        ui::Form* player = OpenAndStart(address);
        ASSERT_NE(player, nullptr);
        EXPECT_TRUE(app::Player->HasControl());
        EXPECT_EQ(app::Player->Movie(), address);
        EXPECT_FALSE(IsWindowVisible(player->Find(pc::kStartButton)));
        EXPECT_FALSE(IsWindowVisible(player->Find(pc::kNoControlNote)));
        EXPECT_FALSE(IsWindowVisible(player->Find(pc::kBrowserButton)));
        EXPECT_TRUE(shell.urls.empty());
        DestroyWindow(player->Window());
        Pump(10);
    }
    ASSERT_HRESULT_SUCCEEDED(FakeFlash::Get().Unregister());
}

TEST(WebPlayerLink, EncodesTheAddressAsUtf8)
{
    EXPECT_EQ(app::WebPlayerLink("http://h/player/", ""), "http://h/player/?movie=");
    EXPECT_EQ(app::WebPlayerLink("http://h/player/", "a/教~"), "http://h/player/?movie=a%2F%E6%95%99~");
}

}  // namespace
