#include "ui/form.h"

#include <commctrl.h>

#include <algorithm>
#include <cassert>

#include "automation/code_page.h"
#include "ui/controls.h"
#include "ui/drag.h"
#include "ui/paint.h"
#include "ui/registry.h"
#include "ui/trace.h"
#include "ui/window_text.h"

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
    return form->HandleMessage(window, message, wParam, lParam);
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
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512) /* IDC_ARROW */);
    windowClass.lpszClassName = kFormClass;
    registered = RegisterClassExW(&windowClass) != 0;
}

}  // namespace

Form::Form(const FormSpec& layout, std::vector<HandlerSpec> handlers) : layout_(layout), handlers_(std::move(handlers))
{
    for ([[maybe_unused]] const HandlerSpec& handler : handlers_)
        assert(handler.control.empty() || HasControl(handler.control));
}

bool Form::HasControl(std::string_view name) const
{
    return std::any_of(layout_.controls.begin(), layout_.controls.end(),
                       [name](const ControlSpec& control) { return control.name == name; });
}

Form::~Form()
{
    if (icon_)
        DestroyIcon(icon_);
}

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
    HWND window = form ? form->Window() : nullptr;
    while (window && IsWindow(window)) {
        MSG message;
        BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got <= 0) {
            // The outer loop must see the quit request too.
            PostQuitMessage(got == 0 ? int(message.wParam) : 0);
            break;
        }
        if (TranslateFormKey(message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    for (HWND other : disabled)
        if (IsWindow(other))
            EnableWindow(other, TRUE);
    if (!disabled.empty() && IsWindow(disabled.front()) && IsWindowVisible(disabled.front()))
        SetForegroundWindow(disabled.front());
}

bool Form::Create()
{
    RegisterFormClass();
    // Borderless and fixed in size; the minimise box lets the taskbar button restore it.
    DWORD style = WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX;
    window_ = CreateWindowExW(WS_EX_APPWINDOW, kFormClass, L"", style, 0, 0, layout_.width, layout_.height, nullptr,
                              nullptr, GetModuleHandleW(nullptr), this);
    if (!window_)
        return false;
    Trace("window", layout_.name.c_str());
    if (layout_.icon) {
        icon_ = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(layout_.icon), IMAGE_ICON, 0,
                                              0, LR_DEFAULTSIZE | LR_SHARED));
        if (icon_) {
            SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
            SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
            icon_ = nullptr;  // shared icons belong to the system
        }
    }
    toolTips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    Trace("icon and tool tips");
    for (const ControlSpec& layout : layout_.controls) {
        // A parent is a control of an earlier row.
        Control* parentControl = layout.parent.empty() ? nullptr : FindControlObject(layout.parent);
        if (!layout.parent.empty() && !parentControl)
            continue;  // its parent's window could not be made
        HWND parent = parentControl ? parentControl->Window() : window_;
        std::unique_ptr<Control> control = CreateControl(*this, layout, parent);
        if (!control)
            continue;
        HWND child = control->Window();
        // Rows later in the table lie above earlier ones and take the mouse where they overlap.
        SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (auto* pages = dynamic_cast<PageContainer*>(parentControl); pages && layout.page >= 0)
            pages->AddToPage(child, layout.page, layout.visible);
        if (!layout.toolTip.empty() && toolTips_) {
            std::wstring tip = jv::Widen(layout.toolTip);
            TTTOOLINFOW tool{};
            tool.cbSize = TTTOOLINFOW_V2_SIZE;
            tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
            tool.hwnd = window_;
            tool.uId = reinterpret_cast<UINT_PTR>(child);
            tool.lpszText = tip.data();
            SendMessageW(toolTips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        }
        controls_.push_back(std::move(control));
        Trace("control", layout.name.c_str());
    }
    return true;
}

HWND Form::Find(std::string_view name) const
{
    Control* control = FindControlObject(name);
    return control ? control->Window() : nullptr;
}

Control* Form::FindControlObject(std::string_view name) const
{
    assert(HasControl(name));
    for (const auto& control : controls_)
        if (control->Layout().name == name)
            return control.get();
    return nullptr;
}

void Form::SelectPage(std::string_view container, int page)
{
    if (auto* pages = dynamic_cast<PageContainer*>(FindControlObject(container)))
        pages->SelectPage(page);
}

int Form::CurrentPage(std::string_view container) const
{
    auto* pages = dynamic_cast<PageContainer*>(FindControlObject(container));
    return pages ? pages->CurrentPage() : -1;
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

void Form::RequestDestroy()
{
    if (window_)
        PostMessageW(window_, kDestroyRequestMessage, 0, 0);
}

void Form::ShowCentred()
{
    int x = (GetSystemMetrics(SM_CXSCREEN) - layout_.width) / 2;
    int y = (GetSystemMetrics(SM_CYSCREEN) - layout_.height) / 2;
    SetWindowPos(window_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(window_, SW_SHOW);
    Trace("shown");
    UpdateWindow(window_);
    Trace("painted");
}

void Form::Escape()
{
    if (Handles("", Event::Escape))
        Dispatch("", Event::Escape);
    else
        SendMessageW(window_, WM_CLOSE, 0, 0);
}

bool Form::Handles(const std::string& control, Event event) const
{
    for (const HandlerSpec& handler : handlers_)
        if (handler.event == event && handler.control == control && handler.action)
            return true;
    return false;
}

void Form::Dispatch(const std::string& control, Event event, const EventArgs& args)
{
    // Handlers may destroy the form: copy the matching actions first.
    std::vector<Action> actions;
    for (const HandlerSpec& handler : handlers_)
        if (handler.event == event && handler.control == control && handler.action)
            actions.push_back(handler.action);
    for (const Action& action : actions)
        action(*this, args);
}

void Form::PaintContent(HDC dc)
{
    RECT client;
    GetClientRect(window_, &client);
    FillSolid(dc, client, layout_.background);
    PaintChildLabels(window_, dc);
}

LRESULT Form::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages arrive during CreateWindowExW, before it has returned the handle.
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
    case WM_PAINT:
        PaintContent(PaintScope(window_).Dc());
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            Escape();
            return 0;
        }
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
    for (Form* form : OpenForms())
        if (form->Window() == window)
            return form;
    return nullptr;
}

Form* FindOpenForm(std::string_view name)
{
    for (Form* form : OpenForms())
        if (form->Name() == name)
            return form;
    return nullptr;
}

bool TranslateFormKey(const MSG& message)
{
    if (message.message != WM_KEYDOWN || message.wParam != VK_ESCAPE || !message.hwnd)
        return false;
    HWND root = GetAncestor(message.hwnd, GA_ROOT);
    Form* form = FormFromWindow(root);
    if (!form)
        return false;
    form->Escape();
    return true;
}

}  // namespace ui
