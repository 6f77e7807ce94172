#pragma once
// CCadDoc60: the drawing document component ("Figura60.CadDoc60"). It loads
// and closes DXF drawings, selects their entities by criterion texts, walks
// the selection and answers values by value id (widened by the document's
// factor), keeps coordinate systems and contour tracers for the conversion and
// drives the linked view and information controls. Every member answers S_OK;
// results and failures travel in the out parameters and the message log.

#include "caddoc/ICadDoc60.h"
#include "caddoc/document/CadDocument.h"
#include "caddoc/document/DocumentSource.h"
#include "caddoc/document/TraceItem.h"
#include "caddoc/document/WalkBoxes.h"
#include "platform/automation/ConnectionPoint.h"
#include "platform/automation/Object.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace mox::caddoc {

class CCadDoc60 : public com::Object<CCadDoc60, com::Dispatch<CCadDoc60, ICadDoc60>, com::ConnectionPointContainer>,
                  private CTraceValues {
public:
    CCadDoc60();
    ~CCadDoc60() override;

    // The 32-bit id under which the view control is told of this object
    // (SetCadDoc60), and the object such an id names (null once it is gone).
    std::uint32_t LinkHandle() const { return linkHandle_; }
    static CCadDoc60* FromLinkHandle(std::uint32_t handle);
    // The loaded documents in load order (the view's and information control's source).
    const std::vector<std::unique_ptr<CCadDocument>>& Documents() const { return documents_; }
    // The same documents as the view control's renderer draws them.
    CRenderDocuments& RenderSource() { return renderSource_; }
    // The message log the document reports to (borrowed; may be null).
    com::IDispatch* MsgLog() const { return log_; }
    // The module's drawing dialogs, installed by the module at its start
    // (the document library does not know the dialogs).
    struct Dialogs {
        void (*manageDrawings)(CCadDoc60& doc, const std::string& startDirectory, long* changedFiles) = nullptr;
        void (*groupCodes)(CCadDoc60& doc, long entityByEntity) = nullptr;
    };
    static Dialogs& DrawingDialogs();
    // After a pick in the view: the information control follows the selection.
    void SelectionChanged();
    // The linked view's Perform and ActivateGrip, for the information control
    // and the dialogs (nothing without a view).
    void ViewPerform(short nCmd, short nStatus) { Perform(nCmd, nStatus); }
    void ViewActivateGrip(long hOn, long hOff, short mode);

    com::HRESULT SetCadView60(com::IUnknown* lpiunk);
    com::HRESULT SetCadInfo60(com::IUnknown* lpiunk);
    com::HRESULT Reset();
    com::HRESULT Align(long hDocument, short nGetSetType, com::Variant* lpData);
    com::HRESULT SetLedra60(com::IDispatch* lpdisp);
    com::HRESULT GetSelectedType(long* pVal);
    com::HRESULT GetSelectedCube(com::Variant* lpvarCube, long hDocument, long* pVal);
    com::HRESULT GetSelectedEntities(long* pVal);
    com::HRESULT GetSelectedValue(com::Variant* lpResult, short nId, long* pVal);
    com::HRESULT GetSelectedFirst(long* pVal);
    com::HRESULT GetSelectedNext(long* pVal);
    com::HRESULT Select(const std::optional<std::string>& bstrCriterion, long* pVal);
    com::HRESULT SelectInDocuments(com::Variant* lpvarDocuments, const std::optional<std::string>& bstrCriterion,
                                   long* lpbOk);
    com::HRESULT SelectorPars(const std::optional<std::string>& bstrCriterion, short* lpnLevel, short* lpnErrPos);
    com::HRESULT GetDocumentFile(long hDocument, std::string* pVal);
    com::HRESULT GetDocumentNrFile(long lNr, std::string* bstrFile, long* pVal);
    com::HRESULT GetVtxPrecision(long lEntityType, double* pVal);
    com::HRESULT PutVtxPrecision(long lEntityType, double newVal);
    com::HRESULT GetCtrTracePrecision(double* pVal);
    com::HRESULT PutCtrTracePrecision(double newVal);
    com::HRESULT GetCtrTraceFirst(long hTracer, com::Variant* lpvarVertex, long* lplFlags, long* pVal);
    com::HRESULT GetCtrTraceNext(long hTracer, com::Variant* lpvarVertex, long* lplFlags, long* pVal);
    com::HRESULT CtrTraceAddSelected(long hTracer, long lProperties, long bDoubles, long lSearch, long hExtData,
                                     long* lplHandle);
    com::HRESULT CtrTraceRemove(long hTracer);
    com::HRESULT DocumentLoad(long* lphDocument, const std::optional<std::string>& bstrFile);
    com::HRESULT GetDocumentMultiple(long* pVal);
    com::HRESULT PutDocumentMultiple(long newVal);
    com::HRESULT DocumentClose(long hDocument);
    com::HRESULT GetDocumentDefaultPath(std::string* pVal);
    com::HRESULT PutDocumentDefaultPath(const std::string& newVal);
    com::HRESULT DocumentDialog(const std::optional<std::string>& bstrPath, long* lplChangedFiles);
    com::HRESULT ViewLock(long bOn);
    com::HRESULT ViewUpdate(long bBackground);
    com::HRESULT SelectedRelation(double deX, double deY, double deZ, double* lpdeN, long* lplRes);
    com::HRESULT GetSelectedHandle(long* pVal);
    com::HRESULT SelectReset();
    com::HRESULT GetEedAppIdHandle(const std::string& bstrAppName, long* pVal);
    com::HRESULT GetPureValue(com::Variant* lpResult, short nId, long hEntity, long* pVal);
    com::HRESULT GetSelectedFirstStatus(long lCheckFlags, long* pVal);
    com::HRESULT GetSelectedNextStatus(long lCheckFlags, long* pVal);
    com::HRESULT GetCtrTraceValue(long hCtrTraceItem, com::Variant* lpResult, short nId, long* pVal);
    com::HRESULT GetCtrTraceExtData(long hCtrTraceItem, long* pVal);
    com::HRESULT GetEntityValue(com::Variant* lpResult, short nId, long hCoorSys, long hEntity, long* pVal);
    com::HRESULT CoorSysSelectedStore(long* lphCoorSys);
    com::HRESULT CoorSysRemove(long hCoorSys);
    com::HRESULT GetLayerStatus(const std::string& bstrLayers, long hDocument, long lFilter, long* pVal);
    com::HRESULT PutLayerStatus(const std::string& bstrLayers, long hDocument, long lFilter, long newVal);
    com::HRESULT SelectSourceInfo(long lSource1, long lSource2);
    com::HRESULT GetWidening(double* pVal);
    com::HRESULT PutWidening(double newVal);
    // The unit the loaded drawings are drawn in (CDrawing::Units of the first
    // that names one: a $INSUNITS code, -1 for inches by $MEASUREMENT; 0 for none).
    com::HRESULT GetDrawingUnits(long* pVal);
    com::HRESULT PutVtxCreateVisual(long newVal);
    com::HRESULT SelectedGroupCodes(long bEntityByEntity);
    // Makes the entity of that handle the only selected one (a message that
    // names it was clicked): the view marks it, the information pane shows
    // it. A handle that names no live entity changes nothing (*lpbOk 0).
    com::HRESULT SelectEntity(long hEntity, long* lpbOk);
    // Notes the walk's entity where it stands for the box of the walk (as
    // SelectedValue RuleValue::kBox would give it there).
    com::HRESULT NoteSelectedBox();
    // The box of every entity noted since the last call, joined in walk
    // order (the boxes of most kinds worked out together on the worker
    // pool): six values as SelectedValue RuleValue::kBox gives them; *pVal 0 when none
    // gave a box. The notes are forgotten.
    com::HRESULT GetNotedBox(com::Variant* lpvarBox, long* pVal);
    // A conversion run begins. Its walks with a status check (SelectedFirstStatus,
    // SelectedNextStatus) pass over the elements the run cannot hold as XY
    // geometry (a curve in a tilted plane, a mesh); each is named once in the
    // run, with its placement (the inserts the walk came through).
    com::HRESULT BeginRun();

    // Scales the coordinate parts of a value result by the factor (nothing for exactly 1.0).
    static void Widen(com::Variant& value, short nId, double factor);
    // The document numbers of a documents argument (one number or an array of
    // them), each once, in the order given. An argument of another type names
    // none and is reported in the log as a bad argument of the member.
    std::vector<std::int32_t> DocumentNumbers(const com::Variant& documents, const char* member);

private:
    bool EntityValue(std::uint32_t entity, com::Variant* result, short nId, CCoordSystem* system) override;

    CCadDocument* FindDocument(long hDocument) const;
    std::size_t IndexOf(const CCadDocument* doc) const;
    // Closes one document (the first for -1); false when the number names none.
    bool CloseOne(long hDocument);
    void ForgetWalk();
    bool WalkFrom(std::size_t index, bool start);
    bool WalkStatus(long checkFlags, bool first);
    // Whether the walk's entity is left out where the walk places it; the
    // first time in the run it is also named in the log.
    bool LeftOut();
    CEntityAttributes* Current() const;
    void Perform(short nCmd, short nStatus);
    void TellView(std::uint32_t handle);
    template <class F>
    void WithInfo(F&& f);
    void DetachControls();
    bool AnswerValue(CEntityAttributes* entity, com::Variant* lpResult, short nId, const CCoordSystem* system);
    // The value kFilePlace: the entity's type, handle, layer and line as its file holds them.
    bool AnswerPlace(CEntityAttributes* entity, const CCadDocument* owner, com::Variant* lpResult);
    // The box of an entity at a placement for the walk's noted boxes.
    CWalkBoxes::BoxOf BoxOf();
    // The entity a handle names; a walk of segments asks for the same handle
    // again and again: the last one found is kept while no handle is withdrawn.
    CEntityAttributes* EntityOf(long hEntity);
    void Log(short level, std::uint32_t id);
    void BadHandle(const char* member, long handle);
    void BadArgument(const char* member);
    // The file dialogs' start: the first document's file, else the given path,
    // else the default path; a regular file stands for its directory.
    std::string StartDirectory(const std::optional<std::string>& path) const;

    double widening_ = 1.0;
    std::string defaultPath_ = ".";
    long multiple_ = 1;
    com::ComPtr<com::IDispatch> view_;
    std::uint32_t info_ = 0; // instance handle of the information control
    com::IDispatch* log_ = nullptr; // borrowed: the caller keeps the log alive
    struct {
        std::uint32_t handle = 0;
        std::uint64_t generation = 0;
        CEntityAttributes* entity = nullptr;
    } lastEntity_;
    CCadDocument* walkDocument_ = nullptr;
    CWalkState walk_;
    std::vector<std::unique_ptr<CCadDocument>> documents_;
    CWalkBoxes walkBoxes_;
    // The placements (entity and the inserts and copies above it) the run
    // has named as left out.
    std::set<std::vector<std::uintptr_t>> leftOutNamed_;
    long source1_ = 0;
    long source2_ = 0;
    CDocumentSource renderSource_{documents_};
    std::uint32_t linkHandle_ = 0;
    com::ConnectionPoint& events_ = addConnectionPoint(ICadDoc60Events::iid);
};

} // namespace mox::caddoc
