// Running out of memory where the toolkit calls into the system or the system calls back: making
// a control, and the themed look's creation hook and window enumeration. Every allocation of this
// program goes through the tests' operator new, whose hook fails the one chosen while a test asks it to.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <new>
#include <set>

#include "tests/support/allocation_hook.h"
#include "tests/support/message_pump.h"
#include "ui/control.h"
#include "ui/form.h"
#include "ui/runtime.h"
#include "ui/theme.h"

namespace {

long allocationsBeforeFailure = -1;  // -1: none fails
bool failureHappened = false;

void FailTheChosenOne(std::size_t)
{
    if (allocationsBeforeFailure >= 0 && allocationsBeforeFailure-- == 0) {
        failureHappened = true;
        throw std::bad_alloc();
    }
}

// While alive, the allocation numbered n from now (0: the next one) throws std::bad_alloc.
class FailAllocation {
public:
    explicit FailAllocation(long n)
    {
        failureHappened = false;
        allocationsBeforeFailure = n;
        testsupport::SetAllocationHook(&FailTheChosenOne);
    }
    ~FailAllocation()
    {
        testsupport::SetAllocationHook(nullptr);
        allocationsBeforeFailure = -1;
    }
    FailAllocation(const FailAllocation&) = delete;
    FailAllocation& operator=(const FailAllocation&) = delete;
};

using testsupport::Pump;
using ui::Kind;

// Page 1 holds a control of each kind that is made when its page is first selected.
ui::FormSpec Pages()
{
    ui::FormSpec form{.name = "Pages", .width = 300, .height = 200};
    form.controls = {
        {.name = "页", .kind = Kind::PageContainer, .rect = {0, 0, 300, 200}, .pageCount = 2},
        {.name = "框", .kind = Kind::FrameBox, .parent = "页", .rect = {0, 0, 300, 40}, .page = 1},
        {.name = "标签", .kind = Kind::Label, .parent = "框", .rect = {0, 0, 100, 20}, .text = "文字"},
        {.name = "按钮",
         .kind = Kind::ImageButton,
         .parent = "页",
         .rect = {0, 40, 30, 25},
         .page = 1,
         .text = "×",
         .toolTip = "关闭程序"},
        {.name = "输入", .kind = Kind::EditBox, .parent = "页", .rect = {0, 70, 100, 24}, .page = 1},
        {.name = "树", .kind = Kind::TreeView, .parent = "页", .rect = {0, 100, 100, 50}, .page = 1},
        {.name = "列表", .kind = Kind::ReportList, .parent = "页", .rect = {100, 100, 100, 50}, .page = 1},
        {.name = "图", .kind = Kind::PictureBox, .parent = "页", .rect = {200, 40, 16, 16}, .page = 1},
    };
    return form;
}

BOOL CALLBACK CollectTagged(HWND window, LPARAM out)
{
    if (ui::Control* control = ui::ControlFromWindow(window))
        reinterpret_cast<std::set<ui::Control*>*>(out)->insert(control);
    return TRUE;
}

// Whichever allocation fails while a page's controls are made, every window left tagged with a
// control belongs to a control the form owns: none points at a control that is gone.
TEST(OutOfMemory, MakingAControlLeavesNoWindowTaggedWithAControlThatIsGone)
{
    ui::Initialize();
    bool failedSomewhere = true;
    long n = 0;
    for (; failedSomewhere && n < 2000; ++n) {
        SCOPED_TRACE(n);
        ui::Form* form = ui::Form::Load(Pages(), {});
        ASSERT_NE(form, nullptr);
        {
            FailAllocation failing(n);
            try {
                form->SelectPage("页", 1);
            } catch (const std::bad_alloc&) { }
            failedSomewhere = failureHappened;
        }
        std::set<ui::Control*> owned;
        for (const ui::ControlSpec& row : form->Layout().controls)
            owned.insert(form->FindControlObject(row.name));
        std::set<ui::Control*> tagged;
        EnumChildWindows(form->Window(), &CollectTagged, reinterpret_cast<LPARAM>(&tagged));
        for (ui::Control* control : tagged)
            EXPECT_TRUE(owned.count(control)) << "a window tagged with a control the form does not own";
        RedrawWindow(form->Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        DestroyWindow(form->Window());
        Pump(0);
    }
    EXPECT_GT(n, 10) << "the sweep reached the allocations of making the controls";
    EXPECT_FALSE(failedSomewhere) << "the sweep ended before every allocation had failed once";
}

HWND Standard(const wchar_t* cls, HWND parent)
{
    return CreateWindowExW(0, cls, L"", WS_CHILD | WS_VISIBLE, 0, 0, 80, 24, parent, nullptr, GetModuleHandleW(nullptr),
                           nullptr);
}

// The themed look runs inside the system's window creation (a hook) and window enumeration: an
// allocation that fails there leaves the control as the system draws it and goes no further.
TEST(OutOfMemory, TheThemedLookLeavesAControlItCannotThemeAsItIs)
{
    ui::Initialize();
    HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(parent, nullptr);
    HWND before = Standard(L"ComboBox", parent);  // a class name too long to keep without allocating
    bool escaped = false;
    {
        FailAllocation failing(0);
        try {
            ui::EnableThemedLook(ui::ThemeScheme::Blue);
        } catch (...) {
            escaped = true;
        }
    }
    EXPECT_FALSE(escaped) << "an exception left the window enumeration";
    EXPECT_FALSE(ui::IsThemed(before));

    HWND during = nullptr;
    escaped = false;
    {
        FailAllocation failing(0);
        try {
            during = Standard(UPDOWN_CLASSW, parent);
        } catch (...) {
            escaped = true;
        }
    }
    EXPECT_FALSE(escaped) << "an exception left the creation hook";
    ASSERT_NE(during, nullptr);
    EXPECT_FALSE(ui::IsThemed(during));
    EXPECT_TRUE(ui::IsThemed(Standard(UPDOWN_CLASSW, parent))) << "with memory again, later controls are themed";
    DestroyWindow(parent);
}

}  // namespace
