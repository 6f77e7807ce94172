#pragma once
// One row of the checker's component list: a component (or the main program)
// with the range of versions that fit, where it was found and the version it
// has there. Green when the found version lies in the range, red otherwise.

#include "base/Version4.h"
#include "install/checker/ComponentTable.h"

#include <string>

namespace mox::ui {
class DeviceContext;
struct Rect;
} // namespace mox::ui

class CComponentRow {
public:
    enum Marks : unsigned {
        LocatedByProgId = 0x1,
        LocatedByPath = 0x2,
        MainProgram = 0x4,
        ExpectedComponent = 0x8,
    };

    // The main program's row: located by the given path, no bounds.
    static CComponentRow ForMainProgram(const std::string& path);
    static CComponentRow ForComponent(const CExpectedComponent& component);

    // Finds the file (through the ProgID's registration, the given path, or
    // the file name as listed) and reads its file version (unset without
    // version information).
    void Locate();

    unsigned Marks() const { return m_marks; }
    bool IsMainProgram() const { return (m_marks & MainProgram) != 0; }
    const std::string& ProgId() const { return m_progId; }
    const std::string& ListedName() const { return m_listedName; }
    // The located full path, or the file name as listed.
    const std::string& Path() const { return m_path; }
    // The file to read: the path, or for a bare file name the file found by
    // the usual search (beside the checker, then the current directory).
    std::string FilePath() const;
    const CVersion4& Minimum() const { return m_minimum; }
    const CVersion4& Maximum() const { return m_maximum; }
    const CVersion4& Found() const { return m_found; }

    // The name shown: name and extension of the path when the row was
    // located, else the name as listed.
    std::string DisplayName() const;
    // The maximum is shown only when it is greater than the minimum.
    bool ShowsMaximum() const { return m_maximum.IsSet() && m_maximum > m_minimum; }
    bool IsInRange() const { return m_found.IsInRange(m_minimum, m_maximum); }
    // The main program's row whose path names no program file (a folder, or
    // nothing at all): it says so in its found column.
    bool NamesNoProgram() const { return m_noProgram; }
    // What the found column shows: the version ("-" when unset), or "kein
    // Programm" for a main program's path that names none.
    std::string FoundText() const;

    // Column starts in pixels: file name, minimum, maximum, found.
    struct Columns {
        int x[4] = {0, 0, 0, 0};
    };
    // Draws the row into its rectangle on the window colour: texts
    // single-line and vertically centred, the found version green (in range)
    // or red, the focus rectangle on the focused line (the selection shows
    // through it alone).
    void Draw(mox::ui::DeviceContext& dc, const mox::ui::Rect& rect, const Columns& columns, bool focused) const;

private:
    unsigned m_marks = 0;
    std::string m_listedName;
    std::string m_progId;
    std::string m_path;
    CVersion4 m_minimum;
    CVersion4 m_maximum;
    CVersion4 m_found;
    bool m_noProgram = false;
};
