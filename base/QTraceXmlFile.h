#pragma once
// The XML file channel (kind 2). Each record becomes one <trace> element of a
// file whose root element is <quorin_trace>. The file is well-formed after
// every record: the closing root tag always ends it, and each new record is
// written over that tag and followed by it again. A file that does not end
// with the closing tag is someone else's (or damaged) and is never written
// into: the record is refused and the reason goes to the error path.
//
// The file declares ISO-8859-1: the program's UTF-8 text is converted at this
// border, characters beyond ISO-8859-1 written as numeric character
// references. Beside the first file written in the module the channel leaves
// the stylesheet "quorin_trace.xsl", which shows the records as an HTML table.
//
// The nesting depth and the once-per-module stylesheet step are shared by all
// XML channels of the module (changed only under the module's trace lock).

#include "base/QTraceChannel.h"

#include <cstdio>

class CQTraceXmlFile : public CQTraceChannel {
public:
    static constexpr const char* RootName = "quorin_trace";
    static constexpr const char* StylesheetName = "quorin_trace.xsl";

    CQTraceXmlFile() = default;
    ~CQTraceXmlFile() override;

    // Appends the record's <trace> element to out.
    void formatRecord(std::int32_t level, const char* file, std::int32_t line, const char* source, const char* text,
                      CQString& out) override;
    void writeRecord(const CQString& record) override;
    // Writes a new, empty trace file (declaration, stylesheet instruction,
    // root start and end tag); does nothing when the file cannot be opened.
    virtual void createFile();

    // Turns UTF-8 text into ISO-8859-1 character data for an element or an
    // attribute value: line breaks and other control characters (except tab)
    // are deleted, the five XML specials become entities and characters beyond
    // ISO-8859-1 numeric character references.
    static void escape(CQString& text);
    // The stylesheet file's content.
    static const CQString& stylesheetText();
    // The module's XML nesting depth.
    static std::int32_t xmlDepth();
    // Depth 0 and the stylesheet step still to come, as at module start.
    static void resetModuleState();

private:
    // True when the open stream's file ends with the closing root tag.
    bool endsWithClosingTag();

    std::FILE* stream = nullptr;
};
