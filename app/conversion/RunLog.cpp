/*
 * Turns string ids into message texts and passes them to the message log through a proxy made for
 * each call. Format loads a text through LoadText and fills in the arguments; the logging
 * functions built on it send a line only when that yields a text. Without a log nothing is sent,
 * and the statistics and item queries return their zero defaults.
 */
#include "app/conversion/RunLog.h"

#include "app/conversion/ServerInterfaces.h"
#include "app/res/Mox5Ids.h"
#include "modkit/LogFormat.h"
#include "modkit/SystemReason.h"
#include "platform/resources/EmbeddedResources.h"

using namespace mox;
using mox::conversion::MsgLogProxy;

// The source goes through SetTextSource so that an empty one is replaced by the default: LoadText
// calls texts_ without testing it.
CRunLog::CRunLog(com::IDispatch* msgLog, TextSource texts) : log_(msgLog) { SetTextSource(std::move(texts)); }

void CRunLog::SetTextSource(TextSource texts)
{
    if (texts) {
        texts_ = std::move(texts);
        return;
    }
    // An empty resource string counts as missing here, so it leads to the trace line and not to a
    // blank message.
    texts_ = [](std::uint32_t id) -> std::optional<std::string> {
        std::string text;
        if (res::loadOwnModuleString(id, text) && !text.empty())
            return text;
        return std::nullopt;
    };
}

bool CRunLog::LoadText(std::uint32_t id, std::string& out) const
{
    if (std::optional<std::string> text = texts_(id)) {
        out = *text;
        return true;
    }
    // The output is overwritten on failure too: id 7 gives "Error loading Stringresource #7". A
    // caller that must not show this has to test the result, as Text does.
    out = "Error loading Stringresource #" + std::to_string(id);
    if (log_)
        MsgLogProxy(log_).AddTM(short(-1), out, short(0), short(30));
    return false;
}

std::string CRunLog::Text(std::uint32_t id) const
{
    std::string text;
    return LoadText(id, text) ? text : std::string();
}

void CRunLog::LogText(short level, const std::string& text) const
{
    if (log_)
        MsgLogProxy(log_).AddT(level, text);
}

std::optional<std::string> CRunLog::Format(std::uint32_t id, Args args) const
{
    std::string format;
    // LoadText has already logged the trace line, so callers just drop their message.
    if (!LoadText(id, format))
        return std::nullopt;
    return msglog::formatLogText(format, std::span<const CSafeFormat::Arg>(args.begin(), args.size()));
}

void CRunLog::Log(short level, std::uint32_t id, Args args) const
{
    if (std::optional<std::string> text = Format(id, args))
        LogText(level, *text);
}

void CRunLog::LogAt(short level, std::uint32_t id, short line, short character, Args args) const
{
    if (std::optional<std::string> text = Format(id, args); text && log_)
        MsgLogProxy(log_).AddTM(level, *text, line, character);
}

void CRunLog::LogSource(short level, std::uint32_t id, std::int32_t source, std::int32_t sourceValue, Args args) const
{
    if (std::optional<std::string> text = Format(id, args); text && log_)
        MsgLogProxy(log_).AddTS(level, *text, source, sourceValue);
}

void CRunLog::LogSourceEntity(short level, std::uint32_t id, std::int32_t source, std::int32_t sourceValue,
                              std::int32_t entity, Args args) const
{
    std::optional<std::string> text = Format(id, args);
    if (!text || !log_)
        return;
    // The suffix is optional: when its own text cannot be formatted, the message still goes out,
    // without the handle.
    if (entity != 0)
        if (std::optional<std::string> named = Format(IDS_ENTITY_NAMED, {long(entity)})) {
            // The resource texts end in a blank or not; the handle follows after one.
            if (!text->empty() && text->back() != ' ')
                *text += ' ';
            *text += *named;
        }
    MsgLogProxy(log_).AddTS(level, *text, source, sourceValue);
}

// Hands on the current text source, so a replaced source supplies these texts as well.
std::string CRunLog::SystemReason(int code) const { return kit::systemReason(code, texts_); }

void CRunLog::AddR(short level, std::uint32_t id) const
{
    std::string text;
    if (LoadText(id, text))
        LogText(level, text);
}

// The level picks one of two fixed lines: from 3 upwards the failure text, logged at 3, below that
// the success text, logged at 1. A run that reached level 2 therefore still closes as successful.
void CRunLog::LogClosing(short level, const std::string& time, std::int32_t errors, std::int32_t warnings) const
{
    // A failed run's line carries the error's icon in the list; the counts
    // in its text were taken before it, so it never counts itself.
    if (level >= 3)
        Log(3, IDS_RUN_FAILED, {time, errors, warnings});
    else
        Log(1, IDS_RUN_SUCCEEDED, {time, errors, warnings});
    // Asking for the statistics ends a step of the log: the lines it
    // gathered go to its file now, not a moment later, so that a script
    // that follows the file sees the run's end at once.
    (void)GetStatistics();
}

CRunLog::Statistics CRunLog::GetStatistics() const
{
    Statistics s;
    if (log_)
        MsgLogProxy(log_).Statistics(&s.level, &s.errors, &s.warnings);
    return s;
}

CRunLog::Statistics CRunLog::GetRunStatistics() const
{
    Statistics s;
    if (log_)
        MsgLogProxy(log_).RunStatistics(&s.level, &s.errors, &s.warnings);
    return s;
}

bool CRunLog::Logging(const std::string& item) const
{
    // Stays 0 without a log, so the item then counts as switched off.
    std::int32_t on = 0;
    if (log_)
        MsgLogProxy(log_).GetLogging(item, &on);
    return on != 0;
}
