// mox-picture <out.png> [Mox5 arguments...]: the main window as the program
// builds it, with what the arguments load, painted into a PNG file under the
// offscreen platform (for the README and for looking at the window without a
// display). Exit status 0 when the picture was written.

#include "app/program/MainFrame.h"
#include "app/program/Mox5App.h"
#include "app/program/Mox5CommandLineInfo.h"
#include "app/program/Mox5Resources.h"

#include <QApplication>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    using namespace mox::app;
    if (argc < 2) {
        std::fputs("usage: mox-picture <out.png> [Mox5 arguments...]\n", stderr);
        return 1;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication qt(argc, argv);
    // The window's resources are the program's: the picture shows what Mox5 shows.
    ModuleResources::Instance().SetModulePath(
        (std::string(QCoreApplication::applicationDirPath().toStdString()) + "/Mox5"));
    CMox5CommandLineInfo::SetTextLoader([](std::uint32_t id) { return ModuleResources::Instance().LoadString(id); });
    CommandLine().Parse(std::vector<std::string>(argv + 2, argv + argc));
    CMainFrame frame(CommandLine());
    if (!frame.Create())
        return 2;
    frame.resize(1100, 720);
    frame.StartUpSequence();
    // A first paint lets the trees measure how wide their rows draw; the
    // scroll bars that asks for show in the second.
    QCoreApplication::processEvents();
    (void)frame.grab();
    QCoreApplication::processEvents();
    const bool saved = frame.grab().save(QString::fromLocal8Bit(argv[1]), "PNG");
    frame.close();
    MsgLog() = nullptr;
    return saved ? 0 : 3;
}
