/*
 * Builds the About window's layout once and opens it modally with a single handler.
 * MakeAboutWindowForm puts a maroon frame over the whole 380×250 window, then stacks white labels
 * and a close button on it. AboutWindowForm hands out that one cached spec to every caller.
 * AboutWindowHandlers ties the close button's click to RequestDestroy on the form.
 */
#include "app/about_window.h"

#include "app/skin.h"
#include "ui/form.h"

namespace app {

using namespace about_controls;

namespace {

// One paragraph, indented by two ideographic spaces, cut into lines with an empty line between.
constexpr const char* kIntroductionText = "　　Jorvane是Jorvane论坛联合合作团队精心打造的一款\r\n\r\n"
                                          "多功能Photoshop网络资源程序。它从网络上收集了大量热门、\r\n\r\n"
                                          "经典的Photoshop有声教程，所有视频教程均可在线观看，无需\r\n\r\n"
                                          "下载，让您随时随地轻松学习Photoshop。";

constexpr const char* kForumName = "Jorvane论坛";

ui::FormSpec MakeAboutWindowForm()
{
    using ui::Kind;
    ui::FormSpec form{.name = kAboutWindow, .width = 380, .height = 250, .accessibleName = "关于我们"};
    auto& c = form.controls;
    c.push_back({.name = kBackground, .kind = Kind::FrameBox, .rect = {0, 0, 380, 250}, .background = ui::kMaroon});
    c.push_back(WhiteLabel(kTitle, kBackground, {8, 3, 60, 24}, "关于我们", {14}));
    c.push_back(TitleButton(kCloseButton, kBackground, {345, 0, 30, 25}, "×", "关闭程序", 16, kRed));
    // Word wrap lets the 350-wide label fold any line too long for it, while the text's doubled
    // CRLF pairs keep an empty line between its own lines.
    ui::ControlSpec introduction = WhiteLabel(kIntroduction, kBackground, {10, 40, 350, 120}, kIntroductionText, {});
    introduction.wordWrap = true;
    c.push_back(introduction);
    c.push_back(WhiteLabel(kVersionLine, kBackground, {10, 170, 350, 24}, "Jorvane版本：Bate（目前已是最新版本）", {}));
    c.push_back(WhiteLabel(kRightsLine, kBackground, {10, 194, 350, 24}, "版权所有：Jorvane论坛，保留所有权利", {}));
    // The three lines sit 24 pixels apart from 170 down, so this last one ends at 218 + 24 = 242,
    // inside the form's 250 height.
    c.push_back(WhiteLabel(kThanksLine, kBackground, {10, 218, 350, 24},
                           std::string("特别鸣谢：") + kForumName + "（国内领先免费自学才成论坛）", {}));
    form.tabOrder = {kCloseButton};
    return form;
}

}  // namespace

const ui::FormSpec& AboutWindowForm()
{
    // Built on the first call only; C++ initializes a function-local static once even when threads
    // race, and later calls return the same spec.
    static const ui::FormSpec form = MakeAboutWindowForm();
    return form;
}

std::vector<ui::HandlerSpec> AboutWindowHandlers()
{
    return {{kCloseButton, ui::Event::Clicked, [](ui::Form& form) { form.RequestDestroy(); }}};
}

void OpenAboutWindow()
{
    ui::Form::OpenModal(AboutWindowForm(), AboutWindowHandlers());
}

}  // namespace app
