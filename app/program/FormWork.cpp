/*
 * Runs the work page: a message list and a profile editor share one area above a convert button
 * and a page button that draw themselves. Create builds the controls, LayoutControls places them
 * at each resize, and page_ records which of the two is in view. Convert commits the open editor
 * field, turns to the list and hands the run to the document, which is asked for anew through
 * document_. Clicks in the list come back as events: a single click selects the entity named in
 * the text, a double click opens the entry's source in the editor.
 */
#include "app/program/FormWork.h"

#include "app/program/FrameDocument.h"
#include "app/program/Mox5Ids.h"
#include "app/program/Mox5Resources.h"
#include "app/program/ServerIds.h"
#include "platform/automation/Creation.h"
#include "platform/resources/EmbeddedResources.h"
#include "platform/ui/DeviceContext.h"
#include "postproc/EdProfileProxy.h"
#include "postproc/IEdProfile.h"

#include <QPainter>
#include <QStyleOptionButton>

namespace mox::app {
namespace {

constexpr int kPageButtonWidth = 40;
constexpr int kButtonHeight = 28;
constexpr int kConvertPictureRows = 42; // two cells of 21 rows
constexpr std::uint16_t kConvertBitmapId = 209;

ui::Bitmap bitmapOf(const res::ResourceFile& resources, std::uint16_t id)
{
    // Type 2 is the standard bitmap resource type. A missing entry gives a null bitmap, which
    // DrawBitmapCell skips.
    const res::ResourceEntry* entry = resources.find(res::ResId(std::uint16_t(2)), res::ResId(id));
    return entry ? ui::Bitmap::fromDib(entry->data.data(), entry->data.size()) : ui::Bitmap();
}

} // namespace

// At 300 by 200 with a convert button 28 high and a page button, top is 172: convert spans 0 to
// 260, the page button 260 to 300, and the pages get the 172 rows above. A convert height of 0
// gives the pages the full height and the page button none.
WorkLayout LayoutWorkControls(int width, int height, int convertHeight, bool hasPageButton)
{
    WorkLayout layout;
    const int p = hasPageButton ? kPageButtonWidth : 0;
    int top = height;
    if (convertHeight > 0) {
        top = height - convertHeight;
        layout.convert = {0, top, width - p, height};
    }
    // A view narrower than the page button still places it at W - 40.
    if (p)
        layout.page = {width - p, top, width, height};
    layout.pages = {0, 0, width, top};
    return layout;
}

void DrawBitmapCell(const ui::Bitmap& bitmap, ui::DeviceContext& dc, const ui::Rect& item, bool pressed,
                    ui::Point offset, unsigned placement, int cell, int cells)
{
    if (bitmap.isNull() || cells <= 0)
        return;
    // The bitmap holds four columns: picture and mask for the normal state, then the same pair for
    // the pressed state. At 80 by 42 pixels with two cells, a cell is 20 by 21; pressed, cell 1
    // takes its picture from (40, 21) and its mask from (60, 21).
    const int c = bitmap.width() / 4;
    const int k = bitmap.height() / cells;
    const int sourceX = pressed ? bitmap.width() / 2 : 0;
    const int sourceY = k * cell;
    int x = offset.x, y = offset.y;
    // The flags add to the same x and y, so at most one per axis may be set.
    if (placement & PlaceLeft)
        x += item.left + 1;
    if (placement & PlaceRight)
        x += item.right - (c + 1);
    if (placement & PlaceCentreX)
        x += item.left + (item.right - item.left - c) / 2;
    if (placement & PlaceTop)
        y += item.top + 1;
    if (placement & PlaceBottom)
        y += item.bottom - (k + 1);
    if (placement & PlaceCentreY)
        y += item.top + (item.bottom - item.top - k) / 2;
    ui::Bitmap copy = bitmap;
    ui::DeviceContext source(&copy);
    // The order matters: MERGEPAINT turns the target white where the mask is black, then SRCAND
    // puts the picture into that white shape. Outside it the picture must be white to leave the
    // face as it was.
    dc.bitBlt(x, y, c, k, source, sourceX + c, sourceY, ui::MERGEPAINT);
    dc.bitBlt(x, y, c, k, source, sourceX, sourceY, ui::SRCAND);
}

COwnerDrawButton::COwnerDrawButton(int id, QWidget* parent) : QPushButton(parent)
{
    setObjectName(QStringLiteral("button%1").arg(id));
    setFocusPolicy(Qt::StrongFocus);
}

void COwnerDrawButton::paintEvent(QPaintEvent*)
{
    // The face comes from the style; the picture is drawn through a device
    // context over it, as the owner drawing of the button asks.
    ui::Bitmap face(width(), height());
    {
        // The block closes this painter before the device context below works on the same image.
        QPainter p(&face.image());
        QStyleOptionButton option;
        initStyleOption(&option);
        option.text.clear();
        style()->drawControl(QStyle::CE_PushButton, &option, &p, this);
    }
    if (draw) {
        ui::DeviceContext dc(&face);
        draw(dc, ui::Rect{0, 0, width(), height()}, isDown());
    }
    QPainter painter(this);
    painter.drawImage(0, 0, face.image());
}

CFormWork::CFormWork(QWidget* parent, std::function<CFrameDocument*()> document)
    : QWidget(parent), document_(std::move(document))
{
    setObjectName(QStringLiteral("FormWork"));
}

CFormWork::~CFormWork()
{
    // Disconnected first, so that no list event reaches the page while it is being taken down.
    listEvents_.disconnect();
    if (profileEditor_.IsCreated())
        postproc::EdProfileProxy(profileEditor_.Dispatch()).Reset();
}

bool CFormWork::Create()
{
    bool ok = messageList_.Create(kMsgListControl, this, IDC_MSGLIST, "Ledra60List", "Ledra60.ocx");
    if (ok)
        listEvents_.connect(messageList_.Unknown(), *this);
    // Create stands before ok in the expression, so the editor is created even when the list
    // failed; the result still reports either failure.
    ok = profileEditor_.Create(kEdProfileControl, this, IDC_EDPROFILE, "EdProfile", "MoxIF60.DLL") && ok;
    LoadConvertPicture();

    convertButton_ = new COwnerDrawButton(IDC_CONVERT, this);
    // LayoutControls reads this height back to find the top of the button row.
    convertButton_->resize(width(), kButtonHeight);
    convertButton_->draw = [this](ui::DeviceContext& dc, const ui::Rect& r, bool pressed) {
        // An arrow pointing right between the two cells of the convert picture.
        const int x = r.left + (r.right - r.left) / 2 - 5;
        const int y = r.top + (r.bottom - r.top) / 2 - 5;
        dc.selectBrush(ui::Brush::solid(ui::rgb(0, 0, 0)));
        dc.setPolyFillMode(ui::ALTERNATE);
        dc.polygon({{x, y}, {x + 10, y + 5}, {x, y + 10}, {x, y + 5}});
        DrawBitmapCell(convertPicture_, dc, r, pressed, {-25, 0}, PlaceCentreX | PlaceCentreY, 0, 2);
        DrawBitmapCell(convertPicture_, dc, r, pressed, {25, 0}, PlaceCentreX | PlaceCentreY, 1, 2);
    };
    connect(convertButton_, &QPushButton::clicked, this, [this] { Convert(); });

    pageButton_ = new COwnerDrawButton(IDC_PAGE, this);
    pageButton_->resize(kPageButtonWidth, kButtonHeight);
    pageButton_->draw = [](ui::DeviceContext& dc, const ui::Rect& r, bool pressed) {
        const auto data = ModuleResources::Instance().LoadData(res::ResId(std::uint16_t(2)),
                                                               res::ResId(std::uint16_t(IDB_PAGE_BUTTON)));
        if (!data)
            return;
        const ui::Bitmap bitmap = ui::Bitmap::fromDib(data->data(), data->size());
        DrawBitmapCell(bitmap, dc, r, pressed, {0, 0}, PlaceCentreX | PlaceCentreY, 0, 1);
    };
    connect(pageButton_, &QPushButton::clicked, this, [this] { page_ == 0 ? ShowEditorPage() : ShowLogPage(); });

    LayoutControls(width(), height());
    ShowLogPage();
    return ok;
}

void CFormWork::LoadConvertPicture()
{
    // The top 42 rows of the post-processor module's bitmap 209, read from
    // that module's own file; without the module the button shows its arrow only.
    convertPicture_ = ui::Bitmap();
    com::Guid clsid;
    std::string path;
    if (com::failed(com::clsidFromProgId(kMoxIfContextProgId, clsid))
        || com::failed(com::serverPathOfClass(clsid, path)))
        return;
    res::ResourceFile resources;
    if (!res::loadResourcesOfFile(path, resources))
        return;
    const ui::Bitmap bitmap = bitmapOf(resources, kConvertBitmapId);
    if (bitmap.isNull())
        return;
    // A lower bitmap is taken whole, as a copy beyond its edge would add empty rows to the cells.
    const int rows = std::min(kConvertPictureRows, bitmap.height());
    convertPicture_ = ui::Bitmap::fromImage(bitmap.image().copy(0, 0, bitmap.width(), rows));
}

void CFormWork::LayoutControls(int width, int height)
{
    const WorkLayout layout =
        LayoutWorkControls(width, height, convertButton_ ? convertButton_->height() : 0, pageButton_ != nullptr);
    // A resize can arrive before Create has made the controls, so missing ones are skipped. Both
    // pages get the same rectangle, since only one is shown at a time.
    auto place = [](QWidget* w, const ui::Rect& r) {
        if (w)
            w->setGeometry(r.left, r.top, r.width(), r.height());
    };
    place(convertButton_, layout.convert);
    place(pageButton_, layout.page);
    place(profileEditor_.Widget(), layout.pages);
    place(messageList_.Widget(), layout.pages);
}

void CFormWork::resizeEvent(QResizeEvent*) { LayoutControls(width(), height()); }

void CFormWork::ShowLogPage()
{
    if (QWidget* w = profileEditor_.Widget())
        w->hide();
    if (QWidget* w = messageList_.Widget()) {
        w->show();
        w->setFocus();
    }
    page_ = 0;
    update();
}

void CFormWork::ShowEditorPage()
{
    if (QWidget* w = messageList_.Widget())
        w->hide();
    if (QWidget* w = profileEditor_.Widget()) {
        w->show();
        w->setFocus();
    }
    page_ = 1;
    update();
}

int CFormWork::Convert()
{
    // A field still open in the profile editor is committed first, as saving
    // commits it, so that the run takes what was typed. A value the editor
    // refuses stops the run: its reason stands in the list and the field
    // stays open to be corrected.
    const bool committed = !profileEditor_.Dispatch()
                           || postproc::EdProfileProxy(profileEditor_.Dispatch()).FinishFieldEdit() == com::S_OK;
    // The list comes up before the check, so that the reason for a refusal is in view. A refused
    // field returns 3 and a missing document 4; otherwise the document's own result is returned.
    ShowLogPage();
    if (!committed)
        return 3;
    CFrameDocument* doc = document_ ? document_() : nullptr;
    return doc ? doc->Convert() : 4;
}

void CFormWork::OpenProfile()
{
    std::int32_t ok = 0;
    postproc::EdProfileProxy(profileEditor_.Dispatch()).LoadProfileDialog(std::nullopt, &ok);
    if (ok)
        ShowEditorPage();
}

void CFormWork::NewProfile()
{
    postproc::EdProfileProxy(profileEditor_.Dispatch()).NewProfile();
    ShowEditorPage();
}

// With the format "(Entity %ld)", the text "Bad arc (Entity 123)" has its digits from index 16 up
// to 19 and gives 123. A result of 0 stands for no reference, also when anything but digits is
// found there.
static long EntityNamedIn(const std::string& text)
{
    // The reference is the program's own text for it, e.g. "(Entity %ld)": what
    // stands before and after the number is looked for at the text's end.
    const std::string format = LoadText(IDS_ENTITY_NAMED);
    const std::size_t at = format.find("%ld");
    if (at == std::string::npos)
        return 0;
    const std::string before = format.substr(0, at);
    const std::string after = format.substr(at + 3);
    // At least one character must remain for the number. The length is tested first because the
    // subtraction would wrap around on a shorter text.
    if (text.size() < before.size() + after.size() + 1 || text.compare(text.size() - after.size(), after.size(), after))
        return 0;
    const std::size_t start = text.rfind(before);
    if (start == std::string::npos)
        return 0;
    const std::size_t first = start + before.size();
    const std::size_t last = text.size() - after.size();
    // Ten digits are the length of 2147483647, the largest handle accepted; 2147483648 passes here
    // but gives 0 at the return.
    if (first >= last || last - first > 10)
        return 0;
    long handle = 0;
    for (std::size_t i = first; i < last; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return 0;
        handle = handle * 10 + (text[i] - '0');
    }
    return handle <= 0x7FFFFFFFL ? handle : 0;
}

com::HRESULT CFormWork::OwnerLButtonClick(long, short, short, long, long, const std::string& text)
{
    if (const long handle = EntityNamedIn(text))
        if (CFrameDocument* doc = document_ ? document_() : nullptr)
            doc->SelectEntity(handle);
    return com::S_OK;
}

com::HRESULT CFormWork::OwnerLButtonDblClick(long, short, short character, long source, long sourceNumber)
{
    // An entry with source 0 opens nothing, and the list stays in view.
    if (source == 0)
        return com::S_OK;
    ShowEditorPage();
    postproc::EdProfileProxy(profileEditor_.Dispatch()).Edit(source, static_cast<short>(sourceNumber), character);
    return com::S_OK;
}

} // namespace mox::app
