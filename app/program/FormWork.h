#pragma once
// The work view: the message list and the profile editor on two pages that
// lie on top of each other, with a wide convert button and a narrow page
// button below them.

#include "app/program/HostedControl.h"
#include "controls/msglog/DLedra60List.h"
#include "platform/automation/EventSink.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/DeviceContext.h"

#include <QPushButton>
#include <QWidget>

#include <functional>
#include <string>

namespace mox::app {

class CFrameDocument;

// Where the work view's parts go for a view of W x H (pure, so tests reach it
// without a window). convertHeight: the convert button's height (0 when it
// does not exist); the page button is 40 wide when it exists.
struct WorkLayout {
    ui::Rect convert, page, pages;
};
WorkLayout LayoutWorkControls(int width, int height, int convertHeight, bool hasPageButton);

// Button pictures: columns image, mask, pressed image, pressed mask; cells
// stacked vertically. Draws cell `cell` of `cells` into dc at the placement.
enum CellPlacement : unsigned {
    PlaceLeft = 1,
    PlaceRight = 2,
    PlaceCentreX = 4,
    PlaceTop = 8,
    PlaceBottom = 16,
    PlaceCentreY = 32
};
void DrawBitmapCell(const ui::Bitmap& bitmap, ui::DeviceContext& dc, const ui::Rect& item, bool pressed,
                    ui::Point offset, unsigned placement, int cell, int cells);

class COwnerDrawButton : public QPushButton {
public:
    COwnerDrawButton(int id, QWidget* parent);
    std::function<void(ui::DeviceContext&, const ui::Rect&, bool pressed)> draw;

protected:
    void paintEvent(QPaintEvent*) override;
};

class CFormWork : public QWidget {
    Q_OBJECT
public:
    CFormWork(QWidget* parent, std::function<CFrameDocument*()> document);
    ~CFormWork() override;

    // Creates the controls; false when the message list or the profile editor
    // cannot be created (their pane then shows why).
    bool Create();

    void ShowLogPage();
    void ShowEditorPage();
    int Page() const { return page_; }
    // A field open in the profile editor committed, the log page shown, then
    // the document's conversion (4 without a document; 3 without a run when
    // the editor refused the field's value).
    int Convert();

    // Profile commands of the frame.
    void EditProfile() { ShowEditorPage(); }
    void OpenProfile();
    void NewProfile();

    CHostedControl& MessageList() { return messageList_; }
    CHostedControl& ProfileEditor() { return profileEditor_; }
    QPushButton* ConvertButton() const { return convertButton_; }
    QPushButton* PageButton() const { return pageButton_; }
    const ui::Bitmap& ConvertPicture() const { return convertPicture_; }

    // Event of the message list: a double click on a message with a source
    // opens that source in the profile editor.
    com::HRESULT OwnerLButtonDblClick(long index, short line, short character, long source, long sourceNumber);
    // Event of the message list: a click on a message that names a drawing
    // entity ("(Entity <handle>)") selects that entity in the drawing view
    // and the information pane.
    com::HRESULT OwnerLButtonClick(long index, short line, short character, long source, long sourceNumber,
                                   const std::string& text);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void LayoutControls(int width, int height);
    void LoadConvertPicture();

    std::function<CFrameDocument*()> document_;
    CHostedControl profileEditor_;
    CHostedControl messageList_;
    COwnerDrawButton* convertButton_ = nullptr;
    COwnerDrawButton* pageButton_ = nullptr;
    ui::Bitmap convertPicture_;
    int page_ = 0;
    com::EventConnection<CFormWork, msglog::DLedra60ListEvents> listEvents_;
};

} // namespace mox::app
