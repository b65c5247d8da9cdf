// The two engines a RegexObject runs on, for suites that must hold on both: the system's
// component, and the built-in engine that takes over where the component cannot be made.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace jv::pattern::test {

enum class Engine {
    // "VBScript.RegExp" as the system has it. Where a test prefix has its registration removed,
    // the environment says so (JV_REGEX_COMPONENT=absent) and the built-in engine runs here too.
    Component,
    // The built-in engine, reached by naming a component that no system registers.
    BuiltIn,
};

// A suite run once per engine; each test runs with its engine in force.
class EngineTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override;
    void TearDown() override;
};

std::string EngineName(const ::testing::TestParamInfo<Engine>& info);

}  // namespace jv::pattern::test

#define JV_INSTANTIATE_FOR_BOTH_ENGINES(suite)                                                                         \
    INSTANTIATE_TEST_SUITE_P(                                                                                          \
        Engines, suite,                                                                                                \
        ::testing::Values(::jv::pattern::test::Engine::Component, ::jv::pattern::test::Engine::BuiltIn),               \
        ::jv::pattern::test::EngineName)
