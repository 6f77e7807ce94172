#pragma once
// The installation checker's logic without its window: the main program found
// through the registry, the rows of the expected components for its version,
// the detail lines of a row, the re-registration of a module with the text of
// its message box, and the user's kind and the main program's state.

#include "install/checker/ComponentRow.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A text of the checker's string table ("" when missing).
std::string CheckerText(std::uint32_t id);

// The main program's path: the default value of HKEY_LOCAL_MACHINE
// "Software\Dorvan\Mox\InstallPath"; false when missing or empty.
bool ReadInstallPath(std::string& path);
// True when a process runs whose executable name begins with "Mox5".
bool IsMainProgramRunning();
// 1 for an administrator, else 0.
int IsAdministrator();

class CCheckModel {
public:
    // Empties the rows; without an install path they stay empty. Otherwise
    // the main program's row comes first, then the expected components of its
    // found version in table order, each located.
    void Fill();
    const std::vector<CComponentRow>& Rows() const { return m_rows; }

    // Column starts from the widths of the four headers and the texts that
    // the rows show in the version columns (textWidth measures a text); 4
    // pixels between the columns.
    CComponentRow::Columns Layout(const std::function<int(const std::string&)>& textWidth, int headerWidths[4]) const;

    // The detail lines of a row (empty for an index that names none).
    std::vector<std::string> Details(int index) const;

    // A module loaded and its self-registration called: the message box to
    // show, and whether the registration was called (then the list is
    // filled again). The module stays loaded until the checker ends.
    struct Registration {
        std::string text;
        std::string caption;
        bool called = false;
    };
    static Registration Register(const std::string& modulePath);

private:
    std::vector<CComponentRow> m_rows;
};
