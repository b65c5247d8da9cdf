#include "ui/form.h"

#include <commctrl.h>

#include <algorithm>
#include <cassert>

#include "text/code_page.h"
#include "ui/accessible.h"
#include "ui/contrast.h"
#include "ui/controls.h"
#include "ui/cursors.h"
#include "ui/custom_control.h"
#include "ui/dpi.h"
#include "ui/dpi_windows.h"
#include "ui/drag.h"
#include "ui/keyboard.h"
#include "ui/open_forms.h"
#include "ui/paint.h"
#include "ui/runtime.h"
#include "ui/trace.h"
#include "ui/window_text.h"
#include "win/gdi.h"
#include "win/guard.h"
#include "win/messages.h"

namespace ui {

const UINT kDestroyRequestMessage = RegisterWindowMessageW(L"JvDestroyRequest");

namespace {

constexpr wchar_t kFormClass[] = L"JvForm";

LRESULT CALLBACK FormProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* form = static_cast<Form*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<Form*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!form)
        return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        LRESULT result = DefWindowProcW(window, message, wParam, lParam);
        FormDestroyed(form);  // deletes the form, then applies the window-closed rule
        return result;
    }
    return jv::Guarded([&] { return form->HandleMessage(window, message, wParam, lParam); });
}

void RegisterFormClass()
{
    static bool registered = false;
    if (registered)
        return;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &FormProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = ArrowCursor();
    windowClass.lpszClassName = kFormClass;
    registered = RegisterClassExW(&windowClass) != 0;
}

// The icon's image of that size, or one scaled down from a larger image with the common controls'
// filter (LoadImage would enlarge a smaller one); owned by the caller.
HICON LoadIconAtSize(int resourceId, int width, int height)
{
    HINSTANCE module = GetModuleHandleW(nullptr);
    HICON icon = nullptr;
    if (auto scaleDown = SystemFunctions().loadIconWithScaleDown) {
        if (SUCCEEDED(scaleDown(module, MAKEINTRESOURCEW(resourceId), width, height, &icon)))
            return icon;
    }
    return static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(resourceId), IMAGE_ICON, width, height, 0));
}

// A window of that size centred on the screen.
RECT Centred(int width, int height)
{
    int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    return {x, y, x + width, y + height};
}

// The place, unless the window is larger than its monitor's work area along an axis: then its top
// edge, or its right edge, meets the work area's (its title row and the close button at its top
// right stay on the screen, where the pointer reaches them) and it is centred in the work area
// along the other axis where it fits there.
RECT OnWorkArea(const RECT& place)
{
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromRect(&place, MONITOR_DEFAULTTONEAREST), &monitor))
        return place;
    const RECT& work = monitor.rcWork;
    const int width = place.right - place.left, height = place.bottom - place.top;
    const int workWidth = work.right - work.left, workHeight = work.bottom - work.top;
    if (width <= workWidth && height <= workHeight)
        return place;
    int x = width <= workWidth ? work.left + (workWidth - width) / 2 : work.right - width;
    int y = height <= workHeight ? work.top + (workHeight - height) / 2 : work.top;
    return {x, y, x + width, y + height};
}

// Where a window of that size is shown: centred on the screen, and on its work area.
RECT ShownPlace(int width, int height)
{
    return OnWorkArea(Centred(width, height));
}

}  // namespace

Form::Form(const FormSpec& layout, std::vector<HandlerSpec> handlers)
    : layout_(layout), handlers_(std::move(handlers)), rows_(layout_.controls.size(), RowState::Waiting),
      rowControls_(layout_.controls.size(), nullptr), accessibleName_(layout_.accessibleName)
{
    // Making a control then adds it without allocating (Make).
    controls_.reserve(layout_.controls.size());
    for ([[maybe_unused]] const HandlerSpec& handler : handlers_)
        assert(handler.control.empty() || RowOf(handler.control) < layout_.controls.size());
    for ([[maybe_unused]] const std::string& stop : layout_.tabOrder)
        assert(RowOf(stop) < layout_.controls.size());
}

size_t Form::RowOf(std::string_view name) const
{
    auto found = std::find_if(layout_.controls.begin(), layout_.controls.end(),
                              [name](const ControlSpec& control) { return control.name == name; });
    return size_t(found - layout_.controls.begin());
}

Form::~Form() = default;

Form* Form::Load(const FormSpec& layout, std::vector<HandlerSpec> handlers)
{
    Form* form = AdoptForm(std::unique_ptr<Form>(new Form(layout, std::move(handlers))));
    if (!form->Create()) {
        DiscardForm(form);
        return nullptr;
    }
    HWND window = form->Window();
    form->Dispatch({}, Event::Created);
    Trace("created handler", layout.name.c_str());
    if (!IsWindow(window))
        return nullptr;
    form->ShowCentred();
    return form;
}

void Form::OpenModal(const FormSpec& layout, std::vector<HandlerSpec> handlers)
{
    std::vector<HWND> disabled;
    for (Form* other : OpenForms()) {
        if (IsWindowEnabled(other->Window())) {
            EnableWindow(other->Window(), FALSE);
            disabled.push_back(other->Window());
        }
    }
    Form* form = Load(layout, std::move(handlers));
    RunMessageLoopWhileOpen(form ? form->Window() : nullptr);
    for (HWND other : disabled) {
        if (IsWindow(other))
            EnableWindow(other, TRUE);
    }
    if (!disabled.empty() && IsWindow(disabled.front()) && IsWindowVisible(disabled.front()))
        SetForegroundWindow(disabled.front());
}

bool Form::Create()
{
    RegisterFormClass();
    focusCuesShown_ = LastInputWasKeyboard();
    highContrast_ = HighContrast();
    // Borderless and fixed in size. The system menu gives the taskbar button its close command;
    // only a form that may be minimised gets the minimise box (a minimised modal window would leave
    // the disabled windows it is modal to in front). Without WS_CLIPCHILDREN: the window keeps its
    // own paint off its children itself (PaintContent), as clipping children at two levels (the
    // window and its frame boxes) makes showing it slow.
    DWORD style = WS_POPUP | WS_SYSMENU | (layout_.minimiseBox ? WS_MINIMIZEBOX : 0);
    // Made where it will be shown, at the size for the primary display's DPI, which is the DPI
    // of a window centred on it; moved only if the system gives the window another DPI.
    dpi_ = SystemDpi();
    RECT place = ShownPlace(ScaleLength(layout_.width, dpi_), ScaleLength(layout_.height, dpi_));
    window_ = CreateWindowExW(WS_EX_APPWINDOW, kFormClass, L"", style, place.left, place.top, place.right - place.left,
                              place.bottom - place.top, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!window_)
        return false;
    if (int dpi = WindowDpi(window_); dpi != dpi_) {
        dpi_ = dpi;
        place = ShownPlace(ScaleLength(layout_.width, dpi_), ScaleLength(layout_.height, dpi_));
        SetWindowPos(window_, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    Trace("window", layout_.name.c_str());
    for (size_t row = 0; row < rows_.size(); ++row) {
        if (rows_[row] == RowState::Waiting && !Waits(row))
            Make(row);
    }
    return true;
}

bool Form::Waits(size_t row) const
{
    const ControlSpec& layout = layout_.controls[row];
    if (!layout.visible)
        return true;
    if (layout.parent.empty())
        return false;
    size_t parent = RowOf(layout.parent);
    if (parent >= rows_.size() || rows_[parent] != RowState::Made)
        return true;
    auto* pages = dynamic_cast<PageContainer*>(rowControls_[parent]);
    return pages && layout.page >= 0 && layout.page != pages->CurrentPage();
}

void Form::Make(size_t row) const
{
    if (rows_[row] != RowState::Waiting)
        return;
    const ControlSpec& layout = layout_.controls[row];
    rows_[row] = RowState::Failed;
    // A parent is a control of an earlier row.
    Control* parentControl = nullptr;
    if (!layout.parent.empty()) {
        size_t parentRow = RowOf(layout.parent);
        if (parentRow >= row)
            return;
        Make(parentRow);
        parentControl = rowControls_[parentRow];
        if (!parentControl)
            return;  // its parent's window could not be made
    }
    HWND parent = parentControl ? parentControl->Window() : window_;
    // Only the form's own state changes: to its users the control was there all along.
    std::unique_ptr<Control> made = CreateControl(const_cast<Form&>(*this), layout, parent);
    if (!made)
        return;
    // Owned before anything else can throw: a control freed while its window lives would leave
    // the window tagged with it. The room was reserved, so this cannot throw either.
    Control* control = controls_.emplace_back(std::move(made)).get();
    rowControls_[row] = control;
    rows_[row] = RowState::Made;
    HWND child = control->Window();
    // Rows later in the table lie above earlier ones and take the mouse where they overlap: the
    // control goes just beneath the first later row already made beside it, else on top.
    HWND above = HWND_TOP;
    for (size_t later = row + 1; later < rows_.size(); ++later) {
        if (rowControls_[later] && layout_.controls[later].parent == layout.parent) {
            above = rowControls_[later]->Window();
            break;
        }
    }
    SetWindowPos(child, above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (auto* pages = dynamic_cast<PageContainer*>(parentControl); pages && layout.page >= 0)
        pages->AddToPage(child, layout.page, layout.visible);
    // Tool tips are only needed once the window can be pointed at: those of the first view come
    // after its first paint (ShowCentred), with the icons.
    if (!layout.toolTip.empty() && shownOnce_)
        AddToolTip(child, layout.toolTip);
    Trace("control", layout.name.c_str());
    // What lies inside it and is shown with it.
    for (size_t inner = row + 1; inner < rows_.size(); ++inner) {
        if (layout_.controls[inner].parent == layout.name && rows_[inner] == RowState::Waiting && !Waits(inner))
            Make(inner);
    }
}

void Form::MakePage(const std::string& container, int page) const
{
    for (size_t row = 0; row < rows_.size(); ++row) {
        const ControlSpec& layout = layout_.controls[row];
        if (layout.parent == container && layout.page == page && layout.visible)
            Make(row);
    }
}

void Form::AddToolTip(HWND control, const std::string& text) const
{
    if (!toolTips_) {
        toolTips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
        if (!toolTips_)
            return;
    }
    std::wstring tip = jv::Widen(text);
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window_;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = tip.data();
    SendMessageW(toolTips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void Form::LoadIcons()
{
    if (!layout_.icon)
        return;
    // Each size from its own image of the icon: the small one from the 16-pixel images at
    // 96 DPI, never a larger image squeezed by the window manager.
    jv::IconHandle icons[2];
    const int metrics[2][2] = {{SM_CXICON, SM_CYICON}, {SM_CXSMICON, SM_CYSMICON}};
    for (int i = 0; i < 2; ++i) {
        icons[i].Reset(LoadIconAtSize(layout_.icon, SystemMetricForDpi(metrics[i][0], dpi_),
                                      SystemMetricForDpi(metrics[i][1], dpi_)));
    }
    SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icons[0].Get()));
    SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icons[1].Get()));
    // The window now shows the new ones: the old ones go.
    bigIcon_ = std::move(icons[0]);
    smallIcon_ = std::move(icons[1]);
}

void Form::ApplyDpi(int dpi, const RECT& suggested)
{
    if (dpi <= 0)
        return;
    dpi_ = dpi;
    const RECT place = OnWorkArea(suggested);
    SetWindowPos(window_, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // In the order they were made: a control's parent has its new place before the control.
    for (const auto& control : controls_)
        control->ApplyDpi();
    LoadIcons();
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    Dispatch({}, Event::DpiChanged);
}

HWND Form::Find(std::string_view name) const
{
    Control* control = FindControlObject(name);
    return control ? control->Window() : nullptr;
}

Control* Form::FindControlObject(std::string_view name) const
{
    size_t row = RowOf(name);
    assert(row < rows_.size());
    if (row >= rows_.size())
        return nullptr;
    Make(row);
    return rowControls_[row];
}

void Form::SelectPage(std::string_view container, int page)
{
    auto* pages = dynamic_cast<PageContainer*>(FindControlObject(container));
    if (!pages || page < 0 || page >= layout_.controls[RowOf(container)].pageCount)
        return;
    MakePage(std::string(container), page);
    pages->SelectPage(page);
}

int Form::CurrentPage(std::string_view container) const
{
    auto* pages = dynamic_cast<PageContainer*>(FindControlObject(container));
    return pages ? pages->CurrentPage() : -1;
}

void Form::ShowControl(std::string_view name, bool shown, std::string_view heir)
{
    HWND control = Find(name);
    if (!control)
        return;
    const ControlSpec& layout = layout_.controls[RowOf(name)];
    if (shown && !layout.parent.empty() && layout.page >= 0) {
        const auto* pages = dynamic_cast<const PageContainer*>(FindControlObject(layout.parent));
        shown = !pages || pages->CurrentPage() == layout.page;
    }
    if (((GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) != 0) != shown) {
        HWND focus = GetFocus();
        if (!shown && focus && (focus == control || IsChild(control, focus))) {
            if (HWND next = heir.empty() ? nullptr : Find(heir))
                SetFocus(next);
        }
        ShowWindow(control, shown ? SW_SHOWNA : SW_HIDE);
        NotifyWinEvent(shown ? EVENT_OBJECT_SHOW : EVENT_OBJECT_HIDE, control, OBJID_WINDOW, CHILDID_SELF);
    }
    if (shown)
        SetWindowPos(control, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

std::string Form::Text(std::string_view name) const
{
    return jv::Narrow(WindowText(Find(name)));
}

void Form::SetText(std::string_view name, std::string_view text)
{
    Control* control = FindControlObject(name);
    if (!control || !control->Window())
        return;
    SetWindowTextW(control->Window(), jv::Widen(text).c_str());
    control->TextChanged();
}

std::vector<HWND> Form::TabStops() const
{
    std::vector<HWND> stops;
    for (const std::string& name : layout_.tabOrder) {
        // A control not made yet is not shown either.
        const Control* control = rowControls_[RowOf(name)];
        HWND window = control ? control->Window() : nullptr;
        if (window && IsWindowVisible(window) && IsWindowEnabled(window))
            stops.push_back(window);
    }
    return stops;
}

void Form::SetAccessibleName(std::string name)
{
    accessibleName_ = std::move(name);
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, window_, OBJID_WINDOW, CHILDID_SELF);
}

void Form::RequestDestroy()
{
    if (window_)
        PostMessageW(window_, kDestroyRequestMessage, 0, 0);
}

void Form::ShowCentred()
{
    RECT now;
    GetWindowRect(window_, &now);
    RECT place = ShownPlace(now.right - now.left, now.bottom - now.top);
    if (now.left != place.left || now.top != place.top)
        SetWindowPos(window_, nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(window_, SW_SHOW);
    Trace("shown");
    UpdateWindow(window_);
    Trace("painted");
    // What the first view can do without: the icons (the taskbar asks for them once the window is
    // shown) and the tool tips.
    if (!shownOnce_) {
        shownOnce_ = true;
        LoadIcons();
        for (size_t row = 0; row < rows_.size(); ++row) {
            if (rowControls_[row] && !layout_.controls[row].toolTip.empty())
                AddToolTip(rowControls_[row]->Window(), layout_.controls[row].toolTip);
        }
        Trace("icons and tool tips");
    }
}

void Form::Close()
{
    // A window disabled by a modal one waits for it: destroyed now, it would go while the handler
    // that opened the modal window is still running on it.
    if (!IsWindowEnabled(window_))
        return;
    if (Handles("", Event::CloseRequested))
        Dispatch("", Event::CloseRequested);
    else
        RequestDestroy();
}

bool Form::Handles(const std::string& control, Event event) const
{
    for (const HandlerSpec& handler : handlers_) {
        if (handler.event == event && handler.control == control && handler.action)
            return true;
    }
    return false;
}

void Form::Dispatch(const std::string& control, Event event, const EventArgs& args)
{
    if (event == Event::GotFocus && givingFocusBack_)
        return;
    // Handlers may destroy the form: copy the matching actions first.
    std::vector<Action> actions;
    for (const HandlerSpec& handler : handlers_) {
        if (handler.event == event && handler.control == control && handler.action)
            actions.push_back(handler.action);
    }
    for (const Action& action : actions)
        action(*this, args);
}

void Form::PaintContent(HDC dc)
{
    RECT client;
    GetClientRect(window_, &client);
    FillSolid(dc, client, ShownColour(layout_.background, COLOR_WINDOW));
    PaintChildLabels(window_, dc);
}

void Form::ChangeUiState(WPARAM change)
{
    if (!(HIWORD(change) & UISF_HIDEFOCUS))
        return;
    bool shown = focusCuesShown_;
    switch (LOWORD(change)) {
    case UIS_CLEAR:
        shown = true;
        break;
    case UIS_SET:
        shown = false;
        break;
    case UIS_INITIALIZE:
        shown = LastInputWasKeyboard();
        break;
    }
    if (shown == focusCuesShown_)
        return;
    focusCuesShown_ = shown;
    // Only the control with the focus draws a cue; a label's is drawn by its parent.
    HWND focus = GetFocus();
    if (focus && IsChild(window_, focus)) {
        RECT rect = RectInParent(focus);
        RedrawWindow(GetParent(focus), &rect, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    }
}

void Form::SettingChanged(UINT message)
{
    // Every open form hears of the change; the first one to ask reads the system's answer.
    ReadHighContrast();
    if (HighContrast() == highContrast_ && message != WM_SYSCOLORCHANGE)
        return;
    highContrast_ = HighContrast();
    for (const auto& control : controls_)
        control->ColoursChanged();
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

void Form::RememberFocus()
{
    HWND focus = GetFocus();
    if (focus && IsChild(window_, focus))
        focusedControl_ = focus;
}

bool Form::KeepFocusAcrossActivation(WPARAM wParam)
{
    if (LOWORD(wParam) == WA_INACTIVE) {
        RememberFocus();
        return false;
    }
    // Minimised, the window keeps no focus; the next activation gives it back.
    if (HIWORD(wParam))
        return false;
    HWND control = focusedControl_;
    if (!control || !IsChild(window_, control) || !IsWindowVisible(control) || !IsWindowEnabled(control))
        return false;
    // Given back by the form, the focus raises no got-focus event: the user did not move it. Unless
    // the click that activated the window landed on that very control: then it is the user's doing.
    bool clickedOnIt = false;
    if (LOWORD(wParam) == WA_CLICKACTIVE) {
        POINT pointer;
        HWND under = GetCursorPos(&pointer) ? WindowFromPoint(pointer) : nullptr;
        clickedOnIt = under && (jv::SameWindow(under, control) || IsChild(control, under));
    }
    struct Unflag {
        bool& flag;
        ~Unflag() { flag = false; }
    } unflag{givingFocusBack_};
    givingFocusBack_ = !clickedOnIt;
    SetFocus(control);
    return true;
}

void Form::Reactivate()
{
    if (!IsWindowVisible(window_) || !IsWindowEnabled(window_))
        return;
    SetForegroundWindow(window_);
    // Already active, the window hears no activation: give the focus back here.
    HWND focus = GetFocus();
    if (!focus || !(jv::SameWindow(focus, window_) || IsChild(window_, focus))) {
        if (!KeepFocusAcrossActivation(MAKEWPARAM(WA_ACTIVE, 0)))
            SetFocus(window_);
    }
}

LRESULT Form::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages arrive during CreateWindowExW, before it has returned the handle. The first one
    // sets it for good: a 64-bit process may see the same window's handle sign-extended in one
    // message and not in another, and the form keeps one value.
    if (!window_)
        window_ = window;
    if (message == kPaintContentMessage) {
        PaintContent(reinterpret_cast<HDC>(wParam));
        return 0;
    }
    if (message == kDestroyRequestMessage) {
        DestroyWindow(window_);
        return 0;
    }
    LRESULT result = 0;
    if (ReflectToChild(message, wParam, lParam, result))
        return result;
    switch (message) {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        jv::PaintScope paint(window_);
        ExcludeChildren(window_, paint.Dc());
        PaintContent(paint.Dc());
        return 0;
    }
    case WM_DPICHANGED:
        ApplyDpi(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_GETOBJECT:
        if (LRESULT answer = AnswerNamedObject(window_, wParam, lParam, jv::Widen(accessibleName_)))
            return answer;
        break;
    // The form keeps its focus cue state itself (Wine keeps none); the system still sees the
    // messages, and keeps its own where it has one.
    case WM_CHANGEUISTATE:
    case WM_UPDATEUISTATE:
        ChangeUiState(wParam);
        break;
    case WM_QUERYUISTATE:
        return (DefWindowProcW(window_, message, wParam, lParam) & ~LRESULT(UISF_HIDEFOCUS)) |
               (focusCuesShown_ ? 0 : UISF_HIDEFOCUS);
    case WM_SETTINGCHANGE:
    case WM_SYSCOLORCHANGE:
        SettingChanged(message);
        break;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            if (!jv::IsAutoRepeat(lParam))
                Close();
            return 0;
        }
        break;
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4 && jv::IsAutoRepeat(lParam))
            return 0;
        break;
    case WM_CLOSE:
        Close();
        return 0;
    case WM_ACTIVATE:
        if (KeepFocusAcrossActivation(wParam))
            return 0;
        break;
    // Disabling the window (a modal window or a task-modal message box opens) takes the focus away
    // before the window is deactivated; the system sends this first.
    case WM_CANCELMODE:
        RememberFocus();
        break;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_MINIMIZE && !layout_.minimiseBox)
            return 0;
        break;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        if (HandleDragMessage(window_, message, wParam, lParam))
            return 0;
        break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

Form* FormFromWindow(HWND window)
{
    // Window handles are 32-bit values; compare them whatever the upper half of a 64-bit one holds.
    for (Form* form : OpenForms()) {
        if (window && HandleToULong(form->Window()) == HandleToULong(window))
            return form;
    }
    return nullptr;
}

Form* FindOpenForm(std::string_view name)
{
    for (Form* form : OpenForms()) {
        if (form->Name() == name)
            return form;
    }
    return nullptr;
}

bool TranslateFormKey(const MSG& message)
{
    if (TranslateNavigationKey(message))
        return true;
    const bool escape = message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE;
    const bool altF4 = message.message == WM_SYSKEYDOWN && message.wParam == VK_F4;
    if (!(escape || (altF4 && jv::IsAutoRepeat(message.lParam))) || !message.hwnd)
        return false;
    Form* form = FormFromWindow(GetAncestor(message.hwnd, GA_ROOT));
    if (!form)
        return false;
    // The first Alt+F4 goes on to the default handling, which sends the form WM_CLOSE.
    if (escape && !jv::IsAutoRepeat(message.lParam))
        form->Close();
    return true;
}

}  // namespace ui
