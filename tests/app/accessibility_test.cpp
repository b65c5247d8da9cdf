// The four windows from the keyboard and to a screen reader: Tab and Shift+Tab walk each window's
// tab order and wrap, Enter and Space press what a click presses, focus cues appear only once the
// keyboard is used, and every drawn control tells its role, name, state and default action, read
// in this process and from a second one as a screen reader reads it.
#include <windows.h>
#include <ole2.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/about_window.h"
#include "app/login_window.h"
#include "app/main_window.h"
#include "app/player_window.h"
#include "app/shell_services.h"
#include "tests/app/app_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/forms_test.h"
#include "tests/support/message_pump.h"
#include "text/code_page.h"
#include "ui/accessible.h"
#include "ui/control.h"
#include "ui/runtime.h"

namespace {

using testsupport::Pump;

// Each window's keyboard stops, in order, as a user walks them with Tab.
struct Walk {
    const char* window;
    int page;  // MainWindow's page; -1 for the other windows
    std::vector<std::string> stops;
};

const std::vector<std::string> kHeaderStops = {
    "自绘皮肤_皮肤", "自绘皮肤_帮助", "自绘皮肤_最小化1", "自绘皮肤_关闭1", "主页",     "视频教程", "资源下载",
    "一键手绘",      "作品欣赏",      "共享周边",         "直播间",         "在线求助", "更多应用",
};

std::vector<std::string> MainStops(std::vector<std::string> page)
{
    std::vector<std::string> stops = kHeaderStops;
    stops.insert(stops.end(), page.begin(), page.end());
    stops.push_back("检测最新版本");
    return stops;
}

const Walk kWalks[] = {
    {app::kMainWindow, 0, MainStops({})},
    {app::kMainWindow, 1, MainStops({"PS教程"})},
    {app::kMainWindow, 2, MainStops({"树型框_教程目录", "编辑框_搜索", "教程超级列表框"})},
    {app::kMainWindow, 3, MainStops({"PS资源"})},
    {app::kAboutWindow, -1, {"超级按钮1"}},
    {app::kLoginWindow, -1, {"自绘皮肤_关闭1", "编辑框1", "编辑框2", "按钮背景5", "按钮背景1"}},
    {app::kPlayerWindow, -1, {"自绘皮肤_关闭", "开始播放_超级按钮"}},
};

// The form name of the control a window belongs to.
std::string NameOf(HWND window)
{
    ui::Control* control = ui::ControlFromWindow(window);
    return control ? control->Layout().name : "(not a control)";
}

void HoldShift(bool down)
{
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_SHIFT] = down ? 0x80 : 0;
    SetKeyboardState(keys);
}

// Posts a key press (down and up) to the window with the focus, as the keyboard would send it.
void PressKey(WPARAM key)
{
    HWND focus = GetFocus();
    PostMessageW(focus, WM_KEYDOWN, key, 1);
    PostMessageW(focus, WM_KEYUP, key, LPARAM(0xC0000001));
    Pump(5);
}

std::vector<std::string> Tab(int steps, bool backwards)
{
    std::vector<std::string> visited;
    HoldShift(backwards);
    for (int i = 0; i < steps; ++i) {
        PressKey(VK_TAB);
        visited.push_back(NameOf(GetFocus()));
    }
    HoldShift(false);
    return visited;
}

class Accessibility : public testsupport::FormsTest {
protected:
    void TearDown() override
    {
        HoldShift(false);
        FormsTest::TearDown();
    }

    // Opens the window, with extra handlers run after its own, on the page given (MainWindow), with
    // the focus on the window itself, as when it has just been activated.
    ui::Form* Open(const std::string& name, int page = -1, std::vector<ui::HandlerSpec> extra = {})
    {
        // A window opened after a key press shows its focus cues at once: each opens as if the mouse
        // had been used last (the loop notes every input it passes on).
        MSG mouse{.message = WM_LBUTTONDOWN};
        ui::TranslateFormKey(mouse);
        ui::Form* form = nullptr;
        auto with = [&](std::vector<ui::HandlerSpec> handlers) {
            handlers.insert(handlers.end(), extra.begin(), extra.end());
            return handlers;
        };
        if (name == app::kMainWindow)
            form = ui::Form::Load(app::MainWindowForm(), with(app::MainWindowHandlers()));
        else if (name == app::kAboutWindow)
            form = ui::Form::Load(app::AboutWindowForm(), with(app::AboutWindowHandlers()));
        else if (name == app::kLoginWindow)
            form = ui::Form::Load(app::LoginWindowForm(), with(app::LoginWindowHandlers()));
        else if (name == app::kPlayerWindow)
            form = ui::Form::Load(app::PlayerWindowForm(), with(app::PlayerWindowHandlers()));
        if (!form)
            return nullptr;
        if (page >= 0)
            form->SelectPage(app::main_controls::kPages, page);
        SetForegroundWindow(form->Window());
        SetFocus(form->Window());
        Pump(20);
        return form;
    }

    apptest::ShellRecorder shell;
};

TEST_F(Accessibility, TabVisitsEachWindowsStopsInOrderAndWrapsShiftTabReverses)
{
    for (const Walk& walk : kWalks) {
        SCOPED_TRACE(std::string(walk.window) + " page " + std::to_string(walk.page));
        ui::Form* form = Open(walk.window, walk.page);
        ASSERT_NE(form, nullptr);
        const int count = int(walk.stops.size());
        EXPECT_FALSE(form->FocusCuesShown()) << "no key used yet";
        std::vector<std::string> forwards = walk.stops;
        forwards.push_back(walk.stops.front());
        EXPECT_EQ(Tab(count + 1, false), forwards) << "from the window's first focus, then round";
        EXPECT_TRUE(form->FocusCuesShown());
        // Back to the window itself, then backwards from the last.
        SetFocus(form->Window());
        std::vector<std::string> backwards(walk.stops.rbegin(), walk.stops.rend());
        backwards.push_back(walk.stops.back());
        EXPECT_EQ(Tab(count + 1, true), backwards);
        DestroyWindow(form->Window());
        Pump(10);
    }
}

TEST_F(Accessibility, HiddenControlsAreNeverVisited)
{
    // The login button is hidden for good; the player's start button hides itself once pressed.
    ui::Form* main = Open(app::kMainWindow, 1);
    ASSERT_NE(main, nullptr);
    for (const std::string& name : Tab(40, false))
        EXPECT_NE(name, "自绘皮肤_登陆");
    ui::Form* player = Open(app::kPlayerWindow);
    ASSERT_NE(player, nullptr);
    Tab(2, false);
    ASSERT_EQ(NameOf(GetFocus()), "开始播放_超级按钮");
    PressKey(VK_RETURN);
    EXPECT_FALSE(IsWindowVisible(player->Find("开始播放_超级按钮")));
    EXPECT_EQ(Tab(3, false), (std::vector<std::string>{"自绘皮肤_关闭", "自绘皮肤_关闭", "自绘皮肤_关闭"}));
}

// What pressing a control does, and how to see that it happened.
struct Press {
    const char* window;
    int page;
    const char* control;
    const char* effect;
    std::function<bool(ui::Form& form, apptest::ShellRecorder& shell)> happened;
};

bool FormOpen(const char* name)
{
    return ui::FindOpenForm(name) != nullptr;
}

// Whether the about window was seen open (and then closed) while a press was handled.
bool aboutSeen = false;

TEST_F(Accessibility, EnterAndSpacePressOnceWhatAClickPresses)
{
    auto onPage = [](int page) {
        return [page](ui::Form& form, apptest::ShellRecorder&) {
            return form.CurrentPage(app::main_controls::kPages) == page;
        };
    };
    auto notice = [](ui::Form&, apptest::ShellRecorder& shell) {
        return shell.messages.size() == 1 && shell.messages[0].text == app::kComingSoonText;
    };
    auto closed = [](const char* window) {
        return [window](ui::Form&, apptest::ShellRecorder&) { return !FormOpen(window); };
    };
    // The about window opens modally: its own loop runs until the press's timer closes it.
    auto aboutOpened = [](ui::Form&, apptest::ShellRecorder&) { return aboutSeen && !FormOpen(app::kAboutWindow); };
    const Press presses[] = {
        {app::kMainWindow, 1, "主页", "page 0", onPage(0)},
        {app::kMainWindow, 1, "资源下载", "page 3", onPage(3)},
        {app::kMainWindow, 1, "作品欣赏", "page 4", onPage(4)},
        {app::kMainWindow, 1, "在线求助", "page 5", onPage(5)},
        {app::kMainWindow, 0, "视频教程", "page 1", onPage(1)},
        {app::kMainWindow, 1, "一键手绘", "coming-soon notice", notice},
        {app::kMainWindow, 1, "自绘皮肤_皮肤", "coming-soon notice", notice},
        {app::kMainWindow, 3, "PS资源", "forum board 43",
         [](ui::Form&, apptest::ShellRecorder& shell) {
             return shell.urls.size() == 1 && shell.urls[0].ends_with("/forum-43-1.html");
         }},
        {app::kMainWindow, 1, "自绘皮肤_最小化1", "minimised",
         [](ui::Form& form, apptest::ShellRecorder&) { return IsIconic(form.Window()) != FALSE; }},
        {app::kMainWindow, 1, "自绘皮肤_关闭1", "EndProgram(0)",
         [](ui::Form&, apptest::ShellRecorder& shell) { return shell.endCodes == std::vector<int>{0}; }},
        {app::kMainWindow, 1, "自绘皮肤_帮助", "about window", aboutOpened},
        {app::kMainWindow, 1, "检测最新版本", "about window", aboutOpened},
        {app::kAboutWindow, -1, "超级按钮1", "closed", closed(app::kAboutWindow)},
        {app::kLoginWindow, -1, "自绘皮肤_关闭1", "closed", closed(app::kLoginWindow)},
        {app::kLoginWindow, -1, "按钮背景1", "closed", closed(app::kLoginWindow)},
        {app::kLoginWindow, -1, "按钮背景5", "nothing",
         [](ui::Form&, apptest::ShellRecorder&) { return FormOpen(app::kLoginWindow); }},
        {app::kPlayerWindow, -1, "开始播放_超级按钮", "hidden",
         [](ui::Form& form, apptest::ShellRecorder&) { return !IsWindowVisible(form.Find("开始播放_超级按钮")); }},
        {app::kPlayerWindow, -1, "自绘皮肤_关闭", "closed", closed(app::kPlayerWindow)},
    };
    for (const Press& press : presses) {
        for (WPARAM key : {WPARAM(VK_RETURN), WPARAM(VK_SPACE)}) {
            SCOPED_TRACE(std::string(press.window) + " " + press.control + (key == VK_RETURN ? " Enter" : " Space") +
                         ": " + press.effect);
            shell.messages.clear();
            shell.urls.clear();
            shell.endCodes.clear();
            int presses = 0;
            // The link's event is its press; the buttons' is their click.
            const ui::Event event =
                std::string(press.control) == "检测最新版本" ? ui::Event::MouseDown : ui::Event::Clicked;
            ui::Form* form = Open(press.window, press.page, {{press.control, event, [&](ui::Form&) { ++presses; }}});
            ASSERT_NE(form, nullptr);
            HWND window = form->Window();
            SetFocus(form->Find(press.control));
            aboutSeen = false;
            apptest::RunSoon(100, [] {
                if (ui::Form* about = ui::FindOpenForm(app::kAboutWindow)) {
                    aboutSeen = true;
                    about->RequestDestroy();
                }
            });
            PressKey(key);
            Pump(200);
            EXPECT_EQ(presses, 1);
            EXPECT_TRUE(press.happened(*form, shell));
            if (IsWindow(window))
                DestroyWindow(window);
            Pump(10);
        }
    }
}

// The system's controls take their names through the system where it takes them: their objects stay
// the system's own, so UI Automation keeps its view of an edit's text and a list's grid. Where it
// does not (Wine's store of names is a stub), the object is the system's wrapped under the name.
TEST_F(Accessibility, SystemControlsAreNamedThroughTheSystemWhereItTakesNames)
{
    static std::vector<std::pair<HWND, std::wstring>> named;
    static std::vector<HWND> cleared;
    static bool takes = false;
    {
        jv::Replace<ui::NameAnnotation> annotation(ui::nameAnnotation,
                                                   {[](HWND window, const std::wstring& name) {
                                                        named.push_back({window, name});
                                                        return takes;
                                                    },
                                                    [](HWND window) { cleared.push_back(window); }});
        for (bool systemTakes : {true, false}) {
            SCOPED_TRACE(systemTakes ? "the system takes names" : "the system takes none");
            takes = systemTakes;
            named.clear();
            cleared.clear();
            ui::Form* login = Open(app::kLoginWindow);
            ASSERT_NE(login, nullptr);
            HWND field = login->Find("编辑框1");
            EXPECT_NE(std::find(named.begin(), named.end(), std::pair<HWND, std::wstring>(field, L"账号")),
                      named.end());
            const LRESULT answer = SendMessageW(field, WM_GETOBJECT, 0, OBJID_CLIENT);
            if (systemTakes) {
                EXPECT_EQ(answer, 0) << "the system's own object answers";
            } else {
                ASSERT_GT(answer, 0) << "the object under the name answers";
                IAccessible* object = nullptr;
                ASSERT_EQ(ObjectFromLresult(answer, __uuidof(IAccessible), 0, reinterpret_cast<void**>(&object)), S_OK);
                VARIANT self{};
                self.vt = VT_I4;
                self.lVal = CHILDID_SELF;
                BSTR name = nullptr;
                EXPECT_EQ(object->get_accName(self, &name), S_OK);
                EXPECT_EQ(std::wstring(name ? name : L""), L"账号");
                SysFreeString(name);
                object->Release();
            }
            DestroyWindow(login->Window());
            Pump(10);
            EXPECT_EQ(std::count(cleared.begin(), cleared.end(), field), systemTakes ? 1 : 0)
                << "the name is taken back with the window";
        }
    }
    // What this system does with a name (printed: Wine's store is a stub, Windows' takes it).
    ui::Form* login = Open(app::kLoginWindow);
    ASSERT_NE(login, nullptr);
    std::printf("IAccPropServices::SetHwndPropStr here: %s\n",
                ui::SystemSetAccessibleName(login->Find("编辑框2"), L"密码") ? "takes the name" : "takes no name");
}

TEST_F(Accessibility, RealKeysWalkPressAndWalkBack)
{
    if (!apptest::HaveXdotool())
        GTEST_SKIP() << "xdotool is not installed: no way to type real keys";
    ui::Form* form = Open(app::kMainWindow, 1);
    ASSERT_NE(form, nullptr);
    // Without a window manager the X keyboard focus follows the program's focus changes only once
    // the window is on screen: focus it again, as a click would.
    SetFocus(form->Find("PS教程"));
    SetFocus(form->Window());
    Pump(100);
    ASSERT_EQ(GetForegroundWindow(), form->Window()) << "the keys would go elsewhere";
    auto type = [](const wchar_t* keys) { ASSERT_TRUE(apptest::TypeKeys(keys)) << "the keys never came"; };
    type(L"Tab Tab Tab Tab Tab");
    EXPECT_EQ(NameOf(GetFocus()), "主页");
    EXPECT_TRUE(form->FocusCuesShown());
    type(L"Return");
    EXPECT_EQ(form->CurrentPage(app::main_controls::kPages), 0);
    type(L"shift+Tab");
    EXPECT_EQ(NameOf(GetFocus()), "自绘皮肤_关闭1");
    type(L"space");
    EXPECT_EQ(shell.endCodes, std::vector<int>{0}) << "Space pressed the close button";
}

BOOL CALLBACK KeepVisibleDialog(HWND window, LPARAM found)
{
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (std::wstring(name) != L"#32770" || !IsWindowVisible(window))
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// The thread's visible dialog (a message box), or nullptr.
HWND FindMessageBox()
{
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &KeepVisibleDialog, reinterpret_cast<LPARAM>(&box));
    return box;
}

// Tab, Enter on 一键手绘, the notice, Enter on its OK, Tab: real keys from the X server, as a
// keyboard user types them. The box's OK leaves the focus on the button that opened it, so the
// last Tab moves on to the next button.
TEST_F(Accessibility, AfterAMessageBoxTheKeyboardGoesOnFromTheButtonThatOpenedIt)
{
    if (!apptest::HaveXdotool())
        GTEST_SKIP() << "xdotool is not installed: no way to type real keys";
    app::messageBoxImpl = &app::SystemMessageBox;  // the real box, task-modal and without owner
    ui::Form* main = Open(app::kMainWindow, 1);
    ASSERT_NE(main, nullptr);
    // Without a window manager the X keyboard focus follows the program's focus changes only once
    // the window is on screen: focus it again, as a click would.
    SetFocus(main->Window());
    SetFocus(main->Find(app::main_controls::kDownloadButton));
    Pump(100);
    ASSERT_EQ(GetForegroundWindow(), main->Window()) << "the keys would go elsewhere";
    auto focusOn = [](const char* name) { return [name] { return NameOf(GetFocus()) == name; }; };
    apptest::Xdotool(L"key Tab");
    ASSERT_TRUE(testsupport::PumpUntil(focusOn(app::main_controls::kSketchButton), 10000)) << NameOf(GetFocus());
    // Once the box is up and in front, Enter on its OK button, from the keyboard too.
    bool boxSeen = false;
    std::function<void(int)> answerWithEnter = [&](int tries) {
        apptest::RunSoon(50, [&, tries] {
            HWND box = FindMessageBox();
            if (box && GetForegroundWindow() == box) {
                boxSeen = true;
                apptest::Xdotool(L"key Return");
            } else if (tries > 0) {
                answerWithEnter(tries - 1);
            }
        });
    };
    answerWithEnter(200);
    apptest::Xdotool(L"key Return");
    ASSERT_TRUE(testsupport::PumpUntil([&] { return boxSeen; }, 20000)) << "no message box came up";
    // The box has closed once the window is enabled again.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return IsWindowEnabled(main->Window()) != FALSE; }, 10000));
    Pump(0);
    GUITHREADINFO thread{sizeof thread};
    ASSERT_TRUE(GetGUIThreadInfo(GetCurrentThreadId(), &thread));
    EXPECT_EQ(thread.hwndActive, main->Window());
    EXPECT_EQ(NameOf(thread.hwndFocus), app::main_controls::kSketchButton);
    apptest::Xdotool(L"key Tab");
    EXPECT_TRUE(testsupport::PumpUntil(focusOn(app::main_controls::kGalleryButton), 10000)) << NameOf(GetFocus());
    EXPECT_EQ(main->CurrentPage(app::main_controls::kPages), 1) << "the page did not change";
    EXPECT_TRUE(shell.messages.empty()) << "the real box was shown";
}

TEST_F(Accessibility, WithTheMouseAloneNothingDrawnChangesTheKeyboardShowsTheCue)
{
    ui::Form* form = Open(app::kMainWindow, 1);
    ASSERT_NE(form, nullptr);
    HWND home = form->Find("主页");
    const std::vector<COLORREF> before = apptest::Snapshot(home);
    // A click focuses the button (and selects page 0): not one pixel of it changes.
    apptest::PostClick(home);
    Pump(50);
    ASSERT_EQ(GetFocus(), home);
    EXPECT_FALSE(form->FocusCuesShown());
    EXPECT_TRUE(apptest::Snapshot(home) == before) << "the mouse's focus draws nothing";
    // Tab and back: the focus cue is drawn, inset by 3 pixels, and nothing else changed.
    Tab(1, false);
    Tab(1, true);
    ASSERT_EQ(GetFocus(), home);
    const std::vector<COLORREF> cued = apptest::Snapshot(home);
    RECT rect;
    GetClientRect(home, &rect);
    int changed = 0, outside = 0;
    for (int y = 0; y < rect.bottom; ++y) {
        for (int x = 0; x < rect.right; ++x) {
            const size_t i = size_t(y) * size_t(rect.right) + size_t(x);
            if (cued[i] == before[i])
                continue;
            ++changed;
            const bool onCue = (x == 3 || x == rect.right - 4 || y == 3 || y == rect.bottom - 4) && x >= 3 &&
                               x <= rect.right - 4 && y >= 3 && y <= rect.bottom - 4;
            outside += !onCue;
        }
    }
    EXPECT_GT(changed, 50) << "a dotted rectangle round the 50 x 50 inside";
    EXPECT_EQ(outside, 0);
}

std::vector<std::pair<DWORD, HWND>> winEvents;

void CALLBACK RecordWinEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG, LONG, DWORD, DWORD)
{
    winEvents.push_back({event, window});
}

TEST_F(Accessibility, FocusAndPageSwitchesRaiseWinEvents)
{
    std::vector<std::pair<DWORD, HWND>>& events = winEvents;
    events.clear();
    struct Hook {
        HWINEVENTHOOK handle = SetWinEventHook(EVENT_OBJECT_SHOW, EVENT_OBJECT_FOCUS, nullptr, &RecordWinEvent,
                                               GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
        ~Hook() { UnhookWinEvent(handle); }
    } hook;
    ASSERT_NE(hook.handle, nullptr);
    ui::Form* form = Open(app::kMainWindow, 1);
    ASSERT_NE(form, nullptr);
    Pump(20);
    events.clear();
    const std::vector<HWND> stops = form->TabStops();
    Tab(int(stops.size()), false);
    Pump(20);
    std::vector<HWND> focused;
    for (auto [event, window] : events) {
        if (event == EVENT_OBJECT_FOCUS)
            focused.push_back(window);
    }
    EXPECT_EQ(focused, stops) << "a screen reader follows every step of the walk";
    // Enter on 主页 switches from page 1 to page 0: the page's button goes.
    events.clear();
    SetFocus(form->Find("主页"));
    PressKey(VK_RETURN);
    Pump(20);
    bool hidden = false;
    for (auto [event, window] : events)
        hidden |= event == EVENT_OBJECT_HIDE && window == form->Find("PS教程");
    EXPECT_TRUE(hidden);
}

// One accessible object as a screen reader sees it.
struct Expected {
    const char* window;
    const char* control;  // empty: the window itself
    LONG objectId;
    long role;  // 0: the system's role, not checked
    const char* name;
    long statesSet, statesClear;
    const char* action;
    long children = -1;  // -1: not checked
};

constexpr long kFocusable = STATE_SYSTEM_FOCUSABLE;
constexpr long kInvisible = STATE_SYSTEM_INVISIBLE;
constexpr long kUnavailable = STATE_SYSTEM_UNAVAILABLE;

const Expected kObjects[] = {
    {app::kMainWindow, "", OBJID_WINDOW, 0, "Jorvane", 0, kInvisible, ""},
    {app::kMainWindow, "", OBJID_CLIENT, 0, "Jorvane", 0, kInvisible, ""},
    {app::kMainWindow, "背景1", OBJID_CLIENT, ROLE_SYSTEM_PANE, "", 0, kInvisible, "", 15},
    {app::kMainWindow, "logo", OBJID_CLIENT, ROLE_SYSTEM_GRAPHIC, "Jorvane", 0, kInvisible | kFocusable, ""},
    {app::kMainWindow, "标题标签", OBJID_CLIENT, ROLE_SYSTEM_STATICTEXT, "JorvaneBeta", 0, kFocusable, ""},
    {app::kMainWindow, "自绘皮肤_皮肤", OBJID_CLIENT, ROLE_SYSTEM_PUSHBUTTON, "皮肤", kFocusable, kInvisible, "按下"},
    {app::kMainWindow, "自绘皮肤_帮助", OBJID_CLIENT, ROLE_SYSTEM_PUSHBUTTON, "帮助", kFocusable, kInvisible, "按下"},
    {app::kMainWindow, "自绘皮肤_最小化1", OBJID_CLIENT, ROLE_SYSTEM_PUSHBUTTON, "最小化", kFocusable, 0, "按下"},
    {app::kMainWindow, "自绘皮肤_关闭1", OBJID_CLIENT, ROLE_SYSTEM_PUSHBUTTON, "关闭程序", kFocusable, 0, "按下"},
    {app::kMainWindow, "主页", OBJID_CLIENT, ROLE_SYSTEM_PUSHBUTTON, "主页", kFocusable, kInvisible, "按下"},
    {app::kMainWindow, "更多应用", OBJID_CLIENT, ROLE_SYSTEM_PUSHBUTTON, "更多应用", kFocusable, 0, "按下"},
    {app::kMainWindow, "自绘皮肤_登陆", OBJID_CLIENT, ROLE_SYSTEM_PUSHBUTTON, "登陆软件", kInvisible, 0, "按下"},
    {app::kMainWindow, "PS教程", OBJID_CLIENT, ROLE_SYSTEM_PUSHBUTTON, "PS教程", kFocusable, kInvisible, "按下"},
    {app::kMainWindow, "PS资源", OBJID_CLIENT, ROLE_SYSTEM_PUSHBUTTON, "PS资源", kInvisible, 0, "按下"},
    {app::kMainWindow, "树型框_教程目录", OBJID_CLIENT, 0, "教程目录", kInvisible, 0, ""},
    {app::kMainWindow, "编辑框_搜索", OBJID_CLIENT, 0, "搜索教程", kInvisible, 0, ""},
    {app::kMainWindow, "教程超级列表框", OBJID_CLIENT, 0, "教程列表", kInvisible, 0, ""},
    {app::kMainWindow, "透明标签1", OBJID_CLIENT, ROLE_SYSTEM_STATICTEXT, "当前在线人数：统计中...", 0, kFocusable, ""},
    {app::kMainWindow, "检测最新版本", OBJID_CLIENT, ROLE_SYSTEM_LINK, "检测最新版本", kFocusable, 0, "按下"},
    {app::kAboutWindow, "", OBJID_WINDOW, 0, "关于我们", 0, 0, ""},
    {app::kAboutWindow, "超级按钮1", OBJID_CLIENT, ROLE_SYSTEM_PUSHBUTTON, "关闭程序", kFocusable, 0, "按下"},
    {app::kAboutWindow, "版本说明", OBJID_CLIENT, ROLE_SYSTEM_STATICTEXT, "Jorvane版本：Bate（目前已是最新版本）", 0, 0,
     ""},
    {app::kLoginWindow, "", OBJID_WINDOW, 0, "登陆Jorvane", 0, 0, ""},
    // The two field icons only decorate: the frame lists its 13 controls but them.
    {app::kLoginWindow, "背景2", OBJID_CLIENT, ROLE_SYSTEM_PANE, "", 0, 0, "", 11},
    {app::kLoginWindow, "图片框1", OBJID_CLIENT, ROLE_SYSTEM_GRAPHIC, "Jorvane", 0, 0, ""},
    {app::kLoginWindow, "编辑框1", OBJID_CLIENT, 0, "账号", kFocusable, 0, ""},
    {app::kLoginWindow, "编辑框2", OBJID_CLIENT, 0, "密码", kFocusable, 0, ""},
    {app::kLoginWindow, "按钮背景5", OBJID_CLIENT, ROLE_SYSTEM_PUSHBUTTON, "登 陆", kFocusable, 0, "按下"},
    {app::kLoginWindow, "透明标签3", OBJID_CLIENT, ROLE_SYSTEM_STATICTEXT, "忘记密码?", 0, kFocusable, ""},
    {app::kPlayerWindow, "", OBJID_WINDOW, 0, "正在播放：", 0, 0, ""},
    {app::kPlayerWindow, "屏蔽视频广告点击", OBJID_CLIENT, ROLE_SYSTEM_PANE, "", 0, 0, "", 3},
    {app::kPlayerWindow, "开始播放_超级按钮", OBJID_CLIENT, ROLE_SYSTEM_PUSHBUTTON, "点击我马上开始学习吧", kFocusable,
     0, "按下"},
    {app::kPlayerWindow, "自绘皮肤_关闭", OBJID_CLIENT, ROLE_SYSTEM_PUSHBUTTON, "关闭窗口", kFocusable, 0, "按下"},
};

// What was read of one object.
struct Read {
    HRESULT result = E_FAIL;
    long role = 0, state = 0, children = 0;
    std::wstring name, action;
};

Read ReadObject(IAccessible* object)
{
    Read read{.result = S_OK};
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    VARIANT role{}, state{};
    BSTR name = nullptr, action = nullptr;
    object->get_accRole(self, &role);
    object->get_accState(self, &state);
    object->get_accName(self, &name);
    object->get_accDefaultAction(self, &action);
    object->get_accChildCount(&read.children);
    read.role = role.vt == VT_I4 ? role.lVal : 0;
    read.state = state.vt == VT_I4 ? state.lVal : 0;
    read.name = name ? name : L"";
    read.action = action ? action : L"";
    SysFreeString(name);
    SysFreeString(action);
    return read;
}

void Check(const Expected& expected, const Read& read)
{
    ASSERT_EQ(read.result, S_OK);
    if (expected.role) {
        EXPECT_EQ(read.role, expected.role);
    }
    EXPECT_EQ(jv::Narrow(read.name), expected.name);
    EXPECT_EQ(read.state & expected.statesSet, expected.statesSet) << std::hex << read.state;
    EXPECT_EQ(read.state & expected.statesClear, 0) << std::hex << read.state;
    EXPECT_EQ(jv::Narrow(read.action), expected.action);
    if (expected.children >= 0) {
        EXPECT_EQ(read.children, expected.children);
    }
}

class AccessibleObjects : public Accessibility {
protected:
    void SetUp() override
    {
        Accessibility::SetUp();
        for (const char* name : {app::kAboutWindow, app::kLoginWindow, app::kPlayerWindow, app::kMainWindow})
            ASSERT_NE(Open(name, name == std::string(app::kMainWindow) ? 1 : -1), nullptr);
    }
    HWND WindowOf(const Expected& expected)
    {
        ui::Form* form = ui::FindOpenForm(expected.window);
        return !form ? nullptr : *expected.control ? form->Find(expected.control) : form->Window();
    }
};

TEST_F(AccessibleObjects, EveryObjectTellsItsRoleNameStateAndActionInProcess)
{
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    for (const Expected& expected : kObjects) {
        SCOPED_TRACE(std::string(expected.window) + " " + expected.control + " " + std::to_string(expected.objectId));
        HWND window = WindowOf(expected);
        ASSERT_NE(window, nullptr);
        // What a screen reader in this process gets, and the answer to WM_GETOBJECT itself.
        IAccessible* object = nullptr;
        ASSERT_EQ(AccessibleObjectFromWindow(window, DWORD(expected.objectId), __uuidof(IAccessible),
                                             reinterpret_cast<void**>(&object)),
                  S_OK);
        Check(expected, ReadObject(object));
        object->Release();
        LRESULT answer = SendMessageW(window, WM_GETOBJECT, 0, expected.objectId);
        ASSERT_GT(answer, 0) << "answered by the program";
        ASSERT_EQ(ObjectFromLresult(answer, __uuidof(IAccessible), 0, reinterpret_cast<void**>(&object)), S_OK);
        Check(expected, ReadObject(object));
        object->Release();
    }
    // States follow the window: focused, unavailable.
    ui::Form* main = ui::FindOpenForm(app::kMainWindow);
    HWND help = main->Find("自绘皮肤_帮助");
    SetFocus(help);
    EnableWindow(main->Find("主页"), FALSE);
    IAccessible* object = nullptr;
    ASSERT_EQ(
        AccessibleObjectFromWindow(help, DWORD(OBJID_CLIENT), __uuidof(IAccessible), reinterpret_cast<void**>(&object)),
        S_OK);
    EXPECT_TRUE(ReadObject(object).state & STATE_SYSTEM_FOCUSED);
    object->Release();
    ASSERT_EQ(AccessibleObjectFromWindow(main->Find("主页"), DWORD(OBJID_CLIENT), __uuidof(IAccessible),
                                         reinterpret_cast<void**>(&object)),
              S_OK);
    EXPECT_TRUE(ReadObject(object).state & kUnavailable);
    object->Release();
    CoUninitialize();
}

const VARIANT kSelf = [] {
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    return self;
}();

// Once its window is gone, every object the program handed out says it is disconnected, whatever a
// screen reader still asks of it: a drawn control's own, and the system's objects under the
// program's name (a window's, a field's, the tree's and the list's).
TEST_F(AccessibleObjects, AnObjectWhoseWindowIsGoneAnswersDisconnected)
{
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    ui::Form* login = ui::FindOpenForm(app::kLoginWindow);
    ui::Form* main = ui::FindOpenForm(app::kMainWindow);
    struct Object {
        HWND window;
        LONG id;
        IAccessible* object = nullptr;
    };
    std::vector<Object> objects = {
        {login->Window(), OBJID_WINDOW},
        {login->Window(), OBJID_CLIENT},
        {login->Find("编辑框1"), OBJID_CLIENT},
        {login->Find("按钮背景5"), OBJID_CLIENT},
        {main->Find("树型框_教程目录"), OBJID_CLIENT},
        {main->Find("教程超级列表框"), OBJID_CLIENT},
    };
    for (Object& o : objects) {
        LRESULT answer = SendMessageW(o.window, WM_GETOBJECT, 0, o.id);
        ASSERT_GT(answer, 0) << "answered by the program";
        ASSERT_EQ(ObjectFromLresult(answer, __uuidof(IAccessible), 0, reinterpret_cast<void**>(&o.object)), S_OK);
        VARIANT role{};
        ASSERT_EQ(o.object->get_accRole(kSelf, &role), S_OK);
    }
    DestroyWindow(login->Window());
    DestroyWindow(main->Window());
    Pump(10);
    const VARIANT& self = kSelf;
    for (size_t i = 0; i < objects.size(); ++i) {
        SCOPED_TRACE(i);
        IAccessible* object = objects[i].object;
        VARIANT out{};
        BSTR text = nullptr;
        IDispatch* dispatch = nullptr;
        long number = 0, left = 0, top = 0, width = 0, height = 0;
        const HRESULT answers[] = {
            object->get_accParent(&dispatch),
            object->get_accChildCount(&number),
            object->get_accChild(self, &dispatch),
            object->get_accName(self, &text),
            object->get_accValue(self, &text),
            object->get_accDescription(self, &text),
            object->get_accRole(self, &out),
            object->get_accState(self, &out),
            object->get_accHelp(self, &text),
            object->get_accKeyboardShortcut(self, &text),
            object->get_accFocus(&out),
            object->get_accDefaultAction(self, &text),
            object->accSelect(SELFLAG_TAKEFOCUS, self),
            object->accLocation(&left, &top, &width, &height, self),
            object->accHitTest(0, 0, &out),
            object->accDoDefaultAction(self),
        };
        for (size_t call = 0; call < std::size(answers); ++call) {
            // The drawn controls' objects have nothing to say about some (value, help): those need
            // no window.
            if (answers[call] == S_FALSE)
                continue;
            EXPECT_EQ(answers[call], RPC_E_DISCONNECTED) << "call " << call;
        }
        EXPECT_EQ(text, nullptr);
        EXPECT_EQ(dispatch, nullptr);
        object->Release();
    }
    CoUninitialize();
}

std::wstring Hex32(HWND window)
{
    wchar_t text[16];
    std::swprintf(text, 16, L"%lx", HandleToULong(window));
    return text;
}

std::wstring FromHex(const std::string& hex)
{
    std::wstring text;
    if (hex == "-")
        return text;
    for (size_t i = 0; i + 4 <= hex.size(); i += 4)
        text += wchar_t(std::stoul(hex.substr(i, 4), nullptr, 16));
    return text;
}

TEST_F(AccessibleObjects, AScreenReaderInAnotherProcessReadsTheSameAndPressesButtons)
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring output = std::wstring(temp) + L"jv_accessible_reader.txt";
    DeleteFileW(output.c_str());
    ui::Form* main = ui::FindOpenForm(app::kMainWindow);
    std::wstring command = L"\"" + apptest::WindowsPath(JV_ACCESSIBLE_READER) + L"\" \"" + output + L"\"";
    for (const Expected& expected : kObjects)
        command += L" " + Hex32(WindowOf(expected)) + L":" + std::to_wstring(expected.objectId);
    command += L" press:" + Hex32(main->Find("主页"));
    apptest::Process reader(command);
    ASSERT_TRUE(reader.Started());
    // Its calls come in as messages: keep handling them until it has done.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return reader.ExitCode(0) != -1; }, 60000));
    EXPECT_EQ(reader.ExitCode(0), 0);
    std::ifstream lines(std::string(jv::Narrow(output)));
    for (const Expected& expected : kObjects) {
        SCOPED_TRACE(std::string(expected.window) + " " + expected.control + " " + std::to_string(expected.objectId));
        std::string line, name, action;
        ASSERT_TRUE(std::getline(lines, line));
        std::istringstream fields(line);
        unsigned long result = 0, state = 0;
        Read read;
        fields >> std::hex >> result >> std::dec >> read.role >> std::hex >> state >> name >> action >> std::dec >>
            read.children;
        read.result = HRESULT(result);
        read.state = long(state);
        read.name = FromHex(name);
        read.action = FromHex(action);
        Check(expected, read);
    }
    std::string pressed;
    ASSERT_TRUE(std::getline(lines, pressed));
    EXPECT_EQ(pressed, "00000000") << "accDoDefaultAction";
    Pump(50);
    EXPECT_EQ(main->CurrentPage(app::main_controls::kPages), 0) << "the press clicked 主页";
}

}  // namespace
