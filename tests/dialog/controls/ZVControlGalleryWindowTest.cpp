// The controls' gallery on a real display: one window with every attribute picker (dialog and
// toolbar forms), a colour well and a colour button, a tree view with columns, the level picker
// dropped down over a part, a progress run in the status bar and a message box with its check box.
// The mouse drives a popup cell and a header click; the window and its popups are saved as one
// screenshot.
#include "app/frame/ZVAttributeBar.h"
#include "dialog/controls/ZVAttrPickers.h"
#include "dialog/controls/ZVDrawItem.h"
#include "dialog/controls/ZVImageLists.h"
#include "dialog/controls/ZVLevelCombo.h"
#include "dialog/framework/ZVMessageBox.h"
#include "dialog/controls/ZVPopupWell.h"
#include "dialog/controls/ZVSingleColorWell.h"
#include "dialog/controls/ZVStatusBarProgress.h"
#include "dialog/controls/ZVTBWellButton.h"
#include "dialog/controls/ZVToolbarButtonClass.h"
#include "dialog/trees/ZVTreeNode.h"
#include "dialog/trees/ZVTreeView.h"
#include "dialog/controls/ZVWellButton.h"
#include "entities/document/ZVPartDoc.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVProgressCtrl.h"
#include "services/ZVRes.h"
#include "tests/dialog/ZVTestFontList.h"
#include "tests/support/ZVPartFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <vector>

namespace {

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new ZVQtTestApp("zv_dialog_gallery_window_tests"));

QString Shots() {
    const QString folder = QStringLiteral(ZV_TEST_SCREENSHOTS);
    QDir().mkpath(folder);
    return folder;
}

std::vector<QColor> Palette64() {
    std::vector<QColor> table;
    for (int n = 0; n < 64; ++n) table.push_back(QColor::fromHsv((n % 8) * 45, 255 - (n / 8) * 20, 255 - (n / 8) * 25));
    return table;
}

// What the screen shows of `area` (global coordinates): popups are windows of their own.
QImage ScreenShot(const QRect& area) {
    QApplication::processEvents();
    return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

// A row of the gallery's tree: a part name and two numbers.
class GalleryNode : public ZVTreeNode {
public:
    GalleryNode(ZVTreeView* view, QTreeWidgetItem* parent, const QString& name, int count, double size)
        : ZVTreeNode(view, parent, nullptr, 0, name) {
        ZVTreeView::SetItemNumber(GetSafeTreeItem(), 1, count);
        ZVTreeView::SetItemNumber(GetSafeTreeItem(), 2, size);
    }
};

class ControlGallery : public EntityDb {
protected:
    void SetUp() override {
        ZVImageLists::Create();
        CreateDrawItemPens();
        RegisterAttributePickers();
        ZVTBWellButton::Register();
        ZVAttributeBar::Reset();
        ASSERT_TRUE(texts_.Load(ZV_TEST_CATALOG));
        ZVRes::SetCurrent(&texts_);
    }
    void TearDown() override {
        ZVRes::SetCurrent(nullptr);
        ZVImageLists::Release();
    }

private:
    ZVLanguageCatalog texts_;
    // A stroke font and two TrueType fonts for the font pickers.
    ZVTestFontList fonts_{{"Standard", "DejaVu Sans", "DejaVu Serif"}, {0, 0, 0}, 1};
};

TEST_F(ControlGallery, EveryControlShowsAndThePopupCellAndTheHeaderAnswerTheMouse) {
    const std::vector<QColor> table = Palette64();
    ZVLevel* geometry = TopLevel(1, "Geometry");
    ChildLevel(geometry, 1, "Holes");
    ChildLevel(geometry, 2, "Hidden")->SetDisplayed(false);
    TopLevel(3, "Notes")->SetSelectable(false);
    ASSERT_EQ(doc().SetActiveLevel(geometry, nullptr), 0);

    QMainWindow gallery;
    gallery.setWindowTitle("Control gallery");

    // The attribute toolbar: every toolbar picker and the colour button, made as the toolbars make them.
    auto* bar = gallery.addToolBar("Attributes");
    for (unsigned id : {43552u, 43576u, 43600u, 43638u, 43559u, 43639u, 43555u, 43575u}) {
        const ZVToolbarButtonClass::Factory* factory = ZVToolbarButtonClass::Find(id);
        ASSERT_NE(factory, nullptr) << id;
        QWidget* control = (*factory)(id, bar);
        ASSERT_NE(control, nullptr) << id;
        bar->addWidget(control);
    }

    auto* central = new QWidget;
    auto* grid = new QGridLayout(central);
    gallery.setCentralWidget(central);

    // The dialog pickers.
    auto* pickers = new QGroupBox("Pickers");
    auto* form = new QGridLayout(pickers);
    auto* arrowhead = new ZVArrowheadCombo;
    arrowhead->Init();
    arrowhead->setCurrentIndex(2);
    auto* leader = new ZVLeaderCombo;
    leader->Init();
    auto* witness = new ZVWitnessCombo;
    witness->Init();
    auto* style = new ZVLTypeCombo;
    style->Init();
    style->setCurrentIndex(2);
    auto* width = new ZVLWidthCombo;
    width->Init();
    width->setCurrentIndex(3);
    auto* font = new ZVFontCombo(true);
    font->Init("DejaVu Serif");
    const std::vector<std::pair<const char*, QWidget*>> rows = {
        {"Arrowhead", arrowhead}, {"Leader", leader}, {"Witness", witness},
        {"Line style", style},    {"Line width", width}, {"Font", font}};
    for (int r = 0; r < int(rows.size()); ++r) {
        form->addWidget(new QLabel(rows[r].first), r, 0);
        rows[r].second->setMinimumWidth(150);
        form->addWidget(rows[r].second, r, 1);
    }
    grid->addWidget(pickers, 0, 0);

    // A colour well and a colour button.
    auto* colours = new QGroupBox("Colours");
    auto* colourLayout = new QVBoxLayout(colours);
    auto* well = new ZVSingleColorWell;
    ASSERT_TRUE(well->Create(8, 8, &table, 1001));
    well->SetColorNumber(9);
    auto* button = new ZVWellButton(table, nullptr, 1002);
    button->SetColorNum(4);
    colourLayout->addWidget(well);
    colourLayout->addWidget(button, 0, Qt::AlignLeft);
    grid->addWidget(colours, 0, 1);

    // A tree view with three columns.
    auto* treeBox = new QGroupBox("Tree view");
    auto* treeLayout = new QVBoxLayout(treeBox);
    auto* tree = new ZVTreeView(3);
    tree->setHeaderLabels({"Part", "Entities", "Size"});
    tree->SetImageList(&ZVImageLists::LevelStates());
    for (int c = 0; c < 3; ++c) tree->SetDefaultWidth(c, c == 0 ? 140 : 80);
    tree->ResetLayout();
    auto* bracket = new GalleryNode(tree, nullptr, "Bracket", 12, 40.5);
    new GalleryNode(tree, bracket->GetSafeTreeItem(), "flange", 7, 12.25);
    new GalleryNode(tree, bracket->GetSafeTreeItem(), "Boss", 3, 8);
    new GalleryNode(tree, nullptr, "axle", 30, 120);
    new GalleryNode(tree, nullptr, "Cover", 5, 64);
    tree->expandAll();
    tree->setMinimumSize(330, 150);
    treeLayout->addWidget(tree);
    grid->addWidget(treeBox, 1, 0);

    // The level picker.
    auto* levels = new QGroupBox("Level");
    auto* levelLayout = new QVBoxLayout(levels);
    auto* levelCombo = new ZVLevelCombo(&doc(), false);
    levelCombo->setEditable(true);
    levelCombo->setMinimumWidth(220);
    levelCombo->SetLevelNumberString("3");
    levelCombo->Init(0, 0, 0);
    levelLayout->addWidget(levelCombo);
    levelLayout->addStretch();
    grid->addWidget(levels, 1, 1);

    // The area that does not repaint while a progress runs, as the main window's documents do not.
    auto* documents = new QLabel("Documents: not repainted while a progress runs");
    documents->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    documents->setMinimumHeight(40);
    grid->addWidget(documents, 2, 0, 1, 2);

    // The status bar's progress.
    auto* text = new QLabel;
    gallery.statusBar()->addWidget(text, 1);
    ZVStatusBarProgress progress(*gallery.statusBar(), documents, text);
    progress.Install();

    gallery.move(20, 20);
    gallery.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&gallery));

    // A header click sorts by that column; the second click turns the order round.
    QHeaderView* header = tree->header();
    const int sizeX = header->sectionViewportPosition(tree->DataToPhysicalColumn(2)) + 20;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(sizeX, header->height() / 2));
    ASSERT_TRUE(ZVWaitFor([&] { return tree->SortColumn() == 2; }));
    EXPECT_TRUE(tree->SortAscending());
    auto tops = [&] {
        QStringList names;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) names << tree->topLevelItem(i)->text(0);
        return names;
    };
    // The sort compares texts, ignoring case: "120" < "40.5" < "64".
    EXPECT_EQ(tops(), QStringList({"axle", "Bracket", "Cover"}));
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(sizeX, header->height() / 2));
    ASSERT_TRUE(ZVWaitFor([&] { return !tree->SortAscending(); }));
    EXPECT_EQ(tops(), QStringList({"Cover", "Bracket", "axle"}));

    // The level picker dropped down, a progress run half way, a message box with its check box.
    ZVProgressCtrl outer("Building the display...", 4);
    outer.Step();
    ZVProgressCtrl inner("", 10);
    for (int i = 0; i < 5; ++i) inner.Step();
    EXPECT_EQ(progress.Bar()->value(), 15);
    EXPECT_EQ(progress.Bar()->maximum(), 40);
    ZVMessageBox box("Save the changes to bracket before closing?",
                     ZVMB::YesNoCancel | ZVMB::IconQuestion | ZVMB::DontAskAgain, &gallery);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    ASSERT_NE(box.CheckBox(), nullptr);
    EXPECT_TRUE(box.CheckBox()->isVisible());
    box.move(gallery.frameGeometry().right() + 10, gallery.frameGeometry().top() + 60);
    levelCombo->Tree().expandAll();
    levelCombo->DisplayTree();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&levelCombo->Tree()));
    QTest::qWait(100);

    QRect area = gallery.frameGeometry().united(levelCombo->Tree().geometry()).united(box.frameGeometry());
    EXPECT_TRUE(ScreenShot(area.adjusted(-4, -4, 4, 4)).save(Shots() + "/control-gallery.png"));
    levelCombo->Tree().hide();

    // The colour button's popup: cell (2, 3) sends 19, and the button then shows 20.
    QSignalSpy sent(button, &ZVWellButton::ColorChanged);
    ZVPopupWell* popup = button->Popup();
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    ASSERT_TRUE(ZVWaitFor([&] { return popup->isVisible(); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    QTest::mouseMove(popup, popup->CellRect(2, 3).center());
    ASSERT_TRUE(ZVWaitFor([&] { return popup->CurrentCell() == 19; }));

    EXPECT_TRUE(ScreenShot(gallery.frameGeometry().united(popup->geometry()).adjusted(-4, -4, 4, 4))
                    .save(Shots() + "/control-gallery-popup.png"));

    QTest::mouseClick(popup, Qt::LeftButton, {}, popup->CellRect(2, 3).center());
    ASSERT_TRUE(ZVWaitFor([&] { return sent.count() == 1; }));
    EXPECT_EQ(sent.at(0).at(0).toInt(), 1002);
    EXPECT_EQ(sent.at(0).at(1).toInt(), 19);
    EXPECT_EQ(button->GetColorNum(), 19);
    box.close();
}

}  // namespace
