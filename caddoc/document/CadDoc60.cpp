#include "caddoc/document/CadDoc60.h"

#include "cad/AppName.h"
#include "cad/BoundingBox.h"
#include "cad/Drawing.h"
#include "cad/EntityAttributes.h"
#include "cad/Layer.h"
#include "cad/TokenMatcher.h"
#include "caddoc/CadDoc60Proxy.h"
#include "caddoc/CadInfo60Proxy.h"
#include "caddoc/CadView60Proxy.h"
#include "caddoc/DCadView60.h"
#include "caddoc/ICadInfo60.h"
#include "caddoc/ModuleSettings.h"
#include "caddoc/core/EntityValue.h"
#include "caddoc/core/SamplingPrecision.h"
#include "caddoc/document/CadInfoLink.h"
#include "caddoc/document/ContourTracer.h"
#include "caddoc/document/CoordSysStore.h"
#include "caddoc/document/DocLog.h"
#include "caddoc/document/EntityPlace.h"
#include "modkit/ModuleResources.h"
#include "platform/handles/HandleTable.h"
#include "platform/threads/RunRecord.h"
#include "platform/ui/CommonDialogs.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <new>

namespace mox::caddoc {

// Clients call through CadDoc60Proxy: its members travel as this class's do.
static_assert(com::proxyMatches<ICadDoc60, CCadDoc60, CadDoc60Proxy>);

namespace {

HandleTable<CCadDoc60>& links()
{
    static HandleTable<CCadDoc60> table;
    return table;
}

long asLong(std::uint32_t handle) { return static_cast<long>(static_cast<std::int32_t>(handle)); }
std::uint32_t asHandle(long value) { return static_cast<std::uint32_t>(static_cast<std::int32_t>(value)); }

void clearResult(com::Variant* v)
{
    if (v)
        v->clear();
}

std::string trim(const std::string& s)
{
    std::size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return {};
    std::size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

// Sets or clears one status flag of a layer.
void setLayerFlag(CLayer& layer, std::uint32_t flag, bool on) { layer.SetStatusFlag(flag, on); }

} // namespace

CCadDoc60::CCadDoc60()
{
    linkHandle_ = links().add(this);
    // Its drawings are sampled for its own widening, not for one an earlier document was given.
    CSamplingPrecision::SetWidening(widening_);
}

CCadDoc60::~CCadDoc60()
{
    // The controls must not keep a link to a document that is gone.
    DetachControls();
    ForgetWalk();
    documents_.clear();
    links().remove(linkHandle_);
}

CCadDoc60* CCadDoc60::FromLinkHandle(std::uint32_t handle) { return links().get(handle); }

// --- helpers -----------------------------------------------------------------

CCadDocument* CCadDoc60::FindDocument(long hDocument) const
{
    if (hDocument == -1)
        return documents_.empty() ? nullptr : documents_.front().get();
    for (const auto& d : documents_)
        if (asLong(d->Number()) == hDocument)
            return d.get();
    return nullptr;
}

std::size_t CCadDoc60::IndexOf(const CCadDocument* doc) const
{
    for (std::size_t i = 0; i < documents_.size(); ++i)
        if (documents_[i].get() == doc)
            return i;
    return documents_.size();
}

void CCadDoc60::ForgetWalk()
{
    walkDocument_ = nullptr;
    walk_ = CWalkState();
}

CEntityAttributes* CCadDoc60::Current() const { return walkDocument_ ? walk_.entity : nullptr; }

void CCadDoc60::Perform(short nCmd, short nStatus)
{
    if (view_)
        CadView60Proxy(view_).Perform(nCmd, nStatus);
}

void CCadDoc60::SelectionChanged()
{
    WithInfo([](CCadInfoLink& c) { c.SyncSelection(); });
}

void CCadDoc60::ViewActivateGrip(long hOn, long hOff, short mode)
{
    if (view_) {
        std::int32_t ignored = 0;
        CadView60Proxy(view_).ActivateGrip(hOn, hOff, mode, &ignored);
    }
}

void CCadDoc60::TellView(std::uint32_t handle)
{
    if (view_)
        CadView60Proxy(view_).SetCadDoc60(asLong(handle));
}

template <class F>
void CCadDoc60::WithInfo(F&& f)
{
    if (CCadInfoLink* info = findInfoControl(info_))
        f(*info);
}

void CCadDoc60::DetachControls()
{
    TellView(0);
    view_.reset();
    WithInfo([](CCadInfoLink& c) { c.Attach(nullptr); });
    info_ = 0;
}

void CCadDoc60::Log(short level, std::uint32_t id) { LogText(log_, level, id); }

// A handle that names nothing is a caller's mistake: noted in the log file
// (level -1), answered with the member's "none" result.
void CCadDoc60::BadHandle(const char* member, long handle) { LogText(log_, -1, IDS_BAD_HANDLE, member, handle); }

void CCadDoc60::BadArgument(const char* member) { LogText(log_, -1, IDS_BAD_ARGUMENT, member); }

std::vector<std::int32_t> CCadDoc60::DocumentNumbers(const com::Variant& documents, const char* member)
{
    std::vector<std::int32_t> numbers;
    const com::Variant& v = documents.deref();
    if (v.vt() == com::VT_I4) {
        std::int32_t n = 0;
        v.toLong(n);
        numbers.push_back(n);
    } else if (const auto* list = v.longs()) {
        for (std::int32_t n : *list)
            if (std::find(numbers.begin(), numbers.end(), n) == numbers.end())
                numbers.push_back(n);
    } else {
        BadArgument(member);
    }
    return numbers;
}

bool CCadDoc60::AnswerValue(CEntityAttributes* entity, com::Variant* lpResult, short nId, const CCoordSystem* system)
{
    auto getValue = entityAccess().getValue;
    if (!lpResult)
        return false;
    if (!entity || !getValue) {
        lpResult->clear();
        return false;
    }
    if (!getValue(*entity, lpResult, nId, system)) {
        lpResult->clear();
        return false;
    }
    Widen(*lpResult, nId, widening_);
    return true;
}

bool CCadDoc60::AnswerPlace(CEntityAttributes* entity, const CCadDocument* owner, com::Variant* lpResult)
{
    const auto position = entityAccess().filePosition;
    if (!lpResult)
        return false;
    if (!entity || !owner || !position) {
        lpResult->clear();
        return false;
    }
    const CEntityPlace place = FindEntityPlace(owner->Path(), position(*entity));
    if (place.type.empty()) { // the file no longer holds it there
        lpResult->clear();
        return false;
    }
    const CLayer* layer = entity->Layer();
    *lpResult = com::Variant(DescribeEntity(place, nullptr, layer && layer->HasName() ? layer->Name() : nullptr));
    return true;
}

CEntityAttributes* CCadDoc60::EntityOf(long hEntity)
{
    const std::uint32_t handle = asHandle(hEntity);
    const std::uint64_t generation = CCadDocument::HandleGeneration();
    if (lastEntity_.entity && lastEntity_.handle == handle && lastEntity_.generation == generation)
        return lastEntity_.entity;
    CEntityAttributes* entity = CCadDocument::EntityFromHandle(handle);
    lastEntity_ = {handle, generation, entity};
    return entity;
}

bool CCadDoc60::EntityValue(std::uint32_t entity, com::Variant* result, short nId, CCoordSystem* system)
{
    auto getValue = entityAccess().getValue;
    CEntityAttributes* e = CCadDocument::EntityFromHandle(entity);
    if (!e || !getValue || !result)
        return false;
    CCoordSystem copy = system ? *system : CCoordSystem();
    return getValue(*e, result, nId, system ? &copy : nullptr);
}

void CCadDoc60::Widen(com::Variant& value, short nId, double factor)
{
    // The value ids and parts that the value protocol scales; the world values
    // of negative ids (-10 ... -40) stay as the view answered them.
    ScaleByWidening(value, nId, factor);
}

// --- links -------------------------------------------------------------------

com::HRESULT CCadDoc60::SetCadView60(com::IUnknown* lpiunk)
{
    com::ComPtr<com::IDispatch> view;
    if (lpiunk) {
        void* p = nullptr;
        if (com::failed(lpiunk->QueryInterface(DCadView60::iid, &p)) || !p)
            return com::S_OK;
        view = com::ComPtr<com::IDispatch>::adopt(static_cast<com::IDispatch*>(p));
    }
    // A view linked before is told that this document is no longer its source.
    TellView(0);
    view_ = std::move(view);
    TellView(view_ ? linkHandle_ : 0);
    return com::S_OK;
}

com::HRESULT CCadDoc60::SetCadInfo60(com::IUnknown* lpiunk)
{
    std::uint32_t found = 0;
    if (lpiunk) {
        void* p = nullptr;
        if (com::succeeded(lpiunk->QueryInterface(ICadInfo60::iid, &p)) && p) {
            auto info = com::ComPtr<com::IDispatch>::adopt(static_cast<com::IDispatch*>(p));
            std::int32_t instance = 0;
            if (com::succeeded(CadInfo60Proxy(info).GetInstanceHandle(&instance))
                && findInfoControl(asHandle(instance)))
                found = asHandle(instance);
        } // the queried interface goes at once; only the instance handle is kept
        if (!found)
            return com::S_OK;
    }
    if (found != info_)
        WithInfo([](CCadInfoLink& c) { c.Attach(nullptr); });
    info_ = found;
    WithInfo([this](CCadInfoLink& c) { c.Attach(this); });
    return com::S_OK;
}

com::HRESULT CCadDoc60::Reset()
{
    log_ = nullptr;
    DetachControls();
    ForgetWalk();
    documents_.clear();
    return com::S_OK;
}

com::HRESULT CCadDoc60::SetLedra60(com::IDispatch* lpdisp)
{
    log_ = lpdisp;
    // Curves sampled from now on report to the new log.
    for (const auto& d : documents_)
        d->SetCurveLog(log_);
    return com::S_OK;
}

com::HRESULT CCadDoc60::Align(long hDocument, short nGetSetType, com::Variant* lpData)
{
    CCadDocument* doc = FindDocument(hDocument);
    if (!doc)
        BadHandle("Align", hDocument);
    else if (!doc->Placement(nGetSetType, lpData))
        BadArgument("Align");
    else if (nGetSetType == 1 && doc == documents_.front().get())
        Perform(0, kViewFit);
    return com::S_OK;
}

// --- selection walk ----------------------------------------------------------

bool CCadDoc60::WalkFrom(std::size_t index, bool)
{
    for (std::size_t i = index; i < documents_.size(); ++i)
        if (documents_[i]->StartIteration(walk_, true)) {
            walkDocument_ = documents_[i].get();
            return true;
        }
    ForgetWalk();
    return false;
}

com::HRESULT CCadDoc60::GetSelectedFirst(long* pVal)
{
    ForgetWalk();
    bool found = WalkFrom(0, true);
    if (pVal)
        *pVal = found ? 1 : 0;
    return com::S_OK;
}

com::HRESULT CCadDoc60::GetSelectedNext(long* pVal)
{
    bool found = false;
    if (walkDocument_) {
        found = walkDocument_->NextInIteration(walk_, true);
        if (!found)
            found = WalkFrom(IndexOf(walkDocument_) + 1, true);
    }
    if (pVal)
        *pVal = found ? 1 : 0;
    return com::S_OK;
}

bool CCadDoc60::WalkStatus(long checkFlags, bool first)
{
    long found = 0;
    first ? GetSelectedFirst(&found) : GetSelectedNext(&found);
    auto pathStatus = entityAccess().pathStatus;
    while (found) {
        if ((!pathStatus || pathStatus(*walk_.entity, walk_, std::uint32_t(checkFlags)) == 0) && !LeftOut())
            return true;
        GetSelectedNext(&found);
    }
    return false;
}

bool CCadDoc60::LeftOut()
{
    const auto leftOut = entityAccess().leftOut;
    const int reason = leftOut ? leftOut(*walk_.entity, walk_) : 0;
    if (!reason)
        return false;
    if (reason < 0)
        return true; // named when the drawing was read
    std::vector<std::uintptr_t> key{reinterpret_cast<std::uintptr_t>(walk_.entity)};
    for (const CWalkFrame& frame : walk_.frames) {
        key.push_back(reinterpret_cast<std::uintptr_t>(frame.insert));
        key.push_back(std::uintptr_t(frame.cell));
    }
    if (!leftOutNamed_.insert(std::move(key)).second)
        return true;
    const auto position = entityAccess().filePosition;
    const std::string path = walkDocument_ ? walkDocument_->Path() : std::string();
    const CEntityPlace place = position ? FindEntityPlace(path, position(*walk_.entity)) : CEntityPlace{};
    const CLayer* layer = walk_.entity->Layer();
    std::string text = DescribeEntity(place, nullptr, layer && layer->HasName() ? layer->Name() : nullptr);
    // An element of a block is found through the insert that placed it.
    if (!walk_.frames.empty() && walk_.frames.back().insert && position) {
        const CEntityPlace at = FindEntityPlace(path, position(*walk_.frames.back().insert));
        if (at.line > 0)
            text += ", eingefügt in Zeile " + std::to_string(at.line);
    }
    LogText(log_, 2, std::uint32_t(reason), text);
    return true;
}

com::HRESULT CCadDoc60::BeginRun()
{
    leftOutNamed_.clear();
    return com::S_OK;
}

com::HRESULT CCadDoc60::GetSelectedFirstStatus(long lCheckFlags, long* pVal)
{
    bool found = WalkStatus(lCheckFlags, true);
    if (pVal)
        *pVal = found ? 1 : 0;
    return com::S_OK;
}

com::HRESULT CCadDoc60::GetSelectedNextStatus(long lCheckFlags, long* pVal)
{
    bool found = WalkStatus(lCheckFlags, false);
    if (pVal)
        *pVal = found ? 1 : 0;
    return com::S_OK;
}

com::HRESULT CCadDoc60::GetSelectedType(long* pVal)
{
    if (pVal)
        *pVal = Current() ? Current()->Kind() : -1;
    return com::S_OK;
}

com::HRESULT CCadDoc60::GetSelectedHandle(long* pVal)
{
    if (pVal)
        *pVal = Current() ? asLong(walkDocument_->HandleOf(Current())) : 0;
    return com::S_OK;
}

com::HRESULT CCadDoc60::GetSelectedEntities(long* pVal)
{
    long sum = 0;
    for (const auto& d : documents_)
        sum += long(d->SelectedCount());
    if (pVal)
        *pVal = sum;
    return com::S_OK;
}

com::HRESULT CCadDoc60::GetSelectedCube(com::Variant* lpvarCube, long hDocument, long* pVal)
{
    CBoundingBox box;
    if (CCadDocument* doc = FindDocument(hDocument))
        doc->ExtendByEntities(box, true, false);
    else
        for (const auto& d : documents_)
            d->ExtendByEntities(box, true, false);
    bool any = box.IsValidX() || box.IsValidY() || box.IsValidZ();
    if (lpvarCube) {
        std::vector<double> v(6, 0.0);
        box.GetValues(v.data());
        *lpvarCube = com::Variant(std::move(v));
        Widen(*lpvarCube, RuleValue::kBox, widening_);
    }
    if (pVal)
        *pVal = any ? 1 : 0;
    return com::S_OK;
}

com::HRESULT CCadDoc60::SelectedRelation(double deX, double deY, double deZ, double* lpdeN, long* lplRes)
{
    CEntityAttributes* entity = Current();
    if (!entity)
        return com::S_OK;
    if (widening_ != 0.0 && widening_ != 1.0) {
        deX /= widening_;
        deY /= widening_;
        deZ /= widening_;
    }
    long result = 0;
    double tolerance = lpdeN ? *lpdeN : 0.0;
    if (auto point = entityAccess().characteristicPoint)
        result = point(*entity, CPoint3D{deX, deY, deZ}, walk_, &tolerance);
    if (lpdeN)
        *lpdeN = tolerance;
    if (lplRes)
        *lplRes = result;
    return com::S_OK;
}

// --- values ------------------------------------------------------------------

com::HRESULT CCadDoc60::GetSelectedValue(com::Variant* lpResult, short nId, long* pVal)
{
    CCoordSystem system = walk_.coordSystem;
    bool ok = AnswerValue(Current(), lpResult, nId, &system);
    if (pVal)
        *pVal = ok ? 1 : 0;
    return com::S_OK;
}

com::HRESULT CCadDoc60::NoteSelectedBox()
{
    if (CEntityAttributes* entity = Current())
        walkBoxes_.Note(*entity, walk_.coordSystem, BoxOf());
    return com::S_OK;
}

com::HRESULT CCadDoc60::GetNotedBox(com::Variant* lpvarBox, long* pVal)
{
    CBoundingBox box;
    const bool any = walkBoxes_.Take(box);
    if (lpvarBox) {
        if (any)
            PutBox(*lpvarBox, box);
        else
            lpvarBox->clear();
    }
    if (pVal)
        *pVal = any ? 1 : 0;
    return com::S_OK;
}

CWalkBoxes::BoxOf CCadDoc60::BoxOf()
{
    // What SelectedValue RuleValue::kBox gives at that placement.
    return [this](CEntityAttributes& entity, const CCoordSystem& placement, CBoundingBox& box) {
        com::Variant value;
        return AnswerValue(&entity, &value, RuleValue::kBox, &placement) && box.SetValues(value.deref().doubles());
    };
}

com::HRESULT CCadDoc60::GetPureValue(com::Variant* lpResult, short nId, long hEntity, long* pVal)
{
    CCadDocument* owner = nullptr;
    CEntityAttributes* entity = hEntity == 0 ? Current() : CCadDocument::EntityFromHandle(asHandle(hEntity), &owner);
    if (hEntity != 0 && !entity)
        BadHandle("PureValue", hEntity);
    if (hEntity == 0)
        owner = walkDocument_;
    bool ok = nId == RuleValue::kFilePlace ? AnswerPlace(entity, owner, lpResult)
                                           : AnswerValue(entity, lpResult, nId, nullptr);
    if (pVal)
        *pVal = ok ? 1 : 0;
    return com::S_OK;
}

com::HRESULT CCadDoc60::GetEntityValue(com::Variant* lpResult, short nId, long hCoorSys, long hEntity, long* pVal)
{
    if (hCoorSys == 0 || hEntity == 0)
        return GetPureValue(lpResult, nId, hEntity, pVal);
    CCoordSystem* stored = CoordSysStore::Find(asHandle(hCoorSys));
    CEntityAttributes* entity = EntityOf(hEntity);
    if (!stored)
        BadHandle("EntityValue", hCoorSys);
    else if (!entity)
        BadHandle("EntityValue", hEntity);
    bool ok = false;
    if (stored) {
        // The views answer through the stored system itself: they never change it.
        ok = AnswerValue(entity, lpResult, nId, stored);
    } else {
        clearResult(lpResult);
    }
    if (pVal)
        *pVal = ok ? 1 : 0;
    return com::S_OK;
}

// --- selection ---------------------------------------------------------------

com::HRESULT CCadDoc60::Select(const std::optional<std::string>& bstrCriterion, long* pVal)
{
    Perform(0, bstrCriterion ? kViewMarkSelection : kViewNormalDrawing);
    long ok = 1;
    const std::string* criterion = bstrCriterion ? &*bstrCriterion : nullptr;
    for (const auto& d : documents_)
        if (!d->Select(log_, source1_, source2_, criterion)) {
            ok = 0;
            break;
        }
    WithInfo([](CCadInfoLink& c) { c.SyncSelection(); });
    if (pVal)
        *pVal = ok;
    return com::S_OK;
}

com::HRESULT CCadDoc60::SelectReset() { return Select(std::nullopt, nullptr); }

com::HRESULT CCadDoc60::SelectEntity(long hEntity, long* lpbOk)
{
    CCadDocument* owner = nullptr;
    CEntityAttributes* entity = hEntity ? CCadDocument::EntityFromHandle(asHandle(hEntity), &owner) : nullptr;
    const bool live = entity && owner && std::any_of(documents_.begin(), documents_.end(), [owner](const auto& d) {
                          return d.get() == owner;
                      });
    if (live) {
        for (const auto& d : documents_)
            if (CDrawing* drawing = d->Drawing())
                drawing->SetSelectionState(CSelectState::kCandidate);
        entity->State().SetSelected();
        owner->Drawing()->ForgetSelectionChanges();
        Perform(0, kViewMarkSelection);
        Perform(1, kViewOverlay);
        SelectionChanged();
    }
    if (lpbOk)
        *lpbOk = live ? 1 : 0;
    return com::S_OK;
}

com::HRESULT CCadDoc60::SelectInDocuments(com::Variant* lpvarDocuments, const std::optional<std::string>& bstrCriterion,
                                          long* lpbOk)
{
    long ok = 1;
    const std::vector<std::int32_t> numbers =
        lpvarDocuments ? DocumentNumbers(*lpvarDocuments, "SelectInDocuments") : std::vector<std::int32_t>{};
    const std::string* criterion = bstrCriterion ? &*bstrCriterion : nullptr;
    for (std::int32_t n : numbers) {
        if (!ok)
            break;
        if (n == -1)
            continue; // a number, not "the first document"
        if (CCadDocument* doc = FindDocument(n))
            if (!doc->Select(log_, source1_, source2_, criterion))
                ok = 0;
    }
    Perform(1, kViewOverlay);
    if (lpbOk)
        *lpbOk = ok;
    return com::S_OK;
}

com::HRESULT CCadDoc60::SelectorPars(const std::optional<std::string>& bstrCriterion, short* lpnLevel, short* lpnErrPos)
{
    short level = 0, position = -1;
    std::string criterion = bstrCriterion.value_or("");
    CDocumentSelector selector;
    selector.Init(criterion.c_str());
    if (!selector.Check())
        level = CCadDocument::ReportSelectorError(log_, source1_, source2_, selector.Error(), criterion, position);
    if (lpnLevel)
        *lpnLevel = level;
    if (lpnErrPos)
        *lpnErrPos = position;
    return com::S_OK;
}

com::HRESULT CCadDoc60::SelectSourceInfo(long lSource1, long lSource2)
{
    source1_ = lSource1;
    source2_ = lSource2;
    return com::S_OK;
}

com::HRESULT CCadDoc60::GetEedAppIdHandle(const std::string& bstrAppName, long* pVal)
{
    CAppName* app = CAppName::Lookup(bstrAppName.c_str(), 0);
    if (pVal)
        *pVal = app ? asLong(app->Handle()) : 0;
    return com::S_OK;
}

// --- documents ---------------------------------------------------------------

com::HRESULT CCadDoc60::GetDocumentFile(long hDocument, std::string* pVal)
{
    CCadDocument* doc = FindDocument(hDocument);
    if (pVal)
        *pVal = doc ? doc->Path() : std::string();
    return com::S_OK;
}

com::HRESULT CCadDoc60::GetDocumentNrFile(long lNr, std::string* bstrFile, long* pVal)
{
    bool ok = lNr >= 0 && std::size_t(lNr) < documents_.size();
    if (bstrFile)
        *bstrFile = ok ? documents_[std::size_t(lNr)]->Path() : std::string();
    if (pVal)
        *pVal = ok ? 1 : 0;
    return com::S_OK;
}

bool CCadDoc60::CloseOne(long hDocument)
{
    CCadDocument* doc = FindDocument(hDocument);
    if (!doc)
        return false;
    if (walkDocument_ == doc)
        ForgetWalk();
    std::size_t i = IndexOf(doc);
    std::unique_ptr<CCadDocument> closing = std::move(documents_[i]);
    documents_.erase(documents_.begin() + long(i));
    WithInfo([](CCadInfoLink& c) { c.RebuildTree(); });
    return true;
}

com::HRESULT CCadDoc60::DocumentClose(long hDocument)
{
    if (multiple_)
        CloseOne(hDocument);
    else
        while (CloseOne(-1)) {}
    Perform(0, kViewFit);
    return com::S_OK;
}

com::HRESULT CCadDoc60::DocumentLoad(long* lphDocument, const std::optional<std::string>& bstrFile)
{
    long requested = lphDocument ? *lphDocument : -1;
    Perform(1, kViewLoading);
    // With several documents allowed, -1 names no document: the file is added
    // and no drawing that is still open is replaced; another number names the
    // drawing the file replaces. In single-document mode every document is
    // closed, once the new one has been read: a file that cannot be read
    // leaves the drawing shown.
    const bool closedBefore = multiple_ && requested != -1;
    if (closedBefore)
        DocumentClose(requested);
    auto doc = CCadDocument::Create(log_, bstrFile.value_or(""));
    long number = 0;
    if (doc) {
        if (!multiple_)
            DocumentClose(requested);
        number = asLong(doc->Number());
        documents_.push_back(std::move(doc));
    }
    if (lphDocument)
        *lphDocument = number;
    WithInfo([](CCadInfoLink& c) { c.RebuildTree(); });
    if (number && documents_.size() == 1)
        Perform(0, kViewFit);
    Perform(0, kViewNormalDrawing);
    // The drawings kept after a failed read keep their zoom.
    if (number || closedBefore)
        Perform(0, kViewFit);
    Perform(1, kViewNormal);
    WithInfo([](CCadInfoLink& c) { c.RebuildTree(); });
    return com::S_OK;
}

com::HRESULT CCadDoc60::GetDocumentMultiple(long* pVal)
{
    if (pVal)
        *pVal = multiple_;
    return com::S_OK;
}

com::HRESULT CCadDoc60::PutDocumentMultiple(long newVal)
{
    multiple_ = newVal;
    return com::S_OK;
}

com::HRESULT CCadDoc60::GetDocumentDefaultPath(std::string* pVal)
{
    if (pVal)
        *pVal = defaultPath_;
    return com::S_OK;
}

com::HRESULT CCadDoc60::PutDocumentDefaultPath(const std::string& newVal)
{
    defaultPath_ = newVal;
    return com::S_OK;
}

std::string CCadDoc60::StartDirectory(const std::optional<std::string>& path) const
{
    std::string start = !documents_.empty() && !documents_.front()->Path().empty() ? documents_.front()->Path()
                        : path && !path->empty()                                   ? *path
                                                                                   : defaultPath_;
    std::error_code ec;
    if (std::filesystem::is_regular_file(start, ec))
        start = std::filesystem::path(start).parent_path().string();
    return start;
}

com::HRESULT CCadDoc60::DocumentDialog(const std::optional<std::string>& bstrPath, long* lplChangedFiles)
{
    long changed = 0;
    ui::FileDialogOptions options;
    options.directory = StartDirectory(bstrPath);
    if (multiple_) {
        if (DrawingDialogs().manageDrawings)
            DrawingDialogs().manageDrawings(*this, options.directory, &changed);
        WithInfo([](CCadInfoLink& c) { c.RebuildTree(); });
    } else {
        options.title = kit::ModuleResources::Instance().LoadString(IDS_OPEN_DRAWING).value_or("");
        // Drawings only, as in the manage-drawings dialog's file dialog.
        options.filter = "*.DXF|*.dxf||";
        if (std::optional<std::string> file = ui::dialogs().openFileName(nullptr, options)) {
            long h = -1;
            DocumentLoad(&h, *file); // replaces the current drawing
            changed = 1;
        }
    }
    if (lplChangedFiles)
        *lplChangedFiles = changed;
    return com::S_OK;
}

CCadDoc60::Dialogs& CCadDoc60::DrawingDialogs()
{
    static Dialogs dialogs;
    return dialogs;
}

com::HRESULT CCadDoc60::SelectedGroupCodes(long bEntityByEntity)
{
    if (DrawingDialogs().groupCodes)
        DrawingDialogs().groupCodes(*this, bEntityByEntity);
    return com::S_OK;
}

// --- view --------------------------------------------------------------------

com::HRESULT CCadDoc60::ViewLock(long)
{
    Perform(0, kViewLocked);
    return com::S_OK;
}

com::HRESULT CCadDoc60::ViewUpdate(long bBackground)
{
    Perform(1, bBackground ? kViewNormalDrawing : kViewOverlay);
    return com::S_OK;
}

// --- precisions and settings -------------------------------------------------

com::HRESULT CCadDoc60::GetVtxPrecision(long lEntityType, double* pVal)
{
    if (pVal)
        CSamplingPrecision::Get(int(lEntityType), pVal);
    return com::S_OK;
}

com::HRESULT CCadDoc60::PutVtxPrecision(long lEntityType, double newVal)
{
    // ELLIPSE and SPLINE refuse a precision below the smallest one sampling
    // allows and keep the old value without a word (profiles carry 0.00001
    // there by default). Only the general precision, where 0 is a legal
    // request, is raised to that smallest value, with a message, so that
    // sampling stays finite. Non-numbers and unknown types are bad arguments.
    const int type = int(lEntityType);
    double before = 0.0;
    const bool stored = CSamplingPrecision::Get(type, &before);
    if (!CSamplingPrecision::Set(type, newVal)) {
        const bool known = type == CSamplingPrecision::kGeneral || type == CSamplingPrecision::kEllipse
                           || type == CSamplingPrecision::kSpline;
        if (!known || !std::isfinite(newVal))
            BadArgument("VtxPrecision");
        else if (type == CSamplingPrecision::kGeneral && CSamplingPrecision::Set(type, CSamplingPrecision::kMinimum))
            LogText(log_, 2, IDS_VTX_PRECISION, "VtxPrecision");
    }
    // Every curve was sampled at the precision stored until now: only a
    // changed precision changes what sampling gives.
    double after = 0.0;
    if (stored && CSamplingPrecision::Get(type, &after) && after != before)
        for (const auto& d : documents_)
            d->ResampleCurves(lEntityType, log_);
    return com::S_OK;
}

com::HRESULT CCadDoc60::GetCtrTracePrecision(double* pVal)
{
    if (pVal)
        *pVal = moduleSettings().tracePrecision;
    return com::S_OK;
}

com::HRESULT CCadDoc60::PutCtrTracePrecision(double newVal)
{
    moduleSettings().tracePrecision = newVal;
    moduleSettings().traceTolerance = newVal * 0.0001;
    return com::S_OK;
}

com::HRESULT CCadDoc60::GetWidening(double* pVal)
{
    if (pVal)
        *pVal = widening_;
    return com::S_OK;
}

com::HRESULT CCadDoc60::PutWidening(double newVal)
{
    widening_ = newVal;
    // Curves sampled for another widening are sampled again, so that the
    // precisions hold in the program's units.
    if (CSamplingPrecision::SetWidening(newVal))
        for (const auto& d : documents_)
            d->ResampleCurves(-1, log_);
    return com::S_OK;
}

com::HRESULT CCadDoc60::GetDrawingUnits(long* pVal)
{
    long units = 0;
    for (const auto& d : documents_)
        if (const CDrawing* drawing = d->Drawing(); drawing && drawing->Units() != 0) {
            units = drawing->Units();
            break;
        }
    if (pVal)
        *pVal = units;
    return com::S_OK;
}

com::HRESULT CCadDoc60::PutVtxCreateVisual(long newVal)
{
    CSamplingPrecision::SetStepDisplay(newVal != 0);
    return com::S_OK;
}

// --- contour tracer ----------------------------------------------------------

com::HRESULT CCadDoc60::CtrTraceAddSelected(long hTracer, long lProperties, long bDoubles, long lSearch, long hExtData,
                                            long* lplHandle)
{
    std::uint32_t item = 0;
    CEntityAttributes* entity = Current();
    if (!entity) {
        Log(3, IDS_CTRTRACE_NOENTITY);
    } else {
        try {
            CContourTracer* tracer = CContourTracer::FindOrCreate(hTracer);
            item = tracer->AddSelected(*this, walkDocument_->HandleOf(entity), walk_.coordSystem, lProperties,
                                       bDoubles != 0, lSearch, hExtData);
        } catch (const std::bad_alloc&) {
            mox::sys::NoteShortOfMemory();
            item = 0;
        }
        if (!item)
            Log(3, IDS_CTRTRACE_NOMEM);
    }
    if (lplHandle)
        *lplHandle = asLong(item);
    return com::S_OK;
}

com::HRESULT CCadDoc60::GetCtrTraceFirst(long hTracer, com::Variant* lpvarVertex, long* lplFlags, long* pVal)
{
    std::uint32_t item = 0;
    long flags = 0;
    if (CContourTracer* tracer = CContourTracer::Find(hTracer)) {
        item = tracer->First(*this, lpvarVertex, &flags);
        if (item)
            Widen(*lpvarVertex, RuleValue::kFirstSegment, widening_);
    }
    if (lplFlags)
        *lplFlags = flags;
    if (pVal)
        *pVal = asLong(item);
    return com::S_OK;
}

com::HRESULT CCadDoc60::GetCtrTraceNext(long hTracer, com::Variant* lpvarVertex, long* lplFlags, long* pVal)
{
    std::uint32_t item = 0;
    long flags = lplFlags ? *lplFlags : 0;
    if (CContourTracer* tracer = CContourTracer::Find(hTracer)) {
        item = tracer->Next(*this, lpvarVertex, &flags);
        if (item)
            Widen(*lpvarVertex, RuleValue::kNextSegment, widening_);
    } else {
        flags = 0;
    }
    if (lplFlags)
        *lplFlags = flags;
    if (pVal)
        *pVal = asLong(item);
    return com::S_OK;
}

com::HRESULT CCadDoc60::CtrTraceRemove(long hTracer)
{
    CContourTracer::Destroy(hTracer);
    return com::S_OK;
}

com::HRESULT CCadDoc60::GetCtrTraceValue(long hCtrTraceItem, com::Variant* lpResult, short nId, long* pVal)
{
    bool ok = false;
    CTraceItem* item = CContourTracer::Item(asHandle(hCtrTraceItem));
    if (!item)
        BadHandle("CtrTraceValue", hCtrTraceItem);
    if (item && lpResult) {
        ok = item->GetValue(*this, lpResult, nId);
        if (ok)
            Widen(*lpResult, nId, widening_);
    }
    if (!ok)
        clearResult(lpResult);
    if (pVal)
        *pVal = ok ? 1 : 0;
    return com::S_OK;
}

com::HRESULT CCadDoc60::GetCtrTraceExtData(long hCtrTraceItem, long* pVal)
{
    CTraceItem* item = CContourTracer::Item(asHandle(hCtrTraceItem));
    if (!item)
        BadHandle("CtrTraceExtData", hCtrTraceItem);
    if (pVal)
        *pVal = item ? item->ExtraData() : 0;
    return com::S_OK;
}

// --- coordinate systems ------------------------------------------------------

com::HRESULT CCadDoc60::CoorSysSelectedStore(long* lphCoorSys)
{
    std::uint32_t handle = 0;
    if (Current())
        handle = CoordSysStore::Store(walk_.coordSystem, moduleSettings().traceTolerance);
    if (lphCoorSys)
        *lphCoorSys = asLong(handle);
    return com::S_OK;
}

com::HRESULT CCadDoc60::CoorSysRemove(long hCoorSys)
{
    if (hCoorSys != 0 && !CoordSysStore::Find(asHandle(hCoorSys)))
        BadHandle("CoorSysRemove", hCoorSys);
    CoordSysStore::Remove(asHandle(hCoorSys));
    return com::S_OK;
}

// --- layers ------------------------------------------------------------------

com::HRESULT CCadDoc60::GetLayerStatus(const std::string& bstrLayers, long, long lFilter, long* pVal)
{
    long flags = 0;
    for (const auto& d : documents_) {
        if (!d->Drawing())
            continue;
        if (const CLayer* layer = d->Drawing()->FindLayer(bstrLayers.c_str()))
            flags |= long(layer->StatusFlags());
    }
    if (pVal)
        *pVal = flags & lFilter;
    return com::S_OK;
}

com::HRESULT CCadDoc60::PutLayerStatus(const std::string& bstrLayers, long, long lFilter, long newVal)
{
    std::vector<std::string> patterns;
    std::size_t start = 0;
    while (start <= bstrLayers.size()) {
        std::size_t comma = bstrLayers.find(',', start);
        std::string piece =
            trim(bstrLayers.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!piece.empty())
            patterns.push_back(piece);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    CTokenMatcher matcher;
    matcher.SetSeparator('_');
    for (const auto& d : documents_) {
        if (!d->Drawing())
            continue;
        for (CListNode* n = d->Drawing()->Layers().getHead(); n; n = n->getNext()) {
            auto* layer = static_cast<CLayer*>(n);
            if (!layer->Name())
                continue;
            // The matcher folds the case of every letter; the names stay UTF-8 as they are.
            const char* name = layer->Name();
            bool match = std::any_of(patterns.begin(), patterns.end(),
                                     [&](const std::string& p) { return matcher.IsMatch(name, p.c_str()); });
            if (!match)
                continue;
            for (std::uint32_t flag : {CLayer::kFrozen, CLayer::kLocked, CLayer::kOff})
                if (lFilter & long(flag))
                    setLayerFlag(*layer, flag, (newVal & long(flag)) != 0);
        }
    }
    WithInfo([](CCadInfoLink& c) { c.Repaint(); });
    return com::S_OK;
}

} // namespace mox::caddoc
