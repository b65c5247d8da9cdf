// FlashPlayer over its own mapping of the stored flash.dll, against the fake Flash control.
#include "player/flash_player.h"
#include "tests/player/flash_host/flash_test_support.h"
#include "tests/support/message_pump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace jv::flash::test {
namespace {

// Each test gets a fresh FlashPlayer, which maps its own copy of the stored flash.dll, inside a
// ParentWindow. The fake control's options and live-object count are process-wide, so SetUp and
// TearDown reset and check them around every test.
class FlashPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Options persist through the FakeFlash singleton. Without this reset, a test that turned
        // on kFailCalls would make the next test's calls fail too.
        FakeFlash::Get().SetOptions(0);
        ASSERT_NE(parent.Handle(), nullptr);
        player = std::make_unique<FlashPlayer>();
        // A zero base means the stored image could not be mapped. Every later wrapper would then
        // just return empty values, so the test stops here.
        ASSERT_NE(player->ModuleBaseAddress(), 0u);
    }
    void TearDown() override
    {
        // The player is destroyed before the parent window, so it closes its own host window
        // rather than finding it already destroyed along with its parent.
        player.reset();
        parent.Destroy();
        // Pumping lets messages queued by the destruction run before the live-object count is
        // read.
        testsupport::Pump(0);
        // This reaches zero only if every control a test created has been fully released,
        // including any replaced by a second Create.
        EXPECT_EQ(FakeFlash::Get().LiveObjects(), 0) << "a control outlived the player";
    }

    // The player window's own sequence.
    HWND CreateAsThePlayerWindowDoes() { return player->Create(parent.Handle(), 0, 26, 1000, 600, 0); }

    ParentWindow parent;
    std::unique_ptr<FlashPlayer> player;
};

TEST_F(FlashPlayerTest, ThePlayerWindowSequenceReachesTheControl)
{
    HWND host = CreateAsThePlayerWindowDoes();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(player->WindowHandle(), host);
    EXPECT_EQ(GetParent(host), parent.Handle());
    ASSERT_NE(player->AutomationObject(), nullptr);

    // BackgroundColor(value) sets the value and gives back what the control then holds: 4342338,
    // which is the 0x424242 read directly below.
    EXPECT_EQ(player->BackgroundColor(4342338), 4342338);
    VARIANT color;
    ASSERT_HRESULT_SUCCEEDED(GetProperty(player->AutomationObject(), L"BackgroundColor", &color));
    // Reading the property straight off the automation object shows the write reached the control
    // itself.
    EXPECT_EQ(V_I4(&color), 0x424242);

    const std::string address = "http://127.0.0.1/kest/第3课.swf";
    // The address holds non-ASCII text, so this round trip checks the text conversion both into
    // and out of the control.
    EXPECT_EQ(player->Movie(address), address);
    EXPECT_EQ(player->Movie(), address);
}

// What a wrapper gave, with its type: "int 12", "bool true", "real 4.25", "text 值", "object",
// "no object", or "" for a wrapper without a result.
std::string Shown(int value)
{
    // Each Shown overload prefixes the type. A wrapper that gives the right digits in the wrong
    // type, such as 12 as text instead of int, fails the comparison.
    return "int " + std::to_string(value);
}
std::string Shown(bool value)
{
    return value ? "bool true" : "bool false";
}
std::string Shown(double value)
{
    char number[32];
    // %g prints 4.25 as "4.25", -2.5 as "-2.5" and 0.0 as "0", which matches the "real 0" that
    // EmptyLike produces.
    std::snprintf(number, sizeof number, "%g", value);
    return "real " + std::string(number);
}
std::string Shown(const std::string& value)
{
    return "text " + value;
}
std::string Shown(const ComPtr<IDispatch>& value)
{
    return value ? "object" : "no object";
}

// The empty result of the same type: what a failed call gives.
std::string EmptyLike(const std::string& shown)
{
    // The type is the text before the first space. With no space, find gives npos and the whole
    // string is taken, so "object" has type "object".
    const std::string type = shown.substr(0, shown.find(' '));
    if (type == "int")
        return "int 0";
    if (type == "bool")
        return "bool false";
    if (type == "real")
        return "real 0";
    if (type == "text")
        return "text ";
    // Both "object" and "no object" map to "no object". The "" of a wrapper without a result has
    // type "" and stays "".
    return shown.empty() ? "" : "no object";
}

ComPtr<IDispatch> ControlDispatch(FlashPlayer& player)
{
    ComPtr<IDispatch> dispatch;
    // The new IDispatch reference is held by the returned ComPtr and lasts only as long as that
    // pointer lives.
    player.AutomationObject()->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(dispatch.Receive()));
    return dispatch;
}

// What the control answers to the row's reads and method calls instead of its own answer.
struct Answer {
    // VT_EMPTY is the default, used by every row without an answer. number serves I4, R8 and BOOL;
    // text serves BSTR.
    VARTYPE type = VT_EMPTY;
    double number = 0;
    const wchar_t* text = L"";
};

// Builds the row's answer so each wrapper's conversion meets a value the control would not give by
// itself, such as R8 12.9 for CurrentFrame.
void GiveAnswer(fake::IFakeFlash* fake, const Answer& answer, FlashPlayer& player)
{
    VARIANT value;
    VariantInit(&value);
    V_VT(&value) = answer.type;
    switch (answer.type) {
    case VT_I4:
        V_I4(&value) = static_cast<LONG>(answer.number);
        break;
    case VT_R8:
        V_R8(&value) = answer.number;
        break;
    case VT_BOOL:
        // Any non-zero number counts as true, so {VT_BOOL, 1} gives VARIANT_TRUE.
        V_BOOL(&value) = answer.number != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    case VT_BSTR:
        V_BSTR(&value) = SysAllocString(answer.text);
        break;
    case VT_DISPATCH:
        V_DISPATCH(&value) = ControlDispatch(player).Get();
        V_DISPATCH(&value)->AddRef();  // released with the value below; the control holds its own
        break;
    // Any other type, VT_EMPTY included, is passed as an empty VARIANT.
    default:
        break;
    }
    fake->SetAnswer(&value);
    // Clearing right after SetAnswer frees the BSTR allocated here and drops the extra dispatch
    // reference, so this function leaves nothing behind per row.
    VariantClear(&value);
}

std::vector<std::wstring> RecordedCalls(fake::IFakeFlash* fake)
{
    std::vector<std::wstring> lines;
    // The records are read in index order, giving the exact sequence of calls the control
    // received.
    for (ULONG i = 0; i < fake->CallCount(); ++i) {
        BSTR line = fake->CallRecord(i);
        // Each record is a BSTR that the caller frees. A null record becomes an empty line, so the
        // number of lines still matches the count.
        lines.emplace_back(line != nullptr ? line : L"");
        SysFreeString(line);
    }
    return lines;
}

struct WrapperCase {
    // wrapper names the row in failure traces. call runs the wrapper and gives its Shown text, or
    // "" for a wrapper without a result.
    const char* wrapper;
    std::function<std::string(FlashPlayer&)> call;
    // The records expected from the control, in order. A setter with a value records a put, then a
    // get|method with the same argument.
    std::vector<std::wstring> calls;  // as the control records them
    std::string result;               // Shown
    // Rows without an answer leave it at VT_EMPTY and compare the control's own result.
    Answer answer = {};
};

// Every member wrapper, in the order they are declared, then reads without a value.
const std::vector<WrapperCase>& WrapperCases()
{
    using P = FlashPlayer;
    // Built once per process. Real answers are cut toward zero: CurrentFrame answers 12.9 and
    // expects int 12, and PercentLoaded answers -3.7 and expects -3. FlashVersion answers the text
    // 10 and expects int 10. FlashVars2 is recorded under the name FlashVars.
    static const std::vector<WrapperCase> cases = {
        {"Movie",
         [](P& p) { return Shown(p.Movie("http://h/第1课.swf")); },
         {L"Movie put(BSTR http://h/第1课.swf)", L"Movie get()"},
         "text http://h/第1课.swf"},
        {"SetZoomRect",
         [](P& p) { return p.SetZoomRect(1, 2, 3, 4), std::string(); },
         {L"SetZoomRect method(I4 1, I4 2, I4 3, I4 4)"},
         ""},
        {"Zoom", [](P& p) { return p.Zoom(50), std::string(); }, {L"Zoom method(I4 50)"}, ""},
        {"Pan", [](P& p) { return p.Pan(5, 6, 1), std::string(); }, {L"Pan method(I4 5, I4 6, I4 1)"}, ""},
        {"Play", [](P& p) { return p.Play(), std::string(); }, {L"Play method()"}, ""},
        {"Stop", [](P& p) { return p.Stop(), std::string(); }, {L"Stop method()"}, ""},
        {"Back", [](P& p) { return p.Back(), std::string(); }, {L"Back method()"}, ""},
        {"Forward", [](P& p) { return p.Forward(), std::string(); }, {L"Forward method()"}, ""},
        {"Rewind", [](P& p) { return p.Rewind(), std::string(); }, {L"Rewind method()"}, ""},
        {"StopPlay", [](P& p) { return p.StopPlay(), std::string(); }, {L"StopPlay method()"}, ""},
        {"GotoFrame", [](P& p) { return p.GotoFrame(12), std::string(); }, {L"GotoFrame method(I4 12)"}, ""},
        {"CurrentFrame",
         [](P& p) { return Shown(p.CurrentFrame()); },
         {L"CurrentFrame get()"},
         "int 12",
         {VT_R8, 12.9}},
        {"IsPlaying", [](P& p) { return Shown(p.IsPlaying()); }, {L"IsPlaying method()"}, "bool true", {VT_I4, 2}},
        {"PercentLoaded",
         [](P& p) { return Shown(p.PercentLoaded()); },
         {L"PercentLoaded method()"},
         "int -3",
         {VT_R8, -3.7}},
        {"FrameLoaded",
         [](P& p) { return Shown(p.FrameLoaded(9)); },
         {L"FrameLoaded method()"},
         "bool true",
         {VT_BOOL, 1}},
        {"FlashVersion",
         [](P& p) { return Shown(p.FlashVersion()); },
         {L"FlashVersion method()"},
         "int 10",
         {VT_BSTR, 0, L"10"}},
        {"LoadMovie",
         [](P& p) { return p.LoadMovie(2, "http://h/第2课.swf"), std::string(); },
         {L"LoadMovie method(I4 2, BSTR http://h/第2课.swf)"},
         ""},
        {"SetVariable",
         [](P& p) { return p.SetVariable("名字", "值"), std::string(); },
         {L"SetVariable method(BSTR 名字, BSTR 值)"},
         ""},
        {"GetVariable",
         [](P& p) { return Shown(p.GetVariable("名字")); },
         {L"GetVariable method(BSTR 名字)"},
         "text 答案",
         {VT_BSTR, 0, L"答案"}},
        {"TGotoFrame",
         [](P& p) { return p.TGotoFrame("/片", 3), std::string(); },
         {L"TGotoFrame method(BSTR /片, I4 3)"},
         ""},
        {"TGotoLabel",
         [](P& p) { return p.TGotoLabel("/片", "开始"), std::string(); },
         {L"TGotoLabel method(BSTR /片, BSTR 开始)"},
         ""},
        {"TCurrentFrame",
         [](P& p) { return Shown(p.TCurrentFrame("/片")); },
         {L"TCurrentFrame method(BSTR /片)"},
         "int 4",
         {VT_R8, 4.6}},
        {"TCurrentFrameText",
         [](P& p) { return Shown(p.TCurrentFrameText("/片")); },
         {L"TCurrentFrame method(BSTR /片)"},
         "text 17",
         {VT_I4, 17}},
        {"TPlay", [](P& p) { return p.TPlay("/片"), std::string(); }, {L"TPlay method(BSTR /片)"}, ""},
        {"TStopPlay", [](P& p) { return p.TStopPlay("/片"), std::string(); }, {L"TStopPlay method(BSTR /片)"}, ""},
        {"TSetProperty",
         [](P& p) { return p.TSetProperty("/片", 7, "值"), std::string(); },
         {L"TSetProperty method(BSTR /片, I4 7, BSTR 值)"},
         ""},
        {"TGetProperty",
         [](P& p) { return Shown(p.TGetProperty("/片", 2)); },
         {L"TGetProperty method(BSTR /片, I4 2)"},
         "text 5",
         {VT_I4, 5}},
        {"TCallFrame",
         [](P& p) { return p.TCallFrame("/片", 8), std::string(); },
         {L"TCallFrame method(BSTR /片, I4 8)"},
         ""},
        {"TCallLabel",
         [](P& p) { return p.TCallLabel("/片", "结束"), std::string(); },
         {L"TCallLabel method(BSTR /片, BSTR 结束)"},
         ""},
        {"TSetPropertyNum",
         [](P& p) { return p.TSetPropertyNum("/片", 9, 1.5), std::string(); },
         {L"TSetPropertyNum method(BSTR /片, I4 9, R8 1.5)"},
         ""},
        {"TGetPropertyNum",
         [](P& p) { return Shown(p.TGetPropertyNum("/片", 3)); },
         {L"TGetPropertyNum method(BSTR /片, I4 3)"},
         "real 4.25",
         {VT_R8, 4.25}},
        {"TGetPropertyAsNumber",
         [](P& p) { return Shown(p.TGetPropertyAsNumber("/片", 4)); },
         {L"TGetPropertyAsNumber method(BSTR /片, I4 4)"},
         "real -2.5",
         {VT_BSTR, 0, L"-2.5"}},
        {"GetInlineData",
         [](P& p) { return Shown(p.GetInlineData()); },
         {L"GetInlineData method()"},
         "object",
         {VT_DISPATCH}},
        {"EnforceLocalSecurity",
         [](P& p) { return p.EnforceLocalSecurity(), std::string(); },
         {L"EnforceLocalSecurity method()"},
         ""},
        {"CallFunction",
         [](P& p) { return Shown(p.CallFunction("<invoke name=\"f\"/>")); },
         {L"CallFunction method(BSTR <invoke name=\"f\"/>)"},
         "text <string>好</string>",
         {VT_BSTR, 0, L"<string>好</string>"}},
        {"SetReturnValue",
         [](P& p) { return p.SetReturnValue("<true/>"), std::string(); },
         {L"SetReturnValue method(BSTR <true/>)"},
         ""},
        {"SetInlineData",
         [](P& p) { return p.SetInlineData(ControlDispatch(p).Get()), std::string(); },
         {L"SetInlineData method(DISPATCH object)"},
         ""},
        {"ProfilePort",
         [](P& p) { return Shown(p.ProfilePort(8080)); },
         {L"ProfilePort put(I4 8080)", L"ProfilePort get|method(I4 8080)"},
         "int 8080"},
        {"AllowFullScreen",
         [](P& p) { return Shown(p.AllowFullScreen("true")); },
         {L"AllowFullScreen put(BSTR true)", L"AllowFullScreen get|method(BSTR true)"},
         "text true"},
        {"AllowNetworking",
         [](P& p) { return Shown(p.AllowNetworking("all")); },
         {L"AllowNetworking put(BSTR all)", L"AllowNetworking get|method(BSTR all)"},
         "text all"},
        {"ProfileAddress",
         [](P& p) { return Shown(p.ProfileAddress("127.0.0.1")); },
         {L"ProfileAddress put(BSTR 127.0.0.1)", L"ProfileAddress get|method(BSTR 127.0.0.1)"},
         "text 127.0.0.1"},
        {"Profile",
         [](P& p) { return Shown(p.Profile(true)); },
         {L"Profile put(BOOL true)", L"Profile get|method(BOOL true)"},
         "bool true"},
        {"SeamlessTabbing",
         [](P& p) { return Shown(p.SeamlessTabbing(false)); },
         {L"SeamlessTabbing put(BOOL false)", L"SeamlessTabbing get|method(BOOL false)"},
         "bool false"},
        {"MovieData",
         [](P& p) { return Shown(p.MovieData("数据")); },
         {L"MovieData put(BSTR 数据)", L"MovieData get|method(BSTR 数据)"},
         "text 数据"},
        {"AllowScriptAccess",
         [](P& p) { return Shown(p.AllowScriptAccess("always")); },
         {L"AllowScriptAccess put(BSTR always)", L"AllowScriptAccess get|method(BSTR always)"},
         "text always"},
        {"FlashVars",
         [](P& p) { return Shown(p.FlashVars("a=1&b=2")); },
         {L"FlashVars put(BSTR a=1&b=2)", L"FlashVars get|method(BSTR a=1&b=2)"},
         "text a=1&b=2"},
        {"FlashVars2",
         [](P& p) { return Shown(p.FlashVars2("c=3")); },
         {L"FlashVars put(BSTR c=3)", L"FlashVars get|method(BSTR c=3)"},
         "text c=3"},
        {"Quality2",
         [](P& p) { return Shown(p.Quality2("high")); },
         {L"Quality2 put(BSTR high)", L"Quality2 get|method(BSTR high)"},
         "text high"},
        {"BGColor",
         [](P& p) { return Shown(p.BGColor("#424242")); },
         {L"BGColor put(BSTR #424242)", L"BGColor get|method(BSTR #424242)"},
         "text #424242"},
        {"EmbedMovie",
         [](P& p) { return Shown(p.EmbedMovie(true)); },
         {L"EmbedMovie put(BOOL true)", L"EmbedMovie get|method(BOOL true)"},
         "bool true"},
        {"DeviceFont",
         [](P& p) { return Shown(p.DeviceFont(true)); },
         {L"DeviceFont put(BOOL true)", L"DeviceFont get|method(BOOL true)"},
         "bool true"},
        {"Scale",
         [](P& p) { return Shown(p.Scale("showall")); },
         {L"Scale put(BSTR showall)", L"Scale get|method(BSTR showall)"},
         "text showall"},
        {"Base",
         [](P& p) { return Shown(p.Base("http://h/")); },
         {L"Base put(BSTR http://h/)", L"Base get|method(BSTR http://h/)"},
         "text http://h/"},
        {"Menu",
         [](P& p) { return Shown(p.Menu(false)); },
         {L"Menu put(BOOL false)", L"Menu get|method(BOOL false)"},
         "bool false"},
        {"SAlign",
         [](P& p) { return Shown(p.SAlign("LT")); },
         {L"SAlign put(BSTR LT)", L"SAlign get|method(BSTR LT)"},
         "text LT"},
        {"WMode",
         [](P& p) { return Shown(p.WMode("transparent")); },
         {L"WMode put(BSTR transparent)", L"WMode get|method(BSTR transparent)"},
         "text transparent"},
        {"FrameNum",
         [](P& p) { return Shown(p.FrameNum(5)); },
         {L"FrameNum put(I4 5)", L"FrameNum get|method(I4 5)"},
         "int 5"},
        {"Loop",
         [](P& p) { return Shown(p.Loop(true)); },
         {L"Loop put(BOOL true)", L"Loop get|method(BOOL true)"},
         "bool true"},
        {"BackgroundColor",
         [](P& p) { return Shown(p.BackgroundColor(4342338)); },
         {L"BackgroundColor put(I4 4342338)", L"BackgroundColor get|method(I4 4342338)"},
         "int 4342338"},
        {"AlignMode",
         [](P& p) { return Shown(p.AlignMode(3)); },
         {L"AlignMode put(I4 3)", L"AlignMode get|method(I4 3)"},
         "int 3"},
        {"ScaleMode",
         [](P& p) { return Shown(p.ScaleMode(2)); },
         {L"ScaleMode put(I4 2)", L"ScaleMode get|method(I4 2)"},
         "int 2"},
        {"Quality",
         [](P& p) { return Shown(p.Quality(1)); },
         {L"Quality put(I4 1)", L"Quality get|method(I4 1)"},
         "int 1"},
        {"Playing",
         [](P& p) { return Shown(p.Playing(true)); },
         {L"Playing put(BOOL true)", L"Playing get|method(BOOL true)"},
         "bool true"},
        {"TotalFrames", [](P& p) { return Shown(p.TotalFrames()); }, {L"TotalFrames get()"}, "int 120", {VT_R8, 120.5}},
        {"ReadyState", [](P& p) { return Shown(p.ReadyState()); }, {L"ReadyState get()"}, "int 4", {VT_I4, 4}},
        // Without a value a read passes its type's empty value; only Movie reads with none.
        {"Movie()", [](P& p) { return Shown(p.Movie()); }, {L"Movie get()"}, "text 地址", {VT_BSTR, 0, L"地址"}},
        {"Quality()", [](P& p) { return Shown(p.Quality()); }, {L"Quality get|method(I4 0)"}, "int -2", {VT_R8, -2.9}},
        {"WMode()",
         [](P& p) { return Shown(p.WMode()); },
         {L"WMode get|method(BSTR )"},
         "text opaque",
         {VT_BSTR, 0, L"opaque"}},
        {"Loop()", [](P& p) { return Shown(p.Loop()); }, {L"Loop get|method(BOOL false)"}, "bool true", {VT_I4, 1}},
    };
    return cases;
}

TEST_F(FlashPlayerTest, EveryWrapperCallsItsMemberByNameWithItsArgumentsAndConvertsTheResult)
{
    // Runs every row twice. In the first pass the control answers. In the second, kFailCalls makes
    // every call fail, yet the same calls must still be recorded and each result falls back to its
    // empty value.
    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "every call fails" : "the control answers");
        FakeFlash::Get().SetOptions(failing ? unsigned{fake::kFailCalls} : 0u);
        // The second pass creates again on the same player, replacing the first control.
        // TearDown's live-object check then covers the replaced one too.
        ASSERT_NE(CreateAsThePlayerWindowDoes(), nullptr);
        // AsFake adds a reference, which the Release at the end of each pass gives back.
        fake::IFakeFlash* fake = AsFake(player->AutomationObject());
        ASSERT_NE(fake, nullptr);
        for (const WrapperCase& c : WrapperCases()) {
            SCOPED_TRACE(c.wrapper);
            // Clearing first means each row's expected calls are compared only with what that
            // row's wrapper caused.
            fake->ClearCalls();
            GiveAnswer(fake, c.answer, *player);
            const std::string result = c.call(*player);
            // The answer is withdrawn before the next row, so a later row cannot receive it.
            fake->SetAnswer(nullptr);
            EXPECT_EQ(RecordedCalls(fake), c.calls);
            // Under kFailCalls, "int 12" must become "int 0", "object" must become "no object",
            // and "" stays "".
            EXPECT_EQ(result, failing ? EmptyLike(c.result) : c.result);
        }
        fake->Release();
    }
}

TEST_F(FlashPlayerTest, GeometryReadsAndMovesTheHostWindow)
{
    ASSERT_NE(CreateAsThePlayerWindowDoes(), nullptr);
    // Create was given 0, 26, 1000 and 600, and the getters read back the host window's position
    // and size.
    EXPECT_EQ(player->Left(), 0);
    EXPECT_EQ(player->Top(), 26);
    EXPECT_EQ(player->Width(), 1000);
    EXPECT_EQ(player->Height(), 600);

    // A setter returns non-zero on success and changes only the edge or size it names; the other
    // three values stay as they were.
    EXPECT_NE(player->Left(10), 0);
    EXPECT_EQ(player->Left(), 10);
    EXPECT_EQ(player->Top(), 26);
    EXPECT_EQ(player->Width(), 1000);
    EXPECT_NE(player->Height(300), 0);
    EXPECT_EQ(player->Left(), 10);
    EXPECT_EQ(player->Top(), 26);
    EXPECT_EQ(player->Width(), 1000);
    EXPECT_EQ(player->Height(), 300);

    // nullopt keeps the current left of 10, and the omitted height keeps 300.
    player->Move(std::nullopt, 40, 500);
    EXPECT_EQ(player->Left(), 10);
    EXPECT_EQ(player->Top(), 40);
    EXPECT_EQ(player->Width(), 500);
    EXPECT_EQ(player->Height(), 300);
}

TEST_F(FlashPlayerTest, VisibleAndEnabledReadAndSetTheHostWindow)
{
    ASSERT_NE(CreateAsThePlayerWindowDoes(), nullptr);
    EXPECT_TRUE(player->Visible());
    // Visible(x) returns the visibility before the change, so hiding a shown window gives true and
    // showing a hidden one gives false.
    EXPECT_TRUE(player->Visible(false));
    EXPECT_FALSE(player->Visible());
    EXPECT_FALSE(player->Visible(true));
    EXPECT_TRUE(player->Visible());

    EXPECT_TRUE(player->Enabled());
    // Enabled(x) returns whether the window was disabled before the change: false when disabling
    // an enabled window, true when enabling a disabled one.
    EXPECT_FALSE(player->Enabled(false));
    EXPECT_FALSE(player->Enabled());
    EXPECT_TRUE(player->Enabled(true));
    EXPECT_TRUE(player->Enabled());
}

TEST_F(FlashPlayerTest, ASecondCreateHoldsExactlyOneReferenceToTheNewControl)
{
    ASSERT_NE(CreateAsThePlayerWindowDoes(), nullptr);
    fake::IFakeFlash* first = AsFake(player->AutomationObject());
    ASSERT_NE(first, nullptr);
    // This count includes the references held by the player, its module and its host window, which
    // the later comparisons subtract.
    ULONG firstWithPlayer = first->References();

    ASSERT_NE(CreateAsThePlayerWindowDoes(), nullptr);
    // The replaced holder's reference and the module's hold on the old control are gone.
    EXPECT_EQ(first->References(), firstWithPlayer - 3);
    fake::IFakeFlash* second = AsFake(player->AutomationObject());
    ASSERT_NE(second, nullptr);
    // A second Create makes a new control rather than reusing the first.
    EXPECT_NE(static_cast<void*>(second), static_cast<void*>(first));
    ULONG secondWithPlayer = second->References();
    // Close gives back the player's one reference, and the closed host window its own.
    player->Close();
    EXPECT_EQ(second->References(), secondWithPlayer - 2);
    // Both AsFake references are given back last, so TearDown's live-object count can reach zero.
    first->Release();
    second->Release();
}

TEST_F(FlashPlayerTest, CloseReleasesTheObjectAndClosesTheWindowEvenTwice)
{
    HWND host = CreateAsThePlayerWindowDoes();
    ASSERT_NE(host, nullptr);
    player->Close();
    EXPECT_FALSE(IsWindow(host));
    EXPECT_EQ(player->AutomationObject(), nullptr);
    // Close drops the object but keeps the handle of the destroyed host window.
    EXPECT_EQ(player->WindowHandle(), host);
    // Without an object, each wrapper gives its empty value: here the empty string and a left of
    // 0.
    EXPECT_EQ(player->Movie("x"), "");
    EXPECT_EQ(player->Left(), 0);
    // The window is gone: a second Close, and the destructor's, change nothing.
    player->Close();
}

TEST_F(FlashPlayerTest, EventsBoundThroughThePlayerReachTheCallback)
{
    static std::vector<int> received;
    received.clear();
    struct Callback {
        static void WINAPI Progress(std::uintptr_t user, int percent)
        {
            received.push_back(static_cast<int>(user));
            received.push_back(percent);
        }
    };
    player->BindOnProgress(reinterpret_cast<const void*>(&Callback::Progress), 5);  // before Create: lost
    ASSERT_NE(CreateAsThePlayerWindowDoes(), nullptr);
    fake::IFakeFlash* fake = AsFake(player->AutomationObject());
    ASSERT_NE(fake, nullptr);
    VARIANT percent;
    VariantInit(&percent);
    V_VT(&percent) = VT_I4;
    V_I4(&percent) = 64;
    // One positional argument and no named ones, the shape in which the event's arguments are
    // passed to Fire.
    DISPPARAMS params = {&percent, nullptr, 1, 0};
    fake->Fire(kDispidProgress, &params, nullptr);
    // The bind made before Create did not carry over, so the first fire reaches nothing.
    EXPECT_TRUE(received.empty());
    player->BindOnProgress(reinterpret_cast<const void*>(&Callback::Progress), 6);
    fake->Fire(kDispidProgress, &params, nullptr);
    // The callback receives the user value given at bind time first, then the event's percent: 6
    // from the second bind and 64 from the fired argument.
    EXPECT_EQ(received, (std::vector<int>{6, 64}));
    // Balances the reference AsFake took.
    fake->Release();
}

// Each of the other three events, bound through its own member, reaches its callback with the
// user value and the event's arguments (texts as code page 936).
TEST_F(FlashPlayerTest, EveryEventKindBindsThroughItsOwnMember)
{
    // Static so the capture-less WINAPI callbacks can write to it. It is cleared before each fire.
    static std::string received;
    struct Callback {
        static void WINAPI State(std::uintptr_t user, int state)
        {
            received = std::to_string(user) + " " + std::to_string(state);
        }
        static void WINAPI Command(std::uintptr_t user, const char* command, const char* arguments)
        {
            received = std::to_string(user) + " " + command + " " + arguments;
        }
        static void WINAPI Call(std::uintptr_t user, const char* request)
        {
            received = std::to_string(user) + " " + request;
        }
    };
    ASSERT_NE(CreateAsThePlayerWindowDoes(), nullptr);
    fake::IFakeFlash* fake = AsFake(player->AutomationObject());
    ASSERT_NE(fake, nullptr);
    using Bind = void (FlashPlayer::*)(const void*, std::optional<std::uintptr_t>);
    const struct {
        Bind bind;
        const void* callback;
        long dispid;
        std::vector<const wchar_t*> texts;  // the arguments, first to last; none: one number, 4
        const char* expected;
    } cases[] = {
        {&FlashPlayer::BindOnReadyStateChange,
         reinterpret_cast<const void*>(&Callback::State),
         kDispidReadyStateChange,
         {},
         "7 4"},
        {&FlashPlayer::BindFSCommand,
         reinterpret_cast<const void*>(&Callback::Command),
         kDispidFsCommand,
         {L"quit", L"\u6559"},
         "7 quit 教"},
        {&FlashPlayer::BindFlashCall,
         reinterpret_cast<const void*>(&Callback::Call),
         kDispidFlashCall,
         {L"<invoke name=\"f\"/>"},
         "7 <invoke name=\"f\"/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // At least one VARIANT is made, because the ready-state case has no texts and passes the
        // single number 4 instead.
        std::vector<VARIANT> arguments(std::max<std::size_t>(c.texts.size(), 1));
        for (VARIANT& argument : arguments)
            VariantInit(&argument);
        if (c.texts.empty()) {
            V_VT(&arguments[0]) = VT_I4;
            V_I4(&arguments[0]) = 4;
        }
        for (std::size_t i = 0; i < c.texts.size(); ++i) {  // rgvarg lists the arguments last first
            // For FSCommand's two texts, i = 0 writes quit into slot 1 and i = 1 writes the second
            // text into slot 0.
            VARIANT& argument = arguments[c.texts.size() - 1 - i];
            V_VT(&argument) = VT_BSTR;
            V_BSTR(&argument) = SysAllocString(c.texts[i]);
        }
        DISPPARAMS params = {arguments.data(), nullptr, UINT(arguments.size()), 0};
        received.clear();
        (player.get()->*c.bind)(c.callback, 7);
        fake->Fire(c.dispid, &params, nullptr);
        // The callback receives the user value 7 followed by the event's arguments, for example "7
        // 4" for ready state 4.
        EXPECT_EQ(received, c.expected);
        // A callback of nullptr unbinds.
        received.clear();
        (player.get()->*c.bind)(nullptr, 7);
        fake->Fire(c.dispid, &params, nullptr);
        // After unbinding, the same fire must leave the text empty.
        EXPECT_EQ(received, "");
        // Clears every BSTR allocated for this case once both fires are done.
        for (VARIANT& argument : arguments)
            VariantClear(&argument);
    }
    // Balances the reference AsFake took before the loop.
    fake->Release();
}

TEST_F(FlashPlayerTest, CopyFromSharesTheWindowAndTakesItsOwnReference)
{
    ASSERT_NE(CreateAsThePlayerWindowDoes(), nullptr);
    fake::IFakeFlash* fake = AsFake(player->AutomationObject());
    ASSERT_NE(fake, nullptr);
    ULONG before = fake->References();
    {
        // An empty image gives a player without a module, so whatever the copy can do comes from
        // what CopyFrom shares.
        FlashPlayer copy(std::span<const std::uint8_t>{});
        copy.CopyFrom(*player);
        EXPECT_EQ(copy.WindowHandle(), player->WindowHandle());
        // CopyFrom adds exactly one reference to the control.
        EXPECT_EQ(fake->References(), before + 1);
        // The copy's wrapper reaches the shared control and reads back the value it set.
        EXPECT_EQ(copy.BackgroundColor(0x101010), 0x101010);
    }
    // The copy's destruction closed the shared window and released only its own reference.
    EXPECT_EQ(player->AutomationObject() != nullptr, true);
    fake->Release();
}

TEST(FlashPlayerWithoutModule, EveryOperationIsEmptyAndDestructionIsSafe)
{
    // Starts with the MZ signature but is far too short to be an image, so it must be rejected the
    // same way as the empty span.
    const std::uint8_t corrupted[] = {'M', 'Z', 0, 0};
    ParentWindow parent;
    for (std::span<const std::uint8_t> image :
         {std::span<const std::uint8_t>{}, std::span<const std::uint8_t>(corrupted)}) {
        FlashPlayer player(image);
        EXPECT_EQ(player.ModuleBaseAddress(), 0u);
        // Without a module, Create returns null and each getter below gives its empty value: "",
        // 0, false or 0.0.
        EXPECT_EQ(player.Create(parent.Handle(), 0, 26, 1000, 600, 0), nullptr);
        EXPECT_EQ(player.AutomationObject(), nullptr);
        EXPECT_EQ(player.Movie("http://127.0.0.1/a.swf"), "");
        EXPECT_EQ(player.BackgroundColor(4342338), 0);
        EXPECT_FALSE(player.IsPlaying());
        EXPECT_EQ(player.TGetPropertyNum("/", 1), 0.0);
        EXPECT_EQ(player.Width(), 0);
        EXPECT_FALSE(player.Visible());
        // Binding on a player without a module must simply return. The loop then destroys each
        // player at the end of its pass.
        player.BindOnProgress(nullptr, 1);
    }
}

}  // namespace
}  // namespace jv::flash::test
