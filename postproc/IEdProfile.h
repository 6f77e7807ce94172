#pragma once
// IEdProfile: the profile editor's automation interface. The editor control
// (MoxIF60.EdProfile) instantiates the table; the main program, the rule query,
// the context and the conversion run call it only by these DISPIDs.
//
// Item handles (hRule, hSection, hAutoMacro, hTreeItem) are the 32-bit handles
// of the editor's tree items; hTreeObject of MenuEditCreate / MenuEditAdapt is
// a profile object (the item data), 0 for the selected item's object.
//
// Member signatures, in DISPID order (all return HRESULT). In C++ a BSTR out is
// std::string*, a VARIANT out com::Variant*, a handle or long in is long; a BSTR
// in is std::optional<std::string> where null differs from "" (LoadProfile,
// LoadProfileDialog: pass com::Variant() for null).
//   1  Reset()
//   2  SaveProfile()
//   3  MenuEditCreate(long* lphMenu, long hTreeObject, long* lpbOk)
//   4  NewProfile()                                S_FALSE: stopped by Cancel, nothing changed
//   5  SaveAsProfile()
//   6  SetCadDoc60(IDispatch* lpdispCadDoc60)
//   7  RuleIterate(long* lphRule, long* lphSection, long bAutoMacro)
//   8  RuleTextSelect(long hRule, BSTR* lpbstrText)
//   9  RuleTextResult(long hRule, BSTR* lpbstrText)
//  10  SectionData(long hSection, long* lplId, long* lplPrio)          S_FALSE: no section
//  11  GetOption(long lId, VARIANT* lpvarOption)    options 7, 8: VT_I2 0 = number, 1 = flag
//  12  GetTitle(BSTR* lpbstrTitle)                  "---" without a path
//  13  GetFile(BSTR* lpbstrFile)
//  14  LoadProfileDialog(BSTR bstrInitialPathname, long* lpbOk)
//  15  LoadProfile(BSTR bstrName, long* lpbOk)      null name: the default profile
//  16  Setup(IDispatch* lpdispMsgLog)
//  17  SetDefaultProfile(long lMode)                0 none, 1 current, 2 choose
//  18  AutoMacroData(long hAutoMacro, long* lplType, long* lplValue)
//  19  Edit(long hTreeItem, short nField, short nPos)
//  20  MenuEditAdapt(long hMenu, long hTreeObject)
//  21  ToolPriority(long hRule, long lTool, long* lplPriority) S_FALSE: no section above
//  22  DefaultMacro(long hRule, long* lpMacroId)    E_FAIL: not a rule in a section / free macro
//  23  FinishFieldEdit()                           commits a field still open in the tree as Enter
//                                                  does; S_FALSE: its value was refused (the reason
//                                                  logged), the field stays open
// -701 BackCol (get)(OLE_COLOR* pVal)               S_OK, delivers nothing

#include "platform/automation/Dispatch.h"
#include "postproc/MoxIf60Classes.h"

namespace mox::postproc {

inline constexpr const com::Guid& CLSID_EdProfile = kEdProfileClass.clsid;

struct IEdProfile {
    static constexpr com::Guid iid{"{C6CC6ACD-73D7-47D2-A7A2-63579BF853D6}"};
    enum : com::DispId {
        Reset = 1,
        SaveProfile = 2,
        MenuEditCreate = 3,
        NewProfile = 4,
        SaveAsProfile = 5,
        SetCadDoc60 = 6,
        RuleIterate = 7,
        RuleTextSelect = 8,
        RuleTextResult = 9,
        SectionData = 10,
        GetOption = 11,
        GetTitle = 12,
        GetFile = 13,
        LoadProfileDialog = 14,
        LoadProfile = 15,
        Setup = 16,
        SetDefaultProfile = 17,
        AutoMacroData = 18,
        Edit = 19,
        MenuEditAdapt = 20,
        ToolPriority = 21,
        DefaultMacro = 22,
        FinishFieldEdit = 23,
        BackCol = -701,
    };

    template <class T>
    static constexpr auto table = com::dispatchTable<T>(
        com::method<&T::Reset>(Reset, "Reset"), com::method<&T::SaveProfile>(SaveProfile, "SaveProfile"),
        com::method<&T::MenuEditCreate>(MenuEditCreate, "MenuEditCreate"),
        com::method<&T::NewProfile>(NewProfile, "NewProfile"),
        com::method<&T::SaveAsProfile>(SaveAsProfile, "SaveAsProfile"),
        com::method<&T::SetCadDoc60>(SetCadDoc60, "SetCadDoc60"),
        com::method<&T::RuleIterate>(RuleIterate, "RuleIterate"),
        com::method<&T::RuleTextSelect>(RuleTextSelect, "RuleTextSelect"),
        com::method<&T::RuleTextResult>(RuleTextResult, "RuleTextResult"),
        com::method<&T::SectionData>(SectionData, "SectionData"), com::method<&T::GetOption>(GetOption, "GetOption"),
        com::method<&T::GetTitle>(GetTitle, "GetTitle"), com::method<&T::GetFile>(GetFile, "GetFile"),
        com::method<&T::LoadProfileDialog>(LoadProfileDialog, "LoadProfileDialog"),
        com::method<&T::LoadProfile>(LoadProfile, "LoadProfile"), com::method<&T::Setup>(Setup, "Setup"),
        com::method<&T::SetDefaultProfile>(SetDefaultProfile, "SetDefaultProfile"),
        com::method<&T::AutoMacroData>(AutoMacroData, "AutoMacroData"), com::method<&T::Edit>(Edit, "Edit"),
        com::method<&T::MenuEditAdapt>(MenuEditAdapt, "MenuEditAdapt"),
        com::method<&T::ToolPriority>(ToolPriority, "ToolPriority"),
        com::method<&T::DefaultMacro>(DefaultMacro, "DefaultMacro"),
        com::method<&T::FinishFieldEdit>(FinishFieldEdit, "FinishFieldEdit"),
        com::propGet<&T::GetBackCol>(BackCol, "BackCol"));
};

} // namespace mox::postproc
