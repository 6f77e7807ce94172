// mox-control-pictures <dir> [drawing.dxf]: the tree control, its property
// page, the message list and the machine options dialog, created by ProgID as a host creates them, filled with sample
// content and painted into PNG files under the offscreen platform, so that
// anyone can look at them after a change; the translation tool's two dialogs
// on the drawing module; with a drawing, the renderer's picture of it on a
// black and on a white background. Exit status 0 when all were written.

#include "cad/BoundingBox.h"
#include "cad/DxfReader.h"
#include "cad/Layer.h"
#include "caddoc/core/CadRenderer.h"
#include "caddoc/core/EntityView.h"
#include "caddoc/core/ViewDrawing.h"
#include "controls/msglog/DLedra60List.h"
#include "controls/tree/Arbor60PropPageProxy.h"
#include "controls/tree/Arbor60Proxy.h"
#include "controls/tree/DArbor60.h"
#include "modkit/IMsgLog.h"
#include "modkit/MsgLogProxy.h"
#include "platform/automation/Creation.h"
#include "platform/automation/WidgetControl.h"
#include "platform/modules/ModuleHandles.h"
#include "platform/resources/EmbeddedResources.h"
#include "platform/system/OwnModule.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/ClassicLook.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/DeviceContext.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/WindowStyles.h"
#include "postproc/MachineOptionsDlg.h"
#include "translate/DialogRow.h"
#include "translate/Glossa60Ids.h"
#include "translate/ModuleRow.h"
#include "translate/ToolResources.h"
#include "translate/TranslateDlg.h"
#include "translate/TreeHost.h"
#include "translate/WriteDlg.h"

#include <QApplication>
#include <QPixmap>
#include <QWidget>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace mox;

bool save(QWidget* w, const std::string& dir, const char* name)
{
    // A first paint lets trees measure how wide their rows draw; the scroll
    // bars that asks for show in the second.
    QCoreApplication::processEvents();
    (void)w->grab();
    QCoreApplication::processEvents();
    const bool ok = w->grab().save(QString::fromStdString(dir + "/" + name), "PNG");
    std::fprintf(ok ? stdout : stderr, "%s %s/%s\n", ok ? "wrote" : "cannot write", dir.c_str(), name);
    return ok;
}

bool treePictures(const std::string& dir)
{
    com::ComPtr<com::IWidgetControl> control;
    if (com::createInstance(tree::kArbor60ProgId, control) != com::S_OK)
        return std::fputs("the tree control is not registered\n", stderr), false;
    auto tree = control.query<com::IDispatch>();
    QWidget host;
    host.resize(320, 220);
    QWidget* w = control->CreateWidget(&host);
    w->setGeometry(0, 0, 320, 220);
    auto insert = [&](const char* text, unsigned behind, unsigned parent) {
        unsigned h = 0;
        tree::Arbor60Proxy(tree).InsertText(-1L, text, behind, parent, 0x01L, &h);
        return h;
    };
    const unsigned a = insert("Werkstück", 0, 0);
    const unsigned b = insert("BOHR_5 (gebohrt, Tiefe 19)", 0, a);
    insert("KONTUR_g", b, a);
    insert("Sägeschnitte", a, 0);
    bool selected = false;
    tree::Arbor60Proxy(tree).SelectItem(b, false, &selected);
    host.show();
    bool ok = save(&host, dir, "tree.png");

    com::ComPtr<com::IWidgetControl> page;
    if (com::createInstance(tree::kArbor60PropPageProgId, page) == com::S_OK) {
        QWidget pageHost;
        pageHost.resize(420, 120);
        QWidget* p = page->CreateWidget(&pageHost);
        tree::Arbor60Proxy(tree).PutFrameCtrl(short(3));
        tree::Arbor60Proxy(tree).PutFrameTypeIcons(short(1));
        tree::Arbor60PropPageProxy(page.query<com::IDispatch>()).SetObject(tree.get());
        if (p)
            p->move(0, 0);
        pageHost.show();
        ok = save(&pageHost, dir, "tree-properties.png") && ok;
    }
    return ok;
}

bool listPicture(const std::string& dir)
{
    com::ComPtr<com::IDispatch> log;
    com::ComPtr<com::IWidgetControl> list;
    if (com::createInstance(msglog::kMsgLogProgId, log) != com::S_OK
        || com::createInstance(msglog::kListProgId, list) != com::S_OK)
        return std::fputs("the message log is not registered\n", stderr), false;
    QWidget host;
    host.resize(420, 160);
    QWidget* w = list->CreateWidget(&host);
    w->setGeometry(0, 0, 420, 160);
    host.show();
    msglog::MsgLogProxy(log).AttachList(list.get());
    for (int i = 0; i < 12; ++i)
        msglog::MsgLogProxy(log).AddTMS(short(1 + i % 3), "Meldung " + std::to_string(i), short(-1), short(-1), 0L, 0L);
    // Shrunk and grown again: the first entries come back, no empty band.
    w->setGeometry(0, 0, 420, 40);
    QCoreApplication::processEvents();
    w->setGeometry(0, 0, 420, 160);
    const bool ok = save(&host, dir, "msglist.png");
    msglog::MsgLogProxy(log).DetachList();
    return ok;
}

// The machine options dialog on an empty option text, as its template builds it.
bool optionsPicture(const std::string& dir)
{
    std::string text;
    postproc::CMachineOptionsDlg dlg(nullptr, text);
    std::string error;
    if (!dlg.Create(&error))
        return std::fprintf(stderr, "machine options dialog: %s\n", error.c_str()), false;
    dlg.Dialog()->show();
    return save(dlg.Dialog(), dir, "machine-options.png");
}

// The translation tool's file dialogs answer with one prepared library;
// its questions with OK.
struct ToolDialogs : ui::DialogProvider {
    std::string library;
    int messageBox(QWidget*, const std::string&, const std::string&, unsigned) override { return ui::IDOK; }
    std::optional<std::string> openFileName(QWidget*, const ui::FileDialogOptions&) override { return library; }
    std::optional<std::string> saveFileName(QWidget*, const ui::FileDialogOptions&) override { return library; }
};

// The translation tool (dialogs 1000 and 1005 of Glossa60.so beside this
// program) on the drawing module, paired with a copy of its German library in
// a folder of its own, the first dialog's texts shown; then that copy written.
bool translationPictures(const std::string& dir)
{
    namespace fs = std::filesystem;
    const fs::path bin = fs::path(sys::OwnModulePath()).parent_path();
    const std::string module = (bin / "Figura60.so").string();
    void* loaded = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!loaded)
        return std::fprintf(stderr, "cannot load %s\n", module.c_str()), false;
    char folder[] = "/tmp/mox-pictures-XXXXXX";
    if (!mkdtemp(folder))
        return dlclose(loaded), false;
    ToolDialogs dialogs;
    dialogs.library = std::string(folder) + "/Figura60ENG.res";
    std::error_code error;
    fs::copy_file(bin / "Figura60DEU.res", dialogs.library, error);
    ui::setDialogProvider(&dialogs);
    bool ok = false;
    {
        auto resources = std::make_shared<translate::CToolResources>((bin / "Glossa60.so").string());
        translate::CTranslateDlg tool({modules::moduleHandleOfPath(module)}, nullptr, resources);
        translate::CTreeHost& left = tool.LeftTree();
        left.Select(left.Root());
        tool.OnCommand(ID_PAIR);
        translate::CModuleRow* row = tool.Modules().empty() ? nullptr : tool.Modules()[0];
        if (row && row->IsPaired()) {
            for (unsigned type = left.FirstChild(left.Root()); type; type = left.NextSameParent(type))
                left.ShowItem(type, 5);
            // The first dialog with a caption.
            for (auto& type : row->types)
                for (auto& resource : type->resources)
                    if (resource->ItemType() == translate::kDialogRowType && tool.ShownTexts().empty()
                        && resource->DisplayText().find("\"\"") == std::string::npos)
                        tool.SelectRow(resource.get());
            tool.show();
            ok = save(&tool, dir, "translation-tool.png");
            translate::CWriteDlg write(&tool, resources.get());
            write.WriteModule(*row, false);
            if (write.Dialog()) {
                write.Dialog()->show();
                ok = save(write.Dialog(), dir, "translation-write.png") && ok;
            }
        } else {
            std::fputs("the translation tool did not pair the drawing module\n", stderr);
        }
    }
    ui::setDialogProvider(nullptr);
    fs::remove_all(folder, error);
    dlclose(loaded);
    return ok;
}

// One loaded drawing as the renderer's document source.
struct Documents : CRenderDocuments {
    explicit Documents(CViewDrawing& d) : drawing(d) {}
    bool HasLoadedDocument() const override { return true; }
    void ExtendVisible(CBoundingBox& box) override
    {
        for (CListNode* n = drawing.getHead(); n; n = n->getNext()) {
            CEntityView* v = CEntityView::From(n);
            if (!v->LayerFlags(CLayer::kFrozen | CLayer::kOff))
                v->ExtendBox(&box, nullptr);
        }
    }
    void DrawDocuments(CCadRenderer& r) override
    {
        for (CListNode* n = drawing.getHead(); n; n = n->getNext())
            CEntityView::From(n)->DrawNormal(r);
    }
    void ResetSelection() override {}
    CViewDrawing& drawing;
};

// The drawing on the default black background and on white.
bool drawingPictures(const std::string& dir, const std::string& dxf)
{
    CViewDrawing drawing;
    CDxfReader reader;
    reader.SetPath(dxf.c_str());
    if (reader.Read(drawing) != CDxfReader::kOk)
        return std::fprintf(stderr, "cannot read %s\n", dxf.c_str()), false;
    Documents documents(drawing);
    bool ok = true;
    for (const auto& [background, name] :
         {std::pair{ui::rgb(0, 0, 0), "drawing.png"}, std::pair{ui::rgb(255, 255, 255), "drawing-white.png"}}) {
        CCadRenderer renderer;
        renderer.SetDocumentSource(&documents);
        renderer.SetBackground(background);
        ui::Bitmap bitmap(640, 400, false, background);
        ui::DeviceContext dc(&bitmap);
        const ui::Rect client{0, 0, 640, 400};
        renderer.Draw(&dc, client, client);
        const bool saved = bitmap.image().save(QString::fromStdString(dir + "/" + name), "PNG");
        std::fprintf(saved ? stdout : stderr, "%s %s/%s\n", saved ? "wrote" : "cannot write", dir.c_str(), name);
        ok = ok && saved;
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: mox-control-pictures <dir>\n", stderr);
        return 1;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication qt(argc, argv);
    ui::ensureClassicLook();
    const std::string dir = argv[1];
    const bool tree = treePictures(dir);
    const bool list = listPicture(dir);
    const bool options = optionsPicture(dir);
    const bool translation = translationPictures(dir);
    const bool drawing = argc < 3 || drawingPictures(dir, argv[2]);
    return tree && list && options && translation && drawing ? 0 : 2;
}
