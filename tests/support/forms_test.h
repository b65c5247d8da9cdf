// The fixture of tests that open forms: the UI layer initialised once for the suite, and every
// form a test left open destroyed after it.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/message_pump.h"
#include "ui/runtime.h"

namespace testsupport {

class FormsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ui::Initialize(); }
    void TearDown() override { DestroyOpenForms(); }
};

}  // namespace testsupport
