// FlashPlayer over its own mapping of the stored flash.dll, against the fake Flash control.
#include "player/flash_player.h"
#include "tests/player/flash_host/flash_test_support.h"
#include "tests/support/message_pump.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace jv::flash::test {
namespace {

class FlashPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FakeFlash::Get().SetOptions(0);
        ASSERT_NE(parent.Handle(), nullptr);
        player = std::make_unique<FlashPlayer>();
        ASSERT_NE(player->ModuleBaseAddress(), 0u);
    }
    void TearDown() override
    {
        player.reset();
        parent.Destroy();
        testsupport::Pump(0);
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

    EXPECT_EQ(player->BackgroundColor(4342338), 4342338);
    VARIANT color;
    ASSERT_HRESULT_SUCCEEDED(GetProperty(player->AutomationObject(), L"BackgroundColor", &color));
    EXPECT_EQ(V_I4(&color), 0x424242);

    const std::string address = "http://127.0.0.1/kest/第3课.swf";
    EXPECT_EQ(player->Movie(address), address);
    EXPECT_EQ(player->Movie(), address);
}

TEST_F(FlashPlayerTest, WrappersOfEveryKindConvertTheirValues)
{
    ASSERT_NE(CreateAsThePlayerWindowDoes(), nullptr);
    player->SetVariable("名字", "值 1");
    EXPECT_EQ(player->GetVariable("名字"), "值 1");
    EXPECT_EQ(player->GetVariable("missing"), "");
    EXPECT_EQ(player->CurrentFrame(), 7);
    player->GotoFrame(12);
    EXPECT_EQ(player->CurrentFrame(), 12);
    EXPECT_EQ(player->TotalFrames(), 120);
    EXPECT_EQ(player->ReadyState(), 4);
    EXPECT_EQ(player->PercentLoaded(), 100);
    EXPECT_DOUBLE_EQ(player->TGetPropertyNum("/", 3), 4.5);
    player->Play();
    EXPECT_TRUE(player->IsPlaying());
    player->Stop();
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_TRUE(player->Playing(true));
    EXPECT_TRUE(player->Playing());
    EXPECT_FALSE(player->Loop(false));
    EXPECT_EQ(player->Quality(), 1);
    EXPECT_EQ(player->Quality(3), 3);
    EXPECT_EQ(player->AllowScriptAccess("always"), "always");
    EXPECT_EQ(player->FlashVars2("a=1&b=2"), "a=1&b=2");
    EXPECT_EQ(player->FlashVars(), "a=1&b=2");
    // Members the control lacks give empty results.
    EXPECT_EQ(player->CallFunction("<invoke/>"), "");
    EXPECT_EQ(player->TGetPropertyAsNumber("/", 1), 0.0);
    EXPECT_FALSE(player->GetInlineData());
}

TEST_F(FlashPlayerTest, GeometryReadsAndMovesTheHostWindow)
{
    ASSERT_NE(CreateAsThePlayerWindowDoes(), nullptr);
    EXPECT_EQ(player->Left(), 0);
    EXPECT_EQ(player->Top(), 26);
    EXPECT_EQ(player->Width(), 1000);
    EXPECT_EQ(player->Height(), 600);

    EXPECT_NE(player->Left(10), 0);
    EXPECT_EQ(player->Left(), 10);
    EXPECT_EQ(player->Top(), 26);
    EXPECT_EQ(player->Width(), 1000);
    EXPECT_NE(player->Height(300), 0);
    EXPECT_EQ(player->Left(), 10);
    EXPECT_EQ(player->Top(), 26);
    EXPECT_EQ(player->Width(), 1000);
    EXPECT_EQ(player->Height(), 300);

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
    EXPECT_TRUE(player->Visible(false));
    EXPECT_FALSE(player->Visible());
    EXPECT_FALSE(player->Visible(true));
    EXPECT_TRUE(player->Visible());

    EXPECT_TRUE(player->Enabled());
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
    ULONG firstWithPlayer = first->References();

    ASSERT_NE(CreateAsThePlayerWindowDoes(), nullptr);
    // The replaced holder's reference and the module's hold on the old control are gone.
    EXPECT_EQ(first->References(), firstWithPlayer - 3);
    fake::IFakeFlash* second = AsFake(player->AutomationObject());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(static_cast<void*>(second), static_cast<void*>(first));
    ULONG secondWithPlayer = second->References();
    // Close gives back the player's one reference, and the closed host window its own.
    player->Close();
    EXPECT_EQ(second->References(), secondWithPlayer - 2);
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
    EXPECT_EQ(player->WindowHandle(), host);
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
    DISPPARAMS params = {&percent, nullptr, 1, 0};
    fake->Fire(kDispidProgress, &params, nullptr);
    EXPECT_TRUE(received.empty());
    player->BindOnProgress(reinterpret_cast<const void*>(&Callback::Progress), 6);
    fake->Fire(kDispidProgress, &params, nullptr);
    EXPECT_EQ(received, (std::vector<int>{6, 64}));
    fake->Release();
}

TEST_F(FlashPlayerTest, CopyFromSharesTheWindowAndTakesItsOwnReference)
{
    ASSERT_NE(CreateAsThePlayerWindowDoes(), nullptr);
    fake::IFakeFlash* fake = AsFake(player->AutomationObject());
    ASSERT_NE(fake, nullptr);
    ULONG before = fake->References();
    {
        FlashPlayer copy(std::span<const std::uint8_t>{});
        copy.CopyFrom(*player);
        EXPECT_EQ(copy.WindowHandle(), player->WindowHandle());
        EXPECT_EQ(fake->References(), before + 1);
        EXPECT_EQ(copy.BackgroundColor(0x101010), 0x101010);
    }
    // The copy's destruction closed the shared window and released only its own reference.
    EXPECT_EQ(player->AutomationObject() != nullptr, true);
    fake->Release();
}

TEST(FlashPlayerWithoutModule, EveryOperationIsEmptyAndDestructionIsSafe)
{
    const std::uint8_t corrupted[] = {'M', 'Z', 0, 0};
    ParentWindow parent;
    for (std::span<const std::uint8_t> image :
         {std::span<const std::uint8_t>{}, std::span<const std::uint8_t>(corrupted)}) {
        FlashPlayer player(image);
        EXPECT_EQ(player.ModuleBaseAddress(), 0u);
        EXPECT_EQ(player.Create(parent.Handle(), 0, 26, 1000, 600, 0), nullptr);
        EXPECT_EQ(player.AutomationObject(), nullptr);
        EXPECT_EQ(player.Movie("http://127.0.0.1/a.swf"), "");
        EXPECT_EQ(player.BackgroundColor(4342338), 0);
        EXPECT_FALSE(player.IsPlaying());
        EXPECT_EQ(player.TGetPropertyNum("/", 1), 0.0);
        EXPECT_EQ(player.Width(), 0);
        EXPECT_FALSE(player.Visible());
        player.BindOnProgress(nullptr, 1);
    }
}

}  // namespace
}  // namespace jv::flash::test
