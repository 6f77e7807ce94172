// Rules whose result texts name very many parameters or value sources,
// converted through the real modules created by ProgID: a rule that names
// more parameters than a machining holds is an error of the profile that
// names the rule (no memory message, no machining made of it), and a long
// sum of sources converts into its value.

#include "app/conversion/tests/TestSupport.h"
#include "platform/testing/ReadFile.h"
#include "postproc/Rule.h"
#include "postproc/Section.h"

#include <gtest/gtest.h>

#include <string>

using namespace mox;
using namespace mox::conversion::testing;
using postproc::CRule;
using postproc::CSection;
using postproc::ProfileTree;

namespace {

class RuleSize : public ConversionFixture {
protected:
    RuleSize() : ConversionFixture("rulesize") {}

    void SetUp() override
    {
        ConversionFixture::SetUp();
        CopyDrawing("contours.dxf");
    }

    // The workpiece from layer WST and one rule of the section.
    void LoadRule(int section, const std::string& select, const std::string& result)
    {
        ProfileTree tree;
        BaseOptions(tree);
        tree.AppendChild(tree.WorkpieceRoot(), std::make_unique<CRule>("Layer.WST", "P.DI=19"));
        postproc::ProfileNode& node = tree.PlaceSection(std::make_unique<CSection>(section, 300));
        tree.AppendChild(node, std::make_unique<CRule>(select, result));
        LoadProfileTree(editor.get(), tree, dir.path());
    }

    std::string Mpr() { return mox::testing::readFile(mprDir / "contours.mpr"); }

    bool Logged(short level, const std::string& part) const
    {
        for (const Message& m : list->messages)
            if (m.level == level && m.text.find(part) != std::string::npos)
                return true;
        return false;
    }
};

// "Macro=105,P.TNO=7" and further parameters P.A1=1, P.A2=1, ...: count in all.
std::string ManyParameters(std::size_t count)
{
    std::string text = "Macro=105,P.TNO=7";
    for (std::size_t i = 1; i < count; ++i)
        text += ",P.A" + std::to_string(i) + "=1";
    return text;
}

// A contour rule that names one parameter more than a machining's block
// holds: the run says so at level 3 with the rule's selection, makes no
// routing macro of it, never speaks of memory (nothing ran short) and ends
// on its own; the profile's workpiece still comes out.
TEST_F(RuleSize, MoreParametersThanAMachiningHoldsIsAnErrorNamingTheRule)
{
    LoadRule(5, "Layer.RUND", ManyParameters(65536));
    const short level = ConvertDrawing(*connection, *list, (dir / "contours.dxf").string());
    EXPECT_EQ(level, 3);
    EXPECT_TRUE(Logged(3, "Konvertierungsregel [Layer.RUND] nennt 65536 Parameter; eine Bearbeitung fasst höchstens "
                          "65535"));
    for (const Message& m : list->messages)
        EXPECT_EQ(m.text.find("Speicher"), std::string::npos) << m.text;
    const std::string mpr = Mpr();
    EXPECT_EQ(mpr.find("<105"), std::string::npos) << mpr.substr(0, 400);
}

// A sum of 40,000 constants is one parameter with 40,000 sources, written
// as their values one after another.
TEST_F(RuleSize, LongSumOfSourcesIsOneValue)
{
    std::string sum = "1";
    for (int i = 1; i < 40000; ++i)
        sum += "+1";
    LoadRule(5, "Layer.RUND", "Macro=105,P.TNO=7,P.XX=" + sum);
    EXPECT_LT(ConvertDrawing(*connection, *list, (dir / "contours.dxf").string()), 3);
    const std::string mpr = Mpr();
    const std::string written = "\r\nXX=\"" + std::string(40000, '1') + "\"\r\n";
    EXPECT_NE(mpr.find(written), std::string::npos) << mpr.substr(0, 400);
}

} // namespace
