#pragma once
// The document's link to the component servers (context, drawing document,
// rule query, profile editor, message log) and the state of one conversion
// run: iteration, zero-point mode, join precision, time stamp, union box,
// progress and the run's parameter-value pool. Experts and macros reach
// every server through it, by the servers' DISPIDs.

#include "app/conversion/ParaValue.h"
#include "app/conversion/ProgressHandle.h"
#include "app/conversion/RunLog.h"
#include "app/conversion/RunMemo.h"
#include "base/Precision.h"
#include "cad/BoundingBox.h"
#include "cad/EntityIds.h"
#include "cad/Point3D.h"
#include "platform/automation/Dispatch.h"
#include "platform/automation/Unknown.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace mox::com {
struct IDispatch;
}

class CDocConnection {
public:
    // The clock of the run's time stamp (tests fix it).
    using Clock = std::function<std::time_t()>;
    // A question with OK and Cancel (text, caption): true for OK. None when
    // nobody can answer (no display): the question is then not asked.
    using Question = std::function<bool(const std::string& text, const std::string& caption)>;
    using RecentFile = std::function<void(const std::string& path)>;

    explicit CDocConnection(mox::com::IDispatch* msgLog = nullptr);
    ~CDocConnection();
    CDocConnection(const CDocConnection&) = delete;
    CDocConnection& operator=(const CDocConnection&) = delete;

    // Hooks of the program.
    void SetMsgLog(mox::com::IDispatch* msgLog) { log_.SetMsgLog(msgLog); }
    void SetTextSource(CRunLog::TextSource texts) { log_.SetTextSource(std::move(texts)); }
    void SetClock(Clock clock) { clock_ = std::move(clock); }
    void SetQuestion(Question question) { question_ = std::move(question); }
    void SetRecentFileList(RecentFile recent) { recent_ = std::move(recent); }
    void SetProgressFactory(ProgressFactory factory) { progressFactory_ = std::move(factory); }

    // --- Connection and loading
    // Creates the context and the drawing document once, binds the view and
    // information controls and the profile editor (kept without a reference).
    // 0 when a server cannot be created (61209, level 4).
    long Connect(mox::com::IDispatch* profileEditor, mox::com::IUnknown* drawingView = nullptr,
                 mox::com::IUnknown* drawingInfo = nullptr);
    void Disconnect();
    // A drawing opened in the window (not named on the command line); a
    // file that does not exist is reported at missingLevel.
    bool LoadDrawing(const std::string& path, short missingLevel);
    // The command line's context, drawing, VCV switch and profile.
    bool LoadFromCommandLine(const std::optional<std::string>& context, const std::string& drawing, bool vcv,
                             const std::optional<std::string>& profile, short missingLevel);
    long MultipleDocuments(long mode);
    bool ManageDrawings();
    bool SelectContext(const std::string& name);
    bool GetContextName(std::string& out) const;
    bool GetProfileTitle(std::string& out) const;
    // The profile option as a Variant (empty when none could be given); with
    // an element index the option server picks that element of the option.
    bool GetOption(long id, mox::com::Variant& value, std::optional<short> element = {}) const;

    // --- One conversion
    // A run counts the shortages of memory met in the process (by any module,
    // on any thread) from this count on: 0 for a run that is the whole
    // process, the count at its start for a run in the window.
    void CountShortagesFrom(std::uint64_t noted) { shortagesBefore_ = noted; }
    // Throws std::bad_alloc when memory ran short since then: a value or a
    // selection that a module could not give may be missing from the run.
    void EndIfShortOfMemory() const;
    bool Begin();
    void End();
    // A drawing drawn in a unit other than millimetres that the profile's
    // scale (option 9) does not turn into them: a warning naming both. Asked
    // once the workpiece box is settled, whose size tells a header that
    // names a unit the drawing is not drawn in; a header so not believed, and
    // a drawing in millimetres that the scale makes larger than the header is
    // believed for, are named too.
    void WarnOfDrawingUnits() const;
    void ResetIteration();
    bool IterateEntities();
    bool IterateFreeMacros(std::int32_t& a, std::int32_t& b);
    // The drawing's box of the run: every entity the walk stands on is noted
    // (NoteBox), and the box of all of them extends it at the end of the walk
    // (ExtendBoxByNoted), as the box of each one by one would. Both throw
    // std::bad_alloc when the drawing document runs short of memory.
    void NoteBox();
    void ExtendBoxByNoted();
    bool GetMprPath(std::string& out);
    // A run that failed leaves the MPR file of the drawing (named as the
    // context names it) as it was: when there is one, a warning names it
    // with its time, so that nobody takes it for this run's program.
    // Nothing is logged when there is none or no path can be formed. The
    // drawing is the loaded one unless named.
    void TellKeptMpr(const std::string& drawing = {});
    // Whether the profile editor holds a profile: one loaded from a file or
    // one with a rule (a new profile); false with none loaded.
    bool HasProfile() const;
    // Whether a drawing with a file name is loaded (the MPR file is named after it).
    bool HasDrawing() const;
    bool GetMelPath(std::string& name, short type);
    // Starts the CAM program after a run below level 3; at level 2 only after OK.
    bool Launch(short level, bool inch);

    // --- Entity values of the current entity
    bool SelectedValue(mox::com::Variant& v, short id) const;
    bool SelectedDouble(double& out, short id) const;
    bool SelectedLong(std::int32_t& out, short id) const;
    bool SelectedPoint(CPoint3D& out, short id, std::int32_t index = -1) const;
    bool EntityPoint(CPoint3D& out, short id, std::int32_t coordSystem, std::int32_t entity,
                     std::int32_t index = -1) const;
    bool SelectedBox(CBoundingBox& out) const;
    std::int32_t SelectedHandle() const;
    // Where the entity of that handle stands in its file, for a warning that
    // names it: "[TYPE, Handle H, Layer L, Zeile N] ", empty when unknown.
    std::string EntityPlace(std::int32_t entity) const;
    // Makes the entity of that handle the drawing's only selected entity
    // (view and information pane follow); false when it names none.
    bool SelectEntity(std::int32_t handle);
    std::int32_t RelationToEntity(const CPoint3D& p) const;
    std::int32_t ToolPriority(std::int32_t tool) const;
    bool TemplateMacroParamIter(std::string& tag, std::int32_t& handle,
                                const std::optional<std::string>& aliasList) const;
    bool TemplateContoureParamIter(std::string& tag, std::int32_t& handle) const;

    // --- Zero point (mode 0 lower left, 1 lower right, 2 upper left, 3 upper right)
    double ZeroX(double x, const CBoundingBox& box) const;
    double ZeroY(double y, const CBoundingBox& box) const;
    // Segment array layout of RuleValue::kFirstSegment: start 3-5, bulge 6, end 7-9.
    void ZeroSegment(mox::com::Variant& segment, const CBoundingBox& box) const;
    // The same on the segment's ten values in place.
    void ZeroSegment(double* segment, const CBoundingBox& box) const;
    void ZeroDirection(CPoint3D& v) const;
    // The zero point applied to every coordinate value of the pool, in the connection's box.
    void ApplyZeroPoint();
    void DumpPool() const;

    // --- State
    CBoundingBox& Box() { return box_; }
    CProgressHandle& Progress() { return progress_; }
    const CRunLog& Log() const { return log_; }
    CParaPool& Pool() { return pool_; }
    // How the run's templates fill their macros' parameter blocks: made by
    // the parameter blocks on first use (CFillLayouts::Of).
    std::unique_ptr<CRunMemo>& FillLayouts() { return fillLayouts_; }
    const CPrecision& JoinPrecision() const { return joinPrecision_; }
    // The profile's join tolerance (option 6), which may be zero or less.
    void SetJoinTolerance(double tolerance) { joinPrecision_.setTolerance(tolerance); }
    std::int32_t Rule() const { return rule_; }
    // The current rule's selection text, which names it in a message.
    std::string RuleText() const;
    std::int32_t SectionId() const { return sectionId_; }
    std::int32_t BasePriority() const { return basePriority_; }
    std::int32_t EntityType() const { return entityType_; } // an EntityKind
    std::int32_t ZeroMode() const { return zeroMode_; }
    void SetZeroMode(std::int32_t mode) { zeroMode_ = mode; }
    std::time_t TimeStamp() const { return timeStamp_; }
    void StampNow() { timeStamp_ = Now(); }
    // The time stamp in the user's time format ("%X", "%x" or "%c"), local
    // time: the comment macro's time and date. Messages take the German form
    // (base::FormatGermanDateTime) whatever the locale.
    std::string FormatTime(const char* format) const;

    mox::com::IDispatch* Context() const { return context_.get(); }
    mox::com::IDispatch* CadDoc() const { return cadDoc_.get(); }
    mox::com::IDispatch* RuleQuery() const { return ruleQuery_.get(); }
    mox::com::IDispatch* ProfileEditor() const { return profileEditor_; }
    mox::com::IDispatch* MsgLog() const { return log_.MsgLog(); }

private:
    std::time_t Now() const { return clock_ ? clock_() : std::time(nullptr); }
    // The steps the rule query's walk delivers for the current rule, which it
    // stands at the first of; the walk is left there.
    std::int32_t CountRuleSteps();
    void AddRecentFiles();
    // missingText: the message for a file that does not exist.
    bool LoadDrawing(const std::string& path, short missingLevel, std::uint32_t missingText);

    CBoundingBox box_;
    std::uint64_t shortagesBefore_ = 0;
    CProgressHandle progress_;
    std::int32_t rule_ = 0;
    std::int32_t sectionId_ = -1;
    std::int32_t basePriority_ = 0;
    std::int32_t entityType_ = -1;
    std::int32_t zeroMode_ = 0;
    CPrecision joinPrecision_{3};
    std::time_t timeStamp_ = 0;
    mox::com::ComPtr<mox::com::IDispatch> context_;
    mox::com::IDispatch* profileEditor_ = nullptr;
    mox::com::ComPtr<mox::com::IDispatch> cadDoc_;
    mox::com::ComPtr<mox::com::IDispatch> ruleQuery_;
    CRunLog log_;
    CParaPool pool_{&joinPrecision_};
    std::unique_ptr<CRunMemo> fillLayouts_;
    Clock clock_;
    Question question_;
    RecentFile recent_;
    ProgressFactory progressFactory_;
};
