// The program's three message boxes through the real MessageBoxW: the dialog the system made is
// inspected while it is up (text, caption, buttons, no icon, no owner, every other window of the
// program disabled, as a task-modal box does), then answered.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/tutorial_list.h"
#include "app/player_window.h"
#include "app/shell_services.h"
#include "app/site.h"
#include "app/web_server.h"
#include "tests/app/app_test_support.h"
#include "tests/fakes/http_server.h"
#include "tests/support/forms_test.h"
#include "tests/support/message_pump.h"
#include "text/code_page.h"
#include "ui/runtime.h"

namespace {

using testsupport::Pump;

// What AnswerBox records about one message box for ExpectPlainBox to check; seen stays false when
// no visible dialog turned up before the retries ran out.
struct Box {
    bool seen = false;
    std::string caption, text;
    HWND owner = nullptr;
    bool icon = false;
    std::set<int> buttons;  // the visible buttons' identifiers
    // Whether the main window was disabled at the moment the box was read, sampled from inside the
    // timer callback while the box was up.
    bool programDisabled = false;
};

// Class names longer than 31 characters are cut off by the 32-character buffer; the names compared
// here ("#32770", "Button", "Static", "Edit") fit.
std::string ClassOf(HWND window)
{
    wchar_t name[32] = {};
    GetClassNameW(window, name, 32);
    return jv::Narrow(name);
}

// EnumThreadWindows callback: stores the first visible window of the dialog class "#32770" through
// the LPARAM and returns FALSE to end the enumeration; if none is found, the caller's handle stays
// null.
BOOL CALLBACK FindBox(HWND window, LPARAM found)
{
    if (ClassOf(window) == "#32770" && IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

// Hidden children are skipped, so buttons holds only the identifiers the user can see; the text is
// the last visible non-empty static that is not an icon.
BOOL CALLBACK ReadChild(HWND child, LPARAM box)
{
    Box& seen = *reinterpret_cast<Box*>(box);
    if (!IsWindowVisible(child))
        return TRUE;
    const std::string kind = ClassOf(child);
    if (_stricmp(kind.c_str(), "Button") == 0) {
        seen.buttons.insert(GetDlgCtrlID(child));
    } else if (_stricmp(kind.c_str(), "Static") == 0) {
        // An SS_ICON static counts as an icon only if STM_GETICON returns a handle, so an empty
        // icon slot is not reported.
        if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
            seen.icon = seen.icon || SendMessageW(child, STM_GETICON, 0, 0) != 0;
        else if (!apptest::WindowText(child).empty())
            seen.text = apptest::WindowText(child);
    }
    return TRUE;
}

// Once this thread shows a message box, records it into `box` and answers it with `answer`.
void AnswerBox(Box& box, int answer, int tries = 60)
{
    // Checks every 50 ms on this thread: with the default 60 retries, 61 attempts span about three
    // seconds before giving up with box.seen false; box is captured by reference and must outlive
    // the last attempt.
    apptest::RunSoon(50, [&box, answer, tries] {
        HWND dialog = nullptr;
        // Only this thread's windows are searched, so the box must be shown by the thread that
        // runs the callback.
        EnumThreadWindows(GetCurrentThreadId(), &FindBox, reinterpret_cast<LPARAM>(&dialog));
        if (!dialog) {
            if (tries > 0)
                AnswerBox(box, answer, tries - 1);
            return;
        }
        box.seen = true;
        box.caption = apptest::WindowText(dialog);
        box.owner = GetWindow(dialog, GW_OWNER);
        EnumChildWindows(dialog, &ReadChild, reinterpret_cast<LPARAM>(&box));
        ui::Form* main = ui::FindOpenForm(app::kMainWindow);
        box.programDisabled = main && !IsWindowEnabled(main->Window());
        // The WM_COMMAND carries the button identifier with BN_CLICKED and that button's handle,
        // so the box closes with answer as MessageBoxW's result; posting lets this callback return
        // first.
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, answer)));
    });
}

class MessageBoxes : public testsupport::FormsTest {
protected:
    // Points the program's web host at the fake server; TearDown restores kWebServer only after
    // the forms are torn down.
    void SetUp() override { app::webServerHost = server.Host(); }
    void TearDown() override
    {
        FormsTest::TearDown();
        app::webServerHost = app::kWebServer;
    }
    // The ASSERT on seen returns from this helper only, skipping the remaining field checks when
    // no box appeared.
    void ExpectPlainBox(const Box& box, const char* caption, const char* text, std::set<int> buttons)
    {
        ASSERT_TRUE(box.seen) << "no message box came up";
        EXPECT_EQ(box.caption, caption);
        EXPECT_EQ(box.text, text);
        EXPECT_EQ(box.buttons, buttons);
        EXPECT_FALSE(box.icon);
        EXPECT_EQ(box.owner, nullptr);
        EXPECT_TRUE(box.programDisabled) << "task-modal";
    }

    TestHttpServer server;
    apptest::ShellRecorder shell;
    // The recorder keeps the URLs only: the boxes are the system's.
    jv::Replace<app::MessageBoxFunction> systemBoxes{app::messageBoxImpl, &app::SystemMessageBox};
};

TEST_F(MessageBoxes, ComingSoonNotice)
{
    ui::Form* main = app::LoadMainWindow();
    ASSERT_NE(main, nullptr);
    Box box;
    // Armed before the click, because the box runs its own modal loop inside Pump and can only be
    // read and answered from the timer.
    AnswerBox(box, IDOK);
    apptest::PostClick(main->Find(app::main_controls::kSketchButton));
    Pump(500);
    ExpectPlainBox(box, "温馨提示：", "功能完善中，敬请期待！", {IDOK});
    EXPECT_TRUE(IsWindowEnabled(main->Window()));
    // The notice leaves the main window on page 1, where it was created.
    EXPECT_EQ(main->CurrentPage(app::main_controls::kPages), 1);
}

TEST_F(MessageBoxes, PlayConfirmation)
{
    ui::Form* main = app::LoadMainWindow();
    ASSERT_NE(main, nullptr);
    // No row selected: the box comes all the same.
    for (int answer : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(answer);
        Box box;
        AnswerBox(box, answer);
        // Called directly: the confirmation blocks inside this call until the armed timer answers
        // it.
        app::TutorialRowActivated(*main);
        ExpectPlainBox(box, "信息：", "是否要播放此教程", {IDOK, IDCANCEL});
        const bool played = answer == IDOK;
        EXPECT_EQ(ui::FindOpenForm(app::kPlayerWindow) != nullptr, played);
        EXPECT_EQ(IsWindowVisible(main->Window()) != FALSE, !played);
        EXPECT_TRUE(IsWindowEnabled(main->Window()));
    }
}

TEST_F(MessageBoxes, UpdateNoticeDuringCreation)
{
    // Serving "1" as the version text makes the window show the update notice while it is being
    // created, so AnswerBox is armed before LoadMainWindow.
    server.Set("/kest/Vditionh.txt", {.body = "1"});
    Box box;
    AnswerBox(box, IDOK);
    ui::Form* main = app::LoadMainWindow();
    ASSERT_NE(main, nullptr);
    HWND window = main->Window();
    ExpectPlainBox(box, "提示", "检测到最新版本，请更新!", {IDOK});
    Pump(50);
    // After the notice is answered, a short pump leaves the main window destroyed.
    EXPECT_FALSE(IsWindow(window));
}

// Where the shell cannot open the browser (no browser registered, a link too long for it), the
// user is told so, with the address in a field where it can be selected and copied.
TEST_F(MessageBoxes, ABrowserThatCannotBeOpenedIsSaidWithTheAddressToCopy)
{
    // Static so that the lambda below, which captures nothing, can reach them.
    static std::intptr_t shellAnswer = 0;
    static std::vector<std::wstring> opened;
    // The real URL opener is restored so the click goes all the way down to shellOpenImpl, which
    // records the address and returns shellAnswer.
    jv::Replace<app::OpenUrlFunction> systemUrls(app::openUrlImpl, &app::SystemOpenUrl);
    jv::Replace<app::ShellOpenFunction> shell(app::shellOpenImpl, [](const std::wstring& url) {
        opened.push_back(url);
        return shellAnswer;
    });
    ui::Form* main = app::LoadMainWindow();
    ASSERT_NE(main, nullptr);
    // Page 5 is selected before the ask-board button is clicked.
    main->SelectPage(app::main_controls::kPages, 5);
    const std::string address = std::string(app::kForumSite) + app::kBoardHelp;
    struct Seen {
        bool box = false;
        std::string caption, text, field;
        bool readOnly = false, wholeSelected = false, fieldFocused = false, ownedByMain = false;
    };
    // SE_ERR_NOASSOC (31: no browser registered), ERROR_FILE_NOT_FOUND, no ShellExecuteW at all,
    // and success, which says nothing.
    for (std::intptr_t answer :
         {std::intptr_t(31), std::intptr_t(ERROR_FILE_NOT_FOUND), std::intptr_t(0), std::intptr_t(42)}) {
        SCOPED_TRACE(answer);
        shellAnswer = answer;
        opened.clear();
        Seen seen;
        // Once the window is up, read it and press OK; after two seconds without one, give up.
        std::function<void(int)> readAndClose = [&](int tries) {
            // 40 retries at 50 ms apart give up after about two seconds, well inside the 2500 ms
            // pump below.
            apptest::RunSoon(50, [&, tries] {
                HWND box = nullptr;
                EnumThreadWindows(GetCurrentThreadId(), &FindBox, reinterpret_cast<LPARAM>(&box));
                if (!box) {
                    if (tries > 0)
                        readAndClose(tries - 1);
                    return;
                }
                seen.box = true;
                seen.caption = apptest::WindowText(box);
                // Unlike the plain boxes, which have no owner, this one must be owned by the main
                // window.
                seen.ownedByMain = GetWindow(box, GW_OWNER) == main->Window();
                for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
                    const std::string kind = ClassOf(child);
                    if (_stricmp(kind.c_str(), "Static") == 0) {
                        seen.text = apptest::WindowText(child);
                    } else if (_stricmp(kind.c_str(), "Edit") == 0) {
                        seen.field = apptest::WindowText(child);
                        seen.readOnly = (GetWindowLongW(child, GWL_STYLE) & ES_READONLY) != 0;
                        DWORD start = 0, end = 0;
                        SendMessageW(child, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                                     reinterpret_cast<LPARAM>(&end));
                        // The whole address is selected only when the selection runs from 0 to the
                        // text length, e.g. 0 to 40 for a 40-character address.
                        seen.wholeSelected = start == 0 && end == DWORD(GetWindowTextLengthW(child));
                        seen.fieldFocused = GetFocus() == child;
                    }
                }
                PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            });
        };
        readAndClose(40);
        apptest::PostClick(main->Find(app::main_controls::kAskBoardButton));
        // Waits up to 10 s for the shell call, then pumps 2.5 s so the reader has either read the
        // box or given up before the checks.
        ASSERT_TRUE(testsupport::PumpUntil([&] { return !opened.empty(); }, 10000)) << "the link was not followed";
        Pump(2500);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0], jv::Widen(address));
        // As with ShellExecuteW, a result above 32 means the browser opened, so 42 must bring no
        // box while 31, 2 and 0 must.
        if (answer > 32) {
            EXPECT_FALSE(seen.box) << "opened: nothing to say";
            continue;
        }
        ASSERT_TRUE(seen.box) << "the failure was not shown";
        EXPECT_EQ(seen.caption, "无法打开浏览器");
        EXPECT_NE(seen.text.find("浏览器"), std::string::npos) << seen.text;
        EXPECT_EQ(seen.field, address);
        EXPECT_TRUE(seen.readOnly);
        EXPECT_TRUE(seen.wholeSelected);
        EXPECT_TRUE(seen.fieldFocused);
        EXPECT_TRUE(seen.ownedByMain) << "modal to the window it was asked from";
        EXPECT_TRUE(IsWindowEnabled(main->Window()));
    }
}

}  // namespace
