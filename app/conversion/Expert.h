#pragma once
// The base of every expert: it turns the (rule, entity) pairs of its profile
// section into machining macros. The run calls Pass1 and Pass2 for every pair
// of the expert's section; a concrete expert supplies Collect,
// PrepareVariants and Build, and the stages of the run it takes part in
// (finishing after the passes, the contour section, the hand-over while the
// MPR file is open, the files after it).

#include "app/conversion/Macro.h"
#include "app/conversion/RuleMarks.h"
#include "base/NodeList.h"

#include <cstdint>
#include <initializer_list>
#include <string>

class CDocConnection;
class CMacroList;
class CMprFile;

class CExpert : public CNodeList {
public:
    CExpert(std::uint32_t nameId, CDocConnection& connection);
    ~CExpert() override { deleteAll(); }

    CDocConnection& Connection() const { return connection_; }
    mox::com::IDispatch* RuleQuery() const;
    std::uint32_t NameId() const { return nameId_; }
    std::int32_t Pass2Count() const { return pass2Count_; }
    CMacroSortContext& SortContext() { return sort_; }

    // Empties the macro list and the counters; every initialisation calls it first.
    virtual void Reset();
    void Pass1(CNodeList& pending);
    void Pass2(CNodeList& pending);

    virtual void Collect(CNodeList& pending, std::int32_t macro, std::int32_t priority, std::int32_t marks,
                         std::int32_t data);
    virtual bool PrepareVariants(std::int32_t& marks, std::int32_t variants, std::int32_t macro) = 0;
    virtual void Build(CNodeList& pending, std::int32_t macro, std::int32_t priority, std::int32_t marks) = 0;

    // Stages of the run after the passes (none by default). Finish works on
    // the expert's own macros (grouping, pairing) and logs what it finds; a
    // part that logs nothing and needs nothing else of the run may go on on a
    // pool thread. HandFinished waits for that part and puts the finished
    // macros into the collection; the run calls it once the MPR file's
    // contour section is written.
    virtual void Finish();
    virtual void HandFinished(CMacroList& collection);
    virtual void WriteSection(CMprFile& mpr);
    virtual void HandOver(CMacroList& collection);
    // After the MPR file: written tells whether it was put on disk.
    virtual void AfterFile(bool written);
    virtual void Clear();

    void AppendStatistics(std::string& text) const;
    // The expert's name, ": " and the formatted text, with the current rule as source.
    void Log(short level, std::uint32_t id, std::initializer_list<CSafeFormat::Arg> args = {}) const;
    // The selected entity's layer name, for a message that names the entity.
    std::string SelectedLayer() const;
    // A number for a message: six significant digits at most.
    static std::string ShortNumber(double value);
    void WarnUnsupportedMarks(std::int32_t marks, std::int32_t supported) const;
    void ReportBadVariants(std::int32_t macro, std::int32_t variants) const;
    bool GetOptionElement(long option, short index, mox::com::Variant& value) const;
    std::int32_t CurrentMacro() const;
    std::int32_t TemplateMarks() const;
    std::int32_t TemplatePriority() const;
    void JoinPairs(CNodeList& list, CNodeList& target);
    void DumpList(CListNode* first, const std::string& title, char underline) const;

protected:
    std::uint32_t nameId_;
    std::int32_t pass2Count_ = 0;
    CMacroSortContext sort_;
    CDocConnection& connection_;
};
