#pragma once
// The conversion's messages: string ids of the program's string table,
// formatted printf-style (checked against their arguments) and added to the
// message log. A missing text never stops a run: its trace line is logged
// and the message is left out.

#include "base/SafeFormat.h"
#include "platform/automation/Dispatch.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

class CRunLog {
public:
    using TextSource = std::function<std::optional<std::string>(std::uint32_t id)>;
    using Args = std::initializer_list<CSafeFormat::Arg>;

    // Texts from the given source; without one, from the running program's own resources.
    explicit CRunLog(mox::com::IDispatch* msgLog = nullptr, TextSource texts = {});

    void SetMsgLog(mox::com::IDispatch* msgLog) { log_ = msgLog; }
    mox::com::IDispatch* MsgLog() const { return log_; }
    void SetTextSource(TextSource texts);

    // The text of a string id; a missing one gives "Error loading
    // Stringresource #<id>", logged at level -1, and false.
    bool LoadText(std::uint32_t id, std::string& out) const;
    // The text of a string id, or empty (the trace line is logged) when it is missing.
    std::string Text(std::uint32_t id) const;
    void LogText(short level, const std::string& text) const;
    void Log(short level, std::uint32_t id, Args args = {}) const;
    void LogAt(short level, std::uint32_t id, short line, short character, Args args = {}) const;
    void LogSource(short level, std::uint32_t id, std::int32_t source, std::int32_t sourceValue, Args args = {}) const;
    // The same for a message raised for one drawing entity: the text names the
    // entity's handle ("(Entity <handle>)", as the contour messages do), so
    // that a click on the line can select it; a handle of 0 adds nothing.
    void LogSourceEntity(short level, std::uint32_t id, std::int32_t source, std::int32_t sourceValue,
                         std::int32_t entity, Args args = {}) const;
    // Why a file operation failed with error number `code`, in the program's
    // texts (kit::systemReason): German whatever the locale.
    std::string SystemReason(int code) const;
    // The text of a string id unformatted (a "%" stays as it stands).
    void AddR(short level, std::uint32_t id) const;
    // The closing line of a run that reached the given level: "Konvertierung
    // erfolgreich" as information, "Fehler gefunden !!!" as an error, with
    // the time and the counts of the run's messages. It ends the run's
    // step: the log file has it at once.
    void LogClosing(short level, const std::string& time, std::int32_t errors, std::int32_t warnings) const;

    // The highest level logged since the statistics were reset, with the
    // error and warning counts.
    struct Statistics {
        short level = 0;
        std::int32_t errors = 0;
        std::int32_t warnings = 0;
    };
    Statistics GetStatistics() const;
    // The same over the message log's whole life (no reset touches it).
    Statistics GetRunStatistics() const;
    // Whether a dump log item ("0001", ...) is enabled.
    bool Logging(const std::string& item) const;
    // The text of a string id formatted with the arguments (a part of a
    // message); none when the text is missing or does not fit them.
    std::optional<std::string> Format(std::uint32_t id, Args args) const;

private:
    mox::com::IDispatch* log_;
    TextSource texts_;
};
