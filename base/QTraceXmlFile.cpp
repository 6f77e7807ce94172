/*
 * Writes records as elements of an XML file that is complete again after every successful write. A
 * record goes over the closing root tag at the end of the file, and the tag is written anew behind
 * it; a non-empty file without that tag is left alone. formatRecord escapes the texts and builds
 * the element, then writeRecord prepares stylesheet and frame and puts it in place. Nesting depth
 * and the first-record mark belong to the module, so XML channels share them and depend on the
 * trace lock.
 */
#include "base/QTraceXmlFile.h"

#include "base/OsWrappers.h"
#include "base/SafeFormat.h"

#include "platform/text/Utf8.h"

#include <array>
#include <cerrno>
#include <cstring>

namespace {

// Module-wide, changed only under the trace lock.
std::int32_t moduleDepth = 0;
// Guards the creation of directories and stylesheet, which happens once for the module rather than
// once per channel or file name, until resetModuleState sets it again.
bool firstRecord = true;

const CQString& closingTag()
{
    static const CQString tag = CQString("</") + CQTraceXmlFile::RootName + ">\r\n";
    return tag;
}

void appendFormatted(CQString& out, std::string_view fmt, std::initializer_list<CSafeFormat::Arg> args)
{
    if (std::optional<CQString> piece = CSafeFormat::format(fmt, args))
        out += *piece;
}

// The stylesheet lies beside the trace file because createFile refers to it by its bare name,
// which a reader resolves against the trace file's own directory.
CQString stylesheetPath(const CQString& fileName)
{
    const std::size_t cut = fileName.rfind('/');
    if (cut == CQString::npos)
        return CQTraceXmlFile::StylesheetName;
    return fileName.substr(0, cut + 1) + CQTraceXmlFile::StylesheetName;
}

bool writeAll(std::FILE* stream, const CQString& text)
{
    return osWriteFile(text.data(), 1, text.size(), stream) == text.size();
}

} // namespace

CQTraceXmlFile::~CQTraceXmlFile() { osCloseFile(stream); }

std::int32_t CQTraceXmlFile::xmlDepth() { return moduleDepth; }

void CQTraceXmlFile::resetModuleState()
{
    moduleDepth = 0;
    firstRecord = true;
}

// Works on decoded characters and replaces the text in place. It must run exactly once per text,
// since a second pass would turn "&amp;" into "&amp;amp;". Control characters below 0x20 other
// than tab are dropped, line ends included, so "a\r\nb" becomes "ab".
void CQTraceXmlFile::escape(CQString& text)
{
    CQString out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        char32_t c;
        if (std::optional<mox::text::Utf8Char> decoded = mox::text::decodeUtf8(text, at)) {
            c = decoded->c;
            at += decoded->length;
        } else {
            // A byte that is no UTF-8 is taken as the ISO-8859-1 character of
            // its value, so older 8-bit text still reads.
            c = static_cast<unsigned char>(text[at]);
            ++at;
        }
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '\'':
            out += "&apos;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            // XML allows no other control character, not even as a reference.
            if (c < 0x20 && c != '\t')
                break;
            if (c == 0xFFFE || c == 0xFFFF)
                break;
            // The file header declares ISO-8859-1, so characters up to 0xFF are written as one
            // byte and higher ones as numeric references: U+00E9 becomes the byte E9, U+20AC
            // becomes "&#8364;".
            if (c <= 0xFF)
                out += static_cast<char>(static_cast<unsigned char>(c));
            else
                appendFormatted(out, "&#%u;", {static_cast<std::uint32_t>(c)});
        }
    }
    text.swap(out);
}

// Nesting is counted in moduleDepth, not in the channel's own depth. From 0, a level 2 record is
// written at depth 1 with four blanks and one star; its closing level 4 record is also written at
// depth 1, and only then does the count return to 0.
void CQTraceXmlFile::formatRecord(std::int32_t level, const char* file, std::int32_t line, const char* source,
                                  const char* text, CQString& out)
{
    CQString fileText = baseName(file != nullptr ? file : "");
    CQString sourceText = source != nullptr ? source : "";
    CQString bodyText = text != nullptr ? text : "";
    escape(fileText);
    escape(sourceText);
    escape(bodyText);

    const bool nesting = (info & DetailNesting) != 0;
    if (nesting && opensLevel(level))
        ++moduleDepth;
    // Fixed here so that the closing tag lines up with the opening one even after moduleDepth is
    // lowered. Closing levels without an opening one can make it negative: -1 is printed as such
    // in the indent attribute but gives no blanks and no stars.
    const std::int32_t depthNow = moduleDepth;
    const CQString indent(static_cast<std::size_t>(depthNow > 0 ? depthNow * 4 : 0), ' ');
    CQTraceEnvironment& environment = traceEnvironment();

    out += indent;
    out += "<trace";
    if ((info & DetailProcessId) != 0)
        appendFormatted(out, " processid=\"%u\"", {environment.processId()});
    if ((info & DetailThreadId) != 0)
        appendFormatted(out, " threadid=\"%u\"", {environment.threadId()});
    if ((info & DetailLevel) != 0)
        appendFormatted(out, " tracelevel=\"%04x\"", {level});
    if ((info & DetailSource) != 0)
        out += " source=\"" + sourceText + "\"";
    if ((info & DetailFile) != 0)
        out += " file=\"" + fileText + "\"";
    if ((info & DetailLine) != 0)
        appendFormatted(out, " line=\"%d\"", {line});
    appendFormatted(out, " indent=\"%d\"", {depthNow});
    out += " indentstar=\"" + CQString(static_cast<std::size_t>(depthNow > 0 ? depthNow : 0), '*') + "\"";
    out += ">\r\n";
    if ((info & DetailTime) != 0) {
        const std::tm t = environment.localTime();
        out += indent;
        appendFormatted(out, "    <timestamp>%04d-%02d-%02d %02d:%02d:%02d</timestamp>\r\n",
                        {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec});
    }
    out += indent + "    <text>" + bodyText + "</text>\r\n";
    if (nesting && closesLevel(level))
        --moduleDepth;
    out += indent + "</trace>\r\n";
}

// Writes the closing tag right behind the opening one, so that a new file passes
// endsWithClosingTag and takes its first record the same way as an older file. A failure is not
// reported here; if no file results, the "r+b" open in writeRecord fails and reports it.
void CQTraceXmlFile::createFile()
{
    std::FILE* file = osOpenFile(fileName.c_str(), "a+b");
    if (file == nullptr)
        return;
    const CQString header = CQString("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n") + "<?xml-stylesheet href=\""
                            + StylesheetName + "\" type=\"text/xsl\" ?>\r\n" + "<" + RootName + ">\r\n" + closingTag();
    writeAll(file, header);
    osCloseFile(file);
}

// Needs an open stream and moves its position, so the caller has to seek again before it writes.
bool CQTraceXmlFile::endsWithClosingTag()
{
    const CQString& tag = closingTag();
    if (osSeekFromEnd(stream, tag.c_str()) != 0)
        return false; // shorter than the tag
    CQString tail(tag.size(), '\0');
    if (std::fread(tail.data(), 1, tail.size(), stream) != tail.size())
        return false;
    return tail == tag;
}

// The file grows by exactly the record's length: with a tag of T bytes in a file of S bytes, the
// record starts at S - T and the new tag ends at S plus the record's size.
void CQTraceXmlFile::writeRecord(const CQString& record)
{
    if (firstRecord) {
        // Cleared before the attempt, so a stylesheet that cannot be written is reported once and
        // not tried again for later records.
        firstRecord = false;
        if ((flags & FlagMakeDirectories) != 0)
            makeDirectories(fileName);
        const CQString sheet = stylesheetPath(fileName);
        if (!osFileExists(sheet.c_str())) {
            std::FILE* file = osOpenFile(sheet.c_str(), "a+b");
            if (file == nullptr || !writeAll(file, stylesheetText()))
                traceEnvironment().reportError("cannot write the stylesheet \"" + sheet + "\"");
            osCloseFile(file);
        }
    }
    if (dim != 1 && dim != 2)
        return;

    // A missing or empty file gets the frame of a new trace file first.
    if (!osFileExists(fileName.c_str()) || osFileSize(fileName.c_str()) == 0) {
        // A stream kept open may still belong to a file that was deleted meanwhile; it is closed
        // so that the new file is opened below.
        osCloseFile(stream);
        createFile();
    }
    if (stream == nullptr || (flags & FlagKeepOpen) == 0) {
        osCloseFile(stream);
        // Append mode would force every write behind the closing tag, whereas "r+b" lets the
        // record overwrite it. It does not create a file, which is why createFile comes first.
        stream = osOpenFile(fileName.c_str(), "r+b");
        if (stream == nullptr) {
            reportFailure("cannot open the XML trace file \"" + fileName + "\": " + std::strerror(errno));
            return;
        }
    }
    if (!endsWithClosingTag()) {
        osCloseFile(stream);
        reportFailure("\"" + fileName + "\" does not end with </" + RootName
                      + ">; it is no trace file of this program and is left unchanged");
        return;
    }
    // Reading and writing an update stream need a seek between them.
    const bool written = osSeekFromEnd(stream, closingTag().c_str()) == 0 && writeAll(stream, record)
                         && writeAll(stream, closingTag()) && osFlushFile(stream) == 0;
    if (written)
        clearFailure();
    else
        reportFailure("cannot write the XML trace file \"" + fileName + "\"");
    if ((flags & FlagKeepOpen) == 0)
        osCloseFile(stream);
    // By now the closing tag is back in place, so the backup is a complete document. The next
    // record finds no file and starts one with a new frame.
    if (needsBackup()) {
        osCloseFile(stream);
        moveToBackup();
    }
}

// Built on the first call and kept for the life of the process. The sheet shows the trace elements
// as rows of one table, in file order.
const CQString& CQTraceXmlFile::stylesheetText()
{
    static const CQString text = [] {
        CQString s;
        auto line = [&s](int blanks, const CQString& content) {
            s.append(static_cast<std::size_t>(blanks), ' ');
            s += content;
            s += "\r\n";
        };
        // XSLT 1.0 needs the version attribute and a template that matches the root.
        line(0, "<xsl:stylesheet xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" version=\"1.0\" "
                "encoding=\"iso-8859-1\">");
        line(0, "<xsl:template match=\"/\">");
        line(4, "<table border=\"2\">");
        line(8, "<tr>");
        // The order of these headings must match that of the cells below: timestamp, text, then
        // the attributes.
        for (const char* column : {"timestamp", "text", "processid", "threadid", "tracelevel", "source", "file", "line",
                                   "indent", "indentstar"})
            line(11, CQString("<td>") + column + "</td>");
        line(8, "</tr>");
        line(8, "<!-- xsl:for-each select=\"quorin_trace/trace\" order-by =\"@source\" -->");
        // The path is a literal, so its first part has to stay equal to RootName, the root element
        // createFile writes; otherwise the table would have no rows.
        line(8, "<xsl:for-each select=\"quorin_trace/trace\">");
        line(12, "<!-- xsl:if test=\".[@tracelevel='0002'] | .[@tracelevel='0006'] | "
                 ".[@tracelevel='ffffffff']\" -->");
        line(15, "<tr>");
        line(19, "<td>");
        line(23, "<xsl:value-of select=\"timestamp\"/>");
        line(19, "</td>");
        auto cell = [&line](const char* color, const char* select) {
            line(19, "<td>");
            line(23, CQString("<font color=\"") + color + "\">");
            line(23, CQString("<xsl:value-of select=\"") + select + "\"/>");
            line(23, "</font>");
            line(19, "</td>");
        };
        cell("#FF0000", "text");
        // These names must match the attributes formatRecord writes. An attribute left out because
        // its info bit is not set gives an empty cell, so the columns stay aligned.
        for (const char* attribute :
             {"@processid", "@threadid", "@tracelevel", "@source", "@file", "@line", "@indent", "@indentstar"})
            cell("#0000FF", attribute);
        line(15, "</tr>");
        line(12, "<!-- /xsl:if -->");
        line(8, "</xsl:for-each>");
        line(4, "</table>");
        line(0, "</xsl:template>");
        line(0, "</xsl:stylesheet>");
        return s;
    }();
    return text;
}
