// What screen readers are told (Active Accessibility). The system describes its own controls and
// windows, but not the drawn ones (image buttons, labels, pictures, frame boxes, the page
// container) nor names it cannot know (a field without a label of its own, a window whose caption
// stays empty): those answer WM_GETOBJECT here with an IAccessible of their own.
//
// oleacc is loaded when the first request comes, so a run without a screen reader never loads it.
#pragma once

#include <windows.h>

#include <string>

namespace ui {

// What a drawn control tells a screen reader; the window itself tells whether it is shown,
// enabled and focused.
struct AccessibleFacts {
    long role = 0x0a;  // ROLE_SYSTEM_CLIENT
    std::wstring name;
    long states = 0;  // beyond invisible, unavailable, focusable and focused
    bool focusable = false;
    std::wstring defaultAction;  // empty: none
    bool listed = true;          // false: decoration, left out of its container's children
    bool container = false;      // its child windows are its children
};

// The default action's name: pressing the button (or link).
inline constexpr wchar_t kPressAction[] = L"按下";

// Posted to a drawn control to carry out its default action, so a screen reader's call returns
// before what the action opens (a modal window, a message box) runs.
extern const UINT kDefaultActionMessage;

// WM_GETOBJECT of a drawn control's window: its object for OBJID_CLIENT, else 0 (the system
// answers).
LRESULT AnswerControlObject(HWND window, WPARAM wParam, LPARAM lParam);
// WM_GETOBJECT of a window the system describes but cannot name: the system's own object for
// OBJID_CLIENT (and, for a top-level window, OBJID_WINDOW) with this name; else 0.
LRESULT AnswerNamedObject(HWND window, WPARAM wParam, LPARAM lParam, const std::wstring& name);
// Gives one of the system's controls (edit, tree, list) a name of the program's for as long as the
// window lives. Where the system takes names for its objects (IAccPropServices::SetHwndPropStr),
// the name goes there and the control's object stays the system's own, so UI Automation keeps its
// own view of the control (an edit's text, a list's grid); elsewhere (Wine's is a stub) its
// WM_GETOBJECT is answered with the system's object wrapped under that name.
void NameSystemControl(HWND window, std::wstring name);

// How a control's name is given to the system: set (true when the system took it) and cleared when
// the window goes. Tests replace them; the program never does.
struct NameAnnotation {
    bool (*set)(HWND window, const std::wstring& name);
    void (*clear)(HWND window);
};
extern NameAnnotation nameAnnotation;
bool SystemSetAccessibleName(HWND window, const std::wstring& name);
void SystemClearAccessibleName(HWND window);

// Raises a WinEvent for a window's client object (EVENT_OBJECT_STATECHANGE, ...).
void NotifyClientEvent(DWORD event, HWND window);

}  // namespace ui
