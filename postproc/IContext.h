#pragma once
// IContext: the named context of a conversion (where drawings are, where the
// MPR file and its elements go, where profiles start, status dialog, start of
// the CAM program, eight-character folders). Shared by the module (which
// instantiates the table with CContextObj) and its clients (which create
// "MoxIF60.Context" and call by the DISPIDs).
//
//   Setup(long* lpbOk, BSTR name or null, IDispatch* msgLog)  keeps the log (no reference);
//        null name: defaults, lpbOk untouched; else as SetName
//   Reset()                               defaults, log forgotten
//   GetMprPathname(BSTR* path)            in: a drawing path; out: the MPR path (flags 0x4000)
//   GetMelPathname(BSTR* path, short t)   the same with the Mel folder; t: extension by t & 3
//                                         (0 mpr, 1 ply, 2 var, 3 ktr), 0x8000 no directory,
//                                         0x4000 create the folders of the eight-character
//                                         cutting (only when that setting is on)
//        A path that cannot be built (too long, empty title) empties the text,
//        logs an error and returns E_FAIL: the drawing's own path never comes back.
//   Reload(long* lpbComplete, IUnknown* edProfile)  reloads with its questions; 0 = a question
//                                         was cancelled, or cannot be asked (no display)
//   GetName(BSTR*), GetDxfPathname(BSTR*), GetStatusDialogActivation(long*)
//   SetName(long* lpbOk, BSTR name or null = the default context)
//   LaunchApplication(BSTR mprSourcePath or null, BSTR args, long* lpbOk)
//   ReadMox4Ini(BSTR)                     does nothing
//   GetLaunchApplication(BSTR* name)      "Carvex" when the CAM program is started, else empty text

#include "platform/automation/Dispatch.h"

namespace mox::postproc {

struct IContext {
    static constexpr com::Guid iid{"{B0A39FE5-A4D6-40F4-8CCB-08ACC838EC40}"};
    enum : com::DispId {
        Setup = 1,
        Reset = 2,
        GetMprPathname = 3,
        GetMelPathname = 4,
        Reload = 5,
        GetName = 6,
        GetDxfPathname = 7,
        SetName = 8,
        GetStatusDialogActivation = 9,
        LaunchApplication = 10,
        ReadMox4Ini = 11,
        GetLaunchApplication = 12,
    };

    template <class T>
    static constexpr auto table = com::dispatchTable<T>(
        com::method<&T::Setup>(Setup, "Setup"), com::method<&T::Reset>(Reset, "Reset"),
        com::method<&T::GetMprPathname>(GetMprPathname, "GetMprPathname"),
        com::method<&T::GetMelPathname>(GetMelPathname, "GetMelPathname"), com::method<&T::Reload>(Reload, "Reload"),
        com::method<&T::GetName>(GetName, "GetName"), com::method<&T::GetDxfPathname>(GetDxfPathname, "GetDxfPathname"),
        com::method<&T::SetName>(SetName, "SetName"),
        com::method<&T::GetStatusDialogActivation>(GetStatusDialogActivation, "GetStatusDialogActivation"),
        com::method<&T::LaunchApplication>(LaunchApplication, "LaunchApplication"),
        com::method<&T::ReadMox4Ini>(ReadMox4Ini, "ReadMox4Ini"),
        com::method<&T::GetLaunchApplication>(GetLaunchApplication, "GetLaunchApplication"));
};

// Build flags of GetMelPathname (GetMprPathname uses kPathCreateDirs with extension "mpr").
inline constexpr short kPathExtMpr = 0, kPathExtPly = 1, kPathExtVar = 2, kPathExtKtr = 3;
inline constexpr short kPathCreateDirs = 0x4000;
inline constexpr short kPathNoDirectory = short(0x8000);

} // namespace mox::postproc
