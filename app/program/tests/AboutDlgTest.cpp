#include "app/program/AboutDlg.h"
#include "app/program/Mox5App.h"
#include "app/program/Mox5Ids.h"
#include "base/VersionInfo.h"
#include "modkit/ModuleResources.h"
#include "modkit/NlsSupport.h"
#include "platform/automation/Creation.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/testing/ScopedRegistry.h"

#include "platform/ui/ListTabStops.h"

#include <gtest/gtest.h>

#include <QListWidget>

#include <filesystem>

using namespace mox::app;
using Outcome = CAboutKeyRecogniser::Outcome;

namespace {

std::vector<Outcome> type(CAboutKeyRecogniser& keys, const std::string& text)
{
    std::vector<Outcome> out;
    for (char c : text)
        out.push_back(keys.Key(c));
    return out;
}

} // namespace

TEST(AboutKeys, SequencesCompleteAndPassTheRightKeys)
{
    {
        CAboutKeyRecogniser keys;
        const auto out = type(keys, "PLOVANTU");
        EXPECT_EQ(out.front(), Outcome::Pass); // the first letter goes on to the box
        EXPECT_EQ(out.back(), Outcome::CompletedSecond);
        EXPECT_EQ(keys.State(), -2);
        EXPECT_EQ(keys.Key('P'), Outcome::Pass); // stays completed
    }
    {
        // One wrong key in the middle: it reaches the box, and the rest still completes.
        CAboutKeyRecogniser keys;
        const auto out = type(keys, "PLOXANTU");
        EXPECT_EQ(out[3], Outcome::Pass);
        EXPECT_EQ(out.back(), Outcome::CompletedSecond);
    }
    {
        CAboutKeyRecogniser keys;
        EXPECT_EQ(type(keys, "HALBRINTOXUMEV").back(), Outcome::CompletedFirst);
    }
    {
        // A wrong last key ends the attempt: the recogniser is idle again and
        // never compares past the end of the sequence.
        CAboutKeyRecogniser keys;
        type(keys, "PLOVANTX");
        EXPECT_EQ(keys.State(), -1);
        EXPECT_EQ(type(keys, "QQQQQQQQQQ"), std::vector<Outcome>(10, Outcome::Pass));
        EXPECT_EQ(type(keys, "PLOVANTU").back(), Outcome::CompletedSecond);
    }
}

TEST(AboutRegistration, ResultTexts)
{
    const struct {
        mox::com::HRESULT result;
        const char* text;
    } cases[] = {
        {0, "/m.so\nSuccesfull registered"},
        {mox::com::HRESULT(0x80040200), "/m.so\n0x80040200:SELFREG_E_TYPELIB\nThe server was unable to complete the "
                                        "registration of all the type libraries used by its classes."},
        {mox::com::HRESULT(0x80040201), "/m.so\n0x80040201:SELFREG_E_CLASS\nThe server was unable to complete the "
                                        "registration of all the object classes"},
        {mox::com::HRESULT(0x8007000E), "/m.so\n0x8007000E:E_OUTOFMEMORY\nOut of Memory Error"},
        {mox::com::HRESULT(0x8000FFFF), "/m.so\n0x8000FFFF:E_UNEXPECTED\nUnexpected Error"},
        {mox::com::HRESULT(0x80004005), "/m.so\n0x80004005:unknown Error"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RegistrationResultText(c.result, "/m.so"), c.text);
}

class AboutBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetHeadlessForTesting(true); // message boxes answer on standard error
        for (const char* m : {"Ledra60.so", "Arbor60.so"})
            ASSERT_EQ(mox::com::registerModule(std::string(MOX_BIN_DIR) + "/" + m), mox::com::S_OK);
    }
    void TearDown() override { SetHeadlessForTesting(std::nullopt); }
    mox::testing::ScopedRegistry registry_;
};

TEST_F(AboutBox, ListsProgramAndRegisteredModules)
{
    CAboutDlg about(nullptr);
    ASSERT_NE(about.Dialog(), nullptr);
    const auto lines = about.Lines();
    auto has = [&](const std::string& text) { return std::find(lines.begin(), lines.end(), text) != lines.end(); };
    EXPECT_TRUE(has("Modul:\t" + std::string(MOX_BIN_DIR) + "/Ledra60.so"));
    EXPECT_TRUE(has("Modul:\t" + std::string(MOX_BIN_DIR) + "/Arbor60.so"));
    EXPECT_TRUE(has("---------"));
    // One tab stop, beyond the widest label ("Dateibeschreibung:") so that the values stand in one column.
    auto* list = qobject_cast<QListWidget*>(about.Dialog()->control(IDC_ABOUT_LIST));
    ASSERT_NE(list, nullptr);
    const auto stops = mox::ui::listTabStopPixels(list, 1);
    ASSERT_FALSE(stops.empty());
    EXPECT_GT(stops.front(), list->fontMetrics().horizontalAdvance(QStringLiteral("Dateibeschreibung:")));
    // The drawing module is not registered in this registry: left out without a message.
    for (const auto& line : lines)
        EXPECT_EQ(line.find("Figura60"), std::string::npos) << line;

    const std::size_t before = lines.size();
    EXPECT_FALSE(about.AddModuleLines("/nonexistent/Modul.so", std::nullopt));
    const auto after = about.Lines();
    ASSERT_EQ(after.size(), before + 3);
    EXPECT_EQ(after[before + 1], "Modul:\t/nonexistent/Modul.so");
    EXPECT_EQ(after[before + 2], "Fehler:\t101");
}

TEST_F(AboutBox, EveryModuleShowsItsCopyrightAndBuildDate)
{
    for (const char* m : {"MoxIf60.so", "Figura60.so"})
        ASSERT_EQ(mox::com::registerModule(std::string(MOX_BIN_DIR) + "/" + m), mox::com::S_OK);
    CAboutDlg about(nullptr);
    ASSERT_NE(about.Dialog(), nullptr);
    int modules = 0, copyrights = 0, dates = 0;
    for (const std::string& line : about.Lines()) {
        SCOPED_TRACE(line);
        modules += line.rfind("Modul:\t", 0) == 0 ? 1 : 0;
        if (line.rfind("Copyright:\t", 0) == 0) {
            ++copyrights;
            EXPECT_NE(line, "Copyright:\t-");
        }
        if (line.rfind("     Erstellt:\t", 0) == 0) {
            ++dates;
            EXPECT_NE(line, "     Erstellt:\t-");
        }
        // Versions as the formats give them: "6.0.1.0" and "6.0 , Build 1 , Spezial 0".
        if (line.rfind("Produktversion:\t", 0) == 0)
            EXPECT_EQ(line.find(' '), std::string::npos);
    }
    EXPECT_EQ(modules, 5); // the program and its four component servers
    EXPECT_EQ(copyrights, 5);
    EXPECT_GE(dates, 5 + 3); // and the language libraries of the program and two servers
}

// Each server's block names the language module its language support uses:
// the language library once the support is active (as the program activates
// it at its start), the module itself before.
TEST_F(AboutBox, NamesEachServersLanguageLibraryWhileItsLanguageSupportIsActive)
{
    const std::string bin = MOX_BIN_DIR;
    for (const char* m : {"MoxIf60.so", "Figura60.so"})
        ASSERT_EQ(mox::com::registerModule(bin + "/" + m), mox::com::S_OK);
    auto languageModules = [] {
        CAboutDlg about(nullptr);
        std::vector<std::string> named;
        for (const std::string& line : about.Lines())
            if (line.rfind("Sprachmodul:\t", 0) == 0)
                named.push_back(line.substr(line.find('\t') + 1));
        return named;
    };
    const std::string program = mox::kit::ModuleResources::Instance().CurrentPath();
    EXPECT_EQ(languageModules(), (std::vector<std::string>{program, bin + "/MoxIf60.so", bin + "/Figura60.so"}));

    auto activate = [](long on) {
        for (const char* progId : {"MoxIf60.NlsSupport", "Figura60.NlsSupport"}) {
            mox::com::ComPtr<mox::com::IDispatch> nls;
            ASSERT_TRUE(mox::com::succeeded(mox::com::createInstance(progId, nls))) << progId;
            mox::com::invoke(nls, mox::kit::NlsSupportMembers::Activate, on);
        }
    };
    activate(1);
    EXPECT_EQ(languageModules(),
              (std::vector<std::string>{program, bin + "/MoxIf60DEU.res", bin + "/Figura60DEU.res"}));
    activate(0);
    EXPECT_EQ(languageModules(), (std::vector<std::string>{program, bin + "/MoxIf60.so", bin + "/Figura60.so"}));
}

TEST(DeliveredModules, EachCarriesACopyrightAndItsBuildDate)
{
    // Every module, language library and program of the delivery in build/bin.
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(MOX_BIN_DIR)) {
        const std::string name = entry.path().filename().string();
        const std::string ext = entry.path().extension().string();
        if (ext != ".so" && ext != ".res" && name != "Mox5" && name != "DrMox")
            continue;
        SCOPED_TRACE(name);
        ++checked;
        CVersionInfo info;
        EXPECT_EQ(info.read(entry.path().c_str(), nullptr,
                            CVersionInfo::LegalCopyright | CVersionInfo::FileVersion | CVersionInfo::FileTime1),
                  0);
        ASSERT_NE(info.getLegalCopyright(), nullptr);
        EXPECT_NE(std::string(info.getLegalCopyright()).find("Copyright"), std::string::npos);
        EXPECT_GT(info.getFileTime1(), 0);
    }
    EXPECT_GE(checked, 13);
}

TEST_F(AboutBox, RegistrationNeedsTheSecondSequenceAndSetsRestart)
{
    CAboutDlg about(nullptr);
    ASSERT_NE(about.Dialog(), nullptr);
    for (char c : std::string("PLOVANTU"))
        about.OnKey(c);
    EXPECT_TRUE(about.RegistrationEnabled());
    EXPECT_FALSE(about.Dialog()->control(IDC_ABOUT_SECRET)->isHidden());

    about.RegisterModuleFile("/nonexistent/Modul.so");
    EXPECT_FALSE(about.Restart());
    about.RegisterModuleFile(std::string(MOX_BIN_DIR) + "/Ledra60.so");
    EXPECT_TRUE(about.Restart());
    about.OnOK();
    EXPECT_EQ(about.Dialog()->result(), 1);
}

TEST_F(AboutBox, FirstSequenceHidesTheListAndEscapeBringsItBack)
{
    CAboutDlg about(nullptr);
    ASSERT_NE(about.Dialog(), nullptr);
    about.Dialog()->show();
    for (char c : std::string("HALBRINTOXUMEV"))
        about.OnKey(c);
    EXPECT_TRUE(about.Dialog()->control(IDC_ABOUT_LIST)->isHidden());
    EXPECT_TRUE(about.Dialog()->isVisible()); // the user still sees the box and can close it
    about.Dialog()->reject(); // Escape
    EXPECT_TRUE(about.Dialog()->isVisible());
    EXPECT_FALSE(about.Dialog()->control(IDC_ABOUT_LIST)->isHidden());
    EXPECT_EQ(about.KeyState(), -1);
    about.Dialog()->reject(); // a second Escape closes it with the cancel result
    EXPECT_FALSE(about.Dialog()->isVisible());
    EXPECT_EQ(about.Dialog()->result(), 2); // not 1: the program is not ended
}
