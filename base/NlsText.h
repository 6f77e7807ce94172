#pragma once
// vCNlsText: the text handle of one language resource library. It loads a
// text by id from its library and puts up to ten parameters into the text's
// placeholders ("#1#", "%1" or printf-like runs, see substitute()). The
// pointer to a registered handle is what modules keep as their resource handle.

#include <cstdint>
#include <string>
#include <vector>

#include "base/QString.h"

namespace Quorin {

class vCNlsResource;

class vCNlsText {
public:
    // Placeholder styles: 0 none / not yet known, 1 "#n#", 2 "%n", 3 runs
    // from "%" to the next blank.
    enum Style : std::int32_t { StyleNone = 0, StyleHash = 1, StylePercentNumber = 2, StylePercentRun = 3 };
    static constexpr std::size_t MaxParameters = 10;

    vCNlsText() = default;
    ~vCNlsText();
    vCNlsText(const vCNlsText&) = delete;
    vCNlsText& operator=(const vCNlsText&) = delete;

    void setResource(vCNlsResource* library);
    vCNlsResource* getResource() const { return m_library; }

    void setTextId(std::uint32_t id) { m_textId = id; }
    std::uint32_t getTextId() const { return m_textId; }
    void setText(const CQString& text);
    CQString getText() const { return m_work; }
    CQString getRawText() const { return m_raw; }

    void setStyle(std::int32_t style);
    std::int32_t getStyle() const { return m_style; }
    std::int32_t getFixedStyle() const { return m_fixedStyle; }

    // Keeps p1..pn where pn is the last non-empty one; empty parameters after
    // it are dropped so their placeholders stay in the text.
    void setParameters(const CQString& p1, const CQString& p2, const CQString& p3, const CQString& p4,
                       const CQString& p5, const CQString& p6, const CQString& p7, const CQString& p8,
                       const CQString& p9, const CQString& p10);
    void addParameter(const CQString& parameter) { m_parameters.push_back(parameter); }
    CQString getParameter(std::size_t index) const;
    std::size_t getParameterCount() const { return m_parameters.size(); }

    void substitute();

    CQString& formatId(CQString& out, vCNlsResource* library, std::uint32_t id, const CQString& p1, const CQString& p2,
                       const CQString& p3, const CQString& p4, const CQString& p5, const CQString& p6,
                       const CQString& p7, const CQString& p8, const CQString& p9, const CQString& p10);
    CQString& formatText(CQString& out, const CQString& text, std::int32_t style, const CQString& p1,
                         const CQString& p2, const CQString& p3, const CQString& p4, const CQString& p5,
                         const CQString& p6, const CQString& p7, const CQString& p8, const CQString& p9,
                         const CQString& p10);
    CQString& loadRaw(CQString& out, vCNlsResource* library, std::uint32_t id);

private:
    std::uint32_t m_textId = 0;
    CQString m_work;
    CQString m_raw;
    std::vector<CQString> m_parameters;
    vCNlsResource* m_library = nullptr; // not owned
    std::int32_t m_fixedStyle = 0;
    std::int32_t m_style = 0;
};

} // namespace Quorin
