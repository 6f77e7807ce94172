// DrMox: shows whether the system's modules are installed in versions that
// fit the installed main program, and registers a module again on request.

#include "install/checker/CheckerDlg.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    SetUpCheckerApplication();
    CCheckerDlg dialog;
    if (!dialog.Create()) {
        std::fprintf(stderr, "DrMox: the dialog resources cannot be read\n");
        return 1;
    }
    dialog.Run();
    return 0;
}
