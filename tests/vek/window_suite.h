#pragma once
// One real window shared by every test of a suite, each test starting from a
// settled event queue.
#include <gtest/gtest.h>

#include <cstdint>

#include "gl_test_window.h"
#include "vek_window.h"

namespace vektest {

inline void Pump() { VEK_ProcessMessages(nullptr); }

template <int Width, int Height, uint32_t Flags = 128>
class WindowSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() { sWindow = new GlTestWindow(Width, Height, Flags); }
    static void TearDownTestSuite()
    {
        delete sWindow;
        sWindow = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(sWindow->ok());
        sWindow->Settle();
    }
    static GlTestWindow* sWindow;
};

template <int Width, int Height, uint32_t Flags>
GlTestWindow* WindowSuite<Width, Height, Flags>::sWindow = nullptr;

}  // namespace vektest
