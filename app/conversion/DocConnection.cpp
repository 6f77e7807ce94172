#include "app/conversion/DocConnection.h"

#include "app/conversion/DrawingUnits.h"
#include "app/conversion/ServerInterfaces.h"
#include "app/conversion/ValueUtils.h"
#include "app/res/Mox5Ids.h"
#include "base/LocalTime.h"
#include "modkit/LogFormat.h"
#include "platform/automation/Creation.h"
#include "platform/threads/RunRecord.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <new>
#include <sys/stat.h>
#include <time.h>

using namespace mox;
using namespace mox::conversion;
using com::Variant;
namespace fs = std::filesystem;

namespace {

bool FileExists(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

// What a name is that is there but no file (the text of its kind), or 0 for a
// file or nothing. Asked by stat alone: a FIFO is never opened.
std::uint32_t NoFileKind(const std::string& path)
{
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode))
        return 0;
    if (S_ISDIR(st.st_mode))
        return IDS_KIND_FOLDER;
    return S_ISFIFO(st.st_mode) ? IDS_KIND_FIFO : IDS_KIND_OTHER;
}

} // namespace

CDocConnection::CDocConnection(com::IDispatch* msgLog) : log_(msgLog) {}

CDocConnection::~CDocConnection()
{
    progress_.Close();
    pool_.Clear();
}

// --- Connection and loading -------------------------------------------------

long CDocConnection::Connect(com::IDispatch* profileEditor, com::IUnknown* drawingView, com::IUnknown* drawingInfo)
{
    std::int32_t setupOk = 1;
    if (!context_) {
        if (com::failed(com::createInstance(kContextProgId, context_))) {
            context_.reset();
            log_.Log(4, IDS_RUN_NO_INTERFACE, {"Context", "MOXIF60.DLL"});
            return 0;
        }
        ContextProxy(context_).Setup(&setupOk, std::nullopt, log_.MsgLog());
    }
    if (!cadDoc_) {
        if (com::failed(com::createInstance(kCadDocProgId, cadDoc_))) {
            cadDoc_.reset();
            log_.Log(4, IDS_RUN_NO_INTERFACE, {"CadDoc60", "Figura60.OCX"});
            return 0;
        }
        profileEditor_ = profileEditor;
        if (profileEditor_)
            EdProfileProxy(profileEditor_).SetCadDoc60(cadDoc_.get());
    }
    profileEditor_ = profileEditor;
    const CadDoc60Proxy doc(cadDoc_);
    doc.SetCadView60(drawingView);
    doc.SetCadInfo60(drawingInfo);
    if (profileEditor_)
        EdProfileProxy(profileEditor_).SetCadDoc60(cadDoc_.get());
    return setupOk;
}

void CDocConnection::Disconnect()
{
    if (!cadDoc_)
        return;
    const CadDoc60Proxy doc(cadDoc_);
    doc.Reset();
    profileEditor_ = nullptr;
    doc.SetCadInfo60(nullptr);
    doc.SetCadView60(nullptr);
}

void CDocConnection::AddRecentFiles()
{
    if (!cadDoc_ || !recent_)
        return;
    for (long n = 0;; ++n) {
        std::string name;
        std::int32_t ok = 0;
        if (com::failed(CadDoc60Proxy(cadDoc_).GetDocumentNrFile(n, &name, &ok)) || !ok)
            break;
        recent_(name);
    }
}

bool CDocConnection::LoadDrawing(const std::string& path, short missingLevel)
{
    return LoadDrawing(path, missingLevel, IDS_DRAWING_MISSING);
}

bool CDocConnection::LoadDrawing(const std::string& path, short missingLevel, std::uint32_t missingText)
{
    if (path.empty())
        return true;
    if (!cadDoc_)
        return false;
    std::string file, candidate;
    if (FileExists(path)) {
        file = path;
    } else if (path.find('/') == std::string::npos && context_) {
        std::string dir;
        ContextProxy(context_).GetDxfPathname(&dir);
        fs::path inDxfFolder = fs::path(dir) / path;
        if (!inDxfFolder.has_extension())
            inDxfFolder += ".dxf";
        candidate = inDxfFolder.string();
        if (FileExists(candidate))
            file = candidate;
    }
    if (file.empty()) {
        // A folder or a FIFO under the name is there, but is no drawing: said
        // so, not "not found".
        const std::string& named = NoFileKind(path) || !NoFileKind(candidate) ? path : candidate;
        if (const std::uint32_t kind = NoFileKind(named)) {
            log_.Log(missingLevel, missingText == IDS_DRAWING_NOT_FOUND ? IDS_DRAWING_NOT_A_FILE : IDS_DRAWING_NO_FILE,
                     {named, log_.Text(kind)});
            return false;
        }
    }
    std::int32_t handle = -1;
    if (!file.empty())
        CadDoc60Proxy(cadDoc_).DocumentLoad(&handle, file);
    if (handle == -1) {
        log_.Log(missingLevel, missingText, {path});
        return false;
    }
    // Handle 0: the file exists but could not be read. That is a failed load,
    // not a loaded drawing; the drawing document has logged why and closed
    // the load's messages with their count, which nothing follows.
    if (handle == 0)
        return false;
    AddRecentFiles();
    return true;
}

bool CDocConnection::LoadFromCommandLine(const std::optional<std::string>& context, const std::string& drawing,
                                         bool vcv, const std::optional<std::string>& profile, short missingLevel)
{
    std::int32_t ok1 = 0, ok2 = 0;
    // An empty name resets the context without a word; the run then cannot
    // convert, and the user is told why.
    if (context && context->empty())
        log_.Log(3, IDS_CONTEXT_EMPTY);
    if (context_) {
        ContextProxy(context_).SetName(&ok1, context);
        // No context named and none set as the default: the context keeps its
        // default settings without a word, and a run converts with them as
        // the window does. (A context named or set as the default that
        // cannot be loaded has logged its error.)
        std::string name;
        if (!ok1 && !context && com::succeeded(ContextProxy(context_).GetName(&name)) && name.empty())
            ok1 = 1;
    }
    if (cadDoc_)
        CadDoc60Proxy(cadDoc_).PutVtxCreateVisual(vcv ? 1 : 0);
    const bool drawingOk = LoadDrawing(drawing, missingLevel, IDS_DRAWING_NOT_FOUND);
    if (profileEditor_)
        EdProfileProxy(profileEditor_).LoadProfile(profile, &ok2);
    return drawingOk && ok1 && ok2;
}

long CDocConnection::MultipleDocuments(long mode)
{
    if (!cadDoc_)
        return 0;
    const CadDoc60Proxy doc(cadDoc_);
    if (mode == 0 || mode == 1)
        doc.PutDocumentMultiple(mode);
    std::int32_t current = 0;
    doc.GetDocumentMultiple(&current);
    return current;
}

bool CDocConnection::ManageDrawings()
{
    if (!cadDoc_ || !context_)
        return false;
    std::string dir;
    ContextProxy(context_).GetDxfPathname(&dir);
    std::int32_t changed = 0;
    CadDoc60Proxy(cadDoc_).DocumentDialog(dir, &changed);
    if (changed)
        AddRecentFiles();
    return changed != 0;
}

bool CDocConnection::SelectContext(const std::string& name)
{
    if (!context_)
        return false;
    std::int32_t ok = 0;
    ContextProxy(context_).SetName(&ok, name);
    return ok == 1;
}

bool CDocConnection::GetContextName(std::string& out) const
{
    return context_ && com::succeeded(ContextProxy(context_).GetName(&out));
}

bool CDocConnection::GetProfileTitle(std::string& out) const
{
    return profileEditor_ && com::succeeded(EdProfileProxy(profileEditor_).GetTitle(&out));
}

bool CDocConnection::GetOption(long id, Variant& value, std::optional<short> element) const
{
    value = element ? Variant(*element) : Variant();
    return profileEditor_ && com::succeeded(EdProfileProxy(profileEditor_).GetOption(id, &value));
}

// --- One conversion -----------------------------------------------------------

void CDocConnection::EndIfShortOfMemory() const
{
    if (mox::sys::ShortagesOfMemory() != shortagesBefore_)
        throw std::bad_alloc();
}

bool CDocConnection::Begin()
{
    timeStamp_ = Now();
    pool_.Clear();
    // Layouts of an earlier run name parameters of that run's rule query.
    if (fillLayouts_)
        fillLayouts_->Clear();
    box_.Reset();
    if (cadDoc_) {
        // Boxes noted by a run that ended inside its first pass do not count here.
        Variant stale;
        std::int32_t any = 0;
        CadDoc60Proxy(cadDoc_).GetNotedBox(&stale, &any);
        // What the run leaves out of the drawing is named once in this run.
        CadDoc60Proxy(cadDoc_).BeginRun();
    }
    if (com::failed(com::createInstance(kQueryEntitiesProgId, ruleQuery_))) {
        ruleQuery_.reset();
        log_.Log(4, IDS_RUN_NO_INTERFACE, {"QueryEntities", "MOXIF60.DLL"});
        return false;
    }
    std::int32_t ok = 0;
    QueryEntitiesProxy(ruleQuery_).Setup(&ok, cadDoc_.get(), profileEditor_, log_.MsgLog());
    if (!ok)
        return false;
    log_.Log(1, IDS_RUN_STARTED, {base::FormatGermanDateTime(timeStamp_)});
    std::int32_t complete = 1;
    if (context_)
        ContextProxy(context_).Reload(&complete, profileEditor_);
    if (!complete) {
        CRunLog::Statistics s = log_.GetStatistics();
        log_.LogClosing(3, base::FormatGermanDateTime(timeStamp_), s.errors, s.warnings);
        return false;
    }
    std::int32_t statusOn = 0;
    if (context_)
        ContextProxy(context_).GetStatusDialogActivation(&statusOn);
    if (statusOn)
        progress_.Open(progressFactory_);

    Variant v;
    std::int32_t mode = 0;
    zeroMode_ = GetOption(1, v) && v.toLong(mode) == com::S_OK && mode >= 0 && mode <= 3 ? mode : 0;
    double d = 0;
    if (GetOption(6, v) && v.toDouble(d) == com::S_OK)
        SetJoinTolerance(d);
    if (GetOption(9, v) && v.toDouble(d) == com::S_OK) {
        // MPR units per drawing unit: 0 or below would put every coordinate
        // on 0 or mirror the part. The editor refuses such a value; one
        // stored by hand or by an older editor is an error, and the run
        // converts nothing (the log's error skips the passes).
        if (!(d > 0.0) || !std::isfinite(d)) {
            char number[32];
            std::snprintf(number, sizeof number, "%g", d);
            log_.Log(3, IDS_RUN_BAD_SCALE, {std::string(number)});
        } else if (cadDoc_) {
            CadDoc60Proxy(cadDoc_).PutWidening(d);
        }
    }
    if (GetOption(10, v) && v.text() && !v.text()->empty() && cadDoc_)
        CadDoc60Proxy(cadDoc_).PutLayerStatus(*v.text(), -1, 8, 0);

    std::string contextName, profileFile;
    if (context_)
        ContextProxy(context_).GetName(&contextName);
    if (profileEditor_)
        EdProfileProxy(profileEditor_).GetFile(&profileFile);
    log_.Log(0, IDS_RUN_CONTEXT_PROFILE, {contextName, profileFile});
    return true;
}

void CDocConnection::WarnOfDrawingUnits() const
{
    if (!cadDoc_)
        return;
    long code = 0;
    double scale = 1.0;
    CadDoc60Proxy doc(cadDoc_);
    if (com::failed(doc.GetDrawingUnits(&code)) || com::failed(doc.GetWidening(&scale)))
        return;
    // The workpiece's sides in drawing units (the box holds program units);
    // without a workpiece there is nothing whose size the unit sets. A
    // scale that is not above 0 is an error of its own.
    if (!box_.IsValidXY() || !(scale > 0.0))
        return;
    const double length = (box_.Max().x - box_.Min().x) / scale, width = (box_.Max().y - box_.Min().y) / scale;
    const double extent = std::max(length, width);
    auto number = [](double d) {
        char text[32];
        std::snprintf(text, sizeof text, "%.10g", d);
        return std::string(text);
    };
    const std::string header = code < 0 ? std::string("$MEASUREMENT=0") : "$INSUNITS=" + std::to_string(code);
    if (code == 4) {
        // Millimetres that the scale makes a workpiece larger than a
        // header's unit is believed for.
        if (scale > 1.0 && !ScaleConverts(DrawingUnit{"Millimeter", 1.0}, scale) && extent * scale > kLargestWorkpiece)
            log_.Log(2, IDS_RUN_DRAWING_UNITS_SCALED,
                     {header, number(scale), number(length * scale), number(width * scale), number(kLargestWorkpiece)});
        return;
    }
    // -1: inches, told by $MEASUREMENT 0 without $INSUNITS.
    const std::optional<DrawingUnit> unit = ForeignDrawingUnit(code < 0 ? 1 : code);
    if (!unit || ScaleConverts(*unit, scale))
        return;
    if (extent * unit->millimetres <= kLargestWorkpiece) {
        log_.Log(2, IDS_RUN_DRAWING_UNITS, {std::string(unit->name), header, number(scale), number(unit->millimetres)});
        return;
    }
    // A workpiece that the named unit would make larger than any machine
    // takes is drawn in millimetres under a header that says otherwise: that
    // header is not believed. Metres and larger units are what some writers
    // put in every file, whatever it is drawn in, and go unsaid; a smaller
    // unit (inches) may be meant, and the run says what it took instead.
    if (unit->millimetres < 1000.0)
        log_.Log(2, IDS_RUN_DRAWING_UNITS_DOUBTED,
                 {std::string(unit->name), header, number(length * unit->millimetres),
                  number(width * unit->millimetres), number(kLargestWorkpiece)});
}

void CDocConnection::End()
{
    progress_.Close();
    timeStamp_ = Now();
    pool_.Clear();
    if (fillLayouts_)
        fillLayouts_->Clear();
    box_.Reset();
    if (ruleQuery_) {
        QueryEntitiesProxy(ruleQuery_).Reset();
        ruleQuery_.reset();
    }
}

void CDocConnection::ResetIteration()
{
    rule_ = 0;
    sectionId_ = -1;
    basePriority_ = 0;
}

bool CDocConnection::IterateEntities()
{
    if (!ruleQuery_)
        return false;
    EndIfShortOfMemory();
    const std::int32_t previous = rule_;
    std::int32_t entityNr = progress_.Position();
    std::int32_t entities = 0;
    QueryEntitiesProxy(ruleQuery_).Iterate(&rule_, &sectionId_, &basePriority_, &entityNr, &entities, 0);
    if (rule_ == 0)
        return false;
    entityType_ = -1;
    CadDoc60Proxy(cadDoc_).GetSelectedType(&entityType_);
    if (rule_ != previous) {
        std::string select;
        if (profileEditor_)
            EdProfileProxy(profileEditor_).RuleTextSelect(rule_, &select);
        progress_.SetRuleText(select);
        progress_.SetRange(progress_.IsOpen() ? CountRuleSteps() : entities);
        progress_.Position() = 1;
    } else {
        ++progress_.Position();
    }
    progress_.Step(log_);
    return true;
}

std::string CDocConnection::RuleText() const
{
    std::string select;
    if (profileEditor_ && rule_)
        EdProfileProxy(profileEditor_).RuleTextSelect(rule_, &select);
    return select;
}

std::int32_t CDocConnection::CountRuleSteps()
{
    // The selection counts an entity of a block once, however often the block
    // is inserted, but the walk steps to it at every insert: the steps are
    // counted by walking the rule's entities as the rule query does, from the
    // first one it stands on, which the walk returns to afterwards.
    const CadDoc60Proxy doc(cadDoc_);
    std::int32_t steps = 1;
    for (std::int32_t more = 0; com::succeeded(doc.GetSelectedNextStatus(postproc::kIterateSkipStatus, &more)) && more;)
        ++steps;
    std::int32_t first = 0;
    doc.GetSelectedFirstStatus(postproc::kIterateSkipStatus, &first);
    return steps;
}

bool CDocConnection::IterateFreeMacros(std::int32_t& a, std::int32_t& b)
{
    if (!ruleQuery_)
        return false;
    QueryEntitiesProxy(ruleQuery_).Iterate(&rule_, &sectionId_, &basePriority_, &a, &b, 1);
    return rule_ != 0;
}

void CDocConnection::NoteBox()
{
    // A note lost for want of memory would leave its entity out of the box
    // taken after the pass: the run ends as any run without memory.
    if (cadDoc_ && CadDoc60Proxy(cadDoc_).NoteSelectedBox() == com::E_OUTOFMEMORY)
        throw std::bad_alloc();
}

void CDocConnection::ExtendBoxByNoted()
{
    if (!cadDoc_)
        return;
    Variant v;
    std::int32_t ok = 0;
    // A box short of memory would move the zero point of every coordinate
    // written: the run ends as any run without memory.
    if (CadDoc60Proxy(cadDoc_).GetNotedBox(&v, &ok) == com::E_OUTOFMEMORY)
        throw std::bad_alloc();
    CBoundingBox b;
    if (ok && b.SetValues(v.deref().doubles()))
        box_.ExtendByBox(b);
}

void CDocConnection::TellKeptMpr(const std::string& drawing)
{
    std::string path = drawing;
    std::int32_t ok = 0;
    if (path.empty() && cadDoc_)
        CadDoc60Proxy(cadDoc_).GetDocumentNrFile(0, &path, &ok);
    if (!context_ || path.empty())
        return;
    if (com::failed(ContextProxy(context_).GetMprPathname(&path)) || path.empty())
        return;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    log_.Log(2, IDS_MPR_KEPT, {path, base::FormatGermanDateTime(st.st_mtime)});
}

bool CDocConnection::HasProfile() const
{
    if (!profileEditor_)
        return false;
    std::string file;
    if (com::succeeded(EdProfileProxy(profileEditor_).GetFile(&file)) && !file.empty())
        return true;
    std::int32_t rule = 0, section = 0;
    EdProfileProxy(profileEditor_).RuleIterate(&rule, &section, 0);
    return rule != 0;
}

bool CDocConnection::HasDrawing() const
{
    std::string drawing;
    std::int32_t ok = 0;
    if (cadDoc_)
        CadDoc60Proxy(cadDoc_).GetDocumentNrFile(0, &drawing, &ok);
    return ok && !drawing.empty();
}

bool CDocConnection::GetMprPath(std::string& out)
{
    std::string drawing;
    std::int32_t ok = 0;
    if (cadDoc_)
        CadDoc60Proxy(cadDoc_).GetDocumentNrFile(0, &drawing, &ok);
    if (!ok || drawing.empty()) {
        out.clear();
        log_.AddR(3, IDS_RUN_NO_DXF_NAME);
        return false;
    }
    if (!context_)
        return false;
    const std::string source = drawing;
    ContextProxy(context_).GetMprPathname(&drawing);
    out = drawing;
    if (out.empty()) {
        log_.Log(3, IDS_MPR_CANNOT_OPEN, {source});
        return false;
    }
    return true;
}

bool CDocConnection::GetMelPath(std::string& name, short type)
{
    if (name.empty()) {
        std::string drawing;
        std::int32_t ok = 0;
        if (cadDoc_)
            CadDoc60Proxy(cadDoc_).GetDocumentNrFile(0, &drawing, &ok);
        name = fs::path(drawing).stem().string();
    }
    if (!context_)
        return false;
    ContextProxy(context_).GetMelPathname(&name, type);
    return true;
}

bool CDocConnection::Launch(short level, bool inch)
{
    if (!context_ || level >= 3)
        return false;
    std::string application;
    ContextProxy(context_).GetLaunchApplication(&application);
    if (application.empty())
        return false;
    if (level == 2) {
        // Without a display nobody can answer: nothing is launched.
        if (!question_)
            return false;
        std::string format;
        log_.LoadText(IDS_LAUNCH_AFTER_WARNINGS, format);
        if (!question_(msglog::formatLogText(format, {application}), log_.Text(IDS_CAPTION_NOTE)))
            return false;
    }
    std::string drawing;
    std::int32_t found = 0;
    CadDoc60Proxy(cadDoc_).GetDocumentNrFile(0, &drawing, &found);
    if (!found)
        return false;
    std::int32_t ok = 0;
    ContextProxy(context_).LaunchApplication(drawing, inch ? "-inch" : "", &ok);
    return ok == 1;
}

// --- Entity values --------------------------------------------------------------

bool CDocConnection::SelectedValue(Variant& v, short id) const
{
    std::int32_t ok = 0;
    if (!cadDoc_ || com::failed(CadDoc60Proxy(cadDoc_).GetSelectedValue(&v, id, &ok)))
        return false;
    return ok != 0;
}

bool CDocConnection::SelectedDouble(double& out, short id) const
{
    Variant v;
    if (!SelectedValue(v, id) || v.vt() != com::VT_R8)
        return false;
    v.toDouble(out);
    return true;
}

bool CDocConnection::SelectedLong(std::int32_t& out, short id) const
{
    Variant v;
    if (!SelectedValue(v, id))
        return false;
    switch (v.vt()) {
    case com::VT_I2:
    case com::VT_I4:
        return v.toLong(out) == com::S_OK;
    case com::VT_BOOL: {
        bool b = false;
        v.toBool(b);
        out = b ? 1 : 0;
        return true;
    }
    default:
        return false;
    }
}

bool CDocConnection::SelectedPoint(CPoint3D& out, short id, std::int32_t index) const
{
    Variant v = index >= 0 ? Variant(int(index)) : Variant();
    return SelectedValue(v, id) && GetPointFromVariant(v, out, 0);
}

bool CDocConnection::EntityPoint(CPoint3D& out, short id, std::int32_t coordSystem, std::int32_t entity,
                                 std::int32_t index) const
{
    Variant v = index >= 0 ? Variant(int(index)) : Variant();
    std::int32_t ok = 0;
    if (!cadDoc_ || com::failed(CadDoc60Proxy(cadDoc_).GetEntityValue(&v, id, coordSystem, entity, &ok)) || !ok)
        return false;
    return GetPointFromVariant(v, out, 0);
}

bool CDocConnection::SelectedBox(CBoundingBox& out) const
{
    Variant v;
    return SelectedValue(v, RuleValue::kBox) && out.SetValues(v.deref().doubles());
}

std::int32_t CDocConnection::SelectedHandle() const
{
    std::int32_t h = 0;
    if (cadDoc_)
        CadDoc60Proxy(cadDoc_).GetSelectedHandle(&h);
    return h;
}

std::string CDocConnection::EntityPlace(std::int32_t entity) const
{
    Variant v;
    std::int32_t ok = 0;
    if (!cadDoc_ || entity == 0
        || com::failed(CadDoc60Proxy(cadDoc_).GetPureValue(&v, RuleValue::kFilePlace, entity, &ok)) || !ok)
        return {};
    const std::string* text = v.deref().text();
    return text && !text->empty() ? "[" + *text + "] " : std::string();
}

bool CDocConnection::SelectEntity(std::int32_t handle)
{
    std::int32_t ok = 0;
    if (cadDoc_)
        CadDoc60Proxy(cadDoc_).SelectEntity(handle, &ok);
    return ok != 0;
}

std::int32_t CDocConnection::RelationToEntity(const CPoint3D& p) const
{
    if (!cadDoc_)
        return 0;
    double n = joinPrecision_.getTolerance();
    std::int32_t result = 0;
    CadDoc60Proxy(cadDoc_).SelectedRelation(p.x, p.y, p.z, &n, &result);
    const bool characteristic =
        result == RuleValue::kStartPoint || result == RuleValue::kMidPoint || result == RuleValue::kEndPoint;
    return characteristic ? result : 0;
}

std::int32_t CDocConnection::ToolPriority(std::int32_t tool) const
{
    if (rule_ == 0 || !profileEditor_)
        return 0;
    std::int32_t priority = 0;
    EdProfileProxy(profileEditor_).ToolPriority(rule_, tool, &priority);
    return priority;
}

bool CDocConnection::TemplateMacroParamIter(std::string& tag, std::int32_t& handle,
                                            const std::optional<std::string>& aliasList) const
{
    if (!ruleQuery_)
        return false;
    QueryEntitiesProxy(ruleQuery_).TemplateMacroParamIter(aliasList, &tag, &handle);
    return handle != 0;
}

bool CDocConnection::TemplateContoureParamIter(std::string& tag, std::int32_t& handle) const
{
    if (!ruleQuery_)
        return false;
    QueryEntitiesProxy(ruleQuery_).TemplateContoureParamIter(&tag, &handle);
    return handle != 0;
}

// --- Zero point ---------------------------------------------------------------------

double CDocConnection::ZeroX(double x, const CBoundingBox& box) const
{
    const double c = box.CornerX(unsigned(zeroMode_));
    return zeroMode_ == 1 || zeroMode_ == 3 ? c - x : x - c;
}

double CDocConnection::ZeroY(double y, const CBoundingBox& box) const
{
    const double c = box.CornerY(unsigned(zeroMode_));
    return zeroMode_ == 2 || zeroMode_ == 3 ? c - y : y - c;
}

void CDocConnection::ZeroSegment(Variant& segment, const CBoundingBox& box) const
{
    const std::vector<double>* d = segment.deref().doubles();
    if (!d || d->size() < 10)
        return;
    std::vector<double> s = *d;
    ZeroSegment(s.data(), box);
    segment = Variant(std::move(s));
}

void CDocConnection::ZeroSegment(double* s, const CBoundingBox& box) const
{
    // As ZeroX and ZeroY, with the corner looked up once for both points.
    const double cx = box.CornerX(unsigned(zeroMode_));
    const double cy = box.CornerY(unsigned(zeroMode_));
    const bool turnX = zeroMode_ == 1 || zeroMode_ == 3;
    const bool turnY = zeroMode_ == 2 || zeroMode_ == 3;
    s[3] = turnX ? cx - s[3] : s[3] - cx;
    s[4] = turnY ? cy - s[4] : s[4] - cy;
    s[7] = turnX ? cx - s[7] : s[7] - cx;
    s[8] = turnY ? cy - s[8] : s[8] - cy;
    // One mirrored axis turns the direction of every arc.
    if (zeroMode_ == 1 || zeroMode_ == 2)
        s[6] = -s[6];
}

void CDocConnection::ZeroDirection(CPoint3D& v) const
{
    if (zeroMode_ == 2 || zeroMode_ == 3)
        v.x = -v.x;
    if (zeroMode_ == 1 || zeroMode_ == 3)
        v.y = -v.y;
}

void CDocConnection::ApplyZeroPoint()
{
    const CBoundingBox box = box_;
    pool_.Transform([&](double x) { return ZeroX(x, box); }, [&](double y) { return ZeroY(y, box); });
}

std::string CDocConnection::FormatTime(const char* format) const { return base::FormatLocalTime(timeStamp_, format); }
