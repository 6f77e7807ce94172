/*
 * Sets up trace objects and passes their records to the channels. A record for the default object
 * comes in through trace or traceComponent and goes on to write, which calls the channels under
 * the module's one lock. configure builds the channel list, while the setters for names, callback
 * and flags remember the value and hand it to the channels already present. Since the lock is not
 * re-entrant, a method that holds it must not call one that takes it.
 */
#include "base/QTrace.h"

#include "base/QSemaphoreLock.h"
#include "base/QTraceConsole.h"
#include "base/QTraceDebugOutput.h"
#include "base/QTraceOptions.h"
#include "base/QTraceStdFile.h"
#include "base/QTraceTextFile.h"
#include "base/QTraceXmlFile.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <limits>
#include <new>

namespace {

// The module's trace lock. Never destroyed: a record written while the
// module's static objects are destroyed must still find it.
CQSemaphore& traceLock()
{
    static CQSemaphore* lock = new CQSemaphore;
    return *lock;
}
// Created during the module's static initialisation, before any thread runs.
[[maybe_unused]] CQSemaphore& lockAtStart = traceLock();

// Atomic, so that getDefault can return an existing object without taking the trace lock.
std::atomic<CQTrace*> defaultTrace{nullptr};

// Set while this thread writes a record: a callback that traces again would
// otherwise wait for ever on the lock it already holds.
thread_local bool writing = false;

constexpr std::uint32_t channelKinds[] = {CQTraceChannel::KindTextFile,    CQTraceChannel::KindXmlFile,
                                          CQTraceChannel::KindDebugOutput, CQTraceChannel::KindStdFile,
                                          CQTraceChannel::KindConsole,     CQTraceChannel::KindCallback};

std::unique_ptr<CQTraceChannel> createChannel(std::uint32_t kind)
{
    switch (kind) {
    case CQTraceChannel::KindTextFile:
        return std::make_unique<CQTraceTextFile>();
    case CQTraceChannel::KindXmlFile:
        return std::make_unique<CQTraceXmlFile>();
    case CQTraceChannel::KindDebugOutput:
        return std::make_unique<CQTraceDebugOutput>();
    case CQTraceChannel::KindStdFile:
        return std::make_unique<CQTraceStdFile>();
    case CQTraceChannel::KindConsole:
        return std::make_unique<CQTraceConsole>();
    case CQTraceChannel::KindCallback:
        return std::make_unique<CQTraceCallback>();
    default:
        return nullptr;
    }
}

// Works byte by byte, so the result is as long as the text and an offset found in it fits the
// original, which parseOptions relies on. The cast is needed because tolower is undefined for
// negative char values.
CQString lowerCase(CQString text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Read as the C library's atol reads (white space, a sign, decimal digits up
// to the first other character, 0 without any), kept within 32 bits.
std::int32_t readNumber(const CQString& text)
{
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    std::int64_t value = 0;
    // One more than the largest 32-bit value, so that -2147483648 still comes out exact. Capping
    // after each digit keeps the 64-bit product from overflowing: 99999999999 stops at 2147483648,
    // and the clamp below makes it 2147483647.
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at)
        value = std::min(value * 10 + (text[at] - '0'), limit);
    value = negative ? -value : value;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

} // namespace

CQTrace::~CQTrace()
{
    for (auto& channel : channels)
        channel.reset();
}

void CQTrace::configure(std::int32_t newLevel, std::int32_t newInfo, std::int32_t newDim, std::uint32_t mask,
                        std::int32_t newSize, bool newStd2Text)
{
    CQSemaphoreLock guard(traceLock());
    level = newLevel;
    info = newInfo;
    dim = newDim;
    size = newSize;
    std2text = newStd2Text;

    std::uint32_t present = 0;
    // Backwards, so that erasing a channel moves only entries already visited.
    for (std::size_t i = channels.size(); i-- > 0;) {
        CQTraceChannel& channel = *channels[i];
        const std::uint32_t kind = channel.getKind();
        if ((kind & mask) == 0) {
            channels.erase(channels.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        present |= kind;
        channel.setInfo(info);
        channel.setSize(size);
        channel.setDim(dim);
        channel.setStd2Text(std2text);
        if (std2text && kind == CQTraceChannel::KindStdFile) {
            stdStream = static_cast<CQTraceStdFile&>(channel).getStream();
            attachStdStream();
        }
    }
    for (std::uint32_t kind : channelKinds) {
        if ((mask & kind) == 0 || (present & kind) != 0)
            continue;
        std::unique_ptr<CQTraceChannel> channel;
        // Running out of memory here costs only this kind: it is left out, and getConfig will not
        // show its bit.
        try {
            channel = createChannel(kind);
        } catch (const std::bad_alloc&) {}
        if (!channel)
            continue;
        channel->setKind(kind);
        channel->setDim(dim);
        // The new channel gets the name or callback remembered by the setters, so these may be
        // called before the kind exists.
        if (kind == CQTraceChannel::KindTextFile)
            channel->setFileName(textFileName);
        else if (kind == CQTraceChannel::KindXmlFile)
            channel->setFileName(xmlFileName);
        else if (kind == CQTraceChannel::KindStdFile)
            channel->setFileName(stdFileName);
        else if (kind == CQTraceChannel::KindCallback)
            static_cast<CQTraceCallback&>(*channel).setCallback(callback);
        channel->setInfo(info);
        channel->setSize(size);
        channel->setStd2Text(std2text);
        // When one call creates both kinds, the text channel comes before the standard-output one
        // and gets its stream only through attachStdStream below. If the standard-output channel
        // was there already, the loop above has fetched the stream.
        if (std2text && kind == CQTraceChannel::KindTextFile)
            static_cast<CQTraceTextFile&>(*channel).setStream(stdStream);
        const bool stdFile = kind == CQTraceChannel::KindStdFile;
        CQTraceChannel* added = channel.get();
        channels.push_back(std::move(channel));
        present |= kind;
        if (std2text && stdFile) {
            stdStream = static_cast<CQTraceStdFile*>(added)->getStream();
            attachStdStream();
        }
    }
    // Without a standard-output file there is nothing to lend: text records
    // of std2text are lost rather than sent somewhere nobody asked for.
    if ((present & CQTraceChannel::KindStdFile) == 0) {
        stdStream = nullptr;
        attachStdStream();
    }
}

// Hands on null as well, which takes an earlier loan back from the text channels. The caller must
// hold the trace lock.
void CQTrace::attachStdStream()
{
    for (auto& channel : channels)
        if (channel->getKind() == CQTraceChannel::KindTextFile)
            static_cast<CQTraceTextFile&>(*channel).setStream(stdStream);
}

void CQTrace::getConfig(std::int32_t& outLevel, std::int32_t& outInfo, std::int32_t& outDim, std::uint32_t& mask,
                        std::int32_t& outSize, bool& outStd2Text)
{
    CQSemaphoreLock guard(traceLock());
    outLevel = level;
    outInfo = info;
    outDim = dim;
    outSize = size;
    outStd2Text = std2text;
    mask = 0;
    for (const auto& channel : channels)
        mask |= channel->getKind();
}

// With std2text and a text channel present, this also changes stdFileName. It goes through
// setStdFileNameLocked because the lock is already held here, and taking it again would wait for
// ever.
void CQTrace::setTextFileName(const CQString& name)
{
    CQSemaphoreLock guard(traceLock());
    textFileName = name;
    for (auto& channel : channels) {
        if (channel->getKind() != CQTraceChannel::KindTextFile)
            continue;
        channel->setFileName(name);
        // Standard output and the text records then share one file.
        if (std2text)
            setStdFileNameLocked(name);
    }
}

void CQTrace::setXmlFileName(const CQString& name)
{
    CQSemaphoreLock guard(traceLock());
    xmlFileName = name;
    for (auto& channel : channels)
        if (channel->getKind() == CQTraceChannel::KindXmlFile)
            channel->setFileName(name);
}

void CQTrace::setStdFileName(const CQString& name, bool lock)
{
    if (!lock) {
        setStdFileNameLocked(name);
        return;
    }
    CQSemaphoreLock guard(traceLock());
    setStdFileNameLocked(name);
}

void CQTrace::setStdFileNameLocked(const CQString& name)
{
    stdFileName = name;
    for (auto& channel : channels) {
        if (channel->getKind() != CQTraceChannel::KindStdFile)
            continue;
        channel->setFileName(name);
        if (std2text) {
            stdStream = static_cast<CQTraceStdFile&>(*channel).getStream();
            attachStdStream();
        }
    }
}

void CQTrace::setCallback(CQTraceCallbackFunction function)
{
    CQSemaphoreLock guard(traceLock());
    callback = function;
    for (auto& channel : channels)
        if (channel->getKind() == CQTraceChannel::KindCallback)
            static_cast<CQTraceCallback&>(*channel).setCallback(function);
}

void CQTrace::setFlags(std::uint32_t newFlags)
{
    CQSemaphoreLock guard(traceLock());
    flags = newFlags;
    for (auto& channel : channels)
        channel->setFlags(flags);
}

void CQTrace::getFlags(std::uint32_t& outFlags)
{
    CQSemaphoreLock guard(traceLock());
    outFlags = flags;
}

void CQTrace::write(std::int32_t recordLevel, const char* file, std::int32_t line, const char* source, const char* text)
{
    // Tested before the lock is taken, since waiting for it here would never end. The flag is per
    // thread, so records of other threads wait their turn instead of being dropped.
    if (writing) {
        traceEnvironment().reportError("a trace record written from inside a trace callback is dropped");
        return;
    }
    CQSemaphoreLock guard(traceLock());
    writing = true;
    // No exception may leave this block, or writing would stay set and later records of this
    // thread would be dropped. An exception from one channel also ends the loop, so the channels
    // after it miss the record.
    try {
        for (auto& channel : channels)
            channel->output(recordLevel, file, line, source, text != nullptr ? text : "");
    } catch (...) {
        // A record that cannot be formatted (out of memory) is lost; the
        // writer goes on with the next one.
    }
    writing = false;
}

// An empty text and a single blank differ: "" leaves the list empty, which enables every
// component, while " " files one empty entry, which enables only the component with the empty
// name.
void CQTrace::setComponentList(const CQString& components)
{
    componentList.clear();
    const CQString lower = lowerCase(components);
    std::size_t start = 0;
    for (std::size_t blank = lower.find(' '); blank != CQString::npos; blank = lower.find(' ', start)) {
        if (blank > start)
            componentList.push_back(lower.substr(start, blank - start));
        start = blank + 1;
    }
    // The rest after the last blank counts even when empty; a text without
    // any blank only when it is not.
    if (start > 0 || !lower.empty())
        componentList.push_back(lower.substr(start));
}

CQString CQTrace::getComponentList() const
{
    CQString joined;
    for (std::size_t i = 0; i < componentList.size(); ++i) {
        if (i > 0)
            joined += ' ';
        joined += componentList[i];
    }
    return joined;
}

bool CQTrace::isComponentEnabled(const CQString& component) const
{
    if (componentList.empty())
        return true;
    const CQString lower = lowerCase(component);
    for (const CQString& entry : componentList)
        if (entry == lower)
            return true;
    return false;
}

CQTrace* CQTrace::getDefault()
{
    if (CQTrace* trace = defaultTrace.load())
        return trace;
    CQSemaphoreLock guard(traceLock());
    // Tested again because another thread may have created the object while this one waited for
    // the lock.
    if (defaultTrace.load() == nullptr)
        defaultTrace.store(new CQTrace);
    return defaultTrace.load();
}

CQTrace* CQTrace::peekDefault() { return defaultTrace.load(); }

void CQTrace::setDefault(CQTrace* trace)
{
    // Setting the present default again must do nothing: the exchange would hand back the same
    // object, and it would be deleted while still the default.
    if (trace == nullptr || trace == defaultTrace.load())
        return;
    // The new object is in place before the old one is deleted; pointers got earlier from
    // getDefault are invalid from then on.
    delete defaultTrace.exchange(trace);
}

void CQTrace::releaseDefault() { delete defaultTrace.exchange(nullptr); }

void CQTrace::trace(std::int32_t recordLevel, const char* file, std::int32_t line, const char* source, char* text)
{
    getDefault()->write(recordLevel, file, line, source, text != nullptr ? text : "");
    std::free(text);
}

void CQTrace::traceComponent(const CQString& component, std::int32_t recordLevel, const char* file, std::int32_t line,
                             const char* source, char* text)
{
    if (getDefault()->isComponentEnabled(component))
        getDefault()->write(recordLevel, file, line, source, text != nullptr ? text : "");
    // Freed in both cases: the caller formatted the text before the component was checked and has
    // handed it over.
    std::free(text);
}

char* CQTrace::formatList(const char* fmt, std::initializer_list<CSafeFormat::Arg> args)
{
    if (fmt == nullptr)
        return nullptr;
    std::optional<CQString> text = CSafeFormat::format(fmt, args);
    if (!text)
        return nullptr;
    // The copy lies in malloc memory because trace and traceComponent release it with free. If
    // malloc fails, null goes back, and trace then writes an empty text.
    char* copy = static_cast<char*>(std::malloc(text->size() + 1));
    if (copy != nullptr)
        std::memcpy(copy, text->c_str(), text->size() + 1);
    return copy;
}

void CQTrace::parseOptions(const CQString& options, CQTrace* target)
{
    // Options are found in a lower-case copy; the "/" that makes each one a
    // switch goes into the text as given, so file names keep their case.
    CQString lower = lowerCase(options);
    CQString marked = options;
    // Inserts into both strings at the same offset, so later finds in the lower-case copy still
    // fit the marked text: "level=2 file=Run.txt" ends as "/level=2 /file=Run.txt".
    auto markAt = [&](std::size_t at) {
        lower.insert(at, 1, '/');
        marked.insert(at, 1, '/');
    };
    for (const char* key : {"level=", "info=", "dim=", "channel=", "size=", "std2text="})
        if (std::size_t at = lower.find(key); at != CQString::npos)
            markAt(at);
    // "file=" stands alone: not the end of "xmlfile=" or "stdfile=".
    if (lower.rfind("file=", 0) == 0)
        markAt(0);
    else if (std::size_t at = lower.find(" file="); at != CQString::npos)
        markAt(at + 1);
    for (const char* key : {"xmlfile=", "stdfile=", "flags=", "components="})
        if (std::size_t at = lower.find(key); at != CQString::npos)
            markAt(at);

    CQTraceOptions parser;
    // No positional argument is allowed, so in "level=2 verbose" the second word makes the parse
    // fail, and level falls back to its default too. The result can be ignored, as the lookups
    // below then find empty values.
    parser.parse(marked, 0, 0, false);
    // A missing option and one without a value both give the fallback, whereas a value that does
    // not start with a number, as in level=abc, reads as 0.
    auto number = [&parser](const char* name, std::int32_t fallback) {
        const CQString value = parser.getValue(name);
        return value.empty() ? fallback : readNumber(value);
    };
    auto text = [&parser](const char* name, const char* fallback) {
        const CQString value = parser.getValue(name);
        return value.empty() ? CQString(fallback) : value;
    };

    CQTrace* trace = target != nullptr ? target : getDefault();
    // configure comes first because setFlags below reaches only channels that exist by then. A
    // channel value of -1 becomes a mask with all bits set and so asks for every kind.
    trace->configure(number("LEVEL", -1), number("INFO", -1), number("DIM", 2),
                     static_cast<std::uint32_t>(number("CHANNEL", 1)), number("SIZE", 1000000),
                     number("STD2TEXT", 0) != 0);
    trace->setTextFileName(text("FILE", "trace.txt"));
    trace->setXmlFileName(text("XMLFILE", "trace.xml"));
    trace->setStdFileName(text("STDFILE", "stdtrace.txt"), true);
    trace->setFlags(static_cast<std::uint32_t>(number("FLAGS", 7)));
    trace->setComponentList(lowerCase(text("COMPONENTS", "")));
    trace->setOptionString(options);
}

// This and the following functions create the default object when there is none, so even a getter
// can bring it into being; a new one reports level 0, dim 2 and an empty mask.
void CQTrace::defaultConfigure(std::int32_t newLevel, std::int32_t newInfo, std::int32_t newDim, std::uint32_t mask,
                               std::int32_t newSize, bool newStd2Text)
{
    getDefault()->configure(newLevel, newInfo, newDim, mask, newSize, newStd2Text);
}

void CQTrace::defaultSetTextFileName(const CQString& name) { getDefault()->setTextFileName(name); }

void CQTrace::defaultSetXmlFileName(const CQString& name) { getDefault()->setXmlFileName(name); }

void CQTrace::defaultSetStdFileName(const CQString& name) { getDefault()->setStdFileName(name, true); }

void CQTrace::defaultSetCallback(CQTraceCallbackFunction function) { getDefault()->setCallback(function); }

void CQTrace::defaultGetConfig(std::int32_t& outLevel, std::int32_t& outInfo, std::int32_t& outDim, std::uint32_t& mask,
                               std::int32_t& outSize, bool& outStd2Text)
{
    getDefault()->getConfig(outLevel, outInfo, outDim, mask, outSize, outStd2Text);
}

void CQTrace::defaultSetFlags(std::uint32_t newFlags) { getDefault()->setFlags(newFlags); }

void CQTrace::defaultGetFlags(std::uint32_t& outFlags) { getDefault()->getFlags(outFlags); }

// Returns a copy, so the text outlives a later replacement of the default object.
CQString CQTrace::defaultGetOptionString() { return getDefault()->getOptionString(); }

CQString CQTrace::defaultGetComponentList() { return getDefault()->getComponentList(); }
