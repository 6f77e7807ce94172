/*
 * Checks the exception base class and the Nls exceptions built on it: their fields, the chain of
 * nested records, the texts they produce and the trace they write. Constructing an exception of a
 * concrete class also creates a chain with one record of that class; copies share this chain, and
 * a global count of live chains shows when it is freed. Texts pass through an installable text
 * source and trace records through an installable sink, which fakes replace here. The fakes are
 * installed by scoped objects, so they must live in a block that encloses the calls they are to
 * serve.
 */
#include "base/ExceptionTextSource.h"
#include "base/ExceptionTraceSink.h"
#include "base/NlsException.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

using namespace Quorin;
using Quorin::CQException::CQBase;

namespace {

// Fills "#n#" placeholders and answers lookups by id from a small table.
class FakeTextSource : public CQException::IExceptionTextSource {
public:
    // The lookup is noted before a failure is raised, so failed attempts show up in the list too.
    // Only component "Nls" with id 7 has a text; any other pair throws, as a missing resource
    // would.
    CQString readText(const CQString& component, std::int32_t id, const std::vector<CQString>& params) override
    {
        lookups.push_back(component + ":" + std::to_string(id));
        if (failWith)
            failWith();
        if (component == "Nls" && id == 7)
            return formatText("Text #1#", params);
        throw vCNlsException::ResourceNotFound(2, "wszResource not in resource list", "vCNls", 99,
                                               "vCNls::readNlsText 2");
    }
    // Parameter i replaces the first "#i+1#" it finds; a placeholder without a parameter stays in
    // the text, which lets a test see whether parameters were passed.
    CQString formatText(const CQString& text, const std::vector<CQString>& params) override
    {
        if (failWith)
            failWith();
        CQString out = text;
        for (std::size_t i = 0; i < params.size(); ++i) {
            const CQString tag = "#" + std::to_string(i + 1) + "#";
            auto at = out.find(tag);
            if (at != CQString::npos)
                out.replace(at, tag.size(), params[i]);
        }
        return out;
    }
    // One "component:id" entry per readText call, in call order; formatText adds nothing.
    std::vector<CQString> lookups;
    // When set, it runs at the start of the work in both methods and is expected to throw; an
    // empty function means normal answers.
    std::function<void()> failWith;
};

struct Record {
    std::int32_t channel, level;
    CQString file;
    std::int32_t line;
    CQString source, text;
};

// Keeps copies of the strings, so the records can be checked after the exception has been changed
// or reset.
class FakeTraceSink : public CQException::IExceptionTraceSink {
public:
    void writeRecord(std::int32_t channel, std::int32_t level, const CQString& file, std::int32_t line,
                     const CQString& source, const CQString& text) override
    {
        records.push_back({channel, level, file, line, source, text});
    }
    std::vector<Record> records;
};

// Installs a fake for one test and puts back what was installed before.
struct InstalledSource : FakeTextSource {
    // The setter returns the source it replaces, so installing and remembering happen in one step.
    // The fake base part is already built at this point and can answer calls.
    InstalledSource() : previous(CQException::setExceptionTextSource(this)) {}
    // Runs before the fake base part is destroyed, so the installed pointer does not outlive the
    // object. Nested installations must end in reverse order, which block scope ensures.
    ~InstalledSource() { CQException::setExceptionTextSource(previous); }
    CQException::IExceptionTextSource* previous;
};
struct InstalledSink : FakeTraceSink {
    // Works as for the text source: the replaced sink is kept and put back on leaving the block.
    InstalledSink() : previous(CQException::setExceptionTraceSink(this)) {}
    ~InstalledSink() { CQException::setExceptionTraceSink(previous); }
    CQException::IExceptionTraceSink* previous;
};

// Takes whatever source is installed away for one test: the fallback answers.
struct WithoutSource {
    WithoutSource() : previous(CQException::setExceptionTextSource(nullptr)) {}
    ~WithoutSource() { CQException::setExceptionTextSource(previous); }
    CQException::IExceptionTextSource* previous;
};

// An exception whose text lives in a language resource under its code.
class ResourceTextException : public vCNlsException::BaseException {
public:
    // The flag makes the code the key of the text; the literal "plain" then does not appear in the
    // results, which shows that the lookup was used.
    ResourceTextException(std::int32_t code, const CQString& p1)
        : BaseException(code, "plain", "file.cpp", 1, "X::y 1", p1)
    {
        setResourceText(true);
    }
};

vCNlsException::ResourceNotFound sampleException()
{
    return vCNlsException::ResourceNotFound(3, "there is no resource available", "F", 622,
                                            "vCNls::getResourceHandle 3");
}

} // namespace

// Empty parameters at the end are dropped, but one in the middle keeps its place, because
// placeholders count by position: "a", "", "c" stays three long so that "c" remains #3#.
TEST(QBase, ParametersEndAtTheLastNonEmptyOne)
{
    vCNlsException::BaseException none(1, "t", "f", 1, "m");
    EXPECT_TRUE(none.getParameters().empty());
    vCNlsException::BaseException gap(1, "t", "f", 1, "m", "a", "", "c");
    EXPECT_EQ(gap.getParameters(), (std::vector<CQString>{"a", "", "c"}));
    vCNlsException::BaseException all(1, "t", "f", 1, "m", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10");
    EXPECT_EQ(all.getParameters().size(), 10u);
}

TEST(QBase, FieldsAfterConstruction)
{
    auto e = sampleException();
    EXPECT_EQ(e.getErrorCode(), 3);
    EXPECT_EQ(e.getErrorText(), "there is no resource available");
    // For an exception without resource text, the plain, the error and the resolved text are all
    // the same string.
    EXPECT_EQ(e.getPlainText(), e.getErrorText());
    EXPECT_EQ(e.getText(), e.getErrorText());
    EXPECT_EQ(e.getFile(), "F");
    EXPECT_EQ(e.getLine(), 622);
    EXPECT_EQ(e.getMethod(), "vCNls::getResourceHandle 3");
    EXPECT_FALSE(e.isResourceText());
    EXPECT_EQ(e.getAuxiliary1(), 0);
    EXPECT_EQ(e.getAuxiliary2(), 3);
}

namespace {

struct ThrowCase {
    const char* typeName;
    std::function<void()> raise;
};

// The lambda throws E itself, so the static type at the throw is the concrete class and not the
// base it is caught as.
template <class E>
ThrowCase throwing(const char* name)
{
    return {name, [] { throw E(4, "what failed", __FILE__, __LINE__, "vCNls::method 4"); }};
}

} // namespace

TEST(NlsException, EveryClassIsCaughtAsBaseAndCarriesOneRecordOfItsOwnClass)
{
    const ThrowCase cases[] = {
        throwing<vCNlsException::ResourceNotFound>("ResourceNotFound"),
        throwing<vCNlsException::AttributeNotAvailable>("AttributeNotAvailable"),
        throwing<vCNlsException::MemoryException>("MemoryException"),
        throwing<vCNlsException::ItemNotAttached>("ItemNotAttached"),
        throwing<vCNlsException::OperatingSystemException>("OperatingSystemException"),
        throwing<vCNlsException::ExeNotFound>("ExeNotFound"),
        throwing<vCNlsException::InvalidParameter>("InvalidParameter"),
    };
    // Counts are compared with the value at the start, so chains that other live exceptions hold
    // do not disturb the test.
    const std::size_t chainsBefore = CQBase::chainCount();
    for (const ThrowCase& c : cases) {
        SCOPED_TRACE(c.typeName);
        bool caught = false;
        try {
            c.raise();
        } catch (const vCNlsException::BaseException& e) {
            caught = true;
            // The name from typeid may be decorated by the compiler, so the class name is searched
            // for inside it.
            EXPECT_NE(std::string(typeid(e).name()).find(c.typeName), std::string::npos);
            EXPECT_EQ(e.getDerivationLevel(), 2);
            EXPECT_EQ(e.getComponent(), "Nls");
            CQBase* record = e.getFirstNested();
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(e.getNextNested(record), nullptr);
            // The record has the full concrete type and not just the base part, although the
            // exception is seen through a base reference.
            EXPECT_EQ(typeid(*record), typeid(e));
            EXPECT_EQ(record->getDerivationLevel(), 2);
            EXPECT_EQ(record->getErrorCode(), e.getErrorCode());
            EXPECT_EQ(record->getErrorText(), e.getErrorText());
            EXPECT_EQ(record->getFile(), e.getFile());
            EXPECT_EQ(record->getLine(), e.getLine());
            EXPECT_EQ(record->getMethod(), e.getMethod());
            EXPECT_EQ(record->getFirstNested(), nullptr); // records own no chain
        }
        EXPECT_TRUE(caught);
    }
    // Each exception object ended with its handler, so the chains created in the loop must be gone
    // by now.
    EXPECT_EQ(CQBase::chainCount(), chainsBefore);
}

TEST(NlsException, CaughtAsCQBaseByReferenceAndByValue)
{
    try {
        throw sampleException();
    } catch (const CQBase& e) {
        EXPECT_EQ(e.getDerivationLevel(), 2);
    }
    try {
        throw sampleException();
    } catch (const vCNlsException::BaseException& caught) {
        // Copying into the base type cuts the object down to BaseException, but the shared chain
        // still holds the ResourceNotFound record, so the original class can be recovered from
        // there.
        vCNlsException::BaseException e(caught); // what a catch by value does
        EXPECT_EQ(e.getErrorCode(), 3);
        ASSERT_NE(e.getFirstNested(), nullptr);
        EXPECT_EQ(typeid(*e.getFirstNested()), typeid(vCNlsException::ResourceNotFound));
    }
}

TEST(QBase, CopiesShareTheChainUntilTheLastHolderIsGone)
{
    const std::size_t chainsBefore = CQBase::chainCount();
    // Held on the heap so that it can be destroyed before its copy. The temporary it is copied
    // from shares the chain, so the count rises by one only.
    auto* original = new vCNlsException::ResourceNotFound(sampleException());
    EXPECT_EQ(CQBase::chainCount(), chainsBefore + 1);
    vCNlsException::ResourceNotFound copy(*original);
    CQBase* record = original->getFirstNested();
    EXPECT_EQ(copy.getFirstNested(), record);
    delete original;
    ASSERT_EQ(copy.getFirstNested(), record);
    EXPECT_EQ(record->getMethod(), "vCNls::getResourceHandle 3"); // still alive
    {
        vCNlsException::ResourceNotFound assigned = sampleException();
        // Assignment lets go of the chain the target held and joins that of the source; as the
        // target was the last holder, its old chain is freed.
        assigned = copy;
        EXPECT_EQ(assigned.getFirstNested(), record);
        EXPECT_EQ(CQBase::chainCount(), chainsBefore + 1); // the assigned one's own chain is gone
    }
    EXPECT_EQ(copy.getFirstNested(), record);
    // The copy is the last holder by now, so reset frees the chain, and it clears the fields as
    // well.
    copy.reset();
    EXPECT_EQ(copy.getFirstNested(), nullptr);
    EXPECT_EQ(copy.getErrorCode(), 0);
    EXPECT_EQ(CQBase::chainCount(), chainsBefore);
}

TEST(QBase, NestedRecordsAndTheirOrder)
{
    auto outer = sampleException();
    auto inner = vCNlsException::MemoryException(1, "vCNlsText", "G", 5, "vCNls::addResource 1");
    // The chain is given a heap object that the test does not delete. A new record goes behind
    // those already there, so the exception's own record stays first.
    outer.addNested(new vCNlsException::MemoryException(inner));
    CQBase* first = outer.getFirstNested();
    CQBase* second = outer.getNextNested(first);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getErrorText(), "vCNlsText");
    EXPECT_EQ(outer.getNextNested(second), nullptr);
    // Null does not mean "start from the beginning"; getFirstNested is the way to begin a walk.
    EXPECT_EQ(outer.getNextNested(nullptr), nullptr);
    EXPECT_EQ(outer.getNextNested(inner.getFirstNested()), nullptr); // not in this chain
}

// Two threads each create, copy and drop 500 chains at the same time. A lost update of the global
// count would leave it different from the start value.
TEST(QBase, ChainsStayConsistentAcrossThreads)
{
    const std::size_t chainsBefore = CQBase::chainCount();
    auto work = [] {
        for (int i = 0; i < 500; ++i) {
            try {
                throw vCNlsException::ExeNotFound(1, "own running exe was not found", "f", i, "vCNls::x 1");
            } catch (const vCNlsException::BaseException& e) {
                vCNlsException::BaseException copy(e);
                (void)copy.getFirstNested();
            }
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(CQBase::chainCount(), chainsBefore);
}

// Parts with nothing to say are left out: code 0 drops the Rc part, an empty text or method drops
// its own piece, while file and line remain. The hexadecimal form has at least four digits, so 3
// gives 0x0003, and shows a negative code as its 32-bit pattern. The parameter passed below must
// not appear in the string.
TEST(NlsException, ErrorStringFromCodeTextAndSource)
{
    const struct {
        std::int32_t code;
        const char* text;
        const char* method;
        const char* expected;
    } cases[] = {
        {3, "there is no resource available", "vCNls::getResourceHandle 3",
         "Error: Rc = (3/0x0003); there is no resource available; Source = <vCNls::getResourceHandle 3/F/622>;"},
        {0, "t", "m 1", "Error: t; Source = <m 1/F/622>;"},
        {5, "", "m 1", "Error: Rc = (5/0x0005); Source = <m 1/F/622>;"},
        {5, "t", "", "Error: Rc = (5/0x0005); t; Source = <F/622>;"},
        {-1, "t", "", "Error: Rc = (-1/0xffffffff); t; Source = <F/622>;"},
        {0x12345, "", "", "Error: Rc = (74565/0x12345); Source = <F/622>;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        vCNlsException::BaseException e(c.code, c.text, "F", 622, c.method, "param");
        EXPECT_EQ(e.getErrorString(), c.expected);
    }
}

// The text contains both kinds of placeholder and a bare percent sign; with no parameters, none of
// them may be interpreted, whether a source is installed or not.
TEST(QBase, ToStringWithoutParametersIsTheTextUnchanged)
{
    vCNlsException::BaseException e(1, "100% #1# %1 %d", "f", 1, "m 1");
    {
        WithoutSource fallback;
        EXPECT_EQ(e.ToString(), "100% #1# %1 %d");
    }
    InstalledSource source;
    EXPECT_EQ(e.ToString(), "100% #1# %1 %d");
}

TEST(QBase, ToStringPutsParametersInThroughTheTextSource)
{
    InstalledSource source;
    vCNlsException::BaseException e(1, "Datei #1# fehlt", "f", 1, "m 1", "A.DLL");
    EXPECT_EQ(e.ToString(), "Datei A.DLL fehlt");
    // The exception carries its own text, so the source is asked to fill in the parameter but not
    // to look anything up.
    EXPECT_TRUE(source.lookups.empty());
}

// Three outcomes of a lookup by code are covered: a text that is found, a source that throws, and
// no source at all. In the last two, the caller receives the error string of the failure as the
// text instead of an exception.
TEST(QBase, ResourceTextIsLookedUpByCode)
{
    ResourceTextException found(7, "x.dxf");
    ResourceTextException missing(8, "");
    {
        InstalledSource source;
        EXPECT_EQ(found.ToString(), "Text x.dxf");
        EXPECT_EQ(found.getText(), "Text #1#"); // getText passes no parameters
        EXPECT_EQ(
            missing.ToString(),
            "Error: Rc = (2/0x0002); wszResource not in resource list; Source = <vCNls::readNlsText 2/vCNls/99>;");
        // Both ToString and getText ask the source again, so the same id appears twice: nothing is
        // cached between the calls.
        EXPECT_EQ(source.lookups, (std::vector<CQString>{"Nls:7", "Nls:7", "Nls:8"}));
    }
    // Without a message service no resource holds any text.
    WithoutSource fallback;
    const CQString text = found.ToString();
    // rfind with position 0 tests for a prefix. The rest names the place in the source where the
    // failure arose and is left open, so moving code does not break the test.
    EXPECT_EQ(text.rfind("Error: Rc = (1/0x0001); there is no resource available; Source = <", 0), 0u) << text;
    EXPECT_EQ(found.getText(), text);
}

// An exception of the library's own family yields its error string, while a foreign one gives the
// fixed unknown text. The first exception fails while filling in parameters, the second while
// looking up its code, and both end the same way.
TEST(QBase, FailuresOfTheTextSourceBecomeFallbackTexts)
{
    InstalledSource source;
    vCNlsException::BaseException e(1, "text #1#", "f", 1, "m 1", "p");
    source.failWith = [] { throw std::runtime_error("broken"); };
    EXPECT_EQ(e.ToString(), CQBase::unknownErrorText);
    source.failWith = [] { throw vCNlsException::AttributeNotAvailable(2, "m_poNlsLanguage", "g", 9, "vCNls::x 2"); };
    EXPECT_EQ(e.ToString(), "Error: Rc = (2/0x0002); m_poNlsLanguage; Source = <vCNls::x 2/g/9>;");
    ResourceTextException r(7, "");
    EXPECT_EQ(r.getText(), "Error: Rc = (2/0x0002); m_poNlsLanguage; Source = <vCNls::x 2/g/9>;");
}

TEST(QBase, WriteTraceSendsOneRecordPerChainEntry)
{
    auto e = vCNlsException::OperatingSystemException(5, "::LoadString 100%d", "f.cpp", 12, "vCNlsResource::load 1");
    // Installed after the exception is built; records reach it through writeTrace, which passes on
    // the file, line and method stored at construction.
    InstalledSink sink;
    e.writeTrace(-1);
    ASSERT_EQ(sink.records.size(), 1u);
    const Record& r = sink.records[0];
    EXPECT_EQ(r.channel, -1);
    EXPECT_EQ(r.level, -1);
    EXPECT_EQ(r.file, "f.cpp");
    EXPECT_EQ(r.line, 12);
    EXPECT_EQ(r.source, "vCNlsResource::load 1");
    EXPECT_EQ(r.text, "::LoadString 100%d"); // never used as a format

    // The added record is written after the first one, with its own text but the channel of the
    // call.
    e.addNested(new vCNlsException::MemoryException(1, "MenuSpec", "g.cpp", 3, "vCNlsMenu::attach 1"));
    sink.records.clear();
    e.writeTrace(0);
    ASSERT_EQ(sink.records.size(), 2u);
    EXPECT_EQ(sink.records[1].text, "MenuSpec");
    EXPECT_EQ(sink.records[1].channel, 0);

    // Reset empties the chain, and writeTrace walks the chain and not the exception's own fields,
    // so there is nothing left to send.
    e.reset();
    sink.records.clear();
    e.writeTrace(0); // no chain: nothing written
    EXPECT_TRUE(sink.records.empty());
}
