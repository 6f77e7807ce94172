/*
 * Gives callers typed C++ methods that forward to the log's IMsgLog interface through com::Proxy.
 * Each wrapper names itself as the template argument of call and passes its parameters on in the
 * same order, so its own signature supplies the types of the call. The HRESULT goes back
 * unchanged, and other results come back through pointer or LongRef parameters.
 */
#pragma once
// MsgLogProxy: typed calls to the message log, one member per line of IMsgLog's
// table, named and typed as the server's member (com::Proxy, Proxy.h). The
// server's source checks that both travel as the same types.

#include "modkit/IMsgLog.h"
#include "platform/automation/Proxy.h"

#include <cstdint>
#include <optional>
#include <string>

namespace mox::msglog {

// Holds no data of its own beyond the base, whose constructors it inherits; MsgLogClient builds a
// temporary for each call. Member names must stay unique, because an overload would make the
// address given to call ambiguous.
class MsgLogProxy : public com::Proxy<MsgLogProxy, IMsgLog> {
public:
    using Proxy::Proxy;
    com::HRESULT AttachList(com::IUnknown* lpunkLD60List) const
    {
        return call<&MsgLogProxy::AttachList>(lpunkLD60List);
    }
    com::HRESULT DetachList() const { return call<&MsgLogProxy::DetachList>(); }
    // Both strings are optional, so a caller can tell "not given" from an empty text.
    com::HRESULT File(const std::optional<std::string>& bstrLogfile,
                      const std::optional<std::string>& bstrLogwhat) const
    {
        return call<&MsgLogProxy::File>(bstrLogfile, bstrLogwhat);
    }
    com::HRESULT ListReset() const { return call<&MsgLogProxy::ListReset>(); }
    // The switch is a long, not a bool, and has to keep that type because the signature defines
    // the call.
    com::HRESULT ListEnable(long bEnable) const { return call<&MsgLogProxy::ListEnable>(bEnable); }
    com::HRESULT FileEnable(long bEnable) const { return call<&MsgLogProxy::FileEnable>(bEnable); }
    // MsgLogClient passes std::int32_t for the last two values, which long can hold without loss.
    com::HRESULT AddR(short nType, long hInstance, long lResId) const
    {
        return call<&MsgLogProxy::AddR>(nType, hInstance, lResId);
    }
    // The text is a plain string, so it may be empty but not absent; MsgLogClient relies on this
    // to log an empty text for a missing string.
    com::HRESULT AddT(short nType, const std::string& bstrText) const
    {
        return call<&MsgLogProxy::AddT>(nType, bstrText);
    }
    // Line comes before character, and both are short, so swapped arguments would compile
    // unnoticed.
    com::HRESULT AddTM(short nType, const std::string& bstrText, short nLine, short nChar) const
    {
        return call<&MsgLogProxy::AddTM>(nType, bstrText, nLine, nChar);
    }
    com::HRESULT StatisticReset() const { return call<&MsgLogProxy::StatisticReset>(); }
    // The level comes back through a short pointer and the two counts through LongRef, so the
    // three are not interchangeable.
    com::HRESULT Statistics(short* lpnErrorLevel, com::LongRef lplErrors, com::LongRef lplWarnings) const
    {
        return call<&MsgLogProxy::Statistics>(lpnErrorLevel, lplErrors, lplWarnings);
    }
    // This getter and the five after it share one signature. Naming the wrong member in call would
    // still compile and would query another level.
    com::HRESULT GetLevelTrace(short* pVal) const { return call<&MsgLogProxy::GetLevelTrace>(pVal); }
    com::HRESULT GetLevelText(short* pVal) const { return call<&MsgLogProxy::GetLevelText>(pVal); }
    com::HRESULT GetLevelInfo(short* pVal) const { return call<&MsgLogProxy::GetLevelInfo>(pVal); }
    com::HRESULT GetLevelWarning(short* pVal) const { return call<&MsgLogProxy::GetLevelWarning>(pVal); }
    com::HRESULT GetLevelError(short* pVal) const { return call<&MsgLogProxy::GetLevelError>(pVal); }
    com::HRESULT GetLevelFatal(short* pVal) const { return call<&MsgLogProxy::GetLevelFatal>(pVal); }
    com::HRESULT GetModuleHandles(com::Variant* varHandles) const
    {
        return call<&MsgLogProxy::GetModuleHandles>(varHandles);
    }
    // The result is a std::int32_t pointer, unlike the short pointers of the level getters.
    com::HRESULT GetLogging(const std::optional<std::string>& bstrWhat, std::int32_t* pVal) const
    {
        return call<&MsgLogProxy::GetLogging>(bstrWhat, pVal);
    }
    // The level, line and character are short, so callers holding an int must bring it into range
    // first, as clamp16 does in MsgLogClient.
    com::HRESULT AddTMS(short nType, const std::string& bstrText, short nLine, short nChar, long hSource,
                        long lSource) const
    {
        return call<&MsgLogProxy::AddTMS>(nType, bstrText, nLine, nChar, hSource, lSource);
    }
    com::HRESULT AddTS(short nType, const std::string& bstrText, long hSource, long lSource) const
    {
        return call<&MsgLogProxy::AddTS>(nType, bstrText, hSource, lSource);
    }
    com::HRESULT GetMsg60(long lIndex, com::LongRef lphMsg60) const
    {
        return call<&MsgLogProxy::GetMsg60>(lIndex, lphMsg60);
    }
    // One value goes in and four come back, each into storage that the caller provides and keeps
    // alive during the call.
    com::HRESULT GetSplitted(long hMsg60, short* lpnType, std::string* lpbstrMsg, std::string* lpbstrErr,
                             short* lpnChar) const
    {
        return call<&MsgLogProxy::GetSplitted>(hMsg60, lpnType, lpbstrMsg, lpbstrErr, lpnChar);
    }
    com::HRESULT GetSource(long hMsg60, com::LongRef lphSource, com::LongRef lplSource) const
    {
        return call<&MsgLogProxy::GetSource>(hMsg60, lphSource, lplSource);
    }
    com::HRESULT FileReset() const { return call<&MsgLogProxy::FileReset>(); }
    // Has the same parameters as Statistics, so the compiler cannot catch a mix-up of the two.
    com::HRESULT RunStatistics(short* lpnErrorLevel, com::LongRef lplErrors, com::LongRef lplWarnings) const
    {
        return call<&MsgLogProxy::RunStatistics>(lpnErrorLevel, lplErrors, lplWarnings);
    }
    // Unlike the strings of File, the prefix cannot be absent; a caller without one passes an
    // empty string.
    com::HRESULT StandardError(short nFromLevel, const std::string& bstrPrefix) const
    {
        return call<&MsgLogProxy::StandardError>(nFromLevel, bstrPrefix);
    }
};

} // namespace mox::msglog
