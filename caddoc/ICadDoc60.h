/*
 * Ties the members of the drawing document to DISPIDs and to the functions of whatever class T the
 * table is instantiated with. The enum holds the numbers a client puts into a call; the table
 * pairs each number with T's getter, setter or method and with the member's name as text. As T is
 * a template parameter, the header needs no document class, and server and client can share one
 * list. The structs hold constants only and have no state.
 */
#pragma once
// ICadDoc60: the drawing document's automation interface, shared by the
// module (which instantiates the table with CCadDoc60) and its clients (which
// call by the DISPIDs). _ICadDoc60Events declares CtrTraceCheck, which is
// never fired. SelectedType answers an EntityKind; SelectedValue, PureValue
// and EntityValue take a DXF group code or a RuleValue id (cad/EntityIds.h).

#include "cad/EntityIds.h"
#include "caddoc/Figura60Ids.h"
#include "platform/automation/Dispatch.h"

namespace mox::caddoc {

struct ICadDoc60 {
    // Identifies the interface to both sides; clients built with one value no longer find the
    // interface once it is changed here.
    static constexpr com::Guid iid{"{DF1C51BC-1252-49D6-80D0-35FFD1409CAA}"};
    // Clients call by these numbers, so renumbering a member sends existing calls to another
    // member or to none. 3 is not assigned and 52 is the highest, so 53 is free for a new member.
    // An enumerator alone makes nothing callable: it also needs a row in the table.
    enum : com::DispId {
        SetCadView60 = 1,
        SetCadInfo60 = 2,
        Reset = 4,
        Align = 5,
        SetLedra60 = 6,
        SelectedType = 7,
        SelectedCube = 8,
        SelectedEntities = 9,
        SelectedValue = 10,
        // Although it reads like a step of a walk, this is a property with a getter only, as are
        // SelectedNext, CtrTraceFirst and CtrTraceNext; clients must use a property get.
        SelectedFirst = 11,
        SelectedNext = 12,
        Select = 13,
        SelectInDocuments = 14,
        SelectorPars = 15,
        DocumentFile = 16,
        DocumentNrFile = 17,
        // One number with two rows, GetVtxPrecision and PutVtxPrecision: the kind of the call, get
        // or put, tells them apart. CtrTracePrecision, DocumentMultiple, DocumentDefaultPath,
        // LayerStatus and Widening are paired the same way.
        VtxPrecision = 18,
        CtrTracePrecision = 19,
        CtrTraceFirst = 20,
        CtrTraceNext = 21,
        CtrTraceAddSelected = 22,
        CtrTraceRemove = 23,
        DocumentLoad = 24,
        DocumentMultiple = 25,
        DocumentClose = 26,
        DocumentDefaultPath = 27,
        DocumentDialog = 28,
        ViewLock = 29,
        ViewUpdate = 30,
        SelectedRelation = 31,
        SelectedHandle = 32,
        SelectReset = 33,
        EedAppIdHandle = 34,
        PureValue = 35,
        SelectedFirstStatus = 36,
        SelectedNextStatus = 37,
        CtrTraceValue = 38,
        CtrTraceExtData = 39,
        EntityValue = 40,
        CoorSysSelectedStore = 41,
        CoorSysRemove = 42,
        LayerStatus = 43,
        SelectSourceInfo = 44,
        Widening = 45,
        // Can be put but not read back: the table has a row for PutVtxCreateVisual and none for a
        // getter.
        VtxCreateVisual = 46,
        SelectedGroupCodes = 47,
        SelectEntity = 48,
        NoteSelectedBox = 49,
        NotedBox = 50,
        BeginRun = 51,
        DrawingUnits = 52,
    };

    // An unqualified Select is the enumerator 13, while &T::Select is the member function, so the
    // equal spelling does not clash. T must have every function named below, with Get or Put
    // before the property's name, or the instantiation does not compile. A put of
    // DocumentMultiple, for example, carries 25 and belongs to PutDocumentMultiple. Adding a
    // member takes an enumerator, a row and the function in each class used as T.
    template <class T>
    static constexpr auto table = com::dispatchTable<T>(
        com::method<&T::SetCadView60>(SetCadView60, "SetCadView60"),
        com::method<&T::SetCadInfo60>(SetCadInfo60, "SetCadInfo60"), com::method<&T::Reset>(Reset, "Reset"),
        com::method<&T::Align>(Align, "Align"), com::method<&T::SetLedra60>(SetLedra60, "SetLedra60"),
        com::propGet<&T::GetSelectedType>(SelectedType, "SelectedType"),
        com::propGet<&T::GetSelectedCube>(SelectedCube, "SelectedCube"),
        com::propGet<&T::GetSelectedEntities>(SelectedEntities, "SelectedEntities"),
        com::propGet<&T::GetSelectedValue>(SelectedValue, "SelectedValue"),
        com::propGet<&T::GetSelectedFirst>(SelectedFirst, "SelectedFirst"),
        com::propGet<&T::GetSelectedNext>(SelectedNext, "SelectedNext"), com::method<&T::Select>(Select, "Select"),
        com::method<&T::SelectInDocuments>(SelectInDocuments, "SelectInDocuments"),
        com::method<&T::SelectorPars>(SelectorPars, "SelectorPars"),
        com::propGet<&T::GetDocumentFile>(DocumentFile, "DocumentFile"),
        com::propGet<&T::GetDocumentNrFile>(DocumentNrFile, "DocumentNrFile"),
        com::propGet<&T::GetVtxPrecision>(VtxPrecision, "VtxPrecision"),
        com::propPut<&T::PutVtxPrecision>(VtxPrecision, "VtxPrecision"),
        com::propGet<&T::GetCtrTracePrecision>(CtrTracePrecision, "CtrTracePrecision"),
        com::propPut<&T::PutCtrTracePrecision>(CtrTracePrecision, "CtrTracePrecision"),
        com::propGet<&T::GetCtrTraceFirst>(CtrTraceFirst, "CtrTraceFirst"),
        com::propGet<&T::GetCtrTraceNext>(CtrTraceNext, "CtrTraceNext"),
        com::method<&T::CtrTraceAddSelected>(CtrTraceAddSelected, "CtrTraceAddSelected"),
        com::method<&T::CtrTraceRemove>(CtrTraceRemove, "CtrTraceRemove"),
        com::method<&T::DocumentLoad>(DocumentLoad, "DocumentLoad"),
        com::propGet<&T::GetDocumentMultiple>(DocumentMultiple, "DocumentMultiple"),
        com::propPut<&T::PutDocumentMultiple>(DocumentMultiple, "DocumentMultiple"),
        com::method<&T::DocumentClose>(DocumentClose, "DocumentClose"),
        com::propGet<&T::GetDocumentDefaultPath>(DocumentDefaultPath, "DocumentDefaultPath"),
        com::propPut<&T::PutDocumentDefaultPath>(DocumentDefaultPath, "DocumentDefaultPath"),
        com::method<&T::DocumentDialog>(DocumentDialog, "DocumentDialog"),
        com::method<&T::ViewLock>(ViewLock, "ViewLock"), com::method<&T::ViewUpdate>(ViewUpdate, "ViewUpdate"),
        com::method<&T::SelectedRelation>(SelectedRelation, "SelectedRelation"),
        com::propGet<&T::GetSelectedHandle>(SelectedHandle, "SelectedHandle"),
        com::method<&T::SelectReset>(SelectReset, "SelectReset"),
        com::propGet<&T::GetEedAppIdHandle>(EedAppIdHandle, "EedAppIdHandle"),
        com::propGet<&T::GetPureValue>(PureValue, "PureValue"),
        com::propGet<&T::GetSelectedFirstStatus>(SelectedFirstStatus, "SelectedFirstStatus"),
        com::propGet<&T::GetSelectedNextStatus>(SelectedNextStatus, "SelectedNextStatus"),
        com::propGet<&T::GetCtrTraceValue>(CtrTraceValue, "CtrTraceValue"),
        com::propGet<&T::GetCtrTraceExtData>(CtrTraceExtData, "CtrTraceExtData"),
        com::propGet<&T::GetEntityValue>(EntityValue, "EntityValue"),
        com::method<&T::CoorSysSelectedStore>(CoorSysSelectedStore, "CoorSysSelectedStore"),
        com::method<&T::CoorSysRemove>(CoorSysRemove, "CoorSysRemove"),
        com::propGet<&T::GetLayerStatus>(LayerStatus, "LayerStatus"),
        com::propPut<&T::PutLayerStatus>(LayerStatus, "LayerStatus"),
        com::method<&T::SelectSourceInfo>(SelectSourceInfo, "SelectSourceInfo"),
        com::propGet<&T::GetWidening>(Widening, "Widening"), com::propPut<&T::PutWidening>(Widening, "Widening"),
        com::propPut<&T::PutVtxCreateVisual>(VtxCreateVisual, "VtxCreateVisual"),
        com::method<&T::SelectedGroupCodes>(SelectedGroupCodes, "SelectedGroupCodes"),
        com::method<&T::SelectEntity>(SelectEntity, "SelectEntity"),
        com::method<&T::NoteSelectedBox>(NoteSelectedBox, "NoteSelectedBox"),
        com::propGet<&T::GetNotedBox>(NotedBox, "NotedBox"), com::method<&T::BeginRun>(BeginRun, "BeginRun"),

        com::propGet<&T::GetDrawingUnits>(DrawingUnits, "DrawingUnits"));
};

// Has no table, unlike ICadDoc60, so it gives only the identity and the number of the event.
struct ICadDoc60Events {
    static constexpr com::Guid iid{"{C9FF15DE-2F1E-44C8-B05E-2F3FEF6AA259}"};
    // Counted separately from ICadDoc60: 1 is CtrTraceCheck here and SetCadView60 there, so a
    // number means something only together with its interface.
    enum : com::DispId { CtrTraceCheck = 1 };
};

} // namespace mox::caddoc
