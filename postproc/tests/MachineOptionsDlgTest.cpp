// The machine options dialog built from the module's resources, driven
// offscreen through its controls.

#include "postproc/MachineOptionsDlg.h"

#include "platform/ui/CommonDialogs.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/WindowStyles.h"
#include "postproc/MoxIf60Ids.h"

#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace mox::postproc {
namespace {

// Each test opens its own dialog over m_text, works the controls by resource id and then compares
// m_text, which is both the input and the place the result is written to.
class MachineOptionsDlgTest : public ::testing::Test {
protected:
    // Opens the dialog on `text`; the dialog lives until the next open.
    ui::TemplateDialog& open(const std::string& text)
    {
        // The argument is copied into the member first because the dialog goes on using m_text
        // after open returns; the temporary made from a literal would be gone by the time OK is
        // pressed.
        m_text = text;
        m_dlg = std::make_unique<CMachineOptionsDlg>(nullptr, m_text);
        std::string error;
        EXPECT_TRUE(m_dlg->Create(&error)) << error;
        return *m_dlg->Dialog();
    }
    QComboBox* combo(int id) { return qobject_cast<QComboBox*>(m_dlg->Dialog()->control(id)); }
    QStringList entries(int id)
    {
        QStringList list;
        for (int i = 0; i < combo(id)->count(); ++i)
            list << combo(id)->itemText(i);
        return list;
    }
    bool enabled(int id) { return m_dlg->Dialog()->control(id)->isEnabled(); }
    // QComboBox emits activated for a user's choice but not for setCurrentIndex, so the signal is
    // sent by hand after the index is set. Without it a handler connected to activated would not
    // run.
    void chooseMachineType(int index)
    {
        combo(IDC_MO_MAT)->setCurrentIndex(index);
        emit combo(IDC_MO_MAT)->activated(index);
    }
    void press(int id) { qobject_cast<QPushButton*>(m_dlg->Dialog()->control(id))->click(); }

    // Declared before the dialog so that it is destroyed after it: members go in reverse order,
    // and the dialog works on this string.
    std::string m_text;
    std::unique_ptr<CMachineOptionsDlg> m_dlg;
};

TEST_F(MachineOptionsDlgTest, OpensOnTheProfileDefault)
{
    ui::TemplateDialog& d = open("|MAT=DORVAN");
    EXPECT_EQ(d.windowTitle(), "MPR - Headeroptionen");
    EXPECT_EQ(entries(IDC_MO_MAT), (QStringList{"QUORIN", "KV-QUORIN", "TZ-QUORIN", "DORVAN", "LMR-DORVAN"}));
    EXPECT_EQ(entries(IDC_MO_DW), (QStringList{"0°", "+90°", "- 90°"}));
    EXPECT_EQ(combo(IDC_MO_MAT)->currentIndex(), 3);
    EXPECT_EQ(
        entries(IDC_MO_FM),
        (QStringList{"Freifahren in Z", "Freifahren relativ zur Werkstücklänge um:", "Freifahren absolut nach X ="}));
    EXPECT_EQ(combo(IDC_MO_FM)->currentIndex(), 1);
    EXPECT_EQ(entries(IDC_MO_OP), (QStringList{"Innerhalb eines Bohrmakros", "Aller vertikalen Bohrungen",
                                               "Aller vertikalen und horizontalen Bohrungen"}));
    EXPECT_EQ(combo(IDC_MO_OP)->currentIndex(), 1);
    EXPECT_EQ(d.controlText(IDC_MO_FW), "0");
    EXPECT_TRUE(d.isChecked(IDC_MO_HP));
    EXPECT_FALSE(d.isChecked(IDC_MO_GX));
    // The two loops split seventeen controls: the eleven enabled here are just the keys that OK
    // writes at the end of the test, and the six disabled ones have no key there.
    for (int id : {IDC_MO_MAT, IDC_MO_INCH, IDC_MO_UP, IDC_MO_HP, IDC_MO_GX, IDC_MO_GY, IDC_MO_GXY, IDC_MO_OP,
                   IDC_MO_O2, IDC_MO_FM, IDC_MO_FW})
        EXPECT_TRUE(enabled(id)) << id;
    for (int id : {IDC_MO_DW, IDC_MO_O3, IDC_MO_O4, IDC_MO_O5, IDC_MO_NA, IDC_MO_NE})
        EXPECT_FALSE(enabled(id)) << id;

    press(ui::IDOK);
    EXPECT_EQ(d.result(), ui::IDOK);
    EXPECT_EQ(m_text, "|MAT=DORVAN|INCH=0|UP=0|HP=1|GX=0|GY=0|GXY=0|OP=1|O2=0|FM=1|FW=0");
}

TEST_F(MachineOptionsDlgTest, ChangedControlsAreWrittenOnOk)
{
    ui::TemplateDialog& d = open("|MAT=DORVAN");
    d.setChecked(IDC_MO_GY, true);
    d.setChecked(IDC_MO_HP, false);
    d.setChecked(IDC_MO_O2, true);
    combo(IDC_MO_FM)->setCurrentIndex(2);
    combo(IDC_MO_OP)->setCurrentIndex(0);
    d.setControlText(IDC_MO_FW, "10,5");
    press(ui::IDOK);
    EXPECT_EQ(m_text, "|MAT=DORVAN|INCH=0|UP=0|HP=0|GX=0|GY=1|GXY=0|OP=0|O2=1|FM=2|FW=10.5");
}

// The machine reads FW as a number: a decimal comma is taken as a point, text
// that is no number is refused with the reason and the dialog stays open on
// it, the option text unchanged until a number is typed.
TEST_F(MachineOptionsDlgTest, FwTakesNumbersOnly)
{
    // Takes the place of the real message box: it notes caption and text joined by a bar and
    // answers IDOK at once, so no modal box can hold up the offscreen run.
    struct Boxes : ui::DialogProvider {
        int messageBox(QWidget*, const std::string& text, const std::string& caption, unsigned) override
        {
            said.push_back(caption + "|" + text);
            return ui::IDOK;
        }
        std::vector<std::string> said;
    } boxes;
    // The registered pointer refers to a local object, so it is set back to null before boxes goes
    // out of scope.
    ui::setDialogProvider(&boxes);
    // Only three keys are given so that the outcomes differ: an accepted value rewrites the text
    // with every enabled key, a refused one leaves this short form.
    const std::string kept = "|MAT=DORVAN|FM=1|FW=7";
    const std::string why = "erlaubt sind Ziffern, ein Vorzeichen und ein Dezimalkomma oder -punkt";
    // An expected text starting with FW= marks an accepted value; the others are the message to be
    // shown. Blanks around a number are dropped, and an empty field is refused, not read as 0.
    const std::pair<const char*, std::string> cases[] = {
        {"12,5", "FW=12.5"},
        {" -0,25 ", "FW=-0.25"},
        {"3", "FW=3"},
        {"abc", "Ungültige Zahl [abc]: " + why},
        {"10|5", "Ungültige Zahl [10|5]: " + why},
        {"1,5,0", "Ungültige Zahl [1,5,0]: mehr als ein Dezimaltrennzeichen"},
        {"", "Ungültige Zahl []: keine Zahl eingegeben"},
    };
    for (const auto& [typed, expected] : cases) {
        SCOPED_TRACE(typed);
        boxes.said.clear();
        ui::TemplateDialog& d = open(kept);
        d.setControlText(IDC_MO_FW, typed);
        press(ui::IDOK);
        if (expected.starts_with("FW=")) {
            EXPECT_TRUE(boxes.said.empty());
            EXPECT_EQ(m_text, "|MAT=DORVAN|INCH=0|UP=0|HP=1|GX=0|GY=0|GXY=0|OP=1|O2=0|FM=1|" + expected);
        } else {
            EXPECT_EQ(boxes.said, std::vector<std::string>{"MPR - Headeroptionen|" + expected});
            EXPECT_EQ(m_text, kept);
            EXPECT_NE(d.result(), ui::IDOK);
            // A number typed then is taken.
            d.setControlText(IDC_MO_FW, "8");
            press(ui::IDOK);
            EXPECT_EQ(d.result(), ui::IDOK);
            EXPECT_EQ(m_text, "|MAT=DORVAN|INCH=0|UP=0|HP=1|GX=0|GY=0|GXY=0|OP=1|O2=0|FM=1|FW=8");
        }
    }
    ui::setDialogProvider(nullptr);
}

TEST_F(MachineOptionsDlgTest, QuorinFamilyRefillsTheCombosAndEnablesItsControls)
{
    // NA is disabled under DORVAN, yet its value from the opened text is kept and gets written
    // once QUORIN enables it.
    open("|MAT=DORVAN|FM=2|OP=0|NA=1");
    chooseMachineType(0);
    EXPECT_EQ(entries(IDC_MO_FM).size(), 5);
    EXPECT_EQ(entries(IDC_MO_FM).front(), "Kein Freifahren");
    EXPECT_EQ(combo(IDC_MO_FM)->currentIndex(), 2); // FM and OP of the opened text
    EXPECT_EQ(entries(IDC_MO_OP),
              (QStringList{"Keine", "Unter Berücksichtigung der nächsten Bearbeitungen", "Bestmöglich"}));
    EXPECT_EQ(combo(IDC_MO_OP)->currentIndex(), 0);
    EXPECT_TRUE(enabled(IDC_MO_DW));
    EXPECT_TRUE(enabled(IDC_MO_NA));
    EXPECT_FALSE(enabled(IDC_MO_FW));
    // DW is written as the entry's whole text, here "- 90°", whereas OP and FM are written as
    // indices.
    combo(IDC_MO_DW)->setCurrentIndex(2);
    press(ui::IDOK);
    EXPECT_EQ(m_text, "|MAT=QUORIN|DW=- 90°|INCH=0|UP=0|HP=1|GX=0|GY=0|GXY=0|OP=0|O2=0|O3=0|O4=0|O5=0|NA=1|NE=0|FM=2");
}

TEST_F(MachineOptionsDlgTest, DisabledControlsWriteNothing)
{
    ui::TemplateDialog& d = open("|MAT=QUORIN|INCH=1|FM=3");
    chooseMachineType(4); // LMR-DORVAN
    for (int id : {IDC_MO_DW, IDC_MO_INCH, IDC_MO_OP, IDC_MO_O2, IDC_MO_FM, IDC_MO_FW, IDC_MO_NA})
        EXPECT_FALSE(enabled(id)) << id;
    d.setChecked(IDC_MO_GX, true); // a disabled box changed anyway
    press(ui::IDOK);
    // Whether a key is written depends on its control being enabled, not on its value: INCH=1,
    // FM=3 and the ticked GX are all dropped.
    EXPECT_EQ(m_text, "|MAT=LMR-DORVAN");
}

TEST_F(MachineOptionsDlgTest, ChangingTheEndPositionAloneKeepsTheEditAsItWas)
{
    // FM decides about FW when the text is opened. With FM=0 the edit starts disabled, and the
    // later change to 1 does not bring it back, so the result has FM=1 but no FW.
    open("|MAT=DORVAN|FM=0");
    EXPECT_FALSE(enabled(IDC_MO_FW));
    combo(IDC_MO_FM)->setCurrentIndex(1);
    emit combo(IDC_MO_FM)->activated(1);
    EXPECT_FALSE(enabled(IDC_MO_FW));
    press(ui::IDOK);
    EXPECT_EQ(m_text, "|MAT=DORVAN|INCH=0|UP=0|HP=1|GX=0|GY=0|GXY=0|OP=1|O2=0|FM=1");
}

TEST_F(MachineOptionsDlgTest, CancelLeavesTheText)
{
    // TZ is matched as the beginning of TZ-QUORIN, which gives index 2.
    ui::TemplateDialog& d = open("|MAT=TZ|GXY=1");
    EXPECT_EQ(combo(IDC_MO_MAT)->currentIndex(), 2);
    EXPECT_TRUE(d.isChecked(IDC_MO_GXY));
    EXPECT_FALSE(d.isChecked(IDC_MO_GX));
    d.setChecked(IDC_MO_GX, true);
    press(ui::IDCANCEL);
    EXPECT_EQ(d.result(), ui::IDCANCEL);
    // The short TZ is still there, so Cancel does not even rewrite the text in its full form.
    EXPECT_EQ(m_text, "|MAT=TZ|GXY=1");
}

} // namespace
} // namespace mox::postproc
