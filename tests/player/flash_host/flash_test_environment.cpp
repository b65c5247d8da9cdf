// The test process keeps COM initialised for its whole life, so flash.dll's own uninitialise at
// detach never unloads the fake control, and registers the fake under the Flash CLSID.
#include "tests/player/flash_host/flash_test_support.h"

#include <gtest/gtest.h>

namespace jv::flash::test {
namespace {

class FlashEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        CoInitialize(nullptr);
        ASSERT_HRESULT_SUCCEEDED(FakeFlash::Get().Register());
    }
    void TearDown() override
    {
        std::printf("interfaces asked of the fake control: %s\n", FakeFlash::Get().InterfacesAsked().c_str());
        FakeFlash::Get().Unregister();
        CoUninitialize();
    }
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new FlashEnvironment);

}  // namespace
}  // namespace jv::flash::test
