// A control of a form: one Win32 child window and the ControlSpec row it was made from.
// Containers reflect WM_COMMAND, WM_NOTIFY, WM_CTLCOLOR* and WM_DRAWITEM to the control that
// sent them, so each kind decodes its own notifications and raises typed events.
#pragma once

#include <windows.h>

#include <memory>

#include "ui/accessible.h"
#include "ui/form_spec.h"

namespace ui {

class Form;

class Control {
public:
    Control(Form& form, const ControlSpec& layout) : form_(form), layout_(layout) { }
    // A control destroyed while its window lives (its making failed part way) takes the window
    // with it, untagged first, so no message ever reaches the object that is gone.
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    HWND Window() const { return window_; }
    const ControlSpec& Layout() const { return layout_; }
    Form& Owner() const { return form_; }
    // The DPI of the control's window, and its rectangle in its parent at that DPI.
    int Dpi() const;
    Rect PlacedRect() const;

    // The window's DPI changed: the control takes its place at the new DPI; kinds with fonts or
    // pictures take those at the new DPI too.
    virtual void ApplyDpi();

    // Notification or colour request from the parent; true when handled, with its result.
    virtual bool Reflect(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // Labels are drawn by their parent, so their text can run past their own rectangle.
    virtual void PaintOnParent(HDC) { }
    // Called when the window's text changed through SetText.
    virtual void TextChanged() { }

    // What a screen reader is told of a drawn control (ui/accessible.h); the system describes its
    // own kinds itself.
    virtual AccessibleFacts Accessible() const { return {}; }
    // High contrast went on or off, or the system colours changed: kinds that keep colours (the
    // system's controls, brushes) take them again. Every control is repainted after.
    virtual void ColoursChanged() { }

    void Raise(Event event, const EventArgs& args = {});

protected:
    // Records the window and tags it so containers and FindControl can map it back.
    void Attach(HWND window);

    HWND window_ = nullptr;

private:
    Form& form_;
    ControlSpec layout_;
};

// The control a child window belongs to, or nullptr.
Control* ControlFromWindow(HWND window);

// Asks the parent's reflection target; true when a control handled the message.
bool ReflectToChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

// Creates the control's window as a child of parent. Returns nullptr when creation failed.
std::unique_ptr<Control> CreateControl(Form& form, const ControlSpec& layout, HWND parent);

}  // namespace ui
