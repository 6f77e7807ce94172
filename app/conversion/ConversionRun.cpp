#include "app/conversion/ConversionRun.h"

#include "app/conversion/ExpertContoures.h"
#include "app/conversion/ExpertDrillHorizontal.h"
#include "app/conversion/ExpertDrillVertical.h"
#include "app/conversion/ExpertFreeMacros.h"
#include "app/conversion/ExpertNoEntity.h"
#include "app/conversion/ExpertSaw.h"
#include "app/conversion/ExpertWorkpiece.h"
#include "app/conversion/MacroList.h"
#include "app/conversion/MprFile.h"
#include "app/conversion/OtherWriterWarnings.h"
#include "app/conversion/SectionIds.h"
#include "app/conversion/ServerInterfaces.h"
#include "app/res/Mox5Ids.h"
#include "base/LocalTime.h"
#include "platform/threads/HeapPolicy.h"
#include "platform/threads/Mechanisms.h"
#include "platform/threads/RunRecord.h"

#include <new>
#include <vector>

using namespace mox;
using namespace mox::conversion;

namespace {

// Sections in the order of the statistics text, with the names of their experts.
struct SectionName {
    std::int32_t section;
    std::uint32_t nameId;
};
constexpr SectionName kStatisticsOrder[] = {
    {ProfileSection::kWorkpiece, IDS_EXPERT_WORKPIECE},
    {ProfileSection::kDrillVertical, IDS_EXPERT_DRILL_VERTICAL},
    {ProfileSection::kDrillHorizontal, IDS_EXPERT_DRILL_HORIZONTAL},
    {ProfileSection::kSaw, IDS_EXPERT_SAW},
    {ProfileSection::kContours, IDS_EXPERT_CONTOURS},
    {ProfileSection::kFreeMacros, IDS_EXPERT_FREEMACROS},
};

// The sections whose experts finish after the passes, in the order they
// finish and hand their macros over.
constexpr std::int32_t kFinishOrder[] = {ProfileSection::kSaw, ProfileSection::kDrillVertical,
                                         ProfileSection::kDrillHorizontal, ProfileSection::kFreeMacros};

// The place of a section's expert in the run's experts.
std::size_t ExpertPlace(std::int32_t sectionId) { return std::size_t(sectionId - ProfileSection::kFirstExpert); }

// What runs that end their process leave behind. Kept reachable from here
// for as long as the process lives, so that a leak checker sees it as held,
// not as lost; null when there was no memory for it.
struct LeftBehind {
    std::vector<std::unique_ptr<CExpert>> experts;
    CNodeList macros;
};
LeftBehind* Left()
{
    static auto* left = new (std::nothrow) LeftBehind;
    return left;
}

} // namespace

CConversionRun::CConversionRun(CDocConnection& connection, ExpertFactory factory)
    : connection_(connection), factory_(factory ? std::move(factory) : ExpertFactory(&CConversionRun::DefaultExpert))
{}

std::unique_ptr<CExpert> CConversionRun::DefaultExpert(std::int32_t sectionId, CDocConnection& connection)
{
    switch (sectionId) {
    case ProfileSection::kDrillVertical:
        return std::make_unique<CExpertDrillVertical>(connection);
    case ProfileSection::kSaw:
        return std::make_unique<CExpertSaw>(connection);
    case ProfileSection::kDrillHorizontal:
        return std::make_unique<CExpertDrillHorizontal>(connection);
    case ProfileSection::kContours: {
        auto contours = std::make_unique<CExpertContoures>(connection);
        contours->Setup();
        return contours;
    }
    default:
        return nullptr;
    }
}

CConversionRun::~CConversionRun() = default;

CExpert* CConversionRun::ExpertOf(std::int32_t sectionId) const
{
    return sectionId >= ProfileSection::kFirstExpert && sectionId <= ProfileSection::kLastExpert
               ? experts_[ExpertPlace(sectionId)].get()
               : nullptr;
}

void CConversionRun::Passes(CMacroList& collection)
{
    CNodeList& pending = collection.Pending();
    // The passes fill the heap with macros that the sorts and groupings then
    // walk at random: in huge pages that costs far fewer faults and address
    // look-ups (5-15 % of the wall time of a 200,000-entity run).
    mox::sys::CHeapLargePages heap;
    connection_.Log().AddR(0, IDS_PASS_1);
    connection_.ResetIteration();
    while (connection_.IterateEntities()) {
        connection_.NoteBox();
        if (CExpert* e = ExpertOf(connection_.SectionId()))
            e->Pass1(pending);
        heap.Follow();
    }
    connection_.ExtendBoxByNoted();
    connection_.Log().AddR(0, IDS_PASS_2);
    connection_.ResetIteration();
    while (connection_.IterateEntities()) {
        if (CExpert* e = ExpertOf(connection_.SectionId()))
            e->Pass2(pending);
        heap.Follow();
    }
    connection_.Log().AddR(0, IDS_PASS_3);
    connection_.ResetIteration();
    std::int32_t code = 0, value = 0;
    while (connection_.IterateFreeMacros(code, value)) {
        noEntity_->AddMacro(code, value);
        heap.Follow();
    }

    collection.ResolvePending();
    workpiece_->SettleWorkpieceBox();
    connection_.WarnOfDrawingUnits();
    connection_.ApplyZeroPoint();
    for (std::int32_t section : kFinishOrder)
        if (CExpert* e = ExpertOf(section))
            e->Finish();

    std::string statistics = connection_.Log().Text(IDS_RUN_STATISTICS);
    for (const SectionName& s : kStatisticsOrder) {
        const CExpert* e = ExpertOf(s.section);
        statistics += "\n" + connection_.Log().Text(s.nameId) + ": " + std::to_string(e ? e->Pass2Count() : 0);
    }
    connection_.Log().LogText(0, statistics);
}

void CConversionRun::WriteFile(CMacroList& collection)
{
    CMprFile mpr(2, &connection_.Log());
    const bool open = mpr.Open(connection_);
    CExpert* contours = ExpertOf(ProfileSection::kContours);
    if (open) {
        workpiece_->WriteMprHeader(mpr, inch_);
        workpiece_->WriteVariableSection(mpr);
        if (contours)
            contours->WriteSection(mpr);
    }
    // Work of the finish that went on meanwhile ends here; the finished
    // macros enter the collection in the experts' order, whether or not the
    // file could be opened.
    for (std::int32_t section : kFinishOrder)
        if (CExpert* e = ExpertOf(section))
            e->HandFinished(collection);
    if (open) {
        if (contours)
            contours->HandOver(collection);
        noEntity_->HandOver(collection);
        if (!workpiece_->HasSize() && collection.getCount() == 0) {
            // A program of a workpiece without size and without any
            // machining (no profile rule matched, an empty profile) is of
            // no use to the machine: the former file stays, the run fails.
            connection_.Log().Log(3, IDS_MPR_EMPTY);
        } else {
            workpiece_->WriteWorkpieceAndComment(mpr);
            collection.Write(mpr);
            // A program made while memory ran short somewhere may lack what a
            // module could not give: it never replaces the former file.
            connection_.EndIfShortOfMemory();
            // Nor does one of a run that found an error (a rule that could not
            // be read, a value that could not be written): it lacks what the
            // error left out. The file is abandoned; the former one is named.
            if (connection_.Log().GetStatistics().level < 3)
                mprWritten_ = mpr.Close();
        }
    }
    // The MPR file and its polygon files are one result: the experts learn
    // whether the MPR file was written.
    for (auto& e : experts_)
        if (e)
            e->AfterFile(mprWritten_);
    connection_.DumpPool();
}

bool CConversionRun::LeaveToSystem(CMacroList& collection)
{
    LeftBehind* left = Left();
    if (!left)
        return false;
    try {
        left->experts.reserve(left->experts.size() + experts_.size() + 1);
    } catch (const std::bad_alloc&) {
        return false; // freed as any run's
    }
    collection.Pending().moveAllTo(left->macros, 1);
    collection.moveAllTo(left->macros, 1);
    for (auto& e : experts_)
        if (e)
            left->experts.push_back(std::move(e));
    if (noEntity_)
        left->experts.push_back(std::move(noEntity_));
    workpiece_ = nullptr;
    return true;
}

void CConversionRun::RestoreListOutput()
{
    // The list output stays on after the run: what is logged between runs
    // (a drawing's load and why it failed, a profile that cannot be written)
    // must reach the message list as it does before the first run.
    if (com::IDispatch* log = connection_.MsgLog())
        MsgLogProxy(log).ListEnable(1L);
}

short CConversionRun::Convert()
{
    mprWritten_ = false;
    mox::sys::NoteRunStage(mox::sys::RunStage::running);
    inch_ = false;
    com::IDispatch* log = connection_.MsgLog();
    // Before this run's reset: what the start logged (the log's whole life).
    CRunLog::Statistics before;
    if (countFromStart_)
        before = connection_.Log().GetRunStatistics();
    countFromStart_ = false;
    if (log) {
        MsgLogProxy(log).ListEnable(1L);
        MsgLogProxy(log).ListReset();
        MsgLogProxy(log).StatisticReset();
    }
    const std::uint64_t shortages = mox::sys::ShortagesOfMemory();
    connection_.CountShortagesFrom(endsProcess_ ? 0 : shortages);
    if (!connection_.Begin()) {
        CRunLog::Statistics s = connection_.Log().GetStatistics();
        RestoreListOutput();
        connection_.End();
        return s.level;
    }
    WarnOfOtherWriters(connection_, ProgramFolder());

    {
        // The blocks of this run's macros and items take their entries from
        // the arena: the experts go before it, whichever way the run ends.
        CParaBlock::Arena arena;
        struct ExpertsGone {
            CConversionRun& run;
            ~ExpertsGone()
            {
                run.noEntity_.reset();
                run.workpiece_ = nullptr;
                for (auto& e : run.experts_)
                    e.reset();
            }
        } expertsGone{*this};
        CMacroList collection(connection_);
        auto workpiece = std::make_unique<CExpertWorkpiece>(connection_);
        workpiece_ = workpiece.get();
        experts_[ExpertPlace(ProfileSection::kWorkpiece)] = std::move(workpiece);
        experts_[ExpertPlace(ProfileSection::kFreeMacros)] = std::make_unique<CExpertFreeMacros>(connection_);
        for (std::int32_t section : {ProfileSection::kDrillVertical, ProfileSection::kSaw, ProfileSection::kContours,
                                     ProfileSection::kDrillHorizontal})
            if (factory_)
                experts_[ExpertPlace(section)] = factory_(section, connection_);
        noEntity_ = std::make_unique<CExpertNoEntity>(connection_);
        for (auto& e : experts_)
            if (e)
                e->Reset();

        // A header option the machine would misread is an error of the
        // profile: nothing is converted.
        workpiece_->CheckHeaderNumbers();
        if (connection_.Log().GetStatistics().level < 3) {
            Passes(collection);
            WriteFile(collection);
        }

        // The former program that a failed run leaves in place is named
        // before the closing line, whose counts take that warning in.
        if (connection_.Log().GetStatistics().level >= 3 && !mprWritten_)
            connection_.TellKeptMpr();
        const CRunLog::Statistics s = connection_.Log().GetStatistics();
        connection_.StampNow();
        connection_.Log().LogClosing(s.level, mox::base::FormatGermanTimeOfDay(connection_.TimeStamp()),
                                     s.errors + before.errors, s.warnings + before.warnings);
        if (!(endsProcess_ && mox::sys::MechanismOn(mox::sys::Mechanism::UnattendedQuickExit))
            || !LeaveToSystem(collection)) {
            collection.Release();
            for (auto& e : experts_)
                if (e)
                    e->Clear();
        }
        RestoreListOutput();
        connection_.End();
        connection_.Launch(s.level, inch_);
        return s.level;
    }
}
