#pragma once
// The members of the post-processor interface module that the conversion
// calls, by their fixed DISPIDs: the rule query, the context and the profile
// editor. The message log and the drawing document come from their own
// modules' headers.

#include "caddoc/ICadDoc60.h"
#include "controls/msglog/IMsgLog.h"
#include "platform/automation/DispatchDriver.h"

namespace mox::conversion {

using caddoc::ICadDoc60;
using msglog::IMsgLog;

struct IQueryEntities {
    enum : com::DispId {
        Setup = 1, Reset = 2, Iterate = 3, TemplateMacro = 4, TemplateMacroParamAmount = 5, TemplateParamGet = 6,
        TemplateMacroParamIter = 7, TemplateString = 8, TemplateParamSrcIter = 9, TemplateParamSrcAmount = 10,
        TemplateCOffset = 11, TemplateAttach = 12, TemplateTokenMarks = 13, TemplatePriority = 14,
        TemplateXOLVVariants = 15, TemplateXOLVRead = 16, ParserXOLVVariablesAdd = 17, ParserCheck = 18,
        ParserVariableIterate = 19, TemplateContoureParamAmount = 20, TemplateContoureParamIter = 21,
        TemplateXOLVDorvanCont = 22, TemplateXOLVReset = 23, TemplateParamIsOptional = 24,
    };
};

struct IContext {
    enum : com::DispId {
        Setup = 1, Reset = 2, GetMprPathname = 3, GetMelPathname = 4, Reload = 5, GetName = 6, GetDxfPathname = 7,
        SetName = 8, GetStatusDialogActivation = 9, LaunchApplication = 10, ReadMox4Ini = 11,
        GetLaunchApplication = 12,
    };
};

struct IEdProfile {
    enum : com::DispId {
        Reset = 1, SaveProfile = 2, MenuEditCreate = 3, NewProfile = 4, SaveAsProfile = 5, SetCadDoc60 = 6,
        RuleIterate = 7, RuleTextSelect = 8, RuleTextResult = 9, SectionData = 10, GetOption = 11, GetTitle = 12,
        GetFile = 13, LoadProfileDialog = 14, LoadProfile = 15, Setup = 16, SetDefaultProfile = 17,
        AutoMacroData = 18, Edit = 19, MenuEditAdapt = 20, ToolPriority = 21, DefaultMacro = 22,
    };
};

// ProgIDs of the servers and the names that message 61209 gives them.
inline constexpr const char* kContextProgId = "MoxIF60.Context";
inline constexpr const char* kQueryEntitiesProgId = "MoxIF60.QueryEntities";
inline constexpr const char* kCadDocProgId = "Figura60.CadDoc60";

} // namespace mox::conversion
