// Forms as tables: a window is described by one FormSpec (its controls, in creation order) and
// one handler table (control name, event, action). Nothing here needs <windows.h>, so window
// modules can keep their layout tables free of Win32 types.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class Form;

// 0x00BBGGRR, the layout of a Win32 COLORREF.
using Colour = std::uint32_t;
constexpr Colour Rgb(int r, int g, int b)
{
    return Colour(r) | (Colour(g) << 8) | (Colour(b) << 16);
}
constexpr Colour kBlack = Rgb(0, 0, 0);
constexpr Colour kWhite = Rgb(255, 255, 255);
constexpr Colour kMaroon = Rgb(128, 0, 0);

enum class Kind { FrameBox, ImageButton, Label, PictureBox, EditBox, PageContainer, TreeView, ReportList };

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};

// height is the character height in pixels; 0 means the system's default GUI font.
struct FontSpec {
    int height = 0;
    bool bold = false;
    bool underline = false;
    bool operator==(const FontSpec&) const = default;
};
inline constexpr const char* kStyledFace = "微软雅黑";

enum class Align { Left, Center, Right };

struct ButtonColours {
    Colour text = kBlack, background = kWhite;
    Colour hoverText = kBlack, hoverBackground = kWhite;
    Colour focusText = kBlack, focusBackground = kWhite;
};

struct Column {
    std::string title;
    int width = 0;
};

// One row of a layout table. Only the fields a kind uses matter for it; fields are ordered so
// that designated initialisers read like the layout tables.
struct ControlSpec {
    std::string name;
    Kind kind = Kind::FrameBox;
    std::string parent;  // empty: the window itself
    Rect rect;
    int page = -1;     // page of the parent page container; -1 when the parent is not one
    std::string text;  // caption, label text or initial edit text
    FontSpec font;
    Colour textColour = kBlack;
    Colour background = kWhite;
    ButtonColours colours;
    bool systemColours = false;
    int image = 0;  // picture resource id (types PX100, PX150, PX200); 0: none
    std::string toolTip;
    // What a screen reader calls the control where its text or tool tip does not say it (a picture
    // button, a field without a label of its own); empty: the text or tool tip.
    std::string accessibleName;
    bool captionInPicture = false;  // image button: its picture carries its caption (accessibleName)
    Align align = Align::Left;
    bool wordWrap = false;
    bool handCursor = false;
    bool visible = true;
    bool border = false;
    int outlineWidth = 0;  // frame box: solid outline drawn inside the rectangle; 0: none
    Colour outlineColour = kBlack;
    std::optional<Colour> fill;
    char passwordMask = 0;                // edit box: 0 for a plain field
    int pageCount = 0;                    // page container
    int imageWidth = 0, imageHeight = 0;  // tree: size of each image of its strip
    std::vector<Column> columns;          // report list
};

struct FormSpec {
    std::string name;
    int width = 0, height = 0;
    int icon = 0;              // icon resource; 0: no icon
    bool minimiseBox = false;  // whether the window can be minimised (to its taskbar button)
    Colour background = kMaroon;
    std::vector<ControlSpec> controls;
    // What a screen reader calls the window (its caption stays empty).
    std::string accessibleName;
    // The controls Tab visits, in reading order; Shift+Tab goes the other way. Controls not shown
    // (hidden, or on a page that is not current) are passed over.
    std::vector<std::string> tabOrder;
};

enum class Event {
    Created,           // the window, before it is first shown
    Clicked,           // image button
    MouseDown,         // left button pressed on a label, picture or frame box
    SelectionChanged,  // tree: the selected item changed, whatever the cause
    RowActivated,      // report list: double-click on a row, or Enter
    TextChanged,       // edit box
    GotFocus,          // edit box: the focus moved to it (a click, Tab, SetFocus); not when the form
                       // gives the focus back to it as the window is activated again
    CloseRequested,    // the window: Esc pressed, or a close request (WM_CLOSE: Alt+F4, the taskbar);
                       // without a handler the window is destroyed
    DpiChanged,        // the window: moved to a display of another DPI, its controls placed again
};

// What an event carries besides its form.
struct EventArgs {
    // SelectionChanged: the data the newly selected node was appended with; none when the tree
    // has no selection any more.
    std::optional<std::intptr_t> node;
};

using Action = std::function<void(Form&, const EventArgs&)>;

// One row of a handler table. The action takes the form, and the event's arguments where it
// wants them.
struct HandlerSpec {
    template <std::invocable<Form&, const EventArgs&> F>
    HandlerSpec(std::string control, Event event, F action)
        : control(std::move(control)), event(event), action(std::move(action))
    { }
    template <std::invocable<Form&> F>
    HandlerSpec(std::string control, Event event, F action)
        : control(std::move(control)), event(event),
          action([action = std::move(action)](Form& form, const EventArgs&) mutable { action(form); })
    { }

    std::string control;  // empty: the window itself
    Event event;
    Action action;
};

}  // namespace ui
