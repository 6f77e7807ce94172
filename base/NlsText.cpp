/*
 * Builds finished messages by putting parameters into the placeholders of a text. formatId and
 * formatText first set the raw text, then the parameters, and then substitute in a working copy,
 * so the raw text stays as it was set. The placeholder style is fixed by the caller or detected
 * from a text that has parameters. A detected style stays in the object for later texts until
 * setStyle or setResource resets it.
 */
#include "base/NlsText.h"

#include "base/NlsResource.h"
#include "base/NlsThrow.h"

#include <cstdio>

namespace Quorin {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Builds the tag of parameter n: prefix "#", n 2 and suffix "#" give "#2#". One-character affixes
// and the longest 64-bit number fit into the 32 bytes.
CQString numberTag(const char* prefix, std::size_t n, const char* suffix)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s%lu%s", prefix, static_cast<unsigned long>(n), suffix);
    return buffer;
}

} // namespace

vCNlsText::~vCNlsText() { m_library = nullptr; }

void vCNlsText::setResource(vCNlsResource* library)
{
    // The same unchanged library keeps the detected style. A null library always goes on and
    // resets it.
    if (library == m_library && library != nullptr && !library->isChanged())
        return;
    // A new (or changed) library: examine the next text afresh unless the
    // caller fixed the style.
    if (m_fixedStyle == 0)
        m_style = 0;
    m_library = library;
}

void vCNlsText::setText(const CQString& text)
{
    m_raw = text;
    m_work = m_raw;
}

void vCNlsText::setStyle(std::int32_t style)
{
    m_fixedStyle = style;
    m_style = style;
}

void vCNlsText::setParameters(const CQString& p1, const CQString& p2, const CQString& p3, const CQString& p4,
                              const CQString& p5, const CQString& p6, const CQString& p7, const CQString& p8,
                              const CQString& p9, const CQString& p10)
{
    const CQString* all[MaxParameters] = {&p1, &p2, &p3, &p4, &p5, &p6, &p7, &p8, &p9, &p10};
    m_parameters.clear();
    std::size_t n = MaxParameters;
    // Counts back from the end to the last non-empty parameter. With "a", "", "c" and seven empty
    // ones n becomes 3, so the empty second one is kept and its placeholder is replaced by
    // nothing.
    while (n > 0 && all[n - 1]->empty())
        --n;
    for (std::size_t i = 0; i < n; ++i)
        m_parameters.push_back(*all[i]);
}

CQString vCNlsText::getParameter(std::size_t index) const
{
    return index < m_parameters.size() ? m_parameters[index] : CQString();
}

void vCNlsText::substitute()
{
    if (m_parameters.empty())
        return;
    // The order matters: "%1" also contains "%", so the numbered form must be tested before the
    // general run.
    if (m_style == 0) {
        if (m_work.find("#1#") != CQString::npos)
            m_style = StyleHash;
        else if (m_work.find("%1") != CQString::npos)
            m_style = StylePercentNumber;
        else if (m_work.find('%') != CQString::npos)
            m_style = StylePercentRun;
    }
    // Without a text the parameters themselves become the message, joined by blanks: "a" and "b"
    // give "a b".
    if (m_work.empty()) {
        for (std::size_t i = 0; i < m_parameters.size(); ++i) {
            if (i > 0)
                m_work += ' ';
            m_work += m_parameters[i];
        }
        return;
    }
    for (std::size_t n = 1; n <= m_parameters.size(); ++n) {
        const CQString& parameter = m_parameters[n - 1];
        switch (m_style) {
        case StyleHash: {
            const CQString tag = numberTag("#", n, "#");
            // Replaces the first occurrence only; a parameter whose tag is absent is skipped.
            const std::size_t at = m_work.find(tag);
            if (at != CQString::npos)
                m_work.replace(at, tag.size(), parameter);
            break;
        }
        case StylePercentNumber: {
            const CQString tag = numberTag("%", n, "");
            // In "%10 %1" the first match for n = 1 is at 0 and a "0" follows, so the search goes
            // on from 1 and finds the tag at 4.
            std::size_t at = m_work.find(tag);
            // "%1" directly followed by a digit is the start of "%10" and
            // the like: take the next occurrence instead (without re-testing).
            if (at != CQString::npos && at + tag.size() < m_work.size() && isDigit(m_work[at + tag.size()]))
                at = m_work.find(tag, at + 1);
            if (at != CQString::npos)
                m_work.replace(at, tag.size(), parameter);
            break;
        }
        case StylePercentRun: {
            const std::size_t at = m_work.find('%');
            if (at == CQString::npos)
                break;
            // The run ends before the next blank or at the end of the text. In "File %s missing"
            // it spans 5 to 7, and "a.txt" gives "File a.txt missing". Parameters fill the runs
            // from left to right.
            std::size_t end = m_work.find(' ', at);
            if (end == CQString::npos)
                end = m_work.size();
            m_work.replace(at, end - at, parameter);
            break;
        }
        // No known style, so the text has no placeholder to fill and stays unchanged.
        default:
            return;
        }
    }
}

CQString& vCNlsText::formatId(CQString& out, vCNlsResource* library, std::uint32_t id, const CQString& p1,
                              const CQString& p2, const CQString& p3, const CQString& p4, const CQString& p5,
                              const CQString& p6, const CQString& p7, const CQString& p8, const CQString& p9,
                              const CQString& p10)
{
    loadRaw(out, library, id);
    setParameters(p1, p2, p3, p4, p5, p6, p7, p8, p9, p10);
    substitute();
    out = m_work;
    return out;
}

CQString& vCNlsText::formatText(CQString& out, const CQString& text, std::int32_t style, const CQString& p1,
                                const CQString& p2, const CQString& p3, const CQString& p4, const CQString& p5,
                                const CQString& p6, const CQString& p7, const CQString& p8, const CQString& p9,
                                const CQString& p10)
{
    setText(text);
    // setStyle overwrites both the fixed and the current style, so the fixed one is saved here and
    // restored after substituting. If it was 0, the next text with parameters is examined afresh.
    const std::int32_t fixed = m_fixedStyle;
    setStyle(style);
    setParameters(p1, p2, p3, p4, p5, p6, p7, p8, p9, p10);
    substitute();
    setStyle(fixed);
    out = m_work;
    return out;
}

CQString& vCNlsText::loadRaw(CQString& out, vCNlsResource* library, std::uint32_t id)
{
    setResource(library);
    setTextId(id);
    // Loading into a local leaves out and the stored text untouched when loadNlsText throws for a
    // missing or empty text.
    CQString loaded;
    if (library == nullptr)
        NLS_THROW(ResourceNotFound, 1, "there is no resource available", "vCNlsText::loadRaw 1");
    library->loadNlsText(loaded, id);
    setText(loaded);
    out = m_raw;
    return out;
}

} // namespace Quorin
