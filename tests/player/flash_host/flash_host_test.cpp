// flash.dll's exports against the fake Flash control, with the module loaded from its file and
// from the program's stored block.
#include "tests/player/flash_host/flash_test_support.h"
#include "tests/support/message_pump.h"

#include <gtest/gtest.h>

#include <memory>

namespace jv::flash::test {
namespace {

// Each test registers the fake control and needs a parent window before loading the module in the
// chosen way.
class FlashHostTest : public ::testing::TestWithParam<LoadKind> {
protected:
    void SetUp() override
    {
        FakeFlash::Get().SetOptions(0);
        ASSERT_HRESULT_SUCCEEDED(FakeFlash::Get().Register());
        ASSERT_NE(parent.Handle(), nullptr);
        module = std::make_unique<FlashModule>(GetParam());
        ASSERT_TRUE(module->Loaded());
    }
    void TearDown() override
    {
        // The module goes first, then the parent with the host windows. Pumping lets destruction
        // finish before any remaining fake objects are counted.
        module.reset();
        parent.Destroy();
        testsupport::Pump(0);
        EXPECT_EQ(FakeFlash::Get().LiveObjects(), 0) << "a control outlived its host and module";
    }

    // The defaults match the position and size used by the events tests; border code 0 means no
    // border.
    HWND Create(int x = 0, int y = 26, int width = 1000, int height = 600, int border = 0)
    {
        return static_cast<HWND>(module->createFlash(parent.Handle(), x, y, width, height, border));
    }

    ParentWindow parent;
    std::unique_ptr<FlashModule> module;
};

// Even before createFlash, getIDispatch hands out a holder, with a null object and reserved set to
// 0.
TEST_P(FlashHostTest, GetIDispatchBeforeCreateFlashGivesAnEmptyHolder)
{
    HeldObject held(module->getIDispatch());
    ASSERT_NE(held.Holder(), nullptr);
    EXPECT_EQ(held.Object(), nullptr);
    EXPECT_EQ(held.Holder()->reserved, 0u);
}

TEST_P(FlashHostTest, CreateFlashMakesAVisibleChildHostWindowHoldingTheControl)
{
    HWND host = Create();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(GetParent(host), parent.Handle());
    char className[32] = {};
    GetClassNameA(host, className, sizeof className);
    EXPECT_STREQ(className, "AtlAxWin");
    LONG style = GetWindowLongW(host, GWL_STYLE);
    // Only these bits are compared. With border code 0 the host must be a visible child without
    // WS_BORDER.
    EXPECT_EQ(style & (WS_CHILD | WS_VISIBLE | WS_BORDER), WS_CHILD | WS_VISIBLE);
    EXPECT_EQ(GetWindowLongW(host, GWL_EXSTYLE) & (WS_EX_CLIENTEDGE | WS_EX_DLGMODALFRAME | WS_EX_STATICEDGE), 0);
    EXPECT_TRUE(IsWindowVisible(host));

    RECT place;
    GetWindowRect(host, &place);
    // Converts the window's two screen corners into the parent's client coordinates, so they can
    // be compared with the x and y given to createFlash. The differences check the width and
    // height.
    MapWindowPoints(nullptr, parent.Handle(), reinterpret_cast<POINT*>(&place), 2);
    EXPECT_EQ(place.left, 0);
    EXPECT_EQ(place.top, 26);
    EXPECT_EQ(place.right - place.left, 1000);
    EXPECT_EQ(place.bottom - place.top, 600);

    HeldObject held(module->getIDispatch());
    ASSERT_NE(held.Object(), nullptr);
    EXPECT_EQ(held.Holder()->reserved, 0u);
    fake::IFakeFlash* fake = AsFake(held.Object());
    ASSERT_NE(fake, nullptr);
    // The control made its own window inside the host when it was activated in place.
    EXPECT_EQ(GetParent(fake->ControlWindow()), host);
    // createFlash connected exactly one event sink.
    EXPECT_EQ(fake->SinkCount(), 1u);
    // AsFake returned a reference of its own, released here.
    fake->Release();
}

TEST_P(FlashHostTest, EachGetIDispatchIsASeparateHolderWithItsOwnReference)
{
    ASSERT_NE(Create(), nullptr);
    HeldObject first(module->getIDispatch());
    fake::IFakeFlash* fake = AsFake(first.Object());
    ASSERT_NE(fake, nullptr);
    // before counts every reference held so far, including those of the module, the host, first
    // and fake.
    ULONG before = fake->References();
    {
        HeldObject second(module->getIDispatch());
        EXPECT_NE(second.Holder(), first.Holder());
        EXPECT_EQ(second.Object(), first.Object());
        // Each holder adds exactly one reference, and its destructor gives it back.
        EXPECT_EQ(fake->References(), before + 1);
    }
    EXPECT_EQ(fake->References(), before);
    first.Reset();
    // Resetting first drops the count below before, which shows that first's reference was part of
    // it.
    EXPECT_EQ(fake->References(), before - 1);

    // The module's own reference keeps the control reachable.
    HeldObject third(module->getIDispatch());
    ASSERT_NE(third.Object(), nullptr);
    VARIANT color;
    VariantInit(&color);
    V_VT(&color) = VT_I4;
    V_I4(&color) = 0x424242;
    // The write succeeds even after first was reset, because the module's reference keeps the
    // control alive.
    EXPECT_HRESULT_SUCCEEDED(PutProperty(third.Object(), L"BackgroundColor", color));
    fake->Release();
}

TEST_P(FlashHostTest, PropertiesWrittenThroughTheHolderReachTheControl)
{
    ASSERT_NE(Create(), nullptr);
    HeldObject held(module->getIDispatch());
    ASSERT_NE(held.Object(), nullptr);

    VARIANT movie;
    VariantInit(&movie);
    V_VT(&movie) = VT_BSTR;
    V_BSTR(&movie) = SysAllocString(L"http://127.0.0.1/教程/第1课.swf");
    ASSERT_HRESULT_SUCCEEDED(PutProperty(held.Object(), L"Movie", movie));
    VARIANT readBack;
    ASSERT_HRESULT_SUCCEEDED(GetProperty(held.Object(), L"Movie", &readBack));
    ASSERT_EQ(V_VT(&readBack), VT_BSTR);
    // Non-ASCII text must survive the round trip unchanged.
    EXPECT_STREQ(V_BSTR(&readBack), L"http://127.0.0.1/教程/第1课.swf");
    VariantClear(&movie);
    VariantClear(&readBack);

    VARIANT color;
    VariantInit(&color);
    V_VT(&color) = VT_I4;
    // 4342338 is 0x424242 written in decimal: 0x42 × 65536 + 0x42 × 256 + 0x42.
    V_I4(&color) = 4342338;
    ASSERT_HRESULT_SUCCEEDED(PutProperty(held.Object(), L"BackgroundColor", color));
    ASSERT_HRESULT_SUCCEEDED(GetProperty(held.Object(), L"BackgroundColor", &readBack));
    EXPECT_EQ(V_I4(&readBack), 0x424242);
}

TEST_P(FlashHostTest, BorderCodesSetExactlyTheirStyleBits)
{
    struct Case {
        int code;
        LONG extended;
        LONG style;
    };
    // Codes 1 to 3 each set one extended edge, 4 sets two edges, and 5 sets WS_BORDER instead.
    // Unknown codes such as 9 and -1 set no border bits but still give a child window.
    const Case cases[] = {
        {0, 0, 0},
        {1, WS_EX_CLIENTEDGE, 0},
        {2, WS_EX_DLGMODALFRAME, 0},
        {3, WS_EX_STATICEDGE, 0},
        {4, WS_EX_CLIENTEDGE | WS_EX_DLGMODALFRAME, 0},
        {5, 0, WS_BORDER},
        {9, 0, 0},
        {-1, 0, 0},
    };
    for (const Case& c : cases) {
        // Every round makes another host window; all of them go when the parent is destroyed in
        // TearDown.
        HWND host = Create(10, 10, 200, 100, c.code);
        ASSERT_NE(host, nullptr) << "border code " << c.code;
        EXPECT_EQ(GetWindowLongW(host, GWL_EXSTYLE) & (WS_EX_CLIENTEDGE | WS_EX_DLGMODALFRAME | WS_EX_STATICEDGE),
                  c.extended)
            << "border code " << c.code;
        EXPECT_EQ(GetWindowLongW(host, GWL_STYLE) & WS_BORDER, c.style) << "border code " << c.code;
        EXPECT_TRUE(GetWindowLongW(host, GWL_STYLE) & WS_CHILD) << "border code " << c.code;
    }
}

// A second createFlash leaves the first host window in place as the parent's child. It makes a new
// control and moves the event connection to it: afterwards the first control has 0 sinks and the
// second has 1.
TEST_P(FlashHostTest, SecondCreateFlashKeepsTheFirstWindowAndConnectsOnlyTheNewControl)
{
    HWND first = Create();
    ASSERT_NE(first, nullptr);
    HeldObject firstHeld(module->getIDispatch());
    fake::IFakeFlash* firstFake = AsFake(firstHeld.Object());
    ASSERT_NE(firstFake, nullptr);
    ASSERT_EQ(firstFake->SinkCount(), 1u);

    HWND second = Create();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_TRUE(IsWindow(first));
    EXPECT_EQ(GetParent(first), parent.Handle());

    HeldObject secondHeld(module->getIDispatch());
    fake::IFakeFlash* secondFake = AsFake(secondHeld.Object());
    ASSERT_NE(secondFake, nullptr);
    EXPECT_NE(static_cast<void*>(secondFake), static_cast<void*>(firstFake));
    EXPECT_EQ(firstFake->SinkCount(), 0u);
    EXPECT_EQ(secondFake->SinkCount(), 1u);
    firstFake->Release();
    secondFake->Release();
}

TEST_P(FlashHostTest, UnloadingTheModuleDropsItsConnectionAndEveryReference)
{
    ASSERT_NE(Create(), nullptr);
    fake::IFakeFlash* fake = nullptr;
    {
        HeldObject held(module->getIDispatch());
        fake = AsFake(held.Object());
    }
    ASSERT_NE(fake, nullptr);
    ASSERT_EQ(fake->SinkCount(), 1u);
    module->Unload();
    // Unload disconnects the event sink while the host window still holds the control.
    EXPECT_EQ(fake->SinkCount(), 0u);
    // The host window's references go with the window; then only this test's is left.
    parent.Destroy();
    testsupport::Pump(0);
    // Destroying the parent destroys the host window and with it the host's references. Only the
    // reference from AsFake is left, and releasing it leaves no fake objects.
    EXPECT_EQ(fake->References(), 1u);
    fake->Release();
    EXPECT_EQ(FakeFlash::Get().LiveObjects(), 0);
}

TEST_P(FlashHostTest, WithoutTheControlTheHostWindowExistsAndTheHolderIsEmpty)
{
    // With the class unregistered, createFlash must still return a child host window, and
    // getIDispatch gives an empty holder.
    ASSERT_HRESULT_SUCCEEDED(FakeFlash::Get().Unregister());
    DWORD start = GetTickCount();
    HWND host = Create();
    std::printf("host window without the control made in %lu ms\n", GetTickCount() - start);
    // Registration is restored before any assertion, so a failure here still leaves the class
    // registered for later tests.
    ASSERT_HRESULT_SUCCEEDED(FakeFlash::Get().Register());
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(GetParent(host), parent.Handle());
    HeldObject held(module->getIDispatch());
    ASSERT_NE(held.Holder(), nullptr);
    EXPECT_EQ(held.Object(), nullptr);
    EXPECT_EQ(held.Holder()->reserved, 0u);
}

INSTANTIATE_TEST_SUITE_P(Loads, FlashHostTest, ::testing::Values(LoadKind::kLibrary, LoadKind::kStoredBlock),
                         [](const auto& info) { return ToString(info.param); });

}  // namespace
}  // namespace jv::flash::test
