#pragma once
// The message log's automation interface IMsgLog, shared by the log (server)
// and every module that logs through it (clients call through MsgLogProxy and
// use the identifiers; the server instantiates the table with its class).
//
//   com::ComPtr<com::IDispatch> log;
//   com::createInstance(mox::msglog::kMsgLogProgId, log);
//   MsgLogProxy(log).AddT(short(2), "Datei fehlt");             // MsgLogProxy.h

#include "platform/automation/Dispatch.h"

namespace mox::msglog {

inline constexpr com::Guid CLSID_MsgLog{"{540D6DC2-9758-4D0E-9350-1F6137EEFDB7}"};
inline constexpr com::Guid LIBID_LEDRA60Lib{"{3C1B1AE9-F913-4162-9E21-A6165F4DD50B}"};
inline constexpr const char* kMsgLogProgId = "Ledra60.MsgLog.1";
inline constexpr const char* kMsgLogViProgId = "Ledra60.MsgLog";

// Message levels.
inline constexpr short kLevelTrace = -1; // log file only
inline constexpr short kLevelText = 0;
inline constexpr short kLevelInfo = 1;
inline constexpr short kLevelWarning = 2;
inline constexpr short kLevelError = 3;
inline constexpr short kLevelFatal = 4;

// Every logging member clamps the level first: below -1 becomes 0 (not -1), above 4 becomes 4.
constexpr short clampLevel(int level)
{
    return level < kLevelTrace ? kLevelText : level > kLevelFatal ? kLevelFatal : static_cast<short>(level);
}

struct IMsgLog {
    static constexpr com::Guid iid{"{39B8E9B3-22A6-4040-9E42-CD24C026EDAE}"};
    enum : com::DispId {
        AttachList = 1,
        DetachList = 2,
        File = 3,
        ListReset = 4,
        ListEnable = 5,
        FileEnable = 6,
        AddR = 7,
        AddT = 8,
        AddTM = 9,
        StatisticReset = 10,
        Statistics = 11,
        LevelTrace = 12,
        LevelText = 13,
        LevelInfo = 14,
        LevelWarning = 15,
        LevelError = 16,
        LevelFatal = 17,
        GetModuleHandles = 18,
        Logging = 19,
        AddTMS = 20,
        AddTS = 21,
        GetMsg60 = 22,
        GetSplitted = 23,
        GetSource = 24,
        FileReset = 25,
        // Beside the Statistics that StatisticReset starts anew (each
        // drawing load, each conversion): the same three figures over the
        // log's whole life, so that an unattended run ends with the highest
        // level of everything it logged.
        RunStatistics = 26,
        // Every later message of at least the given level also goes to
        // standard error, one line each behind the given prefix (a run
        // without a window, whose script reads standard error); a level
        // above 4 switches it off.
        StandardError = 27,
    };

    template <class T>
    static constexpr auto table = com::dispatchTable<T>(
        com::method<&T::AttachList>(AttachList, "AttachList"), com::method<&T::DetachList>(DetachList, "DetachList"),
        com::method<&T::File>(File, "File"), com::method<&T::ListReset>(ListReset, "ListReset"),
        com::method<&T::ListEnable>(ListEnable, "ListEnable"), com::method<&T::FileEnable>(FileEnable, "FileEnable"),
        com::method<&T::AddR>(AddR, "AddR"), com::method<&T::AddT>(AddT, "AddT"),
        com::method<&T::AddTM>(AddTM, "AddTM"), com::method<&T::StatisticReset>(StatisticReset, "StatisticReset"),
        com::method<&T::Statistics>(Statistics, "Statistics"),
        com::propGet<&T::GetLevelTrace>(LevelTrace, "LevelTrace"),
        com::propGet<&T::GetLevelText>(LevelText, "LevelText"), com::propGet<&T::GetLevelInfo>(LevelInfo, "LevelInfo"),
        com::propGet<&T::GetLevelWarning>(LevelWarning, "LevelWarning"),
        com::propGet<&T::GetLevelError>(LevelError, "LevelError"),
        com::propGet<&T::GetLevelFatal>(LevelFatal, "LevelFatal"),
        com::method<&T::GetModuleHandles>(GetModuleHandles, "GetModuleHandles"),
        com::propGet<&T::GetLogging>(Logging, "Logging"), com::method<&T::AddTMS>(AddTMS, "AddTMS"),
        com::method<&T::AddTS>(AddTS, "AddTS"), com::method<&T::GetMsg60>(GetMsg60, "GetMsg60"),
        com::method<&T::GetSplitted>(GetSplitted, "GetSplitted"), com::method<&T::GetSource>(GetSource, "GetSource"),
        com::method<&T::FileReset>(FileReset, "FileReset"),
        com::method<&T::RunStatistics>(RunStatistics, "RunStatistics"),
        com::method<&T::StandardError>(StandardError, "StandardError"));
};

} // namespace mox::msglog
