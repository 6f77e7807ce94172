// The drawing information control in process with the real tree control
// (created by its class identifier from the registered module), linked to a
// drawing document and a view control, under the offscreen platform.

#include "cad/Block.h"
#include "cad/Layer.h"
#include "caddoc/Figura60Ids.h"
#include "caddoc/controls/CadInfo60Ctrl.h"
#include "caddoc/controls/CadInfoPainter.h"
#include "caddoc/controls/CadView60Ctrl.h"
#include "caddoc/controls/DialogSupport.h"
#include "caddoc/controls/DrawingDialogs.h"
#include "caddoc/controls/GroupCodesDlg.h"
#include "caddoc/controls/ManageDrawingsDlg.h"
#include "caddoc/core/EntityView.h"
#include "caddoc/core/EntityViewAccess.h"
#include "caddoc/document/CadDoc60.h"
#include "caddoc/document/CadDocument.h"
#include "caddoc/tests/TestControls.h"
#include "controls/msglog/MsgLog.h"
#include "platform/automation/Creation.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/testing/ScopedRegistry.h"
#include "platform/testing/ScopedTempDir.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/DeviceContext.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/testing/SelectionContrast.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <thread>

using namespace mox;
using namespace mox::caddoc;

namespace {

const std::string kData = MOX_TEST_DATA_DIR;

class CadInfo60 : public ::testing::Test {
protected:
    mox::testing::ScopedRegistry registry;
    com::ComPtr<CCadDoc60> doc;
    com::ComPtr<CCadInfo60Ctrl> info;
    com::ComPtr<caddoc::testing::FakeView> fakeView = caddoc::testing::FakeView::create();
    std::unique_ptr<QWidget> parent;
    long number = 0;

    void SetUp() override
    {
        installEntityViews();
        ASSERT_EQ(com::registerModule(std::string(MOX_BIN_DIR) + "/Arbor60.so"), com::S_OK);
        doc = CCadDoc60::create();
        info = CCadInfo60Ctrl::create();
        parent = std::make_unique<QWidget>();
        QWidget* w = info->CreateWidget(parent.get());
        ASSERT_NE(w, nullptr);
        ASSERT_NE(info->Rows().Tree(), nullptr);
        w->setGeometry(0, 0, 300, 400);
        parent->show();
        doc->SetCadInfo60(static_cast<com::Dispatch<CCadInfo60Ctrl, ICadInfo60>*>(info.get()));
        doc->SetCadView60(fakeView->identity());
        number = -1;
        doc->DocumentLoad(&number, kData + "/controls.dxf");
        ASSERT_GT(number, 0);
        fakeView->performs.clear();
    }
    void TearDown() override
    {
        doc->Reset();
        info.reset();
        parent.reset();
        doc.reset();
        com::freeUnusedLibraries();
    }

    CCadInfoTree& rows() { return info->Rows(); }
    unsigned drawingRow() { return rows().ChildOfType(0, CCadInfoTree::kDrawingRow); }
    std::vector<unsigned> children(unsigned parent)
    {
        std::vector<unsigned> out;
        for (unsigned h = rows().First(parent); h; h = rows().Next(h))
            out.push_back(h);
        return out;
    }
    std::vector<long> kinds(unsigned group)
    {
        std::vector<long> out;
        for (unsigned h : children(group))
            out.push_back(rows().Type(h));
        return out;
    }
    unsigned selectedGroup() { return rows().ChildOfType(drawingRow(), CCadInfoTree::kSelectedRow); }
    void select(const std::string& criterion)
    {
        long ok = 0;
        doc->Select(criterion, &ok);
        ASSERT_EQ(ok, 1) << criterion;
    }
    CLayer* layer(const std::string& name)
    {
        for (unsigned h : children(rows().ChildOfType(drawingRow(), CCadInfoTree::kLayersRow)))
            if (CLayer* l = rows().LayerOf(rows().Data(h)); l && l->Name() && name == l->Name())
                return l;
        return nullptr;
    }
    long layerData(const std::string& name)
    {
        for (unsigned h : children(rows().ChildOfType(drawingRow(), CCadInfoTree::kLayersRow)))
            if (CLayer* l = rows().LayerOf(rows().Data(h)); l && l->Name() && name == l->Name())
                return rows().Data(h);
        return 0;
    }
    unsigned selectedItem()
    {
        unsigned h = 0;
        com::invokeResult(rows().Tree(), tree::DArbor60::GetSelected, h);
        return h;
    }
};

TEST_F(CadInfo60, RowsOfTheDrawingItsLayersBlocksAndSelectedEntities)
{
    const unsigned row = drawingRow();
    ASSERT_NE(row, 0u);
    EXPECT_EQ(rows().Data(row), number);
    EXPECT_EQ(kinds(row),
              (std::vector<long>{CCadInfoTree::kLayersRow, CCadInfoTree::kBlocksRow, CCadInfoTree::kSelectedRow}));
    std::set<std::string> layers;
    for (unsigned h : children(rows().ChildOfType(row, CCadInfoTree::kLayersRow))) {
        EXPECT_EQ(rows().Type(h), CCadInfoTree::kLayerRow);
        layers.insert(rows().LayerOf(rows().Data(h))->Name());
    }
    for (const char* name : {"KONTUR", "BOGEN", "BOHR", "LOCHRAND"})
        EXPECT_TRUE(layers.count(name)) << name;
    std::set<std::string> blocks;
    for (unsigned h : children(rows().ChildOfType(row, CCadInfoTree::kBlocksRow)))
        if (CBlock* b = rows().BlockOf(rows().Data(h)); b && b->Name())
            blocks.insert(b->Name());
    EXPECT_TRUE(blocks.count("LOCH"));
    EXPECT_TRUE(children(selectedGroup()).empty());

    // A second drawing gets its row behind the first; closing the first removes its rows.
    long second = -1;
    doc->DocumentLoad(&second, kData + "/controls.dxf");
    ASSERT_GT(second, 0);
    std::vector<long> numbers;
    for (unsigned h : children(0))
        numbers.push_back(rows().Data(h));
    EXPECT_EQ(numbers, (std::vector<long>{number, second}));
    const long staleLayer = layerData("KONTUR");
    doc->DocumentClose(number);
    ASSERT_EQ(children(0).size(), 1u);
    EXPECT_EQ(rows().Data(children(0)[0]), second);
    EXPECT_EQ(rows().LayerOf(staleLayer), nullptr);
    EXPECT_FALSE(info->LayerClicked(staleLayer, 20));
}

TEST_F(CadInfo60, SelectionRowsAreKeptRemovedAndInsertedInIterationOrder)
{
    select("Line, Layer.KONTUR");
    const auto lines = children(selectedGroup());
    ASSERT_EQ(kinds(selectedGroup()), (std::vector<long>{3, 3, 3, 3}));
    EXPECT_EQ(selectedItem(), lines.back()); // the last inserted row is selected
    select("Circle"); // accumulates: the circles join in iteration order
    const auto both = children(selectedGroup());
    ASSERT_EQ(kinds(selectedGroup()), (std::vector<long>{3, 3, 3, 3, 0, 0}));
    EXPECT_TRUE(std::equal(lines.begin(), lines.end(), both.begin())); // the line rows kept their items
    // The second circle is the block's circle, met through the insert.
    CEntityAttributes* blockCircle = CCadDocument::EntityFromHandle(std::uint32_t(rows().Data(both[5])));
    ASSERT_NE(blockCircle, nullptr);
    EXPECT_NE(blockCircle->Block(), nullptr);
    doc->SelectReset();
    EXPECT_TRUE(children(selectedGroup()).empty());
}

TEST_F(CadInfo60, SelectionRowsStayWhileShowSelectionIsOff)
{
    select("Circle");
    const auto circles = children(selectedGroup());
    ASSERT_EQ(circles.size(), 2u);
    info->ShowSelection(false);
    doc->SelectReset();
    select("Line, Layer.KONTUR");
    EXPECT_EQ(children(selectedGroup()), circles);
    info->ShowSelection(true); // unchanged until the next selection arrives
    EXPECT_EQ(children(selectedGroup()), circles);
    select("Arc");
    EXPECT_EQ(kinds(selectedGroup()), (std::vector<long>{3, 3, 3, 3, 1}));
}

// Selection rows wait while nobody looks at the tree; whenever somebody
// looks, the tree is as it would be had every selection been merged at once:
// each sequence runs twice from a fresh attachment, once looked at after
// every step and once only at its end, and both ends must be alike in rows,
// the tree's selected row and the picture.
TEST_F(CadInfo60, WaitingSelectionRowsLeaveTheTreeAsImmediateMergesDo)
{
    struct Look {
        std::vector<std::pair<int, long>> rows; // depth and type of every row, tree order
        std::vector<long> entities;             // data of the selected-entity rows
        long selectedType = -1;
        long selectedEntity = 0;
        QImage picture;
    };
    auto look = [&] {
        Look l;
        CCadInfoTree& r = rows();
        std::function<void(unsigned, int)> walk = [&](unsigned parent, int depth) {
            for (unsigned h = r.First(parent); h; h = r.Next(h)) {
                l.rows.emplace_back(depth, r.Type(h));
                walk(h, depth + 1);
            }
        };
        walk(0, 0);
        for (unsigned h : children(selectedGroup()))
            l.entities.push_back(r.Data(h));
        if (const unsigned s = selectedItem()) {
            l.selectedType = r.Type(s);
            l.selectedEntity = r.Type(s) >= 0 && r.Type(s) <= 9 ? r.Data(s) : 0;
        }
        QApplication::processEvents();
        l.picture = info->Dialog()->grab().toImage();
        return l;
    };
    // A step: a criterion, or none for a reset.
    using Steps = std::vector<std::optional<std::string>>;
    struct Case {
        const char* name;
        Steps steps;
    };
    const Case cases[] = {
        {"rules of a conversion", {std::nullopt, "Line, Layer.KONTUR", std::nullopt, "Circle", std::nullopt, "Arc",
                                   std::nullopt}},
        {"rules, the last one still selected", {std::nullopt, "Circle", std::nullopt, "Line, Layer.KONTUR"}},
        {"selections that add up", {"Circle", "Line, Layer.KONTUR", "Arc"}},
        {"added up, then reset", {"Arc", "Circle", std::nullopt, std::nullopt, "Circle", std::nullopt}},
        {"a selection that finds nothing", {std::nullopt, "Line, Layer.BOHR", std::nullopt}},
    };
    // Rows wait only while the user does not work in the tree: the focus is elsewhere.
    auto* elsewhere = new QLineEdit(parent.get());
    elsewhere->setGeometry(0, 400, 100, 20);
    elsewhere->show();
    elsewhere->setFocus();
    QApplication::processEvents();
    com::IDispatch* tree = rows().Tree();
    auto groupRows = [&] { // the tree's rows of the group, without bringing waiting rows in
        unsigned group = 0, h = 0;
        com::invokeResult(tree, tree::DArbor60::GetRoot, h);
        for (com::invokeResult(tree, tree::DArbor60::GetFirstChild, group, h); group;) {
            long type = -1;
            com::invokeResult(tree, tree::DArbor60::GetType, type, group);
            if (type == CCadInfoTree::kSelectedRow)
                break;
            unsigned next = 0;
            com::invokeResult(tree, tree::DArbor60::GetNextSameParent, next, group);
            group = next;
        }
        unsigned first = 0;
        com::invokeResult(tree, tree::DArbor60::GetFirstChild, first, group);
        return first != 0;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Look at[2];
        for (int lookEveryStep = 1; lookEveryStep >= 0; --lookEveryStep) {
            doc->SetCadInfo60(static_cast<com::Dispatch<CCadInfo60Ctrl, ICadInfo60>*>(info.get())); // fresh rows
            doc->SelectReset();
            look();
            bool waited = false, found = false;
            for (const auto& step : c.steps) {
                long ok = 0;
                if (step)
                    doc->Select(*step, &ok);
                else
                    doc->SelectReset();
                if (step && !lookEveryStep) {
                    long selected = 0;
                    doc->GetSelectedEntities(&selected);
                    found |= selected > 0;
                    waited |= selected > 0 && !groupRows();
                }
                if (lookEveryStep)
                    look();
            }
            at[lookEveryStep] = look();
            if (!lookEveryStep)
                EXPECT_EQ(waited, found) << "the rows of a selection were inserted at once";
        }
        EXPECT_EQ(at[0].rows, at[1].rows);
        EXPECT_EQ(at[0].entities, at[1].entities);
        EXPECT_EQ(at[0].selectedType, at[1].selectedType);
        EXPECT_EQ(at[0].selectedEntity, at[1].selectedEntity);
        EXPECT_TRUE(at[0].picture == at[1].picture) << "the trees look different";
    }
}

TEST_F(CadInfo60, LayerRowClickAreasSwitchTheLayerAndRefitTheView)
{
    const struct {
        int x;
        std::uint32_t flag;
    } cases[] = {{5, CLayer::kOff}, {20, CLayer::kLocked}, {35, CLayer::kFrozen}, {50, 0}};
    for (const auto& c : cases) {
        CLayer* kontur = layer("KONTUR");
        ASSERT_NE(kontur, nullptr);
        const std::uint32_t before = kontur->StatusFlags();
        fakeView->performs.clear();
        EXPECT_EQ(info->LayerClicked(layerData("KONTUR"), c.x), c.flag != 0) << c.x;
        EXPECT_EQ(kontur->StatusFlags(), before ^ c.flag) << c.x;
        if (c.flag) {
            EXPECT_EQ(fakeView->performs, (std::vector<std::pair<short, short>>{{0, kViewFit}, {1, 0}})) << c.x;
            long status = -1; // the document sees the switch
            doc->GetLayerStatus("KONTUR", number, long(c.flag), &status);
            EXPECT_EQ(status != 0, true) << c.x;
        } else {
            EXPECT_TRUE(fakeView->performs.empty());
        }
    }
    EXPECT_FALSE(info->LayerClicked(424242, 20)); // a made-up row number
}

TEST_F(CadInfo60, AngleEditRotatesTheDrawing)
{
    EXPECT_TRUE(info->AngleEdited(number, com::Variant("90")));
    com::Variant placement(std::vector<double>(4, 0.0));
    doc->Align(number, -1, &placement);
    ASSERT_NE(placement.doubles(), nullptr);
    EXPECT_DOUBLE_EQ((*placement.doubles())[3], 90.0);
    EXPECT_EQ(infopaint::AngleText((*placement.doubles())[3]), "90");
    EXPECT_EQ(infopaint::AngleText(12.5), "12.5");
    EXPECT_EQ(info->Metrics().degrees, "° Grad");
    EXPECT_EQ(fakeView->performs, (std::vector<std::pair<short, short>>{{0, kViewFit}, {1, kViewNormal}}));
    EXPECT_TRUE(info->AngleEdited(number, com::Variant("30,5"))); // typed with a decimal comma
    doc->Align(number, -1, &placement);
    EXPECT_DOUBLE_EQ((*placement.doubles())[3], 30.5);
    EXPECT_TRUE(info->AngleEdited(number, com::Variant("90")));
    EXPECT_FALSE(info->AngleEdited(number, com::Variant("neunzig"))); // no number: the angle stays
    EXPECT_FALSE(info->AngleEdited(number + 99, com::Variant(45.0))); // no such drawing
    doc->Align(number, -1, &placement);
    EXPECT_DOUBLE_EQ((*placement.doubles())[3], 90.0);
}

TEST_F(CadInfo60, OptionListSwitchesInfoLinesAndGrips)
{
    // A real view control, so that grips reach the entities.
    auto view = CCadView60Ctrl::create();
    doc->SetCadView60(static_cast<com::Dispatch<CCadView60Ctrl, DCadView60>*>(view.get()));
    COptionCheckList& options = info->Options();
    ASSERT_EQ(options.Count(), 5);
    EXPECT_EQ(options.At(3)->text, "Markante Punkte");
    EXPECT_TRUE(options.At(3)->checked);
    const struct {
        int index;
        unsigned flag;
    } flags[] = {{0, CEntityView::kInfoExtendedData},
                 {1, CEntityView::kInfoAttributes},
                 {2, CEntityView::kInfoOcs},
                 {4, CEntityView::kInfoPoints}};
    for (const auto& f : flags) {
        ASSERT_TRUE(options.Toggle(f.index));
        EXPECT_EQ(info->InfoFlags(), f.flag) << f.index;
        options.Toggle(f.index);
        EXPECT_EQ(info->InfoFlags(), 0u);
    }
    select("Line, Layer.KONTUR");
    const unsigned last = selectedItem();
    CEntityView* lastLine = dynamic_cast<CEntityView*>(CCadDocument::EntityFromHandle(rows().Data(last)));
    ASSERT_NE(lastLine, nullptr);
    long ignored = 0;
    view->ActivateGrip(0, 0, 1, &ignored); // every entity shows grips
    options.Toggle(3); // off: every entity's grips go
    EXPECT_FALSE(info->Grips());
    EXPECT_FALSE(lastLine->GripsShown());
    options.Toggle(3); // on: the selected row's entity shows them
    EXPECT_TRUE(lastLine->GripsShown());
    CEntityView* firstLine =
        dynamic_cast<CEntityView*>(CCadDocument::EntityFromHandle(rows().Data(children(selectedGroup()).front())));
    EXPECT_FALSE(firstLine->GripsShown());
    // The space bar on the list toggles its current item (acted on when released).
    info->ShowOptions(true);
    ui::OwnerDrawListBox* list = options.List();
    ASSERT_NE(list, nullptr);
    list->setCurrentIndex(0);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(info->InfoFlags(), unsigned(CEntityView::kInfoExtendedData));
    doc->SetCadView60(nullptr);
}

TEST_F(CadInfo60, LanguageChangeReachesTheControlOnItsOwnThread)
{
    select("Circle");
    (void)info->Dialog()->grab(); // the rows are measured and painted
    ASSERT_TRUE(info->Metrics().loaded);
    std::thread other([this] { info->Notify(0, 0); });
    other.join();
    EXPECT_EQ(info->LanguageChanges(), 0); // not yet: the change waits for the window's thread
    QApplication::processEvents();
    EXPECT_EQ(info->LanguageChanges(), 1);
    EXPECT_TRUE(info->Metrics().loaded); // measured again with the new texts
    info->Notify(1, 0); // another first value does nothing
    EXPECT_EQ(info->LanguageChanges(), 1);
}

TEST_F(CadInfo60, PaintsItsRowsWithTheirCells)
{
    select("Line, Layer.KONTUR");
    QApplication::processEvents();
    const QImage image = info->Dialog()->grab().toImage();
    // The layer rows' switches and colour cells and the entity rows' red colour cells are drawn.
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            red += image.pixel(x, y) == 0xFFFF0000 ? 1 : 0;
    EXPECT_GT(red, 20);
}

// The rows [top, bottom) of the tree (above the buttons) whose right edge
// shows the colour: a selected row's band.
std::pair<int, int> bandOf(const QImage& image, QRgb colour)
{
    int top = -1, bottom = -1;
    for (int y = 0; y < image.height() - 28; ++y)
        if (image.pixel(image.width() - 3, y) == colour) {
            if (top < 0)
                top = y;
            bottom = y + 1;
        }
    return {top, bottom};
}

// The rightmost column of the tree (above its buttons and its horizontal
// scroll bar) that holds ink: a dark pixel of a name, a number or a line;
// the selected row with its highlight and focus frame does not count.
int rightmostInk(const QImage& image, int right)
{
    const auto [top, bottom] = bandOf(image, 0xFF000080);
    int last = -1;
    for (int y = 0; y < image.height() - 28 - 16; ++y)
        for (int x = 0; x < right; ++x)
            if (qGray(image.pixel(x, y)) < 100 && (y < top - 1 || y > bottom))
                last = std::max(last, x);
    return last;
}

// After a start with a narrow stored width the pane is narrower than the
// rows' names: the tree offers a horizontal scroll bar, and scrolled to its
// end it shows every row to its last pixel, as a wide pane does.
TEST_F(CadInfo60, ANarrowPaneScrollsToTheWholeNames)
{
    QWidget* control = info->Dialog();
    control->resize(1000, 400);
    QApplication::processEvents();
    QApplication::processEvents();
    const int wide = rightmostInk(control->grab().toImage(), control->width() - 16);
    ASSERT_GT(wide, 150);

    control->resize(130, 400);
    QApplication::processEvents();
    QApplication::processEvents();
    QScrollBar* bar = nullptr;
    for (QScrollBar* b : control->findChildren<QScrollBar*>())
        if (b->orientation() == Qt::Horizontal && b->isVisible())
            bar = b;
    ASSERT_NE(bar, nullptr) << "no horizontal scroll bar";
    EXPECT_LT(rightmostInk(control->grab().toImage(), control->width()), wide) << "the names are cut";
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    EXPECT_GT(bar->value(), 0);
    EXPECT_EQ(rightmostInk(control->grab().toImage(), control->width()) + bar->value(), wide);
}

TEST_F(CadInfo60, ADoubleClickedEntityRowStaysReadableAndOneLineHigh)
{
    select("Line, Layer.KONTUR"); // the last line's row is selected
    QApplication::processEvents();
    QWidget* dialog = info->Dialog();
    const QRgb face = 0xFFC0C0C0, highlight = 0xFF000080, white = 0xFFFFFFFF;
    const QImage first = dialog->grab().toImage();
    auto [top, bottom] = bandOf(first, highlight);
    if (top < 0)
        std::tie(top, bottom) = bandOf(first, face); // selected without the focus
    ASSERT_GE(top, 0);
    // Without information lines the row is its cells' line alone: line height + 2.
    EXPECT_EQ(bottom - top, info->Metrics().lineHeight + 2);

    const QPoint at(dialog->width() / 2, (top + bottom) / 2);
    QWidget* tree = dialog->childAt(at);
    ASSERT_NE(tree, nullptr);
    QTest::mouseDClick(tree, Qt::LeftButton, {}, tree->mapFrom(dialog, at));
    QApplication::processEvents();
    const QImage image = dialog->grab().toImage();
    const auto [focusedTop, focusedBottom] = bandOf(image, highlight);
    ASSERT_EQ(focusedTop, top);
    ASSERT_EQ(focusedBottom, bottom);
    // Behind the red colour cell the layer name is written in the highlight's text colour.
    int cellEnd = -1;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == 0xFFFF0000)
                cellEnd = std::max(cellEnd, x);
    ASSERT_GT(cellEnd, 0);
    int light = 0;
    for (int y = top + 2; y < bottom - 2; ++y)
        for (int x = cellEnd + 1; x < image.width() - 3; ++x)
            light += image.pixel(x, y) == white ? 1 : 0;
    EXPECT_GT(light, 15);
}

// Readable at 4.5:1 (the accessibility guidelines' ratio): the number in a
// layer's colour box on every colour of the palette, and the black cell icons
// on the focused selection's highlight, where they stand on a white plate.
TEST(CadInfoPainting, ColourNumbersAndCellIconsReadOnTheirBackground)
{
    const ui::ColorRef highlight = ui::rgb(0, 0, 128);
    CInfoMetrics m; // the default sizes: a 42-pixel colour cell on a 15-pixel line
    auto pixel = [](const QImage& image, int x, int y) { return image.pixel(x, y) | 0xFF000000; };
    for (int index = 1; index < 256; ++index) {
        if (index == 7)
            continue; // white with black, the same on every row
        ui::Bitmap bitmap(120, m.lineHeight, false, ui::rgb(255, 255, 255));
        ui::DeviceContext dc(&bitmap);
        CLayer layer;
        layer.SetColour(index);
        infopaint::DrawLayerRow(dc, {0, 0, 120, m.lineHeight}, m, layer);
        const QImage& image = bitmap.image();
        // The box starts behind the three switches: its inside, without its frame.
        const QRect inside(45, 1, m.colourCellWidth - infopaint::kCellIcon - 3 - 2, m.lineHeight - 4);
        const QRgb fill = pixel(image, inside.left(), inside.top());
        std::map<QRgb, int> inks;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                if (pixel(image, x, y) != fill)
                    ++inks[pixel(image, x, y)];
        ASSERT_FALSE(inks.empty()) << "no number in the box of colour " << index;
        const QRgb ink =
            std::max_element(inks.begin(), inks.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
        EXPECT_GE(mox::testing::contrastRatio(ink, fill), 4.5) << "colour " << index << std::hex << " ink " << ink
                                                               << " on " << fill;
    }
    for (int icon = 0; icon <= 13; ++icon) {
        if (icon == 4 || icon == 5)
            continue; // coloured squares without black
        ui::Bitmap bitmap(20, 20, false, highlight);
        ui::DeviceContext dc(&bitmap);
        dc.setBkColor(highlight);
        infopaint::DrawCellIcon(dc, icon, 2, 2);
        // Every black pixel of the icon stands on a plate that reads.
        const QImage& image = bitmap.image();
        int ink = 0;
        for (int y = 2; y < 2 + infopaint::kCellIcon; ++y)
            for (int x = 2; x < 2 + infopaint::kCellIcon; ++x) {
                if (pixel(image, x, y) != 0xFF000000)
                    continue;
                ++ink;
                for (const QPoint n : {QPoint(x - 1, y), QPoint(x + 1, y), QPoint(x, y - 1), QPoint(x, y + 1)}) {
                    const QRgb around = pixel(image, n.x(), n.y());
                    if (around != 0xFF000000)
                        EXPECT_GE(mox::testing::contrastRatio(0xFF000000, around), 4.5)
                            << "icon " << icon << " at " << x << "," << y << std::hex << " beside " << around;
                }
            }
        EXPECT_GT(ink, 0) << "icon " << icon;
    }
}

TEST(CadInfoTypeIcons, EveryTypeIconStandsOutOnTheWindowAndOnTheHighlight)
{
    const QImage strip = infopaint::TypeIconStrip();
    const int g = infopaint::kTypeIconGrid;
    for (int type = 0; type < strip.height() / g; ++type) {
        int onWindow = 0, onHighlight = 0;
        for (int y = type * g; y < (type + 1) * g; ++y)
            for (int x = 0; x < g; ++x) {
                if ((strip.pixel(g + x, y) & 0xFFFFFF) != 0)
                    continue; // transparent: the mask is white there
                const QRgb p = strip.pixel(x, y) & 0xFFFFFF;
                onWindow += p != 0xFFFFFF ? 1 : 0;
                onHighlight += p != 0x000080 ? 1 : 0;
            }
        EXPECT_GT(onWindow, 20) << type;
        EXPECT_GT(onHighlight, 20) << type;
    }
}

} // namespace

// --- the group-code dialog ------------------------------------------------------

namespace {

class GroupCodes : public CadInfo60 {
protected:
    com::ComPtr<msglog::CMsgLog> log = msglog::CMsgLog::create();
    com::ComPtr<caddoc::testing::RecordingList> list = caddoc::testing::RecordingList::create();
    mox::testing::ScopedTempDir dir{"groupcodes"};

    void SetUp() override
    {
        CadInfo60::SetUp();
        log->AttachList(list->identity());
        doc->SetLedra60(static_cast<com::IDispatch*>(log.get()));
    }
    void TearDown() override
    {
        log->DetachList();
        CadInfo60::TearDown();
    }
    std::vector<std::string> rowsOf(const std::string& code)
    {
        std::vector<std::string> out;
        for (const std::string& r : CGroupCodesDlg::ReadRows(*doc, log.get()))
            if (r.rfind(code, 0) == 0)
                out.push_back(r.substr(code.size()));
        return out;
    }
};

// An angle that is no number is logged with its reason; the angle stays.
TEST_F(GroupCodes, AnAngleThatIsNoNumberIsLoggedWithItsReason)
{
    EXPECT_FALSE(info->AngleEdited(number, com::Variant("1,2,3")));
    EXPECT_TRUE(list->Has("Ungültiger Winkel [1,2,3]: mehr als ein Dezimaltrennzeichen"));
    EXPECT_TRUE(info->AngleEdited(number, com::Variant("-12,5")));
    com::Variant placement(std::vector<double>(4, 0.0));
    doc->Align(number, -1, &placement);
    ASSERT_NE(placement.doubles(), nullptr);
    EXPECT_DOUBLE_EQ((*placement.doubles())[3], -12.5);
}

TEST_F(GroupCodes, SelectedEntitiesAreReadAgainFromTheFile)
{
    EXPECT_TRUE(CGroupCodesDlg::ReadRows(*doc, log.get()).empty()); // nothing selected
    select("Circle");
    // The drawing's circle and the block's circle (met through the insert), as ezdxf wrote them.
    EXPECT_EQ(rowsOf("0    \t"), (std::vector<std::string>{"CIRCLE", "CIRCLE"}));
    EXPECT_EQ(rowsOf("8    \t"), (std::vector<std::string>{"BOHR", "LOCHRAND"}));
    const auto radii = rowsOf("40   \t");
    ASSERT_EQ(radii.size(), 2u);
    EXPECT_DOUBLE_EQ(std::stod(radii[0]), 5.0);
    EXPECT_DOUBLE_EQ(std::stod(radii[1]), 3.0);
    // The dialog lists the same rows.
    CGroupCodesDlg dialog(*doc, 1);
    ui::TemplateDialog* d = dialog.Create(nullptr);
    ASSERT_NE(d, nullptr);
    auto* rows = qobject_cast<QListWidget*>(d->control(IDC_GC_LIST));
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->count(), int(dialog.Rows().size()));
    EXPECT_EQ(rows->item(0)->text().toStdString(), "0    \tCIRCLE");
}

TEST_F(GroupCodes, AVanishedOrChangedFileGivesAMessageNotGarbage)
{
    const std::string copy = (dir / "kopie.dxf").string();
    std::filesystem::copy_file(kData + "/controls.dxf", copy);
    long h = -1;
    doc->DocumentLoad(&h, copy);
    ASSERT_GT(h, 0);
    doc->DocumentClose(number);
    select("Circle");
    std::filesystem::remove(copy);
    list->messages.clear();
    EXPECT_TRUE(CGroupCodesDlg::ReadRows(*doc, log.get()).empty());
    ASSERT_FALSE(list->messages.empty());
    EXPECT_NE(list->messages.back().text.find("kann nicht erneut gelesen werden"), std::string::npos);
    // Another drawing under the same name: whatever stands at the positions is
    // read as far as it goes, and the listing ends.
    std::filesystem::copy_file(kData + "/curves.dxf", copy);
    for (const std::string& r : CGroupCodesDlg::ReadRows(*doc, log.get()))
        EXPECT_NE(r.find('\t'), std::string::npos);
}

} // namespace

// --- the step viewer ------------------------------------------------------------

namespace {

// Presses "Weiter" of the step viewer while it waits, or closes it, and notes what it saw.
struct StepDriver {
    bool closeAtFirstWait = false;
    std::vector<std::string> captions;
    int viewers = 0; // windows seen (a new one may take the address of one deleted)
    QPointer<QWidget> last;
    bool closedLast = false;
    int waitsAfterClose = 0;
    bool messageShown = false; // the hidden message edit under "Weiter" was seen
    QTimer timer;

    StepDriver()
    {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] { tick(); });
        timer.start();
    }
    void tick()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() != QStringLiteral("StepViewer") || !w->isVisible())
                continue;
            captions.push_back(w->windowTitle().toStdString());
            if (auto* d = qobject_cast<mox::ui::TemplateDialog*>(w))
                if (QWidget* message = d->control(IDC_SV_MESSAGE))
                    messageShown = messageShown || message->isVisible();
            if (!last || last != w) {
                ++viewers;
                last = w;
                closedLast = false;
            } else if (closedLast) {
                ++waitsAfterClose;
            }
            if (closeAtFirstWait) {
                w->close();
                closedLast = true;
                continue;
            }
            for (QPushButton* b : w->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("Weiter"))
                    b->click();
        }
    }
};

class StepViewer : public GroupCodes {
protected:
    void SetUp() override
    {
        GroupCodes::SetUp();
        installDrawingDialogs();
        doc->PutVtxCreateVisual(1);
    }
    void TearDown() override
    {
        doc->PutVtxCreateVisual(0);
        setCanWaitForUserForTesting(std::nullopt);
        GroupCodes::TearDown();
    }
    long loadCurves()
    {
        long h = -1;
        doc->DocumentLoad(&h, kData + "/curves.dxf");
        return h;
    }
    static int openViewers()
    {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += w->objectName() == QStringLiteral("StepViewer") ? 1 : 0;
        return n;
    }
};

TEST_F(StepViewer, ShowsTheStepsOfAnEllipseAndASpline)
{
    setCanWaitForUserForTesting(true);
    StepDriver driver;
    ASSERT_GT(loadCurves(), 0);
    EXPECT_EQ(driver.viewers, 2); // one window per curve
    // Each step waited for "Weiter", each curve's first one showing the whole curve.
    EXPECT_EQ(std::count(driver.captions.begin(), driver.captions.end(), "Curve [0..max]"), 2);
    EXPECT_GT(driver.captions.size(), 4u);
    EXPECT_FALSE(driver.messageShown); // no empty box under "Weiter"
    EXPECT_EQ(openViewers(), 0); // closed at the end of each sampling
}

TEST_F(StepViewer, ClosingItMidWaitEndsTheWaitAndLaterStepsDoNotWait)
{
    setCanWaitForUserForTesting(true);
    StepDriver driver;
    driver.closeAtFirstWait = true;
    ASSERT_GT(loadCurves(), 0);
    EXPECT_EQ(driver.viewers, 2);
    EXPECT_EQ(driver.waitsAfterClose, 0);
    EXPECT_EQ(openViewers(), 0);
}

TEST_F(StepViewer, WithoutADisplayTheStepsAreSkippedWithANote)
{
    setCanWaitForUserForTesting(false);
    StepDriver driver;
    list->messages.clear();
    ASSERT_GT(loadCurves(), 0);
    EXPECT_EQ(driver.viewers, 0);
    bool noted = false;
    for (const auto& m : list->messages)
        noted = noted || m.text.find("Schrittanzeige") != std::string::npos;
    EXPECT_TRUE(noted);
}

} // namespace

// --- the manage-drawings dialog -------------------------------------------------

namespace {

// Answers the file dialog with the next prepared file and notes where it started.
class ChosenFiles : public ui::DialogProvider {
public:
    std::vector<std::string> answers;
    std::vector<ui::FileDialogOptions> asked;
    std::optional<std::string> openFileName(QWidget*, const ui::FileDialogOptions& o) override
    {
        asked.push_back(o);
        if (answers.empty())
            return std::nullopt;
        std::string f = answers.front();
        answers.erase(answers.begin());
        return f;
    }
};

class ManageDrawings : public CadInfo60 {
protected:
    ChosenFiles files;
    void SetUp() override
    {
        CadInfo60::SetUp();
        doc->PutDocumentMultiple(1);
        ui::setDialogProvider(&files);
    }
    void TearDown() override
    {
        ui::setDialogProvider(nullptr);
        CadInfo60::TearDown();
    }
    std::array<double, 4> placementOf(long h)
    {
        com::Variant v(std::vector<double>(4, 0.0));
        doc->Align(h, -1, &v);
        const auto& d = *v.doubles();
        return {d[0], d[1], d[2], d[3]};
    }
};

TEST(ManageDrawingsRows, TextsAreBuiltAndParsed)
{
    EXPECT_EQ(CManageDrawingsDlg::RowText(7, "/d/a.dxf"), "[00000007] /d/a.dxf");
    const struct {
        const char* text;
        long handle;
        std::optional<std::string> file;
    } cases[] = {
        {"[00000007] /d/a.dxf", 7, "/d/a.dxf"},
        {"[12] x", 12, "x"},
        {"Zeichnung hinzufügen", 0, std::nullopt}, // row 0: no number, no file
        {"[]x", 0, std::nullopt}, // "]" before the third character
        {"[1]", 1, std::nullopt}, // nothing behind "]"
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CManageDrawingsDlg::HandleOfRow(c.text), c.handle) << c.text;
        EXPECT_EQ(CManageDrawingsDlg::FileOfRow(c.text), c.file) << c.text;
    }
}

TEST_F(ManageDrawings, AddReplaceKeepsThePlacementApplyAndRemove)
{
    CManageDrawingsDlg dialog(*doc, kData);
    ASSERT_NE(dialog.Create(nullptr), nullptr);
    const std::string first = kData + "/controls.dxf", second = kData + "/curves.dxf";
    EXPECT_EQ(dialog.RowTexts(),
              (std::vector<std::string>{"Zeichnung hinzufügen", CManageDrawingsDlg::RowText(number, first)}));
    // Row 0 adds a drawing beside the first.
    files.answers = {second};
    dialog.DoubleClickRow(0);
    ASSERT_EQ(dialog.RowTexts().size(), 3u);
    const long added = CManageDrawingsDlg::HandleOfRow(dialog.RowTexts()[2]);
    ASSERT_GT(added, 0);
    EXPECT_EQ(doc->Documents().size(), 2u);
    EXPECT_EQ(files.asked.back().title, "Zeichnung hinzufügen");
    // The added drawing gets a placement ...
    dialog.SelectRow(2);
    EXPECT_EQ(dialog.CurrentHandle(), added);
    dialog.SetEdits({10, 20, 0, 45});
    dialog.Apply();
    EXPECT_EQ(placementOf(added), (std::array<double, 4>{10, 20, 0, 45}));
    // ... which it keeps when it is replaced; the file dialog starts at its file.
    files.answers = {first};
    dialog.DoubleClickRow(2);
    EXPECT_EQ(files.asked.back().directory, second);
    EXPECT_EQ(files.asked.back().title, "Zeichnung ersetzen");
    const long replaced = dialog.CurrentHandle();
    ASSERT_GT(replaced, 0);
    EXPECT_EQ(placementOf(replaced), (std::array<double, 4>{10, 20, 0, 45}));
    EXPECT_EQ(dialog.RowTexts()[2], CManageDrawingsDlg::RowText(replaced, first));
    EXPECT_EQ(doc->Documents().size(), 2u);
    // A cancelled file dialog changes nothing.
    dialog.DoubleClickRow(2);
    EXPECT_EQ(dialog.CurrentHandle(), replaced);
    EXPECT_EQ(dialog.ChangedFiles(), 2);
    // "Entfernen" closes the drawing and deletes its row.
    dialog.Remove();
    EXPECT_EQ(doc->Documents().size(), 1u);
    EXPECT_EQ(dialog.RowTexts().size(), 2u);
    EXPECT_EQ(dialog.CurrentHandle(), 0);
}

} // namespace
