/*
 * Describes the login window as data and opens it modally. MakeLoginWindowForm lays every control
 * on one maroon background frame, using local helpers for the two fields, the two links and the
 * two wide buttons, and LoginWindowForm builds that spec once. Only the close and quit buttons
 * have handlers, and both ask for the form's destruction. OpenLoginWindow passes the spec and
 * handlers to ui::Form::OpenModal and returns when the window has been closed.
 */
#include "app/login_window.h"

#include "app/skin.h"
#include "assets/resources.h"
#include "ui/form.h"

namespace app {

using namespace login_controls;

namespace {

// Named as the label beside it says.
ui::ControlSpec Field(std::string name, ui::Rect rect, char mask, std::string label)
{
    // The account field passes 0 as its mask and the password field passes '*'. The label text
    // given here becomes the field's accessible name, so a screen reader names the field after the
    // label beside it.
    return {.name = std::move(name),
            .kind = ui::Kind::EditBox,
            .parent = kBackground,
            .rect = rect,
            .font = {16},
            .textColour = ui::kBlack,
            .background = ui::kWhite,
            .accessibleName = std::move(label),
            .passwordMask = mask};
}

ui::ControlSpec Link(std::string name, ui::Rect rect, std::string text)
{
    // A link is a white label on the background with a hand cursor added. No handler is registered
    // for either link, so pressing one does nothing.
    ui::ControlSpec link = WhiteLabel(std::move(name), kBackground, rect, std::move(text), {14, false, true});
    link.handCursor = true;
    return link;
}

// Both wide buttons share y 149 and a size of 118 by 29. At x 34 and 199 they end at 152 and 317,
// inside the 344-wide window.
ui::ControlSpec WideButton(std::string name, int x, std::string caption)
{
    constexpr ui::Colour kOrangeRed = ui::Rgb(255, 64, 0);
    return {.name = std::move(name),
            .kind = ui::Kind::ImageButton,
            .parent = kBackground,
            .rect = {x, 149, 118, 29},
            .text = std::move(caption),
            .font = {12},
            .colours = {ui::kBlack, ui::kWhite, kOrangeRed, ui::kWhite, ui::kBlack, ui::kWhite}};
}

ui::FormSpec MakeLoginWindowForm()
{
    using ui::Kind;
    // The window is 344 by 192, while the background frame pushed next is 256 high from y -8.
    ui::FormSpec form{.name = kLoginWindow, .width = 344, .height = 192, .accessibleName = "登陆Jorvane"};
    auto& c = form.controls;
    // Overhangs the window; only the part inside it shows.
    c.push_back({.name = kBackground, .kind = Kind::FrameBox, .rect = {0, -8, 344, 256}, .background = ui::kMaroon});
    c.push_back({.name = kLogo,
                 .kind = Kind::PictureBox,
                 .parent = kBackground,
                 .rect = {5, 13, 16, 16},
                 .image = IDR_LOGO,
                 .accessibleName = "Jorvane"});
    c.push_back(WhiteLabel(kTitle, kBackground, {28, 9, 116, 24}, "登陆Jorvane", {14, true}));
    c.push_back(TitleButton(kCloseButton, kBackground, {310, 8, 30, 25}, "×", "关闭程序", 16, kRed));
    c.push_back(WhiteLabel(kAccountLabel, kBackground, {26, 56, 40, 24}, "账 号 ：", {14}));
    c.push_back({.name = kAccountIcon,
                 .kind = Kind::PictureBox,
                 .parent = kBackground,
                 .rect = {61, 61, 22, 20},
                 .image = IDR_ACCOUNT});
    c.push_back(Field(kAccountField, {88, 56, 160, 24}, 0, "账号"));
    c.push_back(Link(kForgotLink, {256, 56, 72, 24}, "忘记密码?"));
    c.push_back(WhiteLabel(kPasswordLabel, kBackground, {26, 103, 40, 24}, "密 码 ：", {14}));
    c.push_back({.name = kPasswordIcon,
                 .kind = Kind::PictureBox,
                 .parent = kBackground,
                 .rect = {62, 106, 20, 20},
                 .image = IDR_PASSWORD});
    c.push_back(Field(kPasswordField, {88, 103, 160, 24}, '*', "密码"));
    c.push_back(Link(kApplyLink, {258, 104, 72, 24}, "申请账号"));
    c.push_back(WideButton(kLoginButton, 34, "登 陆"));
    c.push_back(WideButton(kQuitButton, 199, "退 出"));
    // Reading order; the two links do nothing when pressed, so they are no stops.
    form.tabOrder = {kCloseButton, kAccountField, kPasswordField, kLoginButton, kQuitButton};
    return form;
}

void Close(ui::Form& form)
{
    // Requesting destruction ends the modal window, which lets OpenLoginWindow return.
    form.RequestDestroy();
}

}  // namespace

const ui::FormSpec& LoginWindowForm()
{
    // Built on the first call and reused by every later open of the window.
    static const ui::FormSpec form = MakeLoginWindowForm();
    return form;
}

std::vector<ui::HandlerSpec> LoginWindowHandlers()
{
    // Only close and quit are wired, both to Close. The login button gets no handler, so pressing
    // it changes nothing.
    return {
        {kCloseButton, ui::Event::Clicked, &Close},
        {kQuitButton, ui::Event::Clicked, &Close},
    };
}

void OpenLoginWindow()
{
    // Blocks until the window is gone; the window has no owner.
    ui::Form::OpenModal(LoginWindowForm(), LoginWindowHandlers());
}

}  // namespace app
