/*
 * Holds one line of the component list: the expected version range, where the file lies and the
 * version found there. A factory method fills in the expectation, Locate then settles path and
 * found version, and only after that do FoundText, DisplayName and Draw show the real state.
 * FilePath turns the stored path into the one used on disk, for Locate as well as for the details.
 */
#include "install/checker/ComponentRow.h"

#include "base/VersionInfo.h"
#include "install/checker/CheckModel.h"
#include "install/checker/CheckerIds.h"
#include "platform/registry/RegistryValue.h"
#include "platform/resources/EmbeddedResources.h"
#include "platform/resources/VersionInfo.h"
#include "platform/ui/DeviceContext.h"
#include "platform/ui/SysColors.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

CComponentRow CComponentRow::ForMainProgram(const std::string& path)
{
    CComponentRow row;
    row.m_marks = MainProgram | LocatedByPath;
    row.m_listedName = path;
    row.m_path = path;
    return row;
}

CComponentRow CComponentRow::ForComponent(const CExpectedComponent& component)
{
    CComponentRow row;
    row.m_marks = ExpectedComponent;
    row.m_listedName = component.fileName;
    row.m_progId = component.progId ? component.progId : "";
    row.m_path = row.m_listedName;
    row.m_minimum = component.minimum;
    row.m_maximum = component.maximum;
    return row;
}

std::string CComponentRow::FilePath() const
{
    if (m_path.find('/') != std::string::npos)
        return m_path;
    // A bare name is tried in the folder of the running executable: x.so with the checker in
    // /opt/mox gives /opt/mox/x.so. If that is missing, the bare name is returned and lookups
    // depend on the working directory.
    std::error_code ec;
    const fs::path own = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && !m_path.empty()) {
        const fs::path beside = own.parent_path() / m_path;
        if (fs::exists(beside, ec))
            return beside.string();
    }
    return m_path;
}

void CComponentRow::Locate()
{
    if (!m_progId.empty()) {
        CRegistryValue clsid;
        CRegistryValue server;
        const char* found = nullptr;
        if (GetComServerPath(m_progId.c_str(), clsid, server))
            found = server.GetString();
        if (found != nullptr && *found != '\0') {
            m_path = found;
            m_marks |= LocatedByProgId;
        } else {
            m_path = m_listedName;
        }
    }
    // Cleared first, so a file without version information shows "-" and not an earlier version.
    m_found.Clear();
    mox::res::VersionInfo info;
    const std::string file = FilePath();
    if (IsMainProgram()) {
        std::error_code ec;
        // is_regular_file is false for a folder and for a missing path alike, and the error_code
        // form reports failures without throwing.
        m_noProgram = !fs::is_regular_file(file, ec);
    }
    if (!file.empty() && mox::res::versionInfoOfFile(file, info))
        if (const auto fixed = info.fixedInfo()) {
            const auto v = fixed->fileVersion();
            m_found.Set(v[0], v[1], v[2], v[3]);
        }
}

std::string CComponentRow::FoundText() const
{
    if (m_noProgram)
        return CheckerText(IDS_NO_PROGRAM);
    CQString text;
    m_found.ToString(text); // "-" when unset
    return text;
}

std::string CComponentRow::DisplayName() const
{
    // A row found by neither way shows the name from the table; a located one shows the file name
    // of its path, so /opt/mox/Mox5 appears as Mox5.
    if ((m_marks & (LocatedByProgId | LocatedByPath)) == 0)
        return m_listedName;
    return fs::path(m_path).filename().string();
}

void CComponentRow::Draw(mox::ui::DeviceContext& dc, const mox::ui::Rect& rect, const Columns& columns,
                         bool focused) const
{
    using namespace mox::ui;
    dc.fillSolidRect(rect, sysColor(COLOR_WINDOW));
    dc.setBkMode(TRANSPARENT);
    const unsigned format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    auto textAt = [&](int column, const std::string& text) {
        Rect r = rect;
        // Only the left edge moves, so the column's end sets no limit to a text; DT_NOPREFIX keeps
        // an ampersand in a name as it is.
        r.left = rect.left + columns.x[column];
        dc.drawText(text, r, format);
    };
    dc.setTextColor(sysColor(COLOR_WINDOWTEXT));
    textAt(0, DisplayName());
    CQString text;
    m_minimum.ToString(text);
    textAt(1, text);
    if (ShowsMaximum()) {
        m_maximum.ToString(text);
        textAt(2, text);
    }
    dc.setTextColor(IsInRange() ? rgb(0, 128, 0) : rgb(255, 0, 0));
    textAt(3, FoundText());
    if (focused)
        dc.drawFocusRect(rect);
}
