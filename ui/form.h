// A loaded form: one borderless top-level window and the controls of its FormSpec, looked up by
// their form names. The UI layer owns every open form; a Form lives until its window is
// destroyed, so keep the window handle (or the name) rather than the pointer across messages.
//
// The table is in pixels at 96 DPI; the window and its controls are placed at the window's DPI
// (ui/dpi.h), and placed again when the window moves to a display of another DPI.
//
// A control that is not shown when the window opens (one on a page other than the current one,
// or one created hidden, and what lies inside it) is made when it is first needed: when its page
// is selected or when code asks for it by name. To everything outside the form it exists from
// the start.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/control.h"
#include "ui/form_spec.h"
#include "win/gdi.h"

namespace ui {

class Form {
public:
    // Creates the window and its controls, raises Created, then shows the window centred on
    // the screen if it still exists (one larger than its monitor's work area keeps its top-right
    // corner on the work area). The result is nullptr when the window is already gone.
    static Form* Load(const FormSpec& layout, std::vector<HandlerSpec> handlers);
    // Loads the form and runs a message loop until it is destroyed; every other open form is
    // disabled meanwhile and enabled again afterwards.
    static void OpenModal(const FormSpec& layout, std::vector<HandlerSpec> handlers);

    ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    HWND Window() const { return window_; }
    const std::string& Name() const { return layout_.name; }
    const FormSpec& Layout() const { return layout_; }
    // The DPI the window is laid out for.
    int Dpi() const { return dpi_; }

    // The control with this form name (a name the form's table must have); nullptr when its
    // window could not be made.
    HWND Find(std::string_view name) const;
    Control* FindControlObject(std::string_view name) const;

    // Page containers: shows the controls of page and hides those of every other page.
    void SelectPage(std::string_view container, int page);
    int CurrentPage(std::string_view container) const;

    // Shows or hides a control the table makes hidden (a strip that comes and goes), and tells
    // screen readers. A control on a page that is not shown stays hidden; one that shows lies above
    // its siblings. When a control hides with the focus inside it, the focus goes to the control
    // named heir.
    void ShowControl(std::string_view name, bool shown, std::string_view heir = {});

    std::string Text(std::string_view name) const;
    void SetText(std::string_view name, std::string_view text);

    // The controls Tab visits now, in the table's tab order: those made, shown and enabled.
    std::vector<HWND> TabStops() const;
    // Focus cues (the focus rectangle) stay hidden until the keyboard is used in the window
    // (WM_CHANGEUISTATE clearing UISF_HIDEFOCUS); a window opened from the keyboard shows them from
    // the start. With the mouse alone nothing drawn changes.
    bool FocusCuesShown() const { return focusCuesShown_; }

    // What a screen reader calls the window: the table's name until changed.
    void SetAccessibleName(std::string name);

    // Brings the window back to the front, active, with the focus on the control that had it (no
    // GotFocus is raised for it): for after a task-modal window without owner (a message box)
    // closed, when the system hands the activation to another window or to none.
    void Reactivate();

    // Queues the destruction; the message loop carries it out.
    void RequestDestroy();
    void ShowCentred();

    // Runs the handlers registered for (control, event).
    void Dispatch(const std::string& control, Event event, const EventArgs& args = {});
    bool Handles(const std::string& control, Event event) const;
    // A close request: Esc in the window, or WM_CLOSE (Alt+F4, the taskbar's close command). Runs
    // the window's CloseRequested handlers, or else queues its destruction, so every way of
    // closing a form takes one path.
    void Close();

    // The form's window procedure needs these.
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    enum class RowState { Waiting, Made, Failed };

    Form(const FormSpec& layout, std::vector<HandlerSpec> handlers);
    size_t RowOf(std::string_view name) const;
    bool Create();
    // Whether a row waits to be made: hidden, on a page that is not current, or inside a row
    // that waits.
    bool Waits(size_t row) const;
    // Makes the row's control (its parent first), then the rows inside it that are shown. Making
    // a control that waited changes nothing anyone outside the form can see, so it is const.
    void Make(size_t row) const;
    void MakePage(const std::string& container, int page) const;
    void AddToolTip(HWND control, const std::string& text) const;
    void LoadIcons();
    void ApplyDpi(int dpi, const RECT& suggested);
    void PaintContent(HDC dc);
    void ChangeUiState(WPARAM change);
    // WM_SETTINGCHANGE or WM_SYSCOLORCHANGE: high contrast or the system colours may have changed.
    void SettingChanged(UINT message);
    // Notes the control with the focus, if it is one of this form's.
    void RememberFocus();
    // WM_ACTIVATE: remembers the focused control when the window is deactivated and gives it the
    // focus again when the window is activated, as dialogs do, without raising GotFocus (unless the
    // click that activated the window landed on that control); true when the focus was given back.
    bool KeepFocusAcrossActivation(WPARAM wParam);

    FormSpec layout_;
    std::vector<HandlerSpec> handlers_;
    HWND window_ = nullptr;
    mutable HWND toolTips_ = nullptr;  // made with the first tool tip; owned by the window
    bool shownOnce_ = false;           // shown and painted once: icons set, tool tips added as controls are made
    int dpi_ = 96;
    mutable std::vector<RowState> rows_;                      // by row of the table
    mutable std::vector<Control*> rowControls_;               // by row; nullptr until made
    mutable std::vector<std::unique_ptr<Control>> controls_;  // in the order they were made
    jv::IconHandle bigIcon_, smallIcon_;
    bool focusCuesShown_ = false;
    bool highContrast_ = false;      // whether the controls are in the system's colours
    HWND focusedControl_ = nullptr;  // the control that had the focus when the window last lost it
    bool givingFocusBack_ = false;   // while KeepFocusAcrossActivation hands it back
    std::string accessibleName_;
};

// The form of a top-level window, or nullptr.
Form* FormFromWindow(HWND window);
// The first open form with this name, or nullptr.
Form* FindOpenForm(std::string_view name);
std::vector<Form*> OpenForms();
// Once on, the destruction of the last open form posts a quit request with code 0 (the
// message-loop flag: set when the program's loop is about to start).
void QuitWhenLastFormCloses(bool on);

// Sent to a form window to destroy it from the message loop.
extern const UINT kDestroyRequestMessage;
// Handles Esc for the form the message's window belongs to; true when the key was used. One press
// closes one window: a key-down that is the keyboard's auto-repeat of a held key (bit 30 of
// lParam) is swallowed, for Esc and for Alt+F4, so a held key cannot go on to close the window
// that comes to the front next.
bool TranslateFormKey(const MSG& message);

}  // namespace ui
