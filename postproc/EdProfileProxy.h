/*
 * Lets a caller drive the profile editor through its dispatch interface as if it were a local
 * object. Each member passes its arguments unchanged to the base's call, with its own member
 * pointer as the template argument, and returns the HRESULT it gets back. Results travel through
 * the output arguments, so a new or changed member must be kept in step with the interface and
 * with the server's class.
 */
#pragma once
// EdProfileProxy: typed calls to the profile editor, one member per line of IEdProfile's
// table, named and typed as the server's member (com::Proxy, Proxy.h). The
// server's source checks that both travel as the same types.

#include "platform/automation/Proxy.h"
#include "postproc/IEdProfile.h"

#include <cstdint>
#include <optional>
#include <string>

namespace mox::postproc {

// The class hands itself to its base as a template argument, which lets call work with this
// class's own member pointers. It adds no data and inherits its constructors. The members are
// const because they leave the proxy itself unchanged; the editor behind it may well change, as
// with Reset.
class EdProfileProxy : public com::Proxy<EdProfileProxy, IEdProfile> {
public:
    using Proxy::Proxy;
    com::HRESULT Reset() const { return call<&EdProfileProxy::Reset>(); }
    com::HRESULT SaveProfile() const { return call<&EdProfileProxy::SaveProfile>(); }
    // The handle put into lphMenu belongs to the editor's own menu table. Read lpbOk besides the
    // HRESULT, as it reports success separately.
    com::HRESULT MenuEditCreate(com::LongRef lphMenu, long hTreeObject, com::LongRef lpbOk) const
    {
        return call<&EdProfileProxy::MenuEditCreate>(lphMenu, hTreeObject, lpbOk);
    }
    com::HRESULT NewProfile() const { return call<&EdProfileProxy::NewProfile>(); }
    com::HRESULT SaveAsProfile() const { return call<&EdProfileProxy::SaveAsProfile>(); }
    // The server's class declares this member later, after DefaultMacro; the call names the member
    // itself, not a position.
    com::HRESULT FinishFieldEdit() const { return call<&EdProfileProxy::FinishFieldEdit>(); }
    // The editor's document wrapper stores a plain pointer, so the caller keeps the document alive
    // while it is set.
    com::HRESULT SetCadDoc60(com::IDispatch* lpdispCadDoc60) const
    {
        return call<&EdProfileProxy::SetCadDoc60>(lpdispCadDoc60);
    }
    com::HRESULT RuleIterate(com::LongRef lphRule, com::LongRef lphSection, long bAutoMacro) const
    {
        return call<&EdProfileProxy::RuleIterate>(lphRule, lphSection, bAutoMacro);
    }
    com::HRESULT RuleTextSelect(long hRule, std::string* lpbstrText) const
    {
        return call<&EdProfileProxy::RuleTextSelect>(hRule, lpbstrText);
    }
    com::HRESULT RuleTextResult(long hRule, std::string* lpbstrText) const
    {
        return call<&EdProfileProxy::RuleTextResult>(hRule, lpbstrText);
    }
    com::HRESULT SectionData(long hSection, com::LongRef lplId, com::LongRef lplPrio) const
    {
        return call<&EdProfileProxy::SectionData>(hSection, lplId, lplPrio);
    }
    com::HRESULT GetOption(long lId, com::Variant* lpvarOption) const
    {
        return call<&EdProfileProxy::GetOption>(lId, lpvarOption);
    }
    com::HRESULT GetTitle(std::string* lpbstrTitle) const { return call<&EdProfileProxy::GetTitle>(lpbstrTitle); }
    com::HRESULT GetFile(std::string* lpbstrFile) const { return call<&EdProfileProxy::GetFile>(lpbstrFile); }
    com::HRESULT LoadProfileDialog(std::optional<std::string> bstrInitialPathname, com::LongRef lpbOk) const
    {
        return call<&EdProfileProxy::LoadProfileDialog>(bstrInitialPathname, lpbOk);
    }
    // An absent name (std::nullopt) and an empty string are different arguments here.
    com::HRESULT LoadProfile(std::optional<std::string> bstrName, com::LongRef lpbOk) const
    {
        return call<&EdProfileProxy::LoadProfile>(bstrName, lpbOk);
    }
    com::HRESULT Setup(com::IDispatch* lpdispMsgLog) const { return call<&EdProfileProxy::Setup>(lpdispMsgLog); }
    com::HRESULT SetDefaultProfile(long lMode) const { return call<&EdProfileProxy::SetDefaultProfile>(lMode); }
    com::HRESULT AutoMacroData(long hAutoMacro, com::LongRef lplType, com::LongRef lplValue) const
    {
        return call<&EdProfileProxy::AutoMacroData>(hAutoMacro, lplType, lplValue);
    }
    // Field and position are 16 bits wide, so a larger int narrows on the way in: 40000 would
    // become -25536.
    com::HRESULT Edit(long hTreeItem, short nField, short nPos) const
    {
        return call<&EdProfileProxy::Edit>(hTreeItem, nField, nPos);
    }
    com::HRESULT MenuEditAdapt(long hMenu, long hTreeObject) const
    {
        return call<&EdProfileProxy::MenuEditAdapt>(hMenu, hTreeObject);
    }
    com::HRESULT ToolPriority(long hRule, long lTool, com::LongRef lplPriority) const
    {
        return call<&EdProfileProxy::ToolPriority>(hRule, lTool, lplPriority);
    }
    com::HRESULT DefaultMacro(long hRule, com::LongRef lpMacroId) const
    {
        return call<&EdProfileProxy::DefaultMacro>(hRule, lpMacroId);
    }
    // Unlike the LongRef outputs above, this takes a plain int32_t pointer, to which the address
    // of a long does not convert.
    com::HRESULT GetBackCol(std::int32_t* pVal) const { return call<&EdProfileProxy::GetBackCol>(pVal); }
};

} // namespace mox::postproc
