// The form toolkit on real windows: lookup by form name, creation event, deferred destruction,
// the window-closed rule, modal opening, Esc, pages, tree edits, the report list's rows, dragging and
// the exit routine list.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "tests/support/forms_test.h"
#include "tests/support/message_pump.h"
#include "tests/support/stand_in_tree.h"
#include "text/code_page.h"
#include "ui/control.h"
#include "ui/dpi_windows.h"
#include "ui/form.h"
#include "ui/report_rows.h"
#include "ui/runtime.h"
#include "ui/tree_nodes.h"
#include "win/replace.h"

namespace {

using testsupport::Pump;
using ui::Kind;

bool QuitPosted(int* code = nullptr)
{
    MSG message;
    if (!PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
        return false;
    if (code)
        *code = int(message.wParam);
    return true;
}

// A small form with one of each kind that matters for input.
ui::FormSpec Sample(const char* name = "Sample")
{
    ui::FormSpec form{.name = name, .width = 300, .height = 200};
    form.controls = {
        {.name = "框", .kind = Kind::FrameBox, .rect = {0, 0, 300, 60}, .background = ui::kMaroon},
        {.name = "图", .kind = Kind::PictureBox, .parent = "框", .rect = {4, 4, 16, 16}},
        {.name = "标签", .kind = Kind::Label, .parent = "框", .rect = {30, 0, 100, 24}, .text = "标题"},
        {.name = "按钮", .kind = Kind::ImageButton, .parent = "框", .rect = {200, 0, 30, 25}, .text = "×"},
        {.name = "页", .kind = Kind::PageContainer, .rect = {0, 60, 300, 140}, .pageCount = 3},
        {.name = "列表",
         .kind = Kind::ReportList,
         .parent = "页",
         .rect = {0, 0, 300, 100},
         .page = 0,
         .columns = {{"序号", 40}}},
        {.name = "输入",
         .kind = Kind::EditBox,
         .parent = "页",
         .rect = {0, 110, 100, 24},
         .page = 1,
         .passwordMask = '*'},
        {.name = "隐藏", .kind = Kind::Label, .parent = "页", .rect = {0, 0, 10, 10}, .page = 1, .visible = false},
    };
    return form;
}

class Toolkit : public testsupport::FormsTest {
protected:
    void TearDown() override
    {
        ui::QuitWhenLastFormCloses(false);
        FormsTest::TearDown();
        QuitPosted();
    }
};

TEST_F(Toolkit, ControlsAreFoundByFormName)
{
    ui::Form* form = ui::Form::Load(Sample(), {});
    ASSERT_NE(form, nullptr);
    for (const ui::ControlSpec& layout : form->Layout().controls)
        EXPECT_NE(form->Find(layout.name), nullptr) << layout.name;
    EXPECT_EQ(form->Text("标签"), "标题");
    form->SetText("标签", "新的文字");
    EXPECT_EQ(form->Text("标签"), "新的文字");
    EXPECT_EQ(ui::FindOpenForm("Sample"), form);
}

TEST_F(Toolkit, CreatedRunsBeforeTheWindowIsShown)
{
    bool visibleInHandler = true;
    HWND seen = nullptr;
    ui::Form* form = ui::Form::Load(Sample(), {{"", ui::Event::Created, [&](ui::Form& f) {
                                                    seen = f.Window();
                                                    visibleInHandler = IsWindowVisible(f.Window());
                                                }}});
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(seen, form->Window());
    EXPECT_FALSE(visibleInHandler);
    EXPECT_TRUE(IsWindowVisible(form->Window()));
}

TEST_F(Toolkit, DestructionRequestedDuringCreationIsCarriedOutByTheLoop)
{
    ui::Form* form = ui::Form::Load(Sample(), {{"", ui::Event::Created, [](ui::Form& f) { f.RequestDestroy(); }}});
    ASSERT_NE(form, nullptr) << "still exists when creation ends, so it is shown";
    HWND window = form->Window();
    EXPECT_TRUE(IsWindowVisible(window));
    ui::QuitWhenLastFormCloses(true);
    Pump();
    EXPECT_FALSE(IsWindow(window));
    int code = -1;
    EXPECT_TRUE(QuitPosted(&code)) << "the last window's destruction ends the loop";
    EXPECT_EQ(code, 0);
}

TEST_F(Toolkit, WindowClosedRuleNeedsTheLoopFlagAndTheLastWindow)
{
    ui::Form* first = ui::Form::Load(Sample("A"), {});
    ui::Form* second = ui::Form::Load(Sample("B"), {});
    ASSERT_TRUE(first && second);
    DestroyWindow(first->Window());
    EXPECT_FALSE(QuitPosted()) << "flag still false";
    ui::QuitWhenLastFormCloses(true);
    HWND hidden = second->Window();
    ShowWindow(hidden, SW_HIDE);
    ui::Form* third = ui::Form::Load(Sample("C"), {});
    DestroyWindow(third->Window());
    EXPECT_FALSE(QuitPosted()) << "a hidden window still counts as open";
    DestroyWindow(hidden);
    EXPECT_TRUE(QuitPosted());
}

TEST_F(Toolkit, EscClosesTheFormWhereverTheFocusIs)
{
    ui::Form* form = ui::Form::Load(Sample(), {});
    ASSERT_NE(form, nullptr);
    HWND window = form->Window();
    HWND list = form->Find("列表");
    PostMessageW(list, WM_KEYDOWN, VK_ESCAPE, 0);
    Pump();
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(Toolkit, PagesShowOnlyTheirOwnControls)
{
    ui::Form* form = ui::Form::Load(Sample(), {});
    ASSERT_NE(form, nullptr);
    HWND list = form->Find("列表");
    HWND edit = form->Find("输入");
    HWND hidden = form->Find("隐藏");
    EXPECT_EQ(form->CurrentPage("页"), 0);
    EXPECT_TRUE(IsWindowVisible(list));
    EXPECT_FALSE(IsWindowVisible(edit));
    form->SelectPage("页", 1);
    EXPECT_EQ(form->CurrentPage("页"), 1);
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_TRUE(IsWindowVisible(edit));
    EXPECT_FALSE(IsWindowVisible(hidden)) << "a control made hidden stays hidden on its page";
    form->SelectPage("页", 7);  // no such page
    EXPECT_EQ(form->CurrentPage("页"), 1);
}

// Edits of a tree leave its visibility alone, also when the tree control leaves WM_SETREDRAW to
// the default handling (which shows a window when drawing is turned back on), and when removing
// the nodes reports the lost selection, whose handler here turns to another page.
TEST_F(Toolkit, TreeEditsNeverShowAHiddenTree)
{
    using ui::Kind;
    ui::FormSpec layout{.name = "Trees", .width = 300, .height = 200};
    layout.controls = {
        {.name = "页", .kind = Kind::PageContainer, .rect = {0, 0, 300, 200}, .pageCount = 2},
        {.name = "树", .kind = Kind::TreeView, .parent = "页", .rect = {0, 0, 150, 200}, .page = 0},
        {.name = "别页", .kind = Kind::Label, .parent = "页", .rect = {0, 0, 100, 20}, .page = 1, .text = "别的"},
    };
    ui::Form* form =
        ui::Form::Load(layout, {{"树", ui::Event::SelectionChanged, [](ui::Form& f, const ui::EventArgs& args) {
                                     if (!args.node)
                                         f.SelectPage("页", 1);
                                 }}});
    ASSERT_NE(form, nullptr);
    HWND tree = form->Find("树");
    auto rebuild = [&](bool clear) {
        ui::TreeNodes nodes(tree);
        if (clear)
            nodes.Clear();
        ui::TreeNodes::Node group = nodes.Append(nullptr, "组", 1, 1);
        nodes.Append(group, "类", 0, 2);
        nodes.Expand(group);
    };
    for (unsigned behaviours : {0u, unsigned(testsupport::kDefaultRedraw),
                                unsigned(testsupport::kDefaultRedraw | testsupport::kReportLostSelection)}) {
        SCOPED_TRACE(behaviours);
        testsupport::StandInTree(tree, behaviours);
        // Hidden on page 1 while rebuilt: stays hidden.
        form->SelectPage("页", 1);
        rebuild(true);
        EXPECT_FALSE(GetWindowLongW(tree, GWL_STYLE) & WS_VISIBLE);
        // Shown: stays shown, with the new nodes; nodes added without clearing first too.
        form->SelectPage("页", 0);
        rebuild(true);
        EXPECT_TRUE(IsWindowVisible(tree));
        rebuild(false);
        EXPECT_TRUE(IsWindowVisible(tree));
        EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 4);
        if (behaviours & testsupport::kReportLostSelection) {
            // Shown when the rebuild starts, hidden by the lost selection's handler meanwhile.
            auto first = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
            SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(first));
            rebuild(true);
            EXPECT_EQ(form->CurrentPage("页"), 1);
            EXPECT_FALSE(GetWindowLongW(tree, GWL_STYLE) & WS_VISIBLE);
            EXPECT_TRUE(IsWindowVisible(form->Find("别页")));
        }
        testsupport::RestoreTree(tree);
    }
}

// The report list keeps its rows' texts itself and shows them through the list view: refills on a
// hidden page leave the list hidden, and on a shown page start from the top without a selection.
TEST_F(Toolkit, ReportRowsRefillTheListWhereverItIs)
{
    ui::Form* form = ui::Form::Load(Sample(), {});
    ASSERT_NE(form, nullptr);
    HWND list = form->Find("列表");
    const auto shownText = [&](int row, int column) {
        wchar_t text[64] = {};
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = 64;
        SendMessageW(list, LVM_GETITEMTEXTW, WPARAM(row), LPARAM(&item));
        return jv::Narrow(text);
    };
    const auto fill = [&](int rows) {
        ui::ReportRows refill(list);
        refill.Clear();
        for (int r = 0; r < rows; ++r)
            refill.Append({std::to_string(r), "名称" + std::to_string(r), "", "码"});
        refill.Append({"短"});  // missing cells are empty
    };

    form->SelectPage("页", 1);
    fill(300);
    EXPECT_FALSE(IsWindowVisible(list)) << "a refill must not show a list on a hidden page";
    EXPECT_EQ(ui::RowCount(list), 301);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 301);
    EXPECT_EQ(ui::CellText(list, 299, 1), "名称299");
    EXPECT_EQ(ui::CellText(list, 299, 2), "");
    EXPECT_EQ(ui::CellText(list, 300, 0), "短");
    EXPECT_EQ(ui::CellText(list, 300, 3), "");
    EXPECT_EQ(ui::CellText(list, 301, 0), "");
    EXPECT_EQ(ui::CellText(list, -1, 0), "");
    EXPECT_EQ(ui::CellText(list, 0, 4), "");
    EXPECT_EQ(shownText(7, 1), "名称7");

    form->SelectPage("页", 0);
    SendMessageW(list, LVM_ENSUREVISIBLE, 290, FALSE);
    ASSERT_GT(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), 0);
    fill(300);
    EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), 0) << "a refill starts from the top";
    LVITEMW selected{.state = LVIS_SELECTED | LVIS_FOCUSED, .stateMask = LVIS_SELECTED | LVIS_FOCUSED};
    SendMessageW(list, LVM_SETITEMSTATE, 5, LPARAM(&selected));
    ASSERT_EQ(ui::FirstSelectedRow(list), 5);
    fill(2);
    EXPECT_TRUE(IsWindowVisible(list));
    EXPECT_EQ(ui::FirstSelectedRow(list), -1);
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED), -1);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(shownText(1, 0), "1");
    EXPECT_EQ(shownText(2, 0), "短");
    EXPECT_EQ(shownText(5, 0), "");
}

TEST_F(Toolkit, ModalFormDisablesTheOthersUntilItCloses)
{
    ui::Form* main = ui::Form::Load(Sample("Main"), {});
    ASSERT_NE(main, nullptr);
    HWND mainWindow = main->Window();
    bool disabledMeanwhile = false;
    bool modalEnabled = false;
    ui::FormSpec dialog = Sample("Dialog");
    ui::Form::OpenModal(dialog, {{"", ui::Event::Created, [&](ui::Form& f) {
                                      disabledMeanwhile = !IsWindowEnabled(mainWindow);
                                      modalEnabled = IsWindowEnabled(f.Window());
                                      PostMessageW(f.Window(), WM_KEYDOWN, VK_ESCAPE, 0);
                                  }}});
    EXPECT_TRUE(disabledMeanwhile);
    EXPECT_TRUE(modalEnabled);
    EXPECT_TRUE(IsWindowEnabled(mainWindow));
    EXPECT_EQ(ui::FindOpenForm("Dialog"), nullptr);
}

TEST_F(Toolkit, ClicksAndTextEventsReachTheHandlerTable)
{
    int clicks = 0, changes = 0, focus = 0, downs = 0;
    ui::Form* form = ui::Form::Load(Sample(), {
                                                  {"按钮", ui::Event::Clicked, [&](ui::Form&) { ++clicks; }},
                                                  {"输入", ui::Event::TextChanged, [&](ui::Form&) { ++changes; }},
                                                  {"输入", ui::Event::GotFocus, [&](ui::Form&) { ++focus; }},
                                                  {"标签", ui::Event::MouseDown, [&](ui::Form&) { ++downs; }},
                                              });
    ASSERT_NE(form, nullptr);
    HWND button = form->Find("按钮");
    PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    PostMessageW(form->Find("标签"), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    Pump();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(downs, 1);
    form->SelectPage("页", 1);
    HWND edit = form->Find("输入");
    SetFocus(edit);
    SetWindowTextW(edit, L"abc");
    EXPECT_EQ(focus, 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(SendMessageW(edit, EM_GETPASSWORDCHAR, 0, 0), L'*');
}

// A handler that throws loses its one message: the window still answers, and the next message
// reaches the handler again.
TEST_F(Toolkit, AHandlerThatThrowsLosesOnlyItsMessage)
{
    int clicks = 0;
    ui::Form* form = ui::Form::Load(Sample(), {{"按钮", ui::Event::Clicked, [&](ui::Form&) {
                                                    if (++clicks == 1)
                                                        throw std::runtime_error("handler failed");
                                                }}});
    ASSERT_NE(form, nullptr);
    HWND button = form->Find("按钮");
    for (int press = 0; press < 2; ++press) {
        PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
        Pump();
    }
    EXPECT_EQ(clicks, 2);
    EXPECT_TRUE(IsWindow(form->Window()));
    form->SetText("标签", "还在");
    EXPECT_EQ(form->Text("标签"), "还在");
}

// A control made only when it is first needed still lies where its row puts it among its
// siblings: beneath the rows after it, above those before it.
TEST_F(Toolkit, ControlsMadeLaterKeepTheTablesStacking)
{
    ui::FormSpec layout = Sample();
    layout.controls.push_back(
        {.name = "上", .kind = Kind::ImageButton, .parent = "页", .rect = {0, 0, 10, 10}, .page = 1});
    ui::Form* form = ui::Form::Load(layout, {});
    ASSERT_NE(form, nullptr);
    form->SelectPage("页", 1);
    HWND pages = form->Find("页");
    HWND above = form->Find("上");
    HWND hidden = form->Find("隐藏");  // created hidden: made only now
    ShowWindow(hidden, SW_SHOWNA);
    EXPECT_EQ(ChildWindowFromPointEx(pages, {5, 5}, CWP_SKIPINVISIBLE), above);
    EXPECT_EQ(GetWindow(hidden, GW_HWNDPREV), above);
}

// A window moved to a display of another DPI places its controls again, then tells its handlers.
TEST_F(Toolkit, ANewDpiPlacesTheControlsBeforeTheHandlersHearOfIt)
{
    RECT seen{};
    ui::Form* form =
        ui::Form::Load(Sample(), {{"", ui::Event::DpiChanged, [&](ui::Form& f) {
                                       GetWindowRect(f.Find("按钮"), &seen);
                                       MapWindowPoints(nullptr, f.Find("框"), reinterpret_cast<POINT*>(&seen), 2);
                                   }}});
    ASSERT_NE(form, nullptr);
    RECT suggested{0, 0, 600, 400};
    SendMessageW(form->Window(), WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(form->Dpi(), 192);
    EXPECT_EQ(seen.left, 400);
    EXPECT_EQ(seen.right, 460);
    EXPECT_EQ(seen.bottom, 50);
}

RECT WorkArea()
{
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

// A window larger than the work area starts at its top edge and ends at its right edge, so its
// title row and the close button at its top right can be reached, and is centred along the axis
// where it fits; at creation and when its DPI changes. One that fits goes where it is put.
TEST_F(Toolkit, AWindowLargerThanTheWorkAreaKeepsItsTopRightCornerOnIt)
{
    const RECT work = WorkArea();
    const int workWidth = work.right - work.left, workHeight = work.bottom - work.top;
    ui::FormSpec tall = Sample("Tall");
    tall.height = workHeight + 100;
    ui::Form* form = ui::Form::Load(tall, {});
    ASSERT_NE(form, nullptr);
    RECT window;
    GetWindowRect(form->Window(), &window);
    EXPECT_EQ(window.top, work.top);
    EXPECT_EQ(window.left, (GetSystemMetrics(SM_CXSCREEN) - 300) / 2);

    struct Case {
        RECT suggested;
        POINT expected;
    };
    const int wide = workWidth + 50, high = workHeight + 60;
    for (Case c : {Case{{10, -200, 10 + wide, -200 + 400}, {work.right - wide, work.top + (workHeight - 400) / 2}},
                   Case{{-300, 20, -300 + 500, 20 + high}, {work.left + (workWidth - 500) / 2, work.top}},
                   Case{{10, 20, 10 + 500, 20 + 400}, {10, 20}}}) {
        SendMessageW(form->Window(), WM_DPICHANGED, MAKEWPARAM(120, 120), reinterpret_cast<LPARAM>(&c.suggested));
        GetWindowRect(form->Window(), &window);
        EXPECT_EQ(window.left, c.expected.x) << c.suggested.left << "," << c.suggested.top;
        EXPECT_EQ(window.top, c.expected.y) << c.suggested.left << "," << c.suggested.top;
        EXPECT_EQ(window.right - window.left, c.suggested.right - c.suggested.left);
    }
}

UINT WINAPI NoDpi(HWND)
{
    return 0;
}

HRESULT WINAPI MonitorAt144(HMONITOR, int, UINT* x, UINT* y)
{
    *x = *y = 144;
    return S_OK;
}

// Where the system cannot tell a window's DPI (Windows 8.1, Windows 10 before 1607), the window
// takes its monitor's; where it cannot tell that either (Windows 7), the system's.
TEST_F(Toolkit, WithoutAPerWindowDpiAWindowTakesItsMonitors)
{
    ui::NewerSystemFunctions& system = ui::SystemFunctions();
    struct Case {
        decltype(system.getDpiForWindow) forWindow;
        decltype(system.getDpiForMonitor) forMonitor;
        int dpi;
    };
    for (Case c : {Case{nullptr, &MonitorAt144, 144}, Case{&NoDpi, &MonitorAt144, 144}, Case{nullptr, nullptr, 96}}) {
        ui::Form* form = [&] {
            jv::Replace forWindow(system.getDpiForWindow, c.forWindow);
            jv::Replace forMonitor(system.getDpiForMonitor, c.forMonitor);
            return ui::Form::Load(Sample(), {});
        }();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Dpi(), c.dpi);
        RECT window;
        GetWindowRect(form->Window(), &window);
        EXPECT_EQ(window.right - window.left, 300 * c.dpi / 96);
        DestroyWindow(form->Window());
    }
}

// Press at `from`, move by (30, 20), release; returns how far the window moved.
POINT Drag(HWND target, POINT from)
{
    HWND root = GetAncestor(target, GA_ROOT);
    RECT before, after;
    GetWindowRect(root, &before);
    PostMessageW(target, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    PostMessageW(target, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(from.x + 30, from.y + 20));
    PostMessageW(target, WM_LBUTTONUP, 0, MAKELPARAM(from.x + 30, from.y + 20));
    Pump();
    GetWindowRect(root, &after);
    return {after.left - before.left, after.top - before.top};
}

TEST_F(Toolkit, DraggingMovesTheWindowOnlyFromFramePictureOrWindow)
{
    ui::FormSpec layout = Sample();
    layout.controls[0].rect.width = 280;  // leaves a strip of the bare window at the right
    ui::Form* form = ui::Form::Load(layout, {});
    ASSERT_NE(form, nullptr);
    struct Case {
        const char* control;
        bool moves;
    };
    for (Case c : {Case{"框", true}, Case{"图", true}, Case{"", true}, Case{"标签", false}, Case{"按钮", false},
                   Case{"列表", false}}) {
        SCOPED_TRACE(c.control);
        HWND target = *c.control ? form->Find(c.control) : form->Window();
        POINT from = *c.control ? POINT{5, 5} : POINT{290, 10};
        POINT moved = Drag(target, from);
        if (c.moves) {
            EXPECT_EQ(moved.x, 30);
            EXPECT_EQ(moved.y, 20);
        } else {
            EXPECT_EQ(moved.x, 0);
            EXPECT_EQ(moved.y, 0);
        }
    }
}

int exitCalls = 0;
void CountExit()
{
    ++exitCalls;
}

TEST_F(Toolkit, TabPassesOverWhatIsHiddenOrDisabledAndReachesAPageMadeLater)
{
    ui::FormSpec layout = Sample();
    layout.tabOrder = {"按钮", "列表", "输入", "隐藏"};
    ui::Form* form = ui::Form::Load(layout, {});
    ASSERT_NE(form, nullptr);
    SetFocus(form->Window());
    auto tab = [&] {
        // With nothing focused (a disabled control loses the focus) keys go to the active window as
        // system keys.
        if (HWND focus = GetFocus())
            PostMessageW(focus, WM_KEYDOWN, VK_TAB, 1);
        else
            PostMessageW(GetActiveWindow(), WM_SYSKEYDOWN, VK_TAB, 1);
        Pump(5);
        ui::Control* control = ui::ControlFromWindow(GetFocus());
        return control ? control->Layout().name : std::string("?");
    };
    // The cues stay hidden until the keyboard is used, as the form answers the system.
    EXPECT_TRUE(SendMessageW(form->Window(), WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS);
    EXPECT_EQ(tab(), "按钮");
    EXPECT_FALSE(SendMessageW(form->Window(), WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS);
    EXPECT_EQ(tab(), "列表");  // page 0's; 输入 waits on page 1, not made yet
    EXPECT_EQ(tab(), "按钮");
    EnableWindow(form->Find("按钮"), FALSE);
    EXPECT_EQ(tab(), "列表");
    EXPECT_EQ(tab(), "列表");
    EnableWindow(form->Find("按钮"), TRUE);
    // The focus leaves with page 0's list: Tab starts again from the first stop.
    form->SelectPage("页", 1);
    EXPECT_EQ(tab(), "按钮");
    EXPECT_EQ(tab(), "输入");
    EXPECT_EQ(tab(), "按钮") << "the hidden label is never a stop";
}

// Each form keeps the control that had the focus when it was deactivated, and gives it the focus
// again when activated: after another window of the program (switching windows), after a modal form,
// and after a window that disabled it while it was up (a task-modal message box), which takes the
// focus away before the form hears it is deactivated.
TEST_F(Toolkit, AFormGivesTheFocusBackToItsControlWhenActivatedAgain)
{
    ui::FormSpec layout = Sample("Main");
    layout.tabOrder = {"按钮", "列表"};
    ui::Form* main = ui::Form::Load(layout, {});
    ui::Form* other = ui::Form::Load(Sample("Other"), {});
    ASSERT_TRUE(main && other);
    HWND list = main->Find("列表");
    auto focusedName = [] {
        ui::Control* control = ui::ControlFromWindow(GetFocus());
        return control ? control->Layout().name : std::string("?");
    };
    struct Way {
        const char* name;
        std::function<void()> away;
    };
    const Way ways[] = {
        {"another window", [&] { SetForegroundWindow(other->Window()); }},
        {"disabled meanwhile",
         [&] {
             EnableWindow(main->Window(), FALSE);
             SetForegroundWindow(other->Window());
             Pump(5);
             EnableWindow(main->Window(), TRUE);
         }},
        {"a modal form",
         [&] {
             ui::Form::OpenModal(Sample("Dialog"), {{"", ui::Event::Created, [](ui::Form& f) {
                                                         PostMessageW(f.Window(), WM_KEYDOWN, VK_ESCAPE, 0);
                                                     }}});
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        SetForegroundWindow(main->Window());
        SetFocus(list);
        Pump(5);
        way.away();
        Pump(5);
        if (GetActiveWindow() != main->Window())
            SetForegroundWindow(main->Window());
        Pump(5);
        EXPECT_EQ(focusedName(), "列表");
        // Reactivate, for after a window without owner: also when the form is active already.
        SetFocus(nullptr);
        main->Reactivate();
        EXPECT_EQ(focusedName(), "列表");
    }
}

// The focus a form gives back on activation is not the user's doing: an edit box's GotFocus is
// raised when the focus moves to it, and not again when the form hands it back (after another
// window, a modal form, a window that disabled the form, Reactivate).
TEST_F(Toolkit, TheFocusGivenBackRaisesNoGotFocus)
{
    int gotFocus = 0;
    ui::Form* main = ui::Form::Load(Sample("Main"), {{"输入", ui::Event::GotFocus, [&](ui::Form&) { ++gotFocus; }}});
    ui::Form* other = ui::Form::Load(Sample("Other"), {});
    ASSERT_TRUE(main && other);
    main->SelectPage("页", 1);
    HWND box = main->Find("输入");
    SetForegroundWindow(main->Window());
    SetFocus(box);
    Pump(5);
    ASSERT_EQ(gotFocus, 1);
    const std::function<void()> ways[] = {
        [&] { SetForegroundWindow(other->Window()); },
        [&] {
            EnableWindow(main->Window(), FALSE);
            SetForegroundWindow(other->Window());
            Pump(5);
            EnableWindow(main->Window(), TRUE);
        },
        [&] {
            ui::Form::OpenModal(Sample("Dialog"), {{"", ui::Event::Created, [](ui::Form& f) {
                                                        PostMessageW(f.Window(), WM_KEYDOWN, VK_ESCAPE, 0);
                                                    }}});
        },
    };
    for (size_t way = 0; way < std::size(ways); ++way) {
        SCOPED_TRACE(way);
        ways[way]();
        Pump(5);
        if (GetActiveWindow() != main->Window())
            SetForegroundWindow(main->Window());
        Pump(5);
        EXPECT_EQ(GetFocus(), box);
        SetFocus(nullptr);
        main->Reactivate();
        EXPECT_EQ(GetFocus(), box);
        EXPECT_EQ(gotFocus, 1);
    }
    // Moved there again by the program or the user: raised.
    SetFocus(main->Window());
    SetFocus(box);
    EXPECT_EQ(gotFocus, 2);
}

TEST(ExitRoutines, RegisteringTwiceRunsOnceAndOnlyOnce)
{
    exitCalls = 0;
    ui::RegisterExitRoutine(&CountExit);
    ui::RegisterExitRoutine(&CountExit);
    ui::RunExitRoutines();
    EXPECT_EQ(exitCalls, 1);
    ui::RunExitRoutines();
    EXPECT_EQ(exitCalls, 1);
}

}  // namespace
