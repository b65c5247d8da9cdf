/*
 * Before each test, the engine is chosen by naming either the real component or a name nothing
 * registers, and the real name is restored afterwards. For the component, whether it can be made
 * is checked once per process and must agree with JV_REGEX_COMPONENT.
 */
#include "tests/pattern/regex_engines.h"

#include <cstdlib>
#include <cstring>

#include "automation/dispatch.h"
#include "pattern/regex_object.h"

namespace jv::pattern::test {

namespace {

constexpr wchar_t kComponent[] = L"VBScript.RegExp";
constexpr wchar_t kUnregistered[] = L"Jorvane.NoSuchRegExp";

bool ComponentExpected()
{
    const char* expected = std::getenv("JV_REGEX_COMPONENT");
    // Unset, or any value other than "absent", means the component is expected.
    return !expected || std::strcmp(expected, "absent") != 0;
}

bool ComponentPresent()
{
    // The lambda runs once per process. SUCCEEDED also covers S_FALSE, which needs its own
    // CoUninitialize as well.
    static const bool present = [] {
        const bool initialised = SUCCEEDED(CoInitialize(nullptr));
        const bool made = static_cast<bool>(jv::automation::CreateObject(kComponent));
        if (initialised)
            CoUninitialize();
        return made;
    }();
    return present;
}

}  // namespace

void EngineTest::SetUp()
{
    if (GetParam() == Engine::Component) {
        // Otherwise a broken component would silently turn this run into a second built-in one.
        ASSERT_EQ(ComponentPresent(), ComponentExpected())
            << "VBScript.RegExp is " << (ComponentPresent() ? "present" : "missing")
            << ", JV_REGEX_COMPONENT says otherwise";
        SetRegexComponentProgId(kComponent);
    } else {
        SetRegexComponentProgId(kUnregistered);
    }
}

void EngineTest::TearDown()
{
    // This runs after either engine, so the next test starts on the real component's name.
    SetRegexComponentProgId(kComponent);
}

std::string EngineName(const ::testing::TestParamInfo<Engine>& info)
{
    return info.param == Engine::Component ? "Component" : "BuiltIn";
}

}  // namespace jv::pattern::test
