/*
 * Forwards calls on the drawing document without logic, checks or state of its own. Each method
 * gives call its own member pointer as a template argument, together with its arguments in order;
 * that pointer alone says which member is meant. Results travel through pointer or LongRef
 * parameters, and the returned HRESULT tells how the call went, so it has to be looked at before a
 * result is used. The methods are const because they leave the proxy unchanged, though the
 * document may change.
 */
#pragma once
// CadDoc60Proxy: typed calls to the drawing document, one member per line of ICadDoc60's
// table, named and typed as the server's member (com::Proxy, Proxy.h). The
// server's source checks that both travel as the same types.

#include "caddoc/ICadDoc60.h"
#include "platform/automation/Proxy.h"

#include <cstdint>
#include <optional>
#include <string>

namespace mox::caddoc {

// The class hands itself to its base so that call can work with pointers to its members. A copied
// method whose template argument still names the old member compiles when the parameters agree:
// GetSelectedFirst and GetSelectedNext differ in nothing else, and one would quietly act as the
// other.
class CadDoc60Proxy : public com::Proxy<CadDoc60Proxy, ICadDoc60> {
public:
    using Proxy::Proxy;
    // The interface pointer goes on as it came; this wrapper itself neither adds nor releases a
    // reference.
    com::HRESULT SetCadView60(com::IUnknown* lpiunk) const { return call<&CadDoc60Proxy::SetCadView60>(lpiunk); }
    com::HRESULT SetCadInfo60(com::IUnknown* lpiunk) const { return call<&CadDoc60Proxy::SetCadInfo60>(lpiunk); }
    com::HRESULT Reset() const { return call<&CadDoc60Proxy::Reset>(); }
    com::HRESULT Align(long hDocument, short nGetSetType, com::Variant* lpData) const
    {
        return call<&CadDoc60Proxy::Align>(hDocument, nGetSetType, lpData);
    }
    com::HRESULT SetLedra60(com::IDispatch* lpdisp) const { return call<&CadDoc60Proxy::SetLedra60>(lpdisp); }
    com::HRESULT GetSelectedType(std::int32_t* pVal) const { return call<&CadDoc60Proxy::GetSelectedType>(pVal); }
    com::HRESULT GetSelectedCube(com::Variant* lpvarCube, long hDocument, std::int32_t* pVal) const
    {
        return call<&CadDoc60Proxy::GetSelectedCube>(lpvarCube, hDocument, pVal);
    }
    com::HRESULT GetSelectedEntities(std::int32_t* pVal) const
    {
        return call<&CadDoc60Proxy::GetSelectedEntities>(pVal);
    }
    // nId is a short here and in the other value getters below, so a larger integer type passed by
    // a caller is narrowed on the way in; ids above 32767 do not fit.
    com::HRESULT GetSelectedValue(com::Variant* lpResult, short nId, std::int32_t* pVal) const
    {
        return call<&CadDoc60Proxy::GetSelectedValue>(lpResult, nId, pVal);
    }
    com::HRESULT GetSelectedFirst(std::int32_t* pVal) const { return call<&CadDoc60Proxy::GetSelectedFirst>(pVal); }
    com::HRESULT GetSelectedNext(std::int32_t* pVal) const { return call<&CadDoc60Proxy::GetSelectedNext>(pVal); }
    // The optional text lets a caller leave the criterion out, which is not the same argument as
    // an empty string.
    com::HRESULT Select(const std::optional<std::string>& bstrCriterion, com::LongRef pVal) const
    {
        return call<&CadDoc60Proxy::Select>(bstrCriterion, pVal);
    }
    com::HRESULT SelectInDocuments(com::Variant* lpvarDocuments, const std::optional<std::string>& bstrCriterion,
                                   com::LongRef lpbOk) const
    {
        return call<&CadDoc60Proxy::SelectInDocuments>(lpvarDocuments, bstrCriterion, lpbOk);
    }
    // Both results are short, so their variables must be of that type; the address of an int or
    // long does not convert.
    com::HRESULT SelectorPars(const std::optional<std::string>& bstrCriterion, short* lpnLevel, short* lpnErrPos) const
    {
        return call<&CadDoc60Proxy::SelectorPars>(bstrCriterion, lpnLevel, lpnErrPos);
    }
    com::HRESULT GetDocumentFile(long hDocument, std::string* pVal) const
    {
        return call<&CadDoc60Proxy::GetDocumentFile>(hDocument, pVal);
    }
    com::HRESULT GetDocumentNrFile(long lNr, std::string* bstrFile, std::int32_t* pVal) const
    {
        return call<&CadDoc60Proxy::GetDocumentNrFile>(lNr, bstrFile, pVal);
    }
    com::HRESULT GetVtxPrecision(long lEntityType, double* pVal) const
    {
        return call<&CadDoc60Proxy::GetVtxPrecision>(lEntityType, pVal);
    }
    // Get and Put are separate members: the first takes a place to write to, the second the new
    // value itself.
    com::HRESULT PutVtxPrecision(long lEntityType, double newVal) const
    {
        return call<&CadDoc60Proxy::PutVtxPrecision>(lEntityType, newVal);
    }
    com::HRESULT GetCtrTracePrecision(double* pVal) const { return call<&CadDoc60Proxy::GetCtrTracePrecision>(pVal); }
    com::HRESULT PutCtrTracePrecision(double newVal) const
    {
        return call<&CadDoc60Proxy::PutCtrTracePrecision>(newVal);
    }
    // First and Next take the same arguments, and hTracer is passed again at each step, because
    // the proxy keeps no place in the sequence.
    com::HRESULT GetCtrTraceFirst(long hTracer, com::Variant* lpvarVertex, com::LongRef lplFlags,
                                  std::int32_t* pVal) const
    {
        return call<&CadDoc60Proxy::GetCtrTraceFirst>(hTracer, lpvarVertex, lplFlags, pVal);
    }
    com::HRESULT GetCtrTraceNext(long hTracer, com::Variant* lpvarVertex, com::LongRef lplFlags,
                                 std::int32_t* pVal) const
    {
        return call<&CadDoc60Proxy::GetCtrTraceNext>(hTracer, lpvarVertex, lplFlags, pVal);
    }
    // Five long arguments stand in a row, so the compiler cannot notice two that are swapped;
    // bDoubles is a long too, not a bool.
    com::HRESULT CtrTraceAddSelected(long hTracer, long lProperties, long bDoubles, long lSearch, long hExtData,
                                     com::LongRef lplHandle) const
    {
        return call<&CadDoc60Proxy::CtrTraceAddSelected>(hTracer, lProperties, bDoubles, lSearch, hExtData, lplHandle);
    }
    com::HRESULT CtrTraceRemove(long hTracer) const { return call<&CadDoc60Proxy::CtrTraceRemove>(hTracer); }
    com::HRESULT DocumentLoad(com::LongRef lphDocument, const std::optional<std::string>& bstrFile) const
    {
        return call<&CadDoc60Proxy::DocumentLoad>(lphDocument, bstrFile);
    }
    com::HRESULT GetDocumentMultiple(std::int32_t* pVal) const
    {
        return call<&CadDoc60Proxy::GetDocumentMultiple>(pVal);
    }
    com::HRESULT PutDocumentMultiple(long newVal) const { return call<&CadDoc60Proxy::PutDocumentMultiple>(newVal); }
    com::HRESULT DocumentClose(long hDocument) const { return call<&CadDoc60Proxy::DocumentClose>(hDocument); }
    com::HRESULT GetDocumentDefaultPath(std::string* pVal) const
    {
        return call<&CadDoc60Proxy::GetDocumentDefaultPath>(pVal);
    }
    // A plain string, unlike the optional path of DocumentDialog below: it can be empty but not
    // left out.
    com::HRESULT PutDocumentDefaultPath(const std::string& newVal) const
    {
        return call<&CadDoc60Proxy::PutDocumentDefaultPath>(newVal);
    }
    com::HRESULT DocumentDialog(const std::optional<std::string>& bstrPath, com::LongRef lplChangedFiles) const
    {
        return call<&CadDoc60Proxy::DocumentDialog>(bstrPath, lplChangedFiles);
    }
    com::HRESULT ViewLock(long bOn) const { return call<&CadDoc60Proxy::ViewLock>(bOn); }
    com::HRESULT ViewUpdate(long bBackground) const { return call<&CadDoc60Proxy::ViewUpdate>(bBackground); }
    com::HRESULT SelectedRelation(double deX, double deY, double deZ, double* lpdeN, com::LongRef lplRes) const
    {
        return call<&CadDoc60Proxy::SelectedRelation>(deX, deY, deZ, lpdeN, lplRes);
    }
    com::HRESULT GetSelectedHandle(std::int32_t* pVal) const { return call<&CadDoc60Proxy::GetSelectedHandle>(pVal); }
    com::HRESULT SelectReset() const { return call<&CadDoc60Proxy::SelectReset>(); }
    com::HRESULT GetEedAppIdHandle(const std::string& bstrAppName, std::int32_t* pVal) const
    {
        return call<&CadDoc60Proxy::GetEedAppIdHandle>(bstrAppName, pVal);
    }
    com::HRESULT GetPureValue(com::Variant* lpResult, short nId, long hEntity, std::int32_t* pVal) const
    {
        return call<&CadDoc60Proxy::GetPureValue>(lpResult, nId, hEntity, pVal);
    }
    // The flags are an input of both status calls; nothing on this side carries them over from
    // First to Next.
    com::HRESULT GetSelectedFirstStatus(long lCheckFlags, std::int32_t* pVal) const
    {
        return call<&CadDoc60Proxy::GetSelectedFirstStatus>(lCheckFlags, pVal);
    }
    com::HRESULT GetSelectedNextStatus(long lCheckFlags, std::int32_t* pVal) const
    {
        return call<&CadDoc60Proxy::GetSelectedNextStatus>(lCheckFlags, pVal);
    }
    // The item handle comes before the Variant here, while GetPureValue and GetEntityValue put
    // their handles after nId.
    com::HRESULT GetCtrTraceValue(long hCtrTraceItem, com::Variant* lpResult, short nId, std::int32_t* pVal) const
    {
        return call<&CadDoc60Proxy::GetCtrTraceValue>(hCtrTraceItem, lpResult, nId, pVal);
    }
    com::HRESULT GetCtrTraceExtData(long hCtrTraceItem, std::int32_t* pVal) const
    {
        return call<&CadDoc60Proxy::GetCtrTraceExtData>(hCtrTraceItem, pVal);
    }
    // hCoorSys stands before hEntity and both are long, so swapped handles compile. GetPureValue
    // has the entity handle in the place that hCoorSys takes here.
    com::HRESULT GetEntityValue(com::Variant* lpResult, short nId, long hCoorSys, long hEntity,
                                std::int32_t* pVal) const
    {
        return call<&CadDoc60Proxy::GetEntityValue>(lpResult, nId, hCoorSys, hEntity, pVal);
    }
    com::HRESULT CoorSysSelectedStore(com::LongRef lphCoorSys) const
    {
        return call<&CadDoc60Proxy::CoorSysSelectedStore>(lphCoorSys);
    }
    com::HRESULT CoorSysRemove(long hCoorSys) const { return call<&CadDoc60Proxy::CoorSysRemove>(hCoorSys); }
    com::HRESULT GetLayerStatus(const std::string& bstrLayers, long hDocument, long lFilter, std::int32_t* pVal) const
    {
        return call<&CadDoc60Proxy::GetLayerStatus>(bstrLayers, hDocument, lFilter, pVal);
    }
    // Takes layers, document and filter in the same order as the getter; only the last argument
    // changes, from a place for the result to the new value.
    com::HRESULT PutLayerStatus(const std::string& bstrLayers, long hDocument, long lFilter, long newVal) const
    {
        return call<&CadDoc60Proxy::PutLayerStatus>(bstrLayers, hDocument, lFilter, newVal);
    }
    com::HRESULT SelectSourceInfo(long lSource1, long lSource2) const
    {
        return call<&CadDoc60Proxy::SelectSourceInfo>(lSource1, lSource2);
    }
    com::HRESULT GetWidening(double* pVal) const { return call<&CadDoc60Proxy::GetWidening>(pVal); }
    com::HRESULT PutWidening(double newVal) const { return call<&CadDoc60Proxy::PutWidening>(newVal); }
    // Takes a long pointer where the other integer getters take std::int32_t, so its variable
    // needs the type long.
    com::HRESULT GetDrawingUnits(long* pVal) const { return call<&CadDoc60Proxy::GetDrawingUnits>(pVal); }
    // There is no matching getter in this class, so a caller that needs the value later has to
    // remember it.
    com::HRESULT PutVtxCreateVisual(long newVal) const { return call<&CadDoc60Proxy::PutVtxCreateVisual>(newVal); }
    com::HRESULT SelectedGroupCodes(long bEntityByEntity) const
    {
        return call<&CadDoc60Proxy::SelectedGroupCodes>(bEntityByEntity);
    }
    // lpbOk answers apart from the HRESULT, so both need a look.
    com::HRESULT SelectEntity(long hEntity, std::int32_t* lpbOk) const
    {
        return call<&CadDoc60Proxy::SelectEntity>(hEntity, lpbOk);
    }
    com::HRESULT NoteSelectedBox() const { return call<&CadDoc60Proxy::NoteSelectedBox>(); }
    com::HRESULT BeginRun() const { return call<&CadDoc60Proxy::BeginRun>(); }
    // Fills both a Variant and a number, while the two calls above take no arguments and answer by
    // HRESULT alone.
    com::HRESULT GetNotedBox(com::Variant* lpvarBox, std::int32_t* pVal) const
    {
        return call<&CadDoc60Proxy::GetNotedBox>(lpvarBox, pVal);
    }
};

} // namespace mox::caddoc
