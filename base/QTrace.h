#pragma once
// The trace writer: any code of a module writes diagnostic records (level,
// source file and line, source name, text) through a trace object, which
// hands each record to its channels, at most one of each kind: a plain-text
// file, an XML file, the debugger output (standard error), a file that
// receives the process's standard output, the console and a callback.
//
// A trace object is set up by calls or from one option string
// (parseOptions), for example "level=2 channel=3 file=run.txt flags=5".
// Each module has one trace lock, which serialises the records of all trace
// objects and threads of the module, and one default trace object, created
// without any channel on first use; exception reports go to it.
//
// The lock is not re-entrant: a callback channel's function runs under it
// and must not write trace records (such a record is dropped).

#include "base/QString.h"
#include "base/QTraceCallback.h"
#include "base/SafeFormat.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

class CQTraceChannel;

class CQTrace {
public:
    CQTrace() = default;
    ~CQTrace();
    CQTrace(const CQTrace&) = delete;
    CQTrace& operator=(const CQTrace&) = delete;

    // Keeps, hands out or deletes channels so that exactly the kinds of mask
    // exist, and hands every channel the settings (see CQTraceChannel's bits).
    // dim: 0 = no text or XML file is written, 1 = files grow without limit,
    // 2 = a file beyond size bytes becomes a backup (name plus ".bak").
    void configure(std::int32_t level, std::int32_t info, std::int32_t dim, std::uint32_t mask, std::int32_t size,
                   bool std2text);
    // The settings; mask is the OR of the kinds of the channels present.
    void getConfig(std::int32_t& level, std::int32_t& info, std::int32_t& dim, std::uint32_t& mask, std::int32_t& size,
                   bool& std2text);
    void setTextFileName(const CQString& name);
    void setXmlFileName(const CQString& name);
    // lock false only for callers that already hold the trace lock.
    void setStdFileName(const CQString& name, bool lock);
    void setCallback(CQTraceCallbackFunction callback);
    // Reaches only the channels that exist now.
    void setFlags(std::uint32_t flags);
    void getFlags(std::uint32_t& flags);
    // Hands the record to every channel, in the order of their creation.
    // Null file, source or text count as none (an empty text).
    void write(std::int32_t level, const char* file, std::int32_t line, const char* source, const char* text);

    void setOptionString(const CQString& options) { optionString = options; }
    const CQString& getOptionString() const { return optionString; }
    // Lower-case words separated by blanks; an empty list enables every component.
    void setComponentList(const CQString& components);
    CQString getComponentList() const;
    bool isComponentEnabled(const CQString& component) const;

    // The default trace object, created on first use.
    static CQTrace* getDefault();
    static CQTrace* peekDefault();
    // Replaces (and deletes) the default object; it owns trace from now on.
    static void setDefault(CQTrace* trace);
    static void releaseDefault();

    // Write on the default object, then free text (allocated by format; null: empty).
    static void trace(std::int32_t level, const char* file, std::int32_t line, const char* source, char* text);
    // As trace when the default object enables the component, else only frees text.
    static void traceComponent(const CQString& component, std::int32_t level, const char* file, std::int32_t line,
                               const char* source, char* text);

    // printf-style formatting into a newly allocated text that the caller
    // frees with free(); null for a malformed format (white space inside a
    // conversion, or the format ending inside one). A "%" right after a
    // backslash is copied with the backslash; "%%" gives "%". Arguments are
    // checked against their conversions (see CSafeFormat). Text that is not
    // meant as a format goes in as the argument of "%s", never as fmt.
    template <class... Args>
    static char* format(const char* fmt, const Args&... args)
    {
        return formatList(fmt, {CSafeFormat::Arg(args)...});
    }
    static char* formatList(const char* fmt, std::initializer_list<CSafeFormat::Arg> args);

    // Reads an option string into target (null: the default object). Options
    // are "level=", "info=", "dim=", "channel=", "size=", "std2text=",
    // "file=", "xmlfile=", "stdfile=", "flags=" and "components="; names are
    // read without case, file names keep theirs. A word that is no option
    // leaves every value at its default.
    static void parseOptions(const CQString& options, CQTrace* target);

    // The default-object family: getDefault, then the member.
    static void defaultConfigure(std::int32_t level, std::int32_t info, std::int32_t dim, std::uint32_t mask,
                                 std::int32_t size, bool std2text);
    static void defaultSetTextFileName(const CQString& name);
    static void defaultSetXmlFileName(const CQString& name);
    static void defaultSetStdFileName(const CQString& name);
    static void defaultSetCallback(CQTraceCallbackFunction callback);
    static void defaultGetConfig(std::int32_t& level, std::int32_t& info, std::int32_t& dim, std::uint32_t& mask,
                                 std::int32_t& size, bool& std2text);
    static void defaultSetFlags(std::uint32_t flags);
    static void defaultGetFlags(std::uint32_t& flags);
    static CQString defaultGetOptionString();
    static CQString defaultGetComponentList();

private:
    // Lends the standard-output file's stream to the text channels.
    void attachStdStream();
    void setStdFileNameLocked(const CQString& name);

    std::int32_t level = 0;
    std::int32_t info = 0;
    std::int32_t size = 1000000;
    bool std2text = false;
    std::FILE* stdStream = nullptr;
    std::int32_t dim = 2;
    std::vector<std::unique_ptr<CQTraceChannel>> channels;
    CQString textFileName;
    CQString xmlFileName;
    CQString stdFileName;
    std::uint32_t flags = 0;
    CQTraceCallbackFunction callback = nullptr;
    CQString optionString;
    std::vector<CQString> componentList;
};
