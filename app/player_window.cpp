#include "app/player_window.h"

#include <windows.h>

#include "app/main_window.h"
#include "app/player_slot.h"
#include "app/shell_services.h"
#include "app/site.h"
#include "app/skin.h"
#include "app/web_player_link.h"
#include "ui/dpi.h"
#include "ui/form.h"

namespace app {

using namespace player_controls;

namespace {

ui::FormSpec MakePlayerWindowForm()
{
    using ui::Kind;
    ui::FormSpec form{.name = kPlayerWindow, .width = 1000, .height = 626};
    auto& c = form.controls;
    c.push_back(
        {.name = kUpperLinkCover, .kind = Kind::FrameBox, .rect = {780, 555, 220, 32}, .background = ui::kMaroon});
    c.push_back({.name = kAddressLabel,
                 .kind = Kind::Label,
                 .rect = {8, 592, 784, 25},
                 .textColour = ui::kBlack,
                 .visible = false});
    c.push_back(
        {.name = kLowerLinkCover, .kind = Kind::FrameBox, .rect = {800, 594, 200, 32}, .background = ui::kMaroon});
    c.push_back({.name = kAdCover, .kind = Kind::FrameBox, .rect = {0, 0, 1000, 548}, .background = ui::kMaroon});
    c.push_back({.name = kStartButton,
                 .kind = Kind::ImageButton,
                 .parent = kAdCover,
                 .rect = {249, 175, 500, 300},
                 .text = "点击我马上开始学习吧",
                 .font = {16, true},
                 .systemColours = true,
                 .handCursor = true});
    c.push_back(WhiteLabel(kTitle, kAdCover, {5, 0, 70, 24}, "正在播放：", {14}));
    c.push_back(TitleButton(kCloseButton, kAdCover, {965, 0, 30, 25}, "×", "关闭窗口", 16, kRed));
    // Where there is no Flash control: a note and a way on, centred together on the large box.
    c.push_back({.name = kNoControlNote,
                 .kind = Kind::Label,
                 .parent = kAdCover,
                 .rect = {150, 234, 700, 28},
                 .font = {16},
                 .textColour = ui::kWhite,
                 .align = ui::Align::Center,
                 .visible = false});
    c.push_back({.name = kBrowserButton,
                 .kind = Kind::ImageButton,
                 .parent = kAdCover,
                 .rect = {430, 278, 140, 36},
                 .text = "在浏览器中播放",
                 .font = {14},
                 .colours = {kLightGrey, ui::kMaroon, ui::kWhite, kRed, kLightGrey, ui::kMaroon},
                 .handCursor = true,
                 .visible = false});
    return form;
}

// The control's host window: 0,26, 1000 x 600 in the pixels of the form's table, placed at the
// window's DPI like the form's own controls.
ui::Rect ControlPlace(const ui::Form& window)
{
    return ui::ScaleRect({0, 26, 1000, 600}, window.Dpi());
}

// The control's host window goes under the form's controls, which keep the mouse over it.
void CreateControl(ui::Form& window)
{
    ui::Rect place = ControlPlace(window);
    PlayerCreate(window.Window(), place.x, place.y, place.width, place.height, 0);
    PlayerBackgroundColor(4342338);  // 0x424242
}

void PlaceControl(ui::Form& window)
{
    ui::Rect place = ControlPlace(window);
    PlayerMove(place.x, place.y, place.width, place.height);
}

// Without a Flash control nothing would play, which would look like success: say why, and offer
// the tutorial in the browser instead.
void ShowNoControl(ui::Form& window, const std::string& address)
{
    window.SetText(kNoControlNote, address.empty() ? kNoAddressText : kNoControlText);
    if (HWND note = window.Find(kNoControlNote))
        ShowWindow(note, SW_SHOW);
    if (HWND button = address.empty() ? nullptr : window.Find(kBrowserButton))
        ShowWindow(button, SW_SHOW);
}

void StartPlayback(ui::Form& window)
{
    const std::string address = window.Text(kAddressLabel);
    PlayerMovie(address);
    if (HWND button = window.Find(kStartButton))
        ShowWindow(button, SW_HIDE);
    if (!PlayerHasControl())
        ShowNoControl(window, address);
}

// The window stays open: the user may come back to it, or close it to return.
void PlayInBrowser(ui::Form& window)
{
    OpenUrl(WebPlayerLink(kWebPlayer, window.Text(kAddressLabel)));
}

// Closing returns to MainWindow, as it was when it was hidden. Esc and every other close request
// (Alt+F4, the taskbar) close the same way: leaving MainWindow hidden would leave the program
// running with no window to reach it by.
void CloseAndReturn(ui::Form& window)
{
    window.RequestDestroy();
    if (ui::Form* mainWindow = ui::FindOpenForm(kMainWindow))
        ShowWindow(mainWindow->Window(), SW_SHOW);
}

}  // namespace

const ui::FormSpec& PlayerWindowForm()
{
    static const ui::FormSpec form = MakePlayerWindowForm();
    return form;
}

std::vector<ui::HandlerSpec> PlayerWindowHandlers()
{
    return {
        {"", ui::Event::Created, &CreateControl},           {"", ui::Event::DpiChanged, &PlaceControl},
        {kStartButton, ui::Event::Clicked, &StartPlayback}, {kCloseButton, ui::Event::Clicked, &CloseAndReturn},
        {"", ui::Event::CloseRequested, &CloseAndReturn},   {kBrowserButton, ui::Event::Clicked, &PlayInBrowser},
    };
}

ui::Form* OpenPlayerWindow()
{
    return ui::Form::Load(PlayerWindowForm(), PlayerWindowHandlers());
}

}  // namespace app
