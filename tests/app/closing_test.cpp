// How the program's windows close: every close request takes the window's Esc path, one key press
// closes one window however long the key is held, MainWindow stays on screen when the player window
// cannot be opened, and only MainWindow can be minimised.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/about_window.h"
#include "app/login_window.h"
#include "app/main_window.h"
#include "app/tutorial_list.h"
#include "app/player_window.h"
#include "tests/app/app_test_support.h"
#include "tests/support/forms_test.h"
#include "tests/support/message_pump.h"
#include "ui/runtime.h"

namespace {

using testsupport::Pump;

// lParam of a key-down: the key was already down, so this one is the keyboard's auto-repeat.
constexpr LPARAM kRepeat = LPARAM(1) << 30;
// lParam of a system key-down with Alt held.
constexpr LPARAM kAltDown = LPARAM(KF_ALTDOWN) << 16;

enum class Way { Esc, CloseMessage, TaskbarClose, AltF4 };

const char* Name(Way way)
{
    switch (way) {
    case Way::Esc:
        return "Esc";
    case Way::CloseMessage:
        return "WM_CLOSE";
    case Way::TaskbarClose:
        return "SC_CLOSE";
    case Way::AltF4:
        return "Alt+F4";
    }
    return "?";
}

// Sends the request the way the system would: keys to the focused control (here the given child),
// the rest to the window.
void Request(Way way, HWND window, HWND child)
{
    switch (way) {
    case Way::Esc:
        PostMessageW(child, WM_KEYDOWN, VK_ESCAPE, 1);
        break;
    case Way::CloseMessage:
        PostMessageW(window, WM_CLOSE, 0, 0);
        break;
    case Way::TaskbarClose:
        PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    case Way::AltF4:
        PostMessageW(child, WM_SYSKEYDOWN, VK_F4, kAltDown | 1);
        break;
    }
}

constexpr Way kEveryWay[] = {Way::Esc, Way::CloseMessage, Way::TaskbarClose, Way::AltF4};

class Closing : public testsupport::FormsTest {
protected:
    void SetUp() override
    {
        main = app::LoadMainWindow();
        ASSERT_NE(main, nullptr);
        window = main->Window();
    }
    // The play road as the list's activation takes it: confirmed, the player window opens and
    // MainWindow hides.
    ui::Form* OpenPlayer()
    {
        shell.answer = IDOK;
        app::TutorialRowActivated(*main);
        Pump(20);
        return ui::FindOpenForm(app::kPlayerWindow);
    }
    bool MainWindowBack() const { return IsWindow(window) && IsWindowVisible(window) && IsWindowEnabled(window); }

    apptest::ShellRecorder shell;
    ui::Form* main = nullptr;
    HWND window = nullptr;
};

TEST_F(Closing, EveryCloseRequestOnThePlayerWindowReturnsToMainWindow)
{
    for (Way way : kEveryWay) {
        SCOPED_TRACE(Name(way));
        ui::Form* player = OpenPlayer();
        ASSERT_NE(player, nullptr);
        ASSERT_FALSE(IsWindowVisible(window));
        Request(way, player->Window(), player->Find(app::player_controls::kStartButton));
        Pump(50);
        EXPECT_EQ(ui::FindOpenForm(app::kPlayerWindow), nullptr);
        ASSERT_TRUE(MainWindowBack());
    }
}

TEST_F(Closing, EveryCloseRequestClosesTheModalWindowsAndMainWindow)
{
    struct Window {
        const char* name;
        void (*open)();
        const char* child;
    };
    for (Window w : {Window{app::kAboutWindow, &app::OpenAboutWindow, app::about_controls::kCloseButton},
                     Window{app::kLoginWindow, &app::OpenLoginWindow, app::login_controls::kAccountField}}) {
        for (Way way : kEveryWay) {
            SCOPED_TRACE(std::string(w.name) + " " + Name(way));
            bool opened = false;
            apptest::RunSoon(50, [&] {
                ui::Form* modal = ui::FindOpenForm(w.name);
                opened = modal != nullptr;
                if (modal)
                    Request(way, modal->Window(), modal->Find(w.child));
            });
            // Should the request do nothing, this ends the modal loop (and the case fails).
            auto over = std::make_shared<bool>(false);
            auto stillOpen = std::make_shared<bool>(false);
            apptest::RunSoon(1000, [over, stillOpen, name = w.name] {
                ui::Form* modal = ui::FindOpenForm(name);
                if (*over || !modal)
                    return;
                *stillOpen = true;
                DestroyWindow(modal->Window());
            });
            w.open();
            *over = true;
            EXPECT_TRUE(opened);
            EXPECT_FALSE(*stillOpen);
            Pump(20);
            EXPECT_TRUE(MainWindowBack());
        }
    }
    for (Way way : kEveryWay) {
        SCOPED_TRACE(std::string("MainWindow ") + Name(way));
        if (!IsWindow(window)) {
            main = app::LoadMainWindow();
            ASSERT_NE(main, nullptr);
            window = main->Window();
        }
        Request(way, window, main->Find(app::main_controls::kTutorialsButton));
        Pump(50);
        EXPECT_FALSE(IsWindow(window));
    }
}

TEST_F(Closing, ADisabledWindowWaitsForItsModalWindow)
{
    bool survived = false;
    apptest::RunSoon(50, [&] {
        PostMessageW(window, WM_CLOSE, 0, 0);
        apptest::RunSoon(50, [&] {
            survived = IsWindow(window);
            if (ui::Form* about = ui::FindOpenForm(app::kAboutWindow))
                about->RequestDestroy();
        });
    });
    app::OpenAboutWindow();
    EXPECT_TRUE(survived);
    EXPECT_TRUE(MainWindowBack());
}

// Auto-repeated key-downs as a held key sends them, to whichever window has the focus by then.
void PostRepeats(HWND target, WPARAM key, LPARAM flags, int count = 5)
{
    for (int i = 0; i < count; ++i)
        PostMessageW(target, key == VK_F4 ? WM_SYSKEYDOWN : WM_KEYDOWN, key, flags | kRepeat | 1);
}

TEST_F(Closing, AHeldKeyClosesOneWindowOnly)
{
    struct Key {
        const char* name;
        WPARAM key;
        LPARAM flags;
    };
    for (Key k : {Key{"Esc", VK_ESCAPE, 0}, Key{"Alt+F4", VK_F4, kAltDown}}) {
        SCOPED_TRACE(k.name);
        ui::Form* player = OpenPlayer();
        ASSERT_NE(player, nullptr);
        HWND start = player->Find(app::player_controls::kStartButton);
        PostMessageW(start, k.key == VK_F4 ? WM_SYSKEYDOWN : WM_KEYDOWN, k.key, k.flags | 1);
        PostRepeats(start, k.key, k.flags);
        Pump(30);
        PostRepeats(main->Find(app::main_controls::kTutorialsButton), k.key, k.flags);
        PostRepeats(window, k.key, k.flags);
        Pump(50);
        EXPECT_EQ(ui::FindOpenForm(app::kPlayerWindow), nullptr);
        ASSERT_TRUE(MainWindowBack());

        // The about window the same way: its press closes it, the repeats leave MainWindow alone.
        apptest::RunSoon(50, [&] {
            if (ui::Form* about = ui::FindOpenForm(app::kAboutWindow)) {
                HWND target = about->Find(app::about_controls::kCloseButton);
                PostMessageW(target, k.key == VK_F4 ? WM_SYSKEYDOWN : WM_KEYDOWN, k.key, k.flags | 1);
                PostRepeats(target, k.key, k.flags);
            }
        });
        apptest::RunSoon(150, [&] { PostRepeats(window, k.key, k.flags); });
        app::OpenAboutWindow();
        Pump(250);
        EXPECT_EQ(ui::FindOpenForm(app::kAboutWindow), nullptr);
        ASSERT_TRUE(MainWindowBack());
    }
    // Repeats alone never close MainWindow; a new press does.
    PostRepeats(window, VK_ESCAPE, 0);
    Pump(30);
    EXPECT_TRUE(IsWindow(window));
    PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 1);
    Pump(30);
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(Closing, ARealHeldEscClosesThePlayerWindowAndNothingElse)
{
    if (!apptest::HaveXdotool())
        GTEST_SKIP() << "xdotool is not installed: no way to hold a real key";
    ui::Form* player = OpenPlayer();
    ASSERT_NE(player, nullptr);
    // Without a window manager the X keyboard focus follows the program's focus changes only once
    // the window is on screen: focus it again, as a click would.
    SetForegroundWindow(player->Window());
    SetFocus(player->Find(app::player_controls::kStartButton));
    SetFocus(player->Window());
    Pump(100);
    ASSERT_EQ(GetForegroundWindow(), player->Window()) << "the key would go elsewhere";
    // Held until the key-down has come and the keyboard has repeated the key a few times (the
    // display's delay before auto-repeat begins, however late the press arrives), then let go.
    apptest::KeyWatch esc;
    esc.only = VK_ESCAPE;
    apptest::Xdotool(L"keydown Escape");
    ASSERT_TRUE(testsupport::PumpUntil([&] { return esc.presses >= 1 && esc.repeats >= 3; }, 30000))
        << esc.presses << " press(es), " << esc.repeats << " repeat(s) reached the program";
    apptest::Xdotool(L"keyup Escape");
    ASSERT_TRUE(testsupport::PumpUntil([&] { return esc.releases >= 1; }, 30000)) << "the release never came";
    Pump(0);
    EXPECT_EQ(esc.presses, 1);
    EXPECT_EQ(ui::FindOpenForm(app::kPlayerWindow), nullptr);
    EXPECT_TRUE(MainWindowBack());
}

// Vetoes the creation of a top-level window of the player window's size.
LRESULT CALLBACK RefusePlayerWindow(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND) {
        const CREATESTRUCTW* create = reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs;
        if (!create->hwndParent && create->cx == 1000 && create->cy == 626)
            return 1;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(Closing, MainWindowStaysWhenThePlayerWindowCannotBeOpened)
{
    // The system refuses the player window: a CBT hook vetoes its creation.
    HHOOK hook = SetWindowsHookExW(WH_CBT, &RefusePlayerWindow, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    ui::Form* player = OpenPlayer();
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(player, nullptr);
    EXPECT_EQ(shell.messages.size(), 1u) << "the confirmation was asked";
    EXPECT_TRUE(MainWindowBack());
}

TEST_F(Closing, OnlyMainWindowCanBeMinimised)
{
    struct Window {
        const char* name;
        ui::Form* form;
        bool minimises;
    };
    ui::Form* about = ui::Form::Load(app::AboutWindowForm(), app::AboutWindowHandlers());
    ui::Form* login = ui::Form::Load(app::LoginWindowForm(), app::LoginWindowHandlers());
    ui::Form* player = ui::Form::Load(app::PlayerWindowForm(), app::PlayerWindowHandlers());
    ASSERT_TRUE(about && login && player);
    for (Window w : {Window{"MainWindow", main, true}, Window{"AboutWindow", about, false},
                     Window{"LoginWindow", login, false}, Window{"PlayerWindow", player, false}}) {
        SCOPED_TRACE(w.name);
        HWND handle = w.form->Window();
        EXPECT_EQ((GetWindowLongW(handle, GWL_STYLE) & WS_MINIMIZEBOX) != 0, w.minimises);
        // What the taskbar's and the system menu's minimise command sends.
        SendMessageW(handle, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        Pump(20);
        EXPECT_EQ(IsIconic(handle) != FALSE, w.minimises);
        ShowWindow(handle, SW_RESTORE);
    }
}

}  // namespace
