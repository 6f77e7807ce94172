// One QApplication for a whole test program (fonts and widgets need it),
// under the offscreen platform. Link mox_ui_testing into a test program to
// get it.
#include "platform/ui/ClassicLook.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "mox_tests";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
        mox::ui::ensureClassicLook(); // the look every program has
    }
    void TearDown() override
    {
        delete app_;
        app_ = nullptr;
    }

private:
    QApplication* app_ = nullptr;
};

[[maybe_unused]] auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);
} // namespace
