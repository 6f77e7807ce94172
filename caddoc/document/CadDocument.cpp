#include "caddoc/document/CadDocument.h"

#include "base/SafeFormat.h"
#include "cad/Block.h"
#include "cad/Drawing.h"
#include "cad/DxfReader.h"
#include "cad/EntityAttributes.h"
#include "cad/EntityIds.h"
#include "cad/InstanceTable.h"
#include "cad/NurbsKernelLoader.h"
#include "cad/Token.h"
#include "caddoc/Figura60Ids.h"
#include "caddoc/core/CadRenderer.h"
#include "caddoc/core/MsgLogSink.h"
#include "caddoc/core/PickContext.h"
#include "caddoc/document/DocLog.h"
#include "platform/handles/HandleTable.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <unordered_set>

namespace mox::caddoc {

namespace {

constexpr double kDegreesPerRadian = 57.29577951307999939;
constexpr std::uint32_t kGripBit = 64;

// Live documents of the module by number (a freed number is handed out again).
CInstanceTable& documents()
{
    static CInstanceTable table;
    return table;
}

// Entity handles of every document: the entity each names. The number of
// the document that gave it stands in the entity's slot, or for an entity
// without one in slotlessOwners.
HandleTable<CEntityAttributes, PagedNewHandles>& entityHandles()
{
    static HandleTable<CEntityAttributes, PagedNewHandles> table;
    return table;
}

std::unordered_map<std::uint32_t, std::uint32_t>& slotlessOwners()
{
    static std::unordered_map<std::uint32_t, std::uint32_t> owners;
    return owners;
}

bool isSelected(const CEntityAttributes& e) { return e.State().IsSelected(); }

std::atomic<std::uint64_t> handleGeneration{0};

} // namespace

CCadDocument::CCadDocument()
{
    if (auto make = entityAccess().makeDrawing)
        drawing_ = make();
    number_ = documents().add(&registration_, this);
}

CCadDocument::~CCadDocument()
{
    DropHandles();
    documents().remove(&registration_);
}

CCadDocument* CCadDocument::FromNumber(std::uint32_t number)
{
    return number ? static_cast<CCadDocument*>(documents().findOwner(number)) : nullptr;
}

std::unique_ptr<CCadDocument> CCadDocument::Create(com::IDispatch* log, const std::string& path)
{
    std::unique_ptr<CCadDocument> doc(new CCadDocument());
    if (!doc->Load(log, path))
        return nullptr;
    return doc;
}

std::uint64_t CCadDocument::HandleGeneration() { return handleGeneration.load(std::memory_order_relaxed); }

void CCadDocument::DropHandles()
{
    handleGeneration.fetch_add(1, std::memory_order_relaxed);
    // Every entity that has a handle is one of the drawing's: their slots
    // say which; called before the drawing's entities go.
    if (handed_)
        if (auto slot = entityAccess().handleSlot)
            ForEachEntity([&](CEntityAttributes& e) {
                CHandleSlot* s = slot(e);
                if (s && s->handle) {
                    entityHandles().remove(s->handle);
                    *s = CHandleSlot{};
                }
            });
    for (const auto& [entity, handle] : handles_) {
        entityHandles().remove(handle);
        slotlessOwners().erase(handle);
    }
    handed_ = false;
    handles_.clear();
    std::vector<CEntityAttributes*>().swap(once_);
}

std::uint32_t CCadDocument::HandleOf(CEntityAttributes* entity)
{
    if (!entity)
        return 0;
    // Every walk over the drawing asks for the handles of all its entities:
    // the entity keeps its own, so that no look-up is needed.
    CHandleSlot* slot = entityAccess().handleSlot ? entityAccess().handleSlot(*entity) : nullptr;
    if (slot && slot->handle)
        return slot->handle;
    if (!slot) {
        auto it = handles_.find(entity);
        if (it != handles_.end())
            return it->second;
    }
    const std::uint32_t h = entityHandles().add(entity);
    try {
        if (slot) {
            *slot = CHandleSlot{h, number_};
        } else {
            handles_.emplace(entity, h);
            slotlessOwners().emplace(h, number_);
        }
    } catch (...) {
        entityHandles().remove(h);
        handles_.erase(entity);
        throw;
    }
    handed_ = true;
    return h;
}

const std::vector<CEntityAttributes*>& CCadDocument::EntitiesOnce()
{
    if (!once_.empty() || !drawing_)
        return once_;
    // Room for every entity of the drawing and of its blocks at once: the
    // walk meets each at most once, and a large drawing's list is then made
    // once instead of grown and copied step by step.
    std::size_t most = drawing_->getCount();
    for (const CListNode* b = drawing_->Blocks().getHead(); b; b = b->getNext())
        most += static_cast<const CBlock*>(b)->Entities().getCount();
    once_.reserve(most);
    std::unordered_set<CEntityAttributes*> seenInBlocks;
    CWalkState state;
    for (bool more = StartIteration(state, false); more; more = NextInIteration(state, false)) {
        CEntityAttributes* e = state.entity;
        HandleOf(e);
        if (!state.parent || seenInBlocks.insert(e).second)
            once_.push_back(e);
    }
    // Blocks that no insert names leave room unused: given back when it is much.
    if (once_.capacity() - once_.size() > once_.size() / 8)
        once_.shrink_to_fit();
    return once_;
}

CEntityAttributes* CCadDocument::EntityFromHandle(std::uint32_t handle, CCadDocument** owner)
{
    CEntityAttributes* entity = entityHandles().get(handle);
    if (owner) {
        std::uint32_t number = 0;
        if (!entity) {
        } else if (CHandleSlot* slot = entityAccess().handleSlot ? entityAccess().handleSlot(*entity) : nullptr) {
            number = slot->owner;
        } else if (auto it = slotlessOwners().find(handle); it != slotlessOwners().end()) {
            number = it->second;
        }
        *owner = FromNumber(number);
    }
    return entity;
}

void CCadDocument::Clear()
{
    DropHandles();
    origin_[0] = origin_[1] = origin_[2] = 0;
    angle_ = 0;
    if (drawing_)
        drawing_->Reset();
}

std::string CCadDocument::DisplayName() const
{
    return CSafeFormat::format("[%08d] %s", {static_cast<long>(number_), path_}).value_or(path_);
}

namespace {

// The end of message 203: why the reader gave up, with the line it names.
std::string LoadFailureReason(com::IDispatch* log, int result, const CDxfReader& reader, bool outOfMemory)
{
    const int line = reader.ErrorLine();
    switch (result) {
    case CDxfReader::kCannotOpen:
        if (outOfMemory)
            return kit::FormatText(log, IDS_LOAD_WHY_NOMEMORY);
        switch (reader.OpenError()) {
        case ENOENT:
        case ENOTDIR:
            return kit::FormatText(log, IDS_LOAD_WHY_MISSING);
        case EACCES:
        case EPERM:
            return kit::FormatText(log, IDS_LOAD_WHY_DENIED);
        case EISDIR:
            return kit::FormatText(log, IDS_LOAD_WHY_FOLDER);
        case ENXIO:
            return kit::FormatText(log, IDS_LOAD_WHY_NOT_FILE);
        default:
            return kit::FormatText(log, IDS_LOAD_WHY_OPEN, reader.OpenError());
        }
    case CDxfReader::kBadNumber:
        return kit::FormatText(log, IDS_LOAD_WHY_NUMBER, line);
    case CDxfReader::kTruncated:
        return kit::FormatText(log, IDS_LOAD_WHY_TRUNCATED, line);
    case CDxfReader::kBinary:
        return kit::FormatText(log, IDS_LOAD_WHY_BINARY);
    case CDxfReader::kBadCount:
        return kit::FormatText(log, IDS_LOAD_WHY_COUNT, line);
    case CDxfReader::kTooDeep:
        return kit::FormatText(log, IDS_LOAD_WHY_DEPTH, line, reader.ErrorName(), CBlockNesting::kMaxDepth);
    case CDxfReader::kTooManyCopies:
        return kit::FormatText(log, IDS_LOAD_WHY_COPIES, line, reader.ErrorName(),
                               static_cast<long>(CBlockNesting::kMaxCopies));
    case CDxfReader::kNoKernel:
        return kit::FormatText(log, IDS_LOAD_WHY_KERNEL, line, NurbsKernelError());
    case CDxfReader::kNotText:
        switch (reader.NotTextReason()) {
        case CDxfReader::kNulByte:
            return kit::FormatText(log, IDS_LOAD_WHY_NUL, line);
        case CDxfReader::kNoCodeLine:
            return kit::FormatText(log, IDS_LOAD_WHY_NO_CODE, line);
        case CDxfReader::kLongLine:
            break;
        }
        return kit::FormatText(log, IDS_LOAD_WHY_LONG_LINE, line, int(CDxfLineReader::kMaxLine >> 20));
    default:
        return kit::FormatText(log, IDS_LOAD_WHY_RESULT, result);
    }
}

} // namespace

bool CCadDocument::Load(com::IDispatch* log, const std::string& path)
{
    logStatisticReset(log);
    LogText(log, 1, IDS_LOAD_START, path);
    bool read = false;
    if (path.empty()) {
        LogText(log, 3, IDS_LOAD_NONAME);
    } else {
        loadLog_ = log;
        path_ = path;
        Clear();
        int result = CDxfReader::kCannotOpen;
        bool outOfMemory = !drawing_; // no drawing model could be made
        CDxfReader reader;
        if (drawing_) {
            // The curves read are sampled when something first asks for
            // them; they report to the same log.
            curveLog_.SetLog(log);
            const CEntityAccess& access = entityAccess();
            if (access.beginLoad)
                access.beginLoad(*drawing_, &curveLog_);
            bool failed = false;
            try {
                reader.SetBaseName(nullptr);
                reader.SetPath(path.c_str());
                result = reader.Read(*drawing_);
            } catch (const std::exception&) {
                failed = true;
            }
            try {
                if (access.endLoad)
                    access.endLoad(*drawing_);
            } catch (const std::exception&) {
                failed = true;
            }
            if (failed) {
                // Out of memory inside the reader: the drawing is emptied and the load fails.
                drawing_->Reset();
                result = CDxfReader::kCannotOpen;
                outOfMemory = true;
            }
        }
        // Entities with a value beyond what a machine program can hold were
        // left out of the drawing: each is named, the rest converts.
        for (const CDxfReader::SkippedEntity& s : reader.Skipped()) {
            if (s.radius > 0.0) {
                char bulge[32], radius[32];
                std::snprintf(bulge, sizeof bulge, "%g", s.bulge);
                std::snprintf(radius, sizeof radius, "%g", s.radius);
                LogText(log, 2, IDS_LOAD_BULGE_BOUND, s.type, s.line, std::string(bulge), std::string(radius));
            } else {
                LogText(log, 2, IDS_LOAD_VALUE_BOUND, s.type, s.line);
            }
        }
        if (result == CDxfReader::kOk && reader.EntitySectionCount() > 1)
            LogText(log, 2, IDS_LOAD_SECTIONS_JOINED, long(reader.EntitySectionCount()));
        for (const CDxfReader::Warning& w : reader.Warnings()) {
            if (w.kind == CDxfReader::Warning::kBlockCycle)
                LogText(log, 2, IDS_LOAD_BLOCK_CYCLE, w.name);
            else if (w.kind == CDxfReader::Warning::kUndefinedBlock)
                LogText(log, 2, IDS_LOAD_BLOCK_UNDEFINED, w.name, w.line);
            else if (w.kind == CDxfReader::Warning::kExternalBlock)
                LogText(log, 2, IDS_LOAD_BLOCK_EXTERNAL, w.name, w.line);
            else if (w.kind == CDxfReader::Warning::kSplineWeight)
                LogText(log, 2, IDS_LOAD_SPLINE_WEIGHT, w.name.empty() ? std::string("SPLINE") : "SPLINE " + w.name,
                        w.line);
            else
                LogText(log, 2, IDS_LOAD_VERTEX_COUNT, w.name, w.line, static_cast<long>(w.declared),
                        static_cast<long>(w.held));
        }
        if (result == CDxfReader::kNoEntities)
            LogText(log, 3, IDS_LOAD_NOENTITIES, path);
        else if (result != CDxfReader::kOk) {
            // Every failed read is reported with its reason, also a damaged or
            // binary file. Running out of memory is fatal (level 4), and an
            // unattended run's script reads it on standard error as well.
            const std::string text =
                kit::FormatText(log, IDS_LOAD_FAILED, path) + LoadFailureReason(log, result, reader, outOfMemory);
            kit::LogPlain(log, outOfMemory ? 4 : 3, text);
            if (outOfMemory)
                std::fprintf(stderr, "%s\n", text.c_str());
        }
        read = result == CDxfReader::kOk;
    }
    short level = 0;
    long errors = 0, warnings = 0;
    logStatistics(log, level, errors, warnings);
    // The counts close the load as they close a run: a load that failed
    // with an error in the error's icon, one that only warned as information.
    if (level < 2)
        LogText(log, 1, IDS_LOAD_OK);
    else
        LogText(log, level >= 3 ? 3 : 1, IDS_LOAD_ERRORS, errors, warnings);
    logStatisticReset(log);
    loadLog_ = nullptr;
    // Without a log the read result alone decides.
    return read && level < 3;
}

bool CCadDocument::Select(com::IDispatch* log, long source1, long source2, const std::string* criterion)
{
    if (!drawing_)
        return true;
    if (!criterion) {
        drawing_->SetSelectionState(CSelectState::kCandidate);
        return true;
    }
    selector_.Init(criterion->c_str());
    if (drawing_->Select(selector_)) {
        // A rule selects what it walks next: its curves are sampled together.
        SampleCurves(true);
        return true;
    }
    short position = -1;
    return ReportSelectorError(log, source1, source2, selector_.Error(), *criterion, position) > 0;
}

short CCadDocument::ReportSelectorError(com::IDispatch* log, long source1, long source2, const CToken& error,
                                        const std::string& criterion, short& position)
{
    int code = error.ErrorCode();
    if (code == CToken::kEmptyText) {
        position = -1;
        return 0;
    }
    const char* at = error.ErrorPosition();
    const char* base = criterion.c_str();
    position = (at && at >= base && at <= base + criterion.size()) ? short(at - base) : short(0);
    std::uint32_t id = IDS_SEL_GENERAL;
    short level = 3;
    if (code >= 1 && code <= 10 && code != 2)
        id = IDS_SEL_NOTEXTFIELD + std::uint32_t(code == 1 ? 0 : code - 2);
    else
        level = 4;
    LogMarked(log, level, id, 1, position, source1, source2, criterion);
    return level;
}

template <class F>
void CCadDocument::ForEachEntity(F&& f) const
{
    if (!drawing_)
        return;
    CEntityAttributes* entity = nullptr;
    CBlock* block = nullptr;
    while (drawing_->NextEntity(entity, block, true))
        f(*entity);
}

void CCadDocument::SampleCurves(bool selectedOnly) const
{
    // The selected curves are all among the drawing's noted top-level
    // selection when it has one: the waiting curves of the drawing need no walk.
    if (auto sample = entityAccess().sampleCurves; sample && drawing_)
        sample(*drawing_, selectedOnly ? isSelected : nullptr, selectedOnly ? TopLevelSelection() : nullptr);
}

void CCadDocument::ResampleCurves(long entityType, com::IDispatch* log)
{
    auto resample = entityAccess().resample;
    if (!resample)
        return;
    ForEachEntity([&](CEntityAttributes& e) {
        int kind = e.Kind();
        if ((kind == EntityKind::kEllipse && (entityType == EntityKind::kEllipse || entityType == -1))
            || (kind == EntityKind::kSpline && (entityType == EntityKind::kSpline || entityType == -1)))
            resample(e, log);
    });
}

void CCadDocument::ApplyPlacement(CCoordSystem& system, CCoordSystem* save) const
{
    if (save)
        *save = system;
    system.MoveOrigin(CPoint3D{origin_[0], origin_[1], origin_[2]});
    system.RotateZ(angle_ / kDegreesPerRadian);
}

bool CCadDocument::Placement(short mode, com::Variant* data)
{
    const std::vector<double>* values = data ? data->doubles() : nullptr;
    if (!values)
        return false;
    if (mode == -1) {
        if (values->size() < 4)
            return false;
        std::vector<double> out = *values;
        out[0] = origin_[0];
        out[1] = origin_[1];
        out[2] = origin_[2];
        out[3] = angle_;
        *data = com::Variant(std::move(out));
        return true;
    }
    if (mode == 1) {
        if (values->size() <= 3)
            return false;
        origin_[0] = (*values)[0];
        origin_[1] = (*values)[1];
        origin_[2] = (*values)[2];
        angle_ = (*values)[3];
        return true;
    }
    return false;
}

bool CCadDocument::StartIteration(CWalkState& state, bool selectedOnly) const
{
    state.parent = nullptr;
    state.frames.clear();
    state.selectedOnly = selectedOnly;
    state.coordSystem = CCoordSystem();
    ApplyPlacement(state.coordSystem);
    state.entity = drawing_ ? static_cast<CEntityAttributes*>(drawing_->getHead()) : nullptr;
    if (!state.entity)
        return false;
    if (selectedOnly)
        if (const std::vector<CEntityAttributes*>* top = drawing_->TopLevelSelection())
            return NextOfTopLevelSelection(state, *top, 0);
    if (!selectedOnly || isSelected(*state.entity))
        return true;
    return NextInIteration(state, selectedOnly);
}

const std::vector<CEntityAttributes*>* CCadDocument::TopLevelSelection() const
{
    return drawing_ ? drawing_->TopLevelSelection() : nullptr;
}

bool CCadDocument::NextOfTopLevelSelection(CWalkState& state, const std::vector<CEntityAttributes*>& top,
                                           std::size_t from)
{
    for (std::size_t i = from; i < top.size(); ++i)
        if (isSelected(*top[i])) {
            state.entity = top[i];
            state.selectionIndex = i;
            return true;
        }
    state.entity = nullptr;
    return false;
}

bool CCadDocument::NextInIteration(CWalkState& state, bool selectedOnly) const
{
    const CEntityAccess& access = entityAccess();
    state.selectedOnly = selectedOnly;
    // At the top level, with every selected entity among the drawing's
    // top-level selection: the walk goes on from there, past the entities
    // and the inserts between (no insert's block holds a selected entity).
    if (selectedOnly && !state.parent && state.entity && drawing_)
        if (const std::vector<CEntityAttributes*>* top = drawing_->TopLevelSelection();
            top && state.selectionIndex < top->size() && (*top)[state.selectionIndex] == state.entity)
            return NextOfTopLevelSelection(state, *top, state.selectionIndex + 1);
    while (state.entity) {
        CEntityAttributes* next =
            access.next ? access.next(*state.entity, state) : static_cast<CEntityAttributes*>(state.entity->getNext());
        while (!next && state.parent) {
            CEntityAttributes* parent = state.parent;
            if (access.nextCopy && (next = access.nextCopy(*parent, state)))
                break;
            if (access.leaveBlock)
                access.leaveBlock(*parent, state);
            else
                state.parent = nullptr;
            next = static_cast<CEntityAttributes*>(parent->getNext());
        }
        state.entity = next;
        if (next && (!selectedOnly || isSelected(*next)))
            return true;
    }
    return false;
}

void CCadDocument::ExtendByEntities(CBoundingBox& box, bool selectedOnly, bool skipHidden) const
{
    const CEntityAccess& access = entityAccess();
    if (!access.extendBox)
        return;
    SampleCurves(selectedOnly);
    CWalkState state;
    for (bool more = StartIteration(state, selectedOnly); more; more = NextInIteration(state, selectedOnly)) {
        if (skipHidden && access.pathStatus && access.pathStatus(*state.entity, state, 9) != 0)
            continue;
        access.extendBox(*state.entity, box, state.coordSystem);
    }
}

bool CCadDocument::MarkGrips(CEntityAttributes* on, CEntityAttributes* off, long flags)
{
    if (drawing_)
        drawing_->ForgetSelectionChanges();
    bool touched = false;
    ForEachEntity([&](CEntityAttributes& e) {
        CSelectState& s = e.State();
        if ((flags & 1) && (!on || on == &e)) {
            s.Set(s.Get() | kGripBit);
            touched = true;
        }
        if ((flags & 2) && (!off || off == &e)) {
            s.Set(s.Get() & ~kGripBit);
            touched = true;
        }
    });
    return touched;
}

// Counted from the entities' states, so picks in the view count as well;
// after a reset and selections alone the drawing counts the entities it noted.
std::uint32_t CCadDocument::SelectedCount() const
{
    if (drawing_)
        if (const std::optional<std::uint32_t> known = drawing_->KnownSelectedCount())
            return *known;
    std::uint32_t n = 0;
    ForEachEntity([&](CEntityAttributes& e) { n += isSelected(e) ? 1 : 0; });
    return n;
}

bool CCadDocument::KnowsNothingSelected() const
{
    return !drawing_ || drawing_->KnownSelectedCount() == std::optional<std::uint32_t>(0);
}

void CCadDocument::Draw(CCadRenderer& renderer) const
{
    if (!drawing_)
        return;
    CCoordSystem saved;
    ApplyPlacement(renderer.System(), &saved);
    auto draw = entityAccess().draw;
    // Every curve is drawn: they are sampled together first.
    SampleCurves(false);
    auto pass = [&](int number) {
        for (CListNode* n = drawing_->getHead(); n; n = n->getNext())
            draw(*static_cast<CEntityAttributes*>(n), renderer, number);
    };
    if (!draw) {
    } else if (renderer.Mode() & CCadRenderer::kSelectionMarking) {
        pass(0);
        pass(1);
    } else if (renderer.Mode() & CCadRenderer::kNormalDrawing) {
        pass(-1);
    }
    renderer.System() = saved;
}

bool CCadDocument::HitSelect(CCadRenderer& renderer, double x, double y, double tolerance)
{
    if (!drawing_)
        return false;
    drawing_->ForgetSelectionChanges();
    CCoordSystem saved;
    ApplyPlacement(renderer.System(), &saved);
    CPickContext pick(renderer, x, y, tolerance);
    bool hit = false;
    // Block entities are reached through their inserts only: tested at their
    // own block coordinates they would be picked where nothing is drawn.
    if (auto select = entityAccess().selectIfHit)
        for (CListNode* n = drawing_->getHead(); n; n = n->getNext())
            hit = select(*static_cast<CEntityAttributes*>(n), pick) || hit;
    renderer.System() = saved;
    return hit;
}

} // namespace mox::caddoc
