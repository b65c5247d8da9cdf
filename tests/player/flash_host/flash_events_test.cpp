// Events of the fake control delivered through flash.dll's event exports to callbacks, with the
// argument and result conversions of the sink.
#include "tests/player/flash_host/flash_test_support.h"
#include "tests/support/message_pump.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace jv::flash::test {
namespace {

// Every callback appends "<user> <what>" here. SetUp clears it and tests compare the whole vector,
// so its order is the order in which events were delivered.
std::vector<std::string> calls;

std::string Text(const char* text)
{
    // Quoting keeps an empty string (shown as two quotes) apart from a null pointer (shown as
    // null) in the record.
    return text != nullptr ? std::string("\"") + text + "\"" : "null";
}

void Record(std::uintptr_t user, const std::string& what)
{
    calls.push_back(std::to_string(user) + " " + what);
}

void WINAPI ReadyState(std::uintptr_t user, int state)
{
    Record(user, "ready " + std::to_string(state));
}
void WINAPI Progress(std::uintptr_t user, int percent)
{
    Record(user, "progress " + std::to_string(percent));
}
// Takes the same arguments as Progress but uses the caller-cleanup convention. It checks that the
// sink calls such callbacks correctly too.
void __cdecl ProgressCallerCleans(std::uintptr_t user, int percent)
{
    Record(user, "cdecl progress " + std::to_string(percent));
}
void WINAPI Command(std::uintptr_t user, const char* command, const char* arguments)
{
    Record(user, "command " + Text(command) + " " + Text(arguments));
}
void WINAPI Call(std::uintptr_t user, const char* request)
{
    Record(user, "call " + Text(request));
}
void WINAPI NoArguments(std::uintptr_t user)
{
    Record(user, "none");
}
void WINAPI Real(std::uintptr_t user, double value)
{
    // Fixed precision gives an exact text to compare: 2.5 is recorded as "real 2.500".
    char text[32];
    std::snprintf(text, sizeof text, "real %.3f", value);
    Record(user, text);
}
// Five arguments: on x86_64 the last two lie on the stack; on i686 the reals take two words each.
void WINAPI Mixed(std::uintptr_t user, int count, double ratio, const char* name, long long big, double last)
{
    char text[128];
    std::snprintf(text, sizeof text, "mixed %d %.2f %s %lld %.2f", count, ratio, name, big, last);
    Record(user, text);
}
void WINAPI Flag(std::uintptr_t user, int flag)
{
    Record(user, "flag " + std::to_string(flag));
}
// Receives the flag by pointer, records the value it saw, then writes 1. The test expects the
// caller's variable to hold VARIANT_TRUE afterwards, not 1.
void WINAPI SetByRef(std::uintptr_t user, VARIANT_BOOL* flag)
{
    Record(user, "byref " + std::to_string(*flag));
    *flag = 1;
}

// Results for events declared with results (kEventResults).
int WINAPI ReturnSeven(std::uintptr_t, int)
{
    return 7;
}
int WINAPI ReturnZero(std::uintptr_t, int)
{
    return 0;
}
// A real result; on i686 it comes back on the x87 stack, which the real-result test relies on.
double WINAPI ReturnReal(std::uintptr_t, int)
{
    return 2.75;
}
int WINAPI ReturnNumber(std::uintptr_t, const char*, const char*)
{
    return 42;
}
// Returns narrow text. The flashCall test expects it back as the same text in a BSTR.
const char* WINAPI ReturnText(std::uintptr_t, const char*)
{
    return "回应";
}

// These helpers build one-value VARIANTs. Str allocates a BSTR, or stores a null BSTR for a null
// input; Fire frees every argument with VariantClear.
VARIANT Int(LONG value)
{
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_I4;
    V_I4(&v) = value;
    return v;
}

VARIANT Real8(double value)
{
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_R8;
    V_R8(&v) = value;
    return v;
}

VARIANT Str(const wchar_t* value)
{
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_BSTR;
    V_BSTR(&v) = value != nullptr ? SysAllocString(value) : nullptr;
    return v;
}

VARIANT Bool(VARIANT_BOOL value)
{
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_BOOL;
    V_BOOL(&v) = value;
    return v;
}

VARIANT Big(long long value)
{
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_I8;
    V_I8(&v) = value;
    return v;
}

// Fires with the arguments in declared order (DISPPARAMS lists them last first).
HRESULT Fire(fake::IFakeFlash* fake, DISPID dispid, std::vector<VARIANT> arguments, VARIANT* result = nullptr)
{
    // DISPPARAMS holds arguments last first. Declared {command, arguments} therefore become
    // rgvarg[0] = arguments and rgvarg[1] = command. The vector is taken by value and cleared
    // after the call, so Fire owns the arguments. It does not clear the result.
    std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
    // The arguments are positional only, with no named arguments.
    DISPPARAMS params = {reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    HRESULT hr = fake->Fire(dispid, &params, result);
    for (VARIANT& v : reversed)
        VariantClear(&v);
    return hr;
}

// Every test runs twice, once with the module loaded as a library and once from the stored block.
class FlashEventsTest : public ::testing::TestWithParam<LoadKind> {
protected:
    void SetUp() override
    {
        calls.clear();
        // Resets the fake's options so each test starts from the default control. Tests that
        // change options do so before Create.
        FakeFlash::Get().SetOptions(0);
        module = std::make_unique<FlashModule>(GetParam());
        ASSERT_TRUE(module->Loaded());
    }
    // Releases the test's control reference, unloads the module, destroys the parent and its host
    // window, then pumps messages so pending destruction completes. Only after that are no fake
    // objects allowed to remain.
    void TearDown() override
    {
        if (fake != nullptr)
            fake->Release();
        module.reset();
        parent.Destroy();
        testsupport::Pump(0);
        FakeFlash::Get().SetOptions(0);
        EXPECT_EQ(FakeFlash::Get().LiveObjects(), 0) << "a control outlived its host and module";
    }

    // Creates the control and takes the fake's test interface.
    bool Create()
    {
        // Uses the position 0, 26 and the size 1000 × 600 with border code 0. The holder's
        // reference ends with held, while the interface from AsFake is kept in fake and released
        // in TearDown.
        if (parent.Handle() == nullptr || module->createFlash(parent.Handle(), 0, 26, 1000, 600, 0) == nullptr)
            return false;
        HeldObject held(module->getIDispatch());
        fake = AsFake(held.Object());
        return fake != nullptr;
    }

    ParentWindow parent;
    std::unique_ptr<FlashModule> module;
    fake::IFakeFlash* fake = nullptr;
};

TEST_P(FlashEventsTest, EachEventReachesItsCallbackWithTheUserValueFirst)
{
    ASSERT_TRUE(Create());
    module->onReadyStateChange(reinterpret_cast<const void*>(&ReadyState), 11);
    module->onProgress(reinterpret_cast<const void*>(&Progress), 12);
    module->fsCommand(reinterpret_cast<const void*>(&Command), 13);
    module->flashCall(reinterpret_cast<const void*>(&Call), 14);

    EXPECT_HRESULT_SUCCEEDED(Fire(fake, kDispidReadyStateChange, {Int(4)}));
    EXPECT_HRESULT_SUCCEEDED(Fire(fake, kDispidProgress, {Int(55)}));
    EXPECT_HRESULT_SUCCEEDED(Fire(fake, kDispidFsCommand, {Str(L"播放"), Str(L"第一课 开始")}));
    EXPECT_HRESULT_SUCCEEDED(Fire(fake, kDispidFlashCall, {Str(L"<invoke name=\"go\"/>")}));
    // A null BSTR reaches the callback as a null pointer and an empty BSTR as "", giving the
    // record command null "".
    EXPECT_HRESULT_SUCCEEDED(Fire(fake, kDispidFsCommand, {Str(nullptr), Str(L"")}));
    // An event nobody bound, and one the control does not declare.
    EXPECT_HRESULT_SUCCEEDED(Fire(fake, 0x12345, {Int(1)}));

    // The fire with dispid 0x12345 adds nothing, and the rest appear in firing order, each with
    // its own user value.
    const std::vector<std::string> expected = {
        "11 ready 4",
        "12 progress 55",
        "13 command \"播放\" \"第一课 开始\"",
        "14 call \"<invoke name=\"go\"/>\"",
        "13 command null \"\"",
    };
    EXPECT_EQ(calls, expected);
}

// Bindings made before createFlash are not kept: the sink that createFlash connects starts with
// none, so neither fire records anything.
TEST_P(FlashEventsTest, BindingBeforeCreateFlashChangesNothing)
{
    module->onProgress(reinterpret_cast<const void*>(&Progress), 1);
    module->onReadyStateChange(reinterpret_cast<const void*>(&ReadyState), 2);
    ASSERT_TRUE(Create());
    EXPECT_HRESULT_SUCCEEDED(Fire(fake, kDispidProgress, {Int(10)}));
    EXPECT_HRESULT_SUCCEEDED(Fire(fake, kDispidReadyStateChange, {Int(3)}));
    EXPECT_TRUE(calls.empty());
}

// Only the latest binding for an event counts, together with its user value. A null callback
// removes the binding, so the fire with 40 records nothing.
TEST_P(FlashEventsTest, RebindingReplacesAndANullCallbackUnbinds)
{
    ASSERT_TRUE(Create());
    module->onProgress(reinterpret_cast<const void*>(&Progress), 1);
    module->onProgress(reinterpret_cast<const void*>(&ProgressCallerCleans), 2);
    EXPECT_HRESULT_SUCCEEDED(Fire(fake, kDispidProgress, {Int(30)}));
    module->onProgress(nullptr, 3);
    EXPECT_HRESULT_SUCCEEDED(Fire(fake, kDispidProgress, {Int(40)}));
    EXPECT_EQ(calls, std::vector<std::string>{"2 cdecl progress 30"});
}

// Every case binds fsCommand, yet the callbacks take zero, one or five arguments of other types.
// Each argument is converted by the VARIANT type actually fired. VT_BOOL true arrives as 1 and
// false as 0, -7 keeps its sign, and VT_I8 1 << 40 arrives as 1099511627776.
TEST_P(FlashEventsTest, ArgumentsAreConvertedByTheirVariantType)
{
    ASSERT_TRUE(Create());
    struct Case {
        const void* callback;
        std::vector<VARIANT> arguments;
        std::string expected;
    };
    std::vector<Case> cases;
    cases.push_back({reinterpret_cast<const void*>(&NoArguments), {}, "5 none"});
    cases.push_back({reinterpret_cast<const void*>(&Real), {Real8(2.5)}, "5 real 2.500"});
    cases.push_back({reinterpret_cast<const void*>(&Flag), {Bool(VARIANT_TRUE)}, "5 flag 1"});
    cases.push_back({reinterpret_cast<const void*>(&Flag), {Bool(0)}, "5 flag 0"});
    cases.push_back({reinterpret_cast<const void*>(&Progress), {Int(-7)}, "5 progress -7"});
    cases.push_back({reinterpret_cast<const void*>(&Mixed),
                     {Int(3), Real8(0.25), Str(L"名字"), Big(1LL << 40), Real8(-1.5)},
                     "5 mixed 3 0.25 名字 1099511627776 -1.50"});
    cases.push_back({reinterpret_cast<const void*>(&ProgressCallerCleans), {Int(99)}, "5 cdecl progress 99"});
    // Each case's arguments are moved into Fire, which clears them. Each fsCommand call replaces
    // the previous case's binding.
    for (Case& c : cases) {
        calls.clear();
        module->fsCommand(c.callback, 5);
        EXPECT_HRESULT_SUCCEEDED(Fire(fake, kDispidFsCommand, std::move(c.arguments)));
        EXPECT_EQ(calls, std::vector<std::string>{c.expected});
    }
}

TEST_P(FlashEventsTest, ATrueByReferenceFlagBecomesVariantTrueAfterTheCall)
{
    ASSERT_TRUE(Create());
    module->onReadyStateChange(reinterpret_cast<const void*>(&SetByRef), 8);
    // Built by hand as a by-reference VT_BOOL that points at a local. The callback sees 0 and
    // writes 1, and the sink stores VARIANT_TRUE (-1) back into the local.
    VARIANT_BOOL flag = 0;
    VARIANT argument;
    VariantInit(&argument);
    V_VT(&argument) = VT_BYREF | VT_BOOL;
    V_BOOLREF(&argument) = &flag;
    DISPPARAMS params = {&argument, nullptr, 1, 0};
    EXPECT_HRESULT_SUCCEEDED(fake->Fire(kDispidReadyStateChange, &params, nullptr));
    EXPECT_EQ(flag, VARIANT_TRUE);
    EXPECT_EQ(calls, std::vector<std::string>{"8 byref 0"});
}

TEST_P(FlashEventsTest, AVoidEventLeavesTheResultAlone)
{
    ASSERT_TRUE(Create());
    // Without kEventResults the event declares no result. ReturnSeven's 7 is therefore dropped,
    // and result stays VT_EMPTY.
    module->onProgress(reinterpret_cast<const void*>(&ReturnSeven), 0);
    VARIANT result;
    VariantInit(&result);
    EXPECT_HRESULT_SUCCEEDED(Fire(fake, kDispidProgress, {Int(1)}, &result));
    EXPECT_EQ(V_VT(&result), VT_EMPTY);
}

TEST_P(FlashEventsTest, DeclaredResultsAreFilledFromTheCallback)
{
    // The options are set before Create so that the control it makes declares results for its
    // events.
    FakeFlash::Get().SetOptions(fake::kEventResults);
    ASSERT_TRUE(Create());
    VARIANT result;

    module->onReadyStateChange(reinterpret_cast<const void*>(&ReturnSeven), 0);
    VariantInit(&result);
    // The ready-state result has the declared boolean type: 7 becomes VARIANT_TRUE and 0 becomes
    // VARIANT_FALSE.
    EXPECT_HRESULT_SUCCEEDED(Fire(fake, kDispidReadyStateChange, {Int(1)}, &result));
    EXPECT_EQ(V_VT(&result), VT_BOOL);
    EXPECT_EQ(V_BOOL(&result), VARIANT_TRUE);
    module->onReadyStateChange(reinterpret_cast<const void*>(&ReturnZero), 0);
    // result is reused without VariantClear, since a VT_BOOL owns nothing to free.
    EXPECT_HRESULT_SUCCEEDED(Fire(fake, kDispidReadyStateChange, {Int(1)}, &result));
    EXPECT_EQ(V_BOOL(&result), VARIANT_FALSE);

    module->onProgress(reinterpret_cast<const void*>(&ReturnReal), 0);
    VariantInit(&result);
    EXPECT_HRESULT_SUCCEEDED(Fire(fake, kDispidProgress, {Int(1)}, &result));
    EXPECT_EQ(V_VT(&result), VT_R8);
    // 2.75 is exactly representable, so an exact comparison of doubles is sound here.
    EXPECT_EQ(V_R8(&result), 2.75);
    // Without a result variant the real result is still taken off the x87 stack (i686): reals
    // computed afterwards stay exact.
    for (int i = 0; i < 12; ++i) {
        // Twelve fires exceed the eight x87 registers. Any real result left behind would overflow
        // the stack and spoil the arithmetic below.
        EXPECT_HRESULT_SUCCEEDED(Fire(fake, kDispidProgress, {Int(1)}));
    }
    // volatile keeps the multiplication at run time, so it really runs on the floating-point unit
    // after the fires.
    volatile double three = 3.0;
    EXPECT_EQ(three * 0.5, 1.5);

    module->fsCommand(reinterpret_cast<const void*>(&ReturnNumber), 0);
    VariantInit(&result);
    EXPECT_HRESULT_SUCCEEDED(Fire(fake, kDispidFsCommand, {Str(L"a"), Str(L"b")}, &result));
    EXPECT_EQ(V_VT(&result), VT_I4);
    EXPECT_EQ(V_I4(&result), 42);

    module->flashCall(reinterpret_cast<const void*>(&ReturnText), 0);
    VariantInit(&result);
    EXPECT_HRESULT_SUCCEEDED(Fire(fake, kDispidFlashCall, {Str(L"q")}, &result));
    ASSERT_EQ(V_VT(&result), VT_BSTR);
    // The narrow text came back as a BSTR allocated for the result, which VariantClear frees.
    EXPECT_STREQ(V_BSTR(&result), L"回应");
    VariantClear(&result);
}

// A second createFlash makes a new control and drops the old bindings. The first control delivers
// nothing (10), and the new one delivers nothing until it is bound again (30).
TEST_P(FlashEventsTest, ASecondCreateFlashDropsTheBindings)
{
    ASSERT_TRUE(Create());
    module->onProgress(reinterpret_cast<const void*>(&Progress), 1);
    // The first control's reference is kept apart because Create overwrites fake; it is released
    // at the end.
    fake::IFakeFlash* first = fake;
    fake = nullptr;
    ASSERT_TRUE(Create());
    EXPECT_HRESULT_SUCCEEDED(Fire(first, kDispidProgress, {Int(10)}));
    EXPECT_HRESULT_SUCCEEDED(Fire(fake, kDispidProgress, {Int(20)}));
    EXPECT_TRUE(calls.empty());
    module->onProgress(reinterpret_cast<const void*>(&Progress), 2);
    EXPECT_HRESULT_SUCCEEDED(Fire(fake, kDispidProgress, {Int(30)}));
    EXPECT_EQ(calls, std::vector<std::string>{"2 progress 30"});
    first->Release();
}

// The three ways of finding the event interface: class information that names it, class
// information that lists it, and the first connection point looked up in the type library.
TEST_P(FlashEventsTest, EventsAreFoundWhicheverWayTheControlDescribesThem)
{
    // Option 0 gives the default control. The other two values remove one class information
    // interface and then the other, so each round uses one of the three ways named above.
    const unsigned options[] = {0, fake::kNoProvideClassInfo2, fake::kNoProvideClassInfo};
    for (unsigned option : options) {
        calls.clear();
        FakeFlash::Get().SetOptions(option);
        // The previous round's reference is released before Create replaces the control.
        if (fake != nullptr) {
            fake->Release();
            fake = nullptr;
        }
        ASSERT_TRUE(Create());
        EXPECT_EQ(fake->SinkCount(), 1u) << "options " << option;
        // The option value doubles as the user value, so the record shows which round delivered
        // the call.
        module->flashCall(reinterpret_cast<const void*>(&Call), option);
        EXPECT_HRESULT_SUCCEEDED(Fire(fake, kDispidFlashCall, {Str(L"x")}));
        EXPECT_EQ(calls, std::vector<std::string>{std::to_string(option) + " call \"x\""}) << "options " << option;
    }
}

// The name generator gives each instance a readable suffix from ToString.
INSTANTIATE_TEST_SUITE_P(Loads, FlashEventsTest, ::testing::Values(LoadKind::kLibrary, LoadKind::kStoredBlock),
                         [](const auto& info) { return ToString(info.param); });

}  // namespace
}  // namespace jv::flash::test
