/*
 * Maps each child window back to its Control through a window property that Attach sets and the
 * destructor removes. Lookups go through a per-thread cache of the last window asked for, which a
 * global change counter makes stale. ReflectToChild uses the map to hand a parent's notifications
 * to the control that sent them, and CreateControl builds a spec row's control by its kind.
 */
#include "ui/control.h"

#include <atomic>

#include "ui/dpi.h"
#include "ui/form.h"

namespace ui {

namespace {

constexpr wchar_t kControlProp[] = L"JvControl";

// The window last looked up on this thread and its control. Every control made or gone counts one
// more change, which makes every thread's entry stale. Reflected notifications come in runs from one
// window (a list's rows drawn, a tree's nodes deleted), and under Wine each property read is a round
// trip to the server.
std::atomic<unsigned> controlChanges{0};
struct LastLookUp {
    HWND window = nullptr;
    Control* control = nullptr;
    unsigned changes = 0;
};
thread_local LastLookUp lastLookUp;

}  // namespace

Control::~Control()
{
    // Counted before the window is untagged, so a lookup cached for this window on any thread is
    // already stale when the object goes.
    controlChanges.fetch_add(1, std::memory_order_acq_rel);
    // Only a window still tagged with this object is untagged and destroyed. The property goes
    // first, so messages sent during DestroyWindow find no control.
    if (window_ && GetPropW(window_, kControlProp) == this) {
        RemovePropW(window_, kControlProp);
        DestroyWindow(window_);
    }
}

bool Control::Reflect(UINT, WPARAM, LPARAM, LRESULT&)
{
    return false;
}

int Control::Dpi() const
{
    return form_.Dpi();
}

Rect Control::PlacedRect() const
{
    return ScaleRect(layout_.rect, Dpi());
}

void Control::ApplyDpi()
{
    if (!window_)
        return;
    Rect r = PlacedRect();
    SetWindowPos(window_, nullptr, r.x, r.y, r.width, r.height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

void Control::Raise(Event event, const EventArgs& args)
{
    form_.Dispatch(layout_.name, event, args);
}

void Control::Attach(HWND window)
{
    window_ = window;
    SetPropW(window, kControlProp, reinterpret_cast<HANDLE>(this));
    // Counted after the tag is set, so a nullptr cached for this window before Attach is read
    // again.
    controlChanges.fetch_add(1, std::memory_order_acq_rel);
}

Control* ControlFromWindow(HWND window)
{
    if (!window)
        return nullptr;
    const unsigned changes = controlChanges.load(std::memory_order_acquire);
    // A hit needs the same window and an unchanged counter. If window A was looked up at count 5
    // and any control is then made or destroyed (count 6), A's property is read again.
    if (lastLookUp.window != window || lastLookUp.changes != changes)
        lastLookUp = {window, reinterpret_cast<Control*>(GetPropW(window, kControlProp)), changes};
    return lastLookUp.control;
}

bool ReflectToChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    HWND child = nullptr;
    switch (message) {
    case WM_COMMAND:
        // A WM_COMMAND from a menu or accelerator has lParam 0, which ControlFromWindow answers
        // with nullptr.
        child = reinterpret_cast<HWND>(lParam);
        break;
    case WM_NOTIFY:
        child = reinterpret_cast<const NMHDR*>(lParam)->hwndFrom;
        break;
    case WM_DRAWITEM:
        child = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hwndItem;
        break;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
        child = reinterpret_cast<HWND>(lParam);
        break;
    default:
        return false;
    }
    Control* control = ControlFromWindow(child);
    // False when the window has no control or the control declines (the base Reflect always does),
    // leaving the message to the parent.
    return control && control->Reflect(message, wParam, lParam, result);
}

}  // namespace ui

#include "ui/controls.h"

namespace ui {

std::unique_ptr<Control> CreateControl(Form& form, const ControlSpec& layout, HWND parent)
{
    switch (layout.kind) {
    case Kind::FrameBox:
        return MakeFrameBox(form, layout, parent);
    case Kind::ImageButton:
        return MakeImageButton(form, layout, parent);
    case Kind::Label:
        return MakeLabel(form, layout, parent);
    case Kind::PictureBox:
        return MakePictureBox(form, layout, parent);
    case Kind::EditBox:
        return MakeEditBox(form, layout, parent);
    case Kind::PageContainer:
        return MakePageContainer(form, layout, parent);
    case Kind::TreeView:
        return MakeTreeView(form, layout, parent);
    case Kind::ReportList:
        return MakeReportList(form, layout, parent);
    }
    // Reached only for a kind outside the listed ones, answered like a failed creation.
    return nullptr;
}

}  // namespace ui
