/*
 * Describes the main window as data and wires its events. MakeMainWindowForm builds one spec of
 * header, work area and footer, each control named by a main_controls constant and placed relative
 * to its parent; the work area holds a sixteen-page container. MainWindowForm builds that spec
 * once and keeps it for the process. MainWindowHandlers pairs control names with events: page
 * buttons switch the container's page, and the tutorial button also starts a catalog load. The
 * tree, list and search box go to handlers defined beside their own work, and five buttons share
 * one notice. LoadMainWindow hands both tables to ui::Form::Load.
 */
#include "app/main_window.h"

#include "app/about_window.h"
#include "app/login_window.h"
#include "app/catalog_load.h"
#include "app/keyword_search.h"
#include "app/tutorial_list.h"
#include "app/version_check.h"
#include "app/shell_services.h"
#include "app/site.h"
#include "app/skin.h"
#include "assets/resources.h"
#include "ui/theme.h"
#include "ui/trace.h"

namespace app {

using namespace main_controls;

namespace {

using ui::Kind;
using ui::kMaroon;
using ui::kWhite;

// A feature button of the header: a 60 x 60 picture, every colour maroon. The caption in its
// picture is its name.
ui::ControlSpec FeatureButton(std::string name, int x, int image)
{
    // Every feature button sits at y 30 in the header, 56 by 56. Callers space them 85 to 88
    // pixels apart from x 15 to 700, so the last ends at 756, inside the 776-wide header. The name
    // doubles as the accessible name.
    return {.name = name,
            .kind = Kind::ImageButton,
            .parent = kHeader,
            .rect = {x, 30, 56, 56},
            .colours = AllColours(kMaroon),
            .image = image,
            .accessibleName = name,
            .captionInPicture = true};
}

// A button of pages 1, 3, 4 and 5: the "Ps" mark, every colour white; named as in the table.
ui::ControlSpec PageButton(std::string name, int page)
{
    // All four page buttons share one rectangle and differ only in page, so the container shows at
    // most one of them at a time. Page 2 holds the tree, search box and list instead of a button.
    return {.name = name,
            .kind = Kind::ImageButton,
            .parent = kPages,
            .rect = {14, 14, 100, 100},
            .page = page,
            .colours = AllColours(kWhite),
            .image = IDR_PS_MARK,
            .accessibleName = name};
}

ui::ControlSpec FooterLabel(std::string name, ui::Rect rect, std::string text)
{
    // The rect is relative to the footer, so a label at y 6 sits at 486 in the window.
    return WhiteLabel(std::move(name), kFooter, rect, std::move(text), {12});
}

ui::FormSpec MakeMainWindowForm()
{
    // The header (96 high), work area (385 high) and footer start at y 0, 96 and 480. The work
    // area's bottom at 481 therefore lies one pixel under the footer's top.
    ui::FormSpec form{.name = kMainWindow,
                      .width = 776,
                      .height = 510,
                      .icon = IDI_APP,
                      .minimiseBox = true,
                      .background = kMaroon,
                      .accessibleName = "Jorvane"};
    auto& c = form.controls;
    // Header.
    c.push_back({.name = kHeader, .kind = Kind::FrameBox, .rect = {0, 0, 776, 96}, .background = kMaroon});
    c.push_back({.name = kLogo,
                 .kind = Kind::PictureBox,
                 .parent = kHeader,
                 .rect = {4, 4, 16, 16},
                 .image = IDR_LOGO,
                 .accessibleName = "Jorvane"});
    c.push_back(WhiteLabel(kTitle, kHeader, {27, 0, 128, 24}, "JorvaneBeta", {14, true}));
    c.push_back({.name = kSkinButton,
                 .kind = Kind::ImageButton,
                 .parent = kHeader,
                 .rect = {648, 0, 22, 22},
                 .colours = AllColours(kMaroon),
                 .image = IDR_SKIN,
                 .accessibleName = "皮肤"});
    // The three title buttons sit side by side at x 679, 711 and 741, each 25 high. The last ends
    // at 771, within the header's 776.
    c.push_back(TitleButton(kHelpButton, kHeader, {679, 0, 30, 25}, "?", "帮助", 14, kPink));
    c.push_back(TitleButton(kMinimiseButton, kHeader, {711, 0, 30, 25}, "—", "最小化", 9, kPink));
    c.push_back(TitleButton(kCloseButton, kHeader, {741, 0, 30, 25}, "×", "关闭程序", 16, kRed));
    c.push_back(FeatureButton(kHomeButton, 15, IDR_NAV_HOME));
    c.push_back(FeatureButton(kVideoButton, 103, IDR_NAV_VIDEO));
    c.push_back(FeatureButton(kDownloadButton, 190, IDR_NAV_DOWNLOAD));
    c.push_back(FeatureButton(kSketchButton, 275, IDR_NAV_SKETCH));
    c.push_back(FeatureButton(kGalleryButton, 360, IDR_NAV_GALLERY));
    c.push_back(FeatureButton(kShareButton, 445, IDR_NAV_SHARE));
    c.push_back(FeatureButton(kLiveButton, 530, IDR_NAV_LIVE));
    c.push_back(FeatureButton(kAskButton, 615, IDR_NAV_HELP));
    c.push_back(FeatureButton(kMoreButton, 700, IDR_NAV_MORE));
    // Created hidden; nothing in the program shows it.
    c.push_back({.name = kLoginButton,
                 .kind = Kind::ImageButton,
                 .rect = {593, 0, 48, 25},
                 .text = "登 陆",
                 .font = {14, false, true},
                 .colours = {kLightGrey, kMaroon, kWhite, kMaroon, kLightGrey, kMaroon},
                 .toolTip = "登陆软件",
                 .visible = false});
    // Work area.
    c.push_back({.name = kWorkArea,
                 .kind = Kind::FrameBox,
                 .rect = {0, 96, 776, 385},
                 .background = kWhite,
                 .outlineWidth = 2,
                 .outlineColour = kMaroon});
    // Sixteen pages, inset 2 pixels inside the work area's 2-pixel outline. The handlers select
    // only pages 0 to 5.
    c.push_back(
        {.name = kPages, .kind = Kind::PageContainer, .parent = kWorkArea, .rect = {2, 2, 771, 380}, .pageCount = 16});
    c.push_back(PageButton(kTutorialsButton, 1));
    // The tree runs from y 2 to 357, where the search frame begins. When shown, the status strip
    // (311 to 357) covers the tree's last 46 pixels. Every control on page 2 shows only while that
    // page is selected.
    c.push_back({.name = kCategoryTree,
                 .kind = Kind::TreeView,
                 .parent = kPages,
                 .rect = {1, 2, 220, 355},
                 .page = 2,
                 .textColour = ui::kBlack,
                 .background = kWhite,
                 .image = IDR_TREE_IMAGES,
                 .accessibleName = "教程目录",
                 .imageWidth = 16,
                 .imageHeight = 15});
    c.push_back({.name = kSearchFrame,
                 .kind = Kind::FrameBox,
                 .parent = kPages,
                 .rect = {1, 357, 220, 23},
                 .page = 2,
                 .background = kMaroon});
    // The box starts with grey placeholder text, which SearchGotFocus replaces with an empty text
    // once the box gets the focus.
    c.push_back({.name = kSearchBox,
                 .kind = Kind::EditBox,
                 .parent = kSearchFrame,
                 .rect = {1, 1, 218, 21},
                 .text = "请输入搜索关键字",
                 .textColour = ui::Rgb(192, 192, 192),
                 .background = kWhite,
                 .accessibleName = "搜索教程",
                 .align = ui::Align::Center});
    // The column widths add up to 533 of the list's 550 pixels. The list sits right of the tree
    // and spans the page's full 380-pixel height.
    c.push_back({.name = kTutorialList,
                 .kind = Kind::ReportList,
                 .parent = kPages,
                 .rect = {222, 2, 550, 380},
                 .page = 2,
                 .font = {12},
                 .textColour = ui::kBlack,
                 .background = kWhite,
                 .accessibleName = "教程列表",
                 .columns = {{"序号", 40}, {"教程名字", 333}, {"教程来源", 80}, {"独立代号", 80}}});
    // The tree's state: loading, or why the last load failed, with the retry button beside it.
    c.push_back({.name = kCatalogStatusStrip,
                 .kind = Kind::FrameBox,
                 .parent = kPages,
                 .rect = {1, 311, 220, 46},
                 .page = 2,
                 .background = kLightGrey,
                 .visible = false,
                 .outlineWidth = 1,
                 .outlineColour = kMaroon});
    // The line wraps within 160 by 42, leaving the strip's right side, from x 166, to the retry
    // button.
    c.push_back({.name = kCatalogStatus,
                 .kind = Kind::Label,
                 .parent = kCatalogStatusStrip,
                 .rect = {4, 2, 160, 42},
                 .font = {12},
                 .textColour = ui::kBlack,
                 .wordWrap = true});
    c.push_back({.name = kRetryButton,
                 .kind = Kind::ImageButton,
                 .parent = kCatalogStatusStrip,
                 .rect = {166, 11, 50, 24},
                 .text = "重试",
                 .font = {12},
                 .colours = {kWhite, kMaroon, kWhite, kPink, kWhite, kMaroon},
                 .toolTip = "重新加载教程目录"});
    // A label without text, with the list's x and width, laid from y -2 to 23 over the top of the
    // list.
    c.push_back(
        {.name = kListHeaderCover, .kind = Kind::Label, .parent = kPages, .rect = {222, -2, 550, 25}, .page = 2});
    c.push_back(PageButton(kResourcesButton, 3));
    c.push_back(PageButton(kWorksButton, 4));
    c.push_back(PageButton(kAskBoardButton, 5));
    // Footer.
    c.push_back(
        {.name = kFooter, .kind = Kind::FrameBox, .rect = {0, 480, 777, 32}, .background = kMaroon, .fill = kMaroon});
    c.push_back(FooterLabel(kOnlineLabel, {8, 6, 130, 20}, "当前在线人数：统计中..."));
    c.push_back(FooterLabel(kVersionCaption, {606, 6, 59, 20}, "当前版本："));
    c.push_back(FooterLabel(kVersionLabel, {667, 6, 29, 20}, "Beta"));
    // Made from a footer label, then underlined and given a hand cursor. Its handler listens for
    // MouseDown, not Clicked, and opens the about window.
    ui::ControlSpec check = FooterLabel(kCheckVersionLink, {700, 6, 74, 16}, "检测最新版本");
    check.font.underline = true;
    check.handCursor = true;
    c.push_back(check);
    // Reading order. Controls of pages not shown, and the hidden login button, are passed over.
    form.tabOrder = {
        // The title-bar row.
        kLoginButton, kSkinButton, kHelpButton, kMinimiseButton, kCloseButton,
        // The feature buttons.
        kHomeButton, kVideoButton, kDownloadButton, kSketchButton, kGalleryButton, kShareButton, kLiveButton,
        kAskButton, kMoreButton,
        // The page shown: its button, or the tutorial page's left column (tree, the load's state and its retry
        // button when shown, search box) and then its list.
        kTutorialsButton, kCategoryTree, kCatalogStatus, kRetryButton, kSearchBox, kTutorialList, kResourcesButton,
        kWorksButton, kAskBoardButton,
        // The footer's link.
        kCheckVersionLink};
    return form;
}

void SelectPage(ui::Form& form, int page)
{
    form.SelectPage(kPages, page);
}

// Shared by five buttons; each one shows the same notice and changes nothing else.
void ComingSoon(ui::Form&)
{
    ShowMessage(kComingSoonText, kComingSoonTitle, 0 /* MB_OK */);
}

// Joins kForumSite and a board path such as kBoardResources; the path brings its own leading
// slash.
void OpenBoard(const char* path)
{
    OpenUrl(std::string(kForumSite) + path);
}

void Created(ui::Form& form)
{
    // The version check runs first, before the themed look is enabled and page 1 is selected.
    RunVersionCheck(form);
    // Both steps run even when the version check has asked for the window's destruction.
    ui::EnableThemedLook(ui::ThemeScheme::Blue);
    ui::Trace("themed look");
    SelectPage(form, 1);
    ui::Trace("page 1");
}

}  // namespace

// Built on the first call and kept for the process, so every load uses the same spec.
const ui::FormSpec& MainWindowForm()
{
    static const ui::FormSpec form = MakeMainWindowForm();
    return form;
}

std::vector<ui::HandlerSpec> MainWindowHandlers()
{
    using ui::Event;
    // page(n) returns a handler that captures n by value, so page(0) on the home button selects
    // page 0. The tutorial button has its own lambda because it also starts a load.
    auto page = [](int n) { return [n](ui::Form& form) { SelectPage(form, n); }; };
    return {
        {"", Event::Created, &Created},
        {kHomeButton, Event::Clicked, page(0)},
        {kVideoButton, Event::Clicked, page(1)},
        {kTutorialsButton, Event::Clicked,
         [](ui::Form& form) {
             // The page is selected first and the catalog load starts after. The retry button
             // calls the same StartCatalogLoad on its own.
             SelectPage(form, 2);
             StartCatalogLoad(form);
         }},
        {kRetryButton, Event::Clicked, &StartCatalogLoad},
        {kDownloadButton, Event::Clicked, page(3)},
        {kGalleryButton, Event::Clicked, page(4)},
        {kAskButton, Event::Clicked, page(5)},
        {kResourcesButton, Event::Clicked, [](ui::Form&) { OpenBoard(kBoardResources); }},
        {kWorksButton, Event::Clicked, [](ui::Form&) { OpenBoard(kBoardWorks); }},
        {kAskBoardButton, Event::Clicked, [](ui::Form&) { OpenBoard(kBoardHelp); }},
        {kSketchButton, Event::Clicked, &ComingSoon},
        {kShareButton, Event::Clicked, &ComingSoon},
        {kLiveButton, Event::Clicked, &ComingSoon},
        {kMoreButton, Event::Clicked, &ComingSoon},
        {kSkinButton, Event::Clicked, &ComingSoon},
        {kHelpButton, Event::Clicked, [](ui::Form&) { OpenAboutWindow(); }},
        {kCheckVersionLink, Event::MouseDown, [](ui::Form&) { OpenAboutWindow(); }},
        {kLoginButton, Event::Clicked, [](ui::Form&) { OpenLoginWindow(); }},
        {kMinimiseButton, Event::Clicked, [](ui::Form& form) { ShowWindow(form.Window(), SW_MINIMIZE); }},
        {kCloseButton, Event::Clicked, [](ui::Form&) { EndProgram(0); }},
        {kCategoryTree, Event::SelectionChanged, &CategorySelectionChanged},
        {kTutorialList, Event::RowActivated, &TutorialRowActivated},
        {kSearchBox, Event::TextChanged, &SearchTextChanged},
        {kSearchBox, Event::GotFocus, &SearchGotFocus},
    };
}

// Both tables are handed to ui::Form::Load, which gives nullptr when the window is gone before
// being shown.
ui::Form* LoadMainWindow()
{
    return ui::Form::Load(MainWindowForm(), MainWindowHandlers());
}

}  // namespace app
