// A control from another module hands its widget to the host, which places it
// in its own layout and drives it through IDispatch.

#include "platform/automation/WidgetControl.h"
#include "platform/automation/Creation.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/automation/tests/autotest/ILabelControl.h"
#include "platform/registry/Registry.h"
#include "platform/testing/ScopedRegistry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

using namespace mox::com;
using namespace mox::autotest;

namespace {

class WidgetControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registered by hand: the registration itself is tested with regsvr elsewhere.
        const std::string key = "CLSID\\" + CLSID_LabelControl.toString();
        mox::reg::regSetString(mox::reg::HKEY_CLASSES_ROOT, std::string(kLabelControlProgId) + "\\CLSID", "",
                               CLSID_LabelControl.toString());
        mox::reg::regSetString(mox::reg::HKEY_CLASSES_ROOT, key + "\\InprocServer32", "",
                               MOX_TEST_BIN_DIR "/AutoTestControl.so");
    }
    void TearDown() override { freeUnusedLibraries(); }

    mox::testing::ScopedRegistry registry;
    int argc = 1;
    char arg0[8] = "test";
    char* argv[2] = {arg0, nullptr};
    QApplication app{argc, argv};
};

TEST_F(WidgetControlTest, HostPlacesTheControlsWidgetAndDrivesIt)
{
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    ComPtr<IWidgetControl> control;
    ASSERT_EQ(createInstance(kLabelControlProgId, control), S_OK) << lastErrorText();
    ComPtr<IDispatch> disp = control.query<IDispatch>();
    ASSERT_TRUE(disp);
    EXPECT_EQ(putProperty(disp, DLabelControl::Caption, "Bohrung"), S_OK);

    QWidget* w = control->CreateWidget(&host);
    ASSERT_NE(w, nullptr);
    layout->addWidget(w);
    EXPECT_EQ(w->parentWidget(), &host);
    EXPECT_EQ(control->CreateWidget(&host), w);
    auto* label = qobject_cast<QLabel*>(w);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QString("Bohrung"));
    EXPECT_EQ(putProperty(disp, DLabelControl::Caption, "Säge"), S_OK);
    EXPECT_EQ(label->text(), QString::fromUtf8("Säge"));

    // Releasing the control takes its widget out of the host.
    QPointer<QWidget> watch = w;
    disp.reset();
    control.reset();
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(layout->count(), 0);
}

TEST_F(WidgetControlTest, ControlOutlivesTheHostsWidget)
{
    ComPtr<IWidgetControl> control;
    ASSERT_EQ(createInstance(kLabelControlProgId, control), S_OK) << lastErrorText();
    {
        QWidget host;
        control->CreateWidget(&host);
    } // Qt deleted the label with its parent
    EXPECT_EQ(putProperty(control.query<IDispatch>(), DLabelControl::Caption, "x"), S_OK);
    QWidget again;
    EXPECT_NE(control->CreateWidget(&again), nullptr);
}

} // namespace
