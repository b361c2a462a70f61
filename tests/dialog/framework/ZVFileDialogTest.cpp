// The file dialog: its layout, name and preview rules headless, and the dialog itself shown without
// a modal loop on Qt's offscreen platform, driven with QTest.
#include "dialog/framework/ZVFileDialog.h"
#include "dialog/framework/ZVFileDialogButton.h"
#include "dialog/framework/ZVFileDialogLayout.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVNamedFolders.h"
#include "services/ZVSuppressErrors.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <stdexcept>

namespace {

// Checks the file dialog at two levels. The layout functions are called directly with fixed
// measures, names and filter texts, and their results compared with worked-out values. The dialog
// itself is shown without exec(), then clicked and typed into while the test reads its widgets,
// settings and message boxes. Those dialog tests share a fixture that points the home and XDG
// folders at a scratch tree, so places and remembered folders do not depend on the machine. The
// constant's initialiser registers the Qt application environment before the tests run.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new ZVQtTestApp("zv_dialog_filedlg_tests"));

namespace L = ZVFileDialogLayout;

// Fixed measures for an 800 x 500 client area. The list starts at 96, 38: the margin, the places
// bar and a gap across, and a 26 high row between two gaps down. With these numbers the expected
// rectangles can be worked out by hand.
L::Metrics SampleMetrics(bool preview) {
    L::Metrics m;
    m.client = QSize(800, 500);
    m.okWidth = 80;
    m.okHeight = 24;
    m.gap = 6;
    m.placesWidth = 84;
    m.listTopLeft = QPoint(6 + 84 + 6, 6 + 26 + 6);
    m.labelX = m.listTopLeft.x();
    m.labelWidth = 70;
    m.labelHeight = 16;
    m.editX = m.labelX + 76;
    m.preview = preview;
    return m;
}

TEST(ZVFileDialogLayout, ThePreviewPaneTakesItsWidthAndAGapFromTheList) {
    const L::Geometry on = L::Resize(SampleMetrics(true));
    const L::Geometry off = L::Resize(SampleMetrics(false));
    // R and B are the right and bottom margins, 794 and 494. The list ends at 494 - 72 - 18 = 404,
    // and the first button row starts one gap lower at 410.
    const int R = 800 - 6, B = 500 - 6;
    EXPECT_EQ(off.list.width() - on.list.width(), L::kPreviewWidth + 6);
    EXPECT_EQ(on.list.topLeft(), off.list.topLeft()) << "the list keeps its corner";
    EXPECT_EQ(off.list.x() + off.list.width(), R) << "without the pane the list reaches the margin";
    EXPECT_EQ(on.preview,
              QRect(on.list.x() + on.list.width() + 6, on.list.y(), L::kPreviewWidth, on.list.height()));
    EXPECT_TRUE(off.preview.isEmpty());
    EXPECT_EQ(on.list.y() + on.list.height(), B - 3 * 24 - 3 * 6) << "one gap above the first row";

    // Three rows of buttons below the list, right-aligned on the margin.
    EXPECT_EQ(on.ok, QRect(R - 80, B - 3 * 24 - 2 * 6, 80, 24));
    EXPECT_EQ(on.cancel, QRect(R - 80, B - 2 * 24 - 6, 80, 24));
    // The rightmost place in the third row belongs to Help and stays free even when there is none.
    // The preview box therefore starts at 628 and Options at 542, instead of moving right.
    EXPECT_EQ(on.previewCheck, QRect(R - 160 - 6, B - 24, 80, 24));
    EXPECT_EQ(on.options, QRect(R - 240 - 12, B - 24, 80, 24));
    EXPECT_TRUE(on.help.isEmpty()) << "no Help button without help";
    // The name field ends at 702, two gaps left of OK at 714.
    EXPECT_EQ(on.nameEdit.x() + on.nameEdit.width(), R - 80 - 12);
    // A label of 16 in a row of 24 leaves 8 over, so it sits 4 below the top of the row.
    EXPECT_EQ(on.nameLabel.y(), on.ok.y() + 4) << "labels centred in their rows";
    EXPECT_EQ(on.typeLabel.y() - on.cancel.y(), on.nameLabel.y() - on.ok.y());

    // The places bar runs down the left margin, in five equal buttons.
    EXPECT_EQ(on.places, QRect(6, 6, 84, B - 6));
    // Button rectangles are relative to the bar. Multiplying before dividing keeps rounding from
    // adding up: with a height of 488 the tops are 0, 97, 195, 292 and 390, where repeated steps
    // of 97 would put the last at 388.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(on.placeButtons[std::size_t(i)], QRect(0, i * (B - 6) / 5, 84, (B - 6) / 5));
}

TEST(ZVFileDialogLayout, ATypeChangeGivesTheNameTheTypesFirstExtension) {
    struct Case {
        const char* what;
        const char* name;
        const char* pattern;
        std::optional<std::string> want;
    };
    // No value means the typed name is left alone, which differs from a new name that happens to
    // be equal. The dot in v1.2 belongs to the folder part, so the extension is added to the end
    // and the folder keeps its name.
    const Case cases[] = {
        {"first of two patterns", "bracket", "*.dim;*.txt", "bracket.dim"},
        {"an extension is replaced", "bracket.txt", "*.dim", "bracket.dim"},
        {"all files leave the name", "bracket", "*.*", std::nullopt},
        {"an empty name stays empty", "", "*.dim", std::nullopt},
        {"a name of only an extension", ".txt", "*.dim", std::nullopt},
        {"a dotted folder is not an extension", "v1.2/bracket", "*.dim", "v1.2/bracket.dim"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(L::TypeChangeName(c.name, c.pattern), c.want);
    }
}

TEST(ZVFileDialogLayout, FilterTextsBecomeQtNameFilters) {
    // The text is pairs of description and pattern split by bars. The empty description after the
    // second pair ends the list, so the pair behind it is not read.
    const auto entries = L::ParseFilter("Dimension files|*.dim;*.txt|All files (*.*)|*.*||ignored|*.x|");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].pattern, "*.dim;*.txt");
    EXPECT_EQ(L::QtNameFilter(entries[0]), "Dimension files (*.dim *.txt)");
    // The description already carries its pattern in brackets, so it is not added a second time.
    EXPECT_EQ(L::QtNameFilter(entries[1]), "All files (*.*)");
    EXPECT_TRUE(L::ParseFilter("").empty());
}

TEST(ZVFileDialogLayout, PatternsInTheDescriptionReachQtSeparatedByBlanks) {
    struct Case {
        const char* what;
        L::FilterEntry entry;
        const char* want;
    };
    // Qt takes the patterns from the last brackets and splits them at blanks, so semicolons there
    // have to be replaced. Brackets holding ordinary words, as in Parts (metric), are kept and a
    // pair with the real pattern follows. An entry without a usable pattern matches everything.
    const Case cases[] = {
        {"';' in the brackets", {"Design files and part templates (*.zvd;*.zvt)", "*.zvd;*.zvt"},
         "Design files and part templates (*.zvd *.zvt)"},
        {"'; ' with a blank", {"Parts (*.zvd; *.zvt)", "*.zvd; *.zvt"}, "Parts (*.zvd *.zvt)"},
        {"brackets of its own words", {"Parts (metric)", "*.zvd"}, "Parts (metric) (*.zvd)"},
        {"no pattern at all", {"Anything", ";"}, "Anything (*)"},
        {"no description", {"", "*.zvd"}, "*.zvd (*.zvd)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(L::QtNameFilter(c.entry), c.want);
    }
}

TEST(ZVFileDialogLayout, APreviewFitsInsideItsBorderKeepingItsShape) {
    // The border takes 2 on each side, so the drawing area starts at 102, 52.
    const QRect pane(100, 50, 154, 204);  // 150 x 200 inside the border
    struct Case {
        const char* what;
        QSize image;
        QRect want;
    };
    // A picture is shrunk to fit but not enlarged. The wide one is halved from 300 x 100 to 150 x
    // 50, which leaves 150 of the height over and puts it 75 down. The tall one is halved to 50 x
    // 200 and sits 50 in from the left.
    const Case cases[] = {
        {"small: centred as it is", {50, 40}, QRect(102 + 50, 52 + 80, 50, 40)},
        {"wide: full width", {300, 100}, QRect(102, 52 + 75, 150, 50)},
        {"tall: full height", {100, 400}, QRect(102 + 50, 52, 50, 200)},
        {"nothing to draw", {0, 0}, QRect()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(L::PreviewPlacement(c.image, pane), c.want);
    }
}

// The dialogs below run with HOME and the XDG folders in a scratch folder.
class ZVFileDialogTest : public ZVHeadlessFixture {
protected:
    ZVFileDialogTest() {
        host.folders = std::make_unique<ZVNamedFolders>(host.settings.get(), dir / "bin");
        // The old values are saved before they are overwritten, so that the destructor can put
        // them back for tests that run later in the same process.
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"})
            saved_.emplace_back(name, qgetenv(name));
        qputenv("HOME", QByteArray::fromStdString(dir / "home"));
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir / "config"));
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(dir / "run"));
        for (const char* sub : {"home/Desk", "config", "run", "parts", "other"})
            std::filesystem::create_directories(dir / sub);
        // Desktop is a folder of its own; Documents points at a folder that is not there.
        ZVScratchFolder::WriteFile(dir / "config/user-dirs.dirs",
                                   "XDG_DESKTOP_DIR=\"$HOME/Desk\"\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
        // Each file holds its own letter, so a test can tell whether one was overwritten. They are
        // not valid design files, which the preview test relies on.
        ZVScratchFolder::WriteFile(dir / "parts/a.zvd", "a");
        ZVScratchFolder::WriteFile(dir / "parts/b.zvd", "b");
        ZVScratchFolder::WriteFile(dir / "parts/c.zvd", "c");
    }
    ~ZVFileDialogTest() override {
        // The help function is static and outlives the dialog. The one a test installs refers to a
        // local variable of that test, so it has to be removed here.
        ZVFileDialog::SetHelpFunction({});
        for (const auto& [name, value] : saved_) qputenv(name, value);
    }
    void UseTexts() {
        // Loads the captions of the five places, 877 to 881 in the order of their buttons, and a
        // filter text under 900. Tests that do not call this run without captions.
        host.texts = std::make_unique<ZVLanguageCatalog>();
        host.texts->Parse(
            "[texts]\n877 = Recent\n878 = Documents\n879 = Desktop\n880 = Bookmarks\n881 = Network\n"
            "900 = Dimension files|*.dim;*.txt|All files (*.*)|*.*||\n");
    }
    QString Path(const std::string& name) const { return QString::fromStdString(dir / name); }
    std::string Parts(const std::string& name) const { return dir / ("parts/" + name); }
    // Finds the button by its role instead of its caption: Open and Save both have the accept
    // role, so this works for either kind of dialog.
    static QAbstractButton* OkButton(ZVFileDialog& dlg) {
        auto* box = dlg.findChild<QDialogButtonBox*>();
        for (QAbstractButton* b : box->buttons())
            if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) return b;
        return nullptr;
    }
    // The dialog's gap: the space between OK and Cancel as they stand.
    static int Gap(ZVFileDialog& dlg) {
        // Any button without the accept role is taken as Cancel, so the box must hold just these
        // two.
        const auto buttons = dlg.findChild<QDialogButtonBox*>()->buttons();
        QAbstractButton* ok = nullptr;
        QAbstractButton* cancel = nullptr;
        for (QAbstractButton* b : buttons)
            (dlg.findChild<QDialogButtonBox*>()->buttonRole(b) == QDialogButtonBox::AcceptRole ? ok
                                                                                               : cancel) = b;
        // QRect::bottom() is the last row inside the rectangle, hence the extra 1. With OK at 410
        // and 24 high, its bottom is 433, and Cancel at 440 gives 440 - 433 - 1 = 6.
        return cancel->geometry().top() - ok->geometry().bottom() - 1;
    }
    // Makes `file` the list's current entry, as a click in the list does.
    static void SelectInList(ZVFileDialog& dlg, const QString& file) {
        auto* model = dlg.findChild<QFileSystemModel*>();
        auto* list = dlg.findChild<QListView*>(QStringLiteral("listView"));
        // A failed ASSERT ends this helper but not the test that called it, and it needs a
        // function returning void.
        ASSERT_TRUE(model && list);
        list->selectionModel()->setCurrentIndex(model->index(file), QItemSelectionModel::ClearAndSelect);
    }
    // Shows the dialog and waits until the list has read its folder.
    static void ShowLoaded(ZVFileDialog& dlg) {
        // The spy is attached before show() because the folder is read in the background. The
        // count is tested before waiting, since a signal that has already come would not end the
        // wait.
        QSignalSpy loaded(dlg.findChild<QFileSystemModel*>(), &QFileSystemModel::directoryLoaded);
        dlg.show();
        ASSERT_TRUE(loaded.count() > 0 || loaded.wait(3000));
        QApplication::processEvents();
    }
    static QColor PreviewCentre(ZVFileDialog& dlg) {
        // Reads the colour from the dialog as painted, so it tests the drawing and not just the
        // stored image.
        return dlg.grab().toImage().pixelColor(dlg.PreviewRect().center());
    }

    // The names are string literals, so keeping bare pointers to them is enough; the values are
    // held as byte arrays.
    std::vector<std::pair<const char*, QByteArray>> saved_;
};

TEST_F(ZVFileDialogTest, ChoosingAFileTypeRewritesTheTypedName) {
    UseTexts();
    ZVFileDialog dlg(false, "dim", Parts("*.dim"), ZVWinApp::LoadString(900), nullptr);
    dlg.show();
    QComboBox* types = dlg.FileTypeCombo();
    ASSERT_EQ(types->count(), 2);
    dlg.FileNameEdit()->setText("bracket.txt");
    // A key press makes the combo box report a choice by the user, which a call to
    // setCurrentIndex() would not do through the activated signals.
    QTest::keyClick(types, Qt::Key_Down);  // All files (*.*)
    ASSERT_EQ(types->currentIndex(), 1);
    EXPECT_EQ(dlg.FileNameEdit()->text(), "bracket.txt") << "*.* leaves the name alone";

    dlg.FileNameEdit()->setText("bracket");
    QTest::keyClick(types, Qt::Key_Up);
    ASSERT_EQ(types->currentIndex(), 0);
    EXPECT_EQ(dlg.FileNameEdit()->text(), "bracket.dim");

    // A type chosen again without a change still applies to the name typed since.
    QTest::qWait(1);
    dlg.FileNameEdit()->setText("flange");
    // The index is already 0, so no change of index is reported. Sending the activation signal by
    // hand stands for choosing the same entry again.
    emit types->textActivated(types->currentText());
    EXPECT_EQ(dlg.FileNameEdit()->text(), "flange.dim");
}

TEST_F(ZVFileDialogTest, EachFilterTextListsTheFilesItsPatternsMatch) {
    // These join a.zvd, b.zvd and c.zvd from the fixture. The name with a blank and brackets
    // checks that such characters in a file name do not disturb the matching.
    for (const char* name : {"d.zvt", "e.dim", "f.txt", "g (1).zvd"})
        ZVScratchFolder::WriteFile(Parts(name), "x");
    struct Case {
        const char* what;
        const char* filter;
        QStringList want;
    };
    const Case cases[] = {
        {"two patterns split by ';'", "Design files and part templates (*.zvd;*.zvt)|*.zvd;*.zvt||",
         {"a.zvd", "b.zvd", "c.zvd", "d.zvt", "g (1).zvd"}},
        {"patterns only after the bar", "Dimension files|*.dim;*.txt||", {"e.dim", "f.txt"}},
        {"blanks between the patterns", "Texts ( *.txt ; *.dim )|*.txt ; *.dim||", {"e.dim", "f.txt"}},
        {"one pattern", "Templates (*.zvt)|*.zvt||", {"d.zvt"}},
        {"brackets in the description", "Parts (metric)|*.zvt||", {"d.zvt"}},
        {"no pattern", "Everything|;||",
         {"a.zvd", "b.zvd", "c.zvd", "d.zvt", "e.dim", "f.txt", "g (1).zvd"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVFileDialog dlg(true, "", Parts(""), c.filter, nullptr);
        ShowLoaded(dlg);
        auto* list = dlg.findChild<QListView*>(QStringLiteral("listView"));
        ASSERT_TRUE(list);
        QStringList shown;
        // Counts rows below the list's root index, which is the open folder; the model's top level
        // is not that folder.
        for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
            shown << list->model()->index(row, 0, list->rootIndex()).data().toString();
        // Sorted so that the comparison does not depend on the order the list shows.
        shown.sort();
        EXPECT_EQ(shown.join(", ").toStdString(), c.want.join(", ").toStdString());
    }
}

TEST_F(ZVFileDialogTest, TurningThePreviewOffWidensTheListByThePaneAndAGap) {
    ZVFileDialog dlg(true, "zvd", Parts("*.zvd"), "Design files|*.zvd||", nullptr);
    // An empty image is enough here: having a preview function is what makes the pane and its
    // check box appear.
    dlg.previewFunction = [](const std::string&) { return QImage(); };
    dlg.show();
    ASSERT_TRUE(dlg.ShowsPreview()) << "the preview is on by default";
    QCheckBox* box = dlg.PreviewCheckBox();
    ASSERT_TRUE(box->isVisible());
    EXPECT_TRUE(box->isChecked());
    const int narrow = dlg.FileList()->width();
    EXPECT_EQ(dlg.PreviewRect().width(), L::kPreviewWidth);

    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_FALSE(dlg.ShowsPreview());
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(dlg.FileList()->width() - narrow, L::kPreviewWidth + Gap(dlg));
    EXPECT_TRUE(dlg.PreviewRect().isEmpty());
    dlg.hide();
    // The default passed is true, so reading false proves that a value was written when the dialog
    // was hidden.
    EXPECT_FALSE(ZVWinApp::GetSetting("FileDialog", "ShowPreview", true)) << "the choice is kept";

    // The next dialog opens with the preview off.
    ZVFileDialog next(true, "zvd", Parts("*.zvd"), "Design files|*.zvd||", nullptr);
    next.previewFunction = [](const std::string&) { return QImage(); };
    next.show();
    EXPECT_FALSE(next.PreviewCheckBox()->isChecked());
    // The stored choice must apply to the layout as well as the check box, so both lists come out
    // equally wide.
    EXPECT_EQ(next.FileList()->width(), dlg.FileList()->width());
}

TEST_F(ZVFileDialogTest, WithoutAPreviewFunctionTheListNeverNarrows) {
    ZVFileDialog dlg(true, "zvd", Parts("*.zvd"), "Design files|*.zvd||", nullptr);
    dlg.show();
    // The user's choice stays on although there is nothing to show. The pane needs both this
    // choice and a preview function, so its rectangle is empty here.
    EXPECT_TRUE(dlg.ShowsPreview());
    EXPECT_FALSE(dlg.PreviewCheckBox()->isVisible());
    EXPECT_FALSE(dlg.OptionsButton()->isVisible()) << "no options function, no Options button";
    EXPECT_FALSE(dlg.HelpButton()->isVisible());
    const QRect list = dlg.FileList()->geometry();
    // QRect::right() is the last column inside, so adding 1 gives the edge itself.
    EXPECT_EQ(list.right() + 1, dlg.width() - Gap(dlg)) << "the list reaches the right margin";
    EXPECT_TRUE(dlg.PreviewRect().isEmpty());
    dlg.resize(dlg.width() + 100, dlg.height());
    // With no pane beside it, the list takes the whole 100 of extra width.
    EXPECT_EQ(dlg.FileList()->width(), list.width() + 100);
}

TEST_F(ZVFileDialogTest, APlaceOpensItsFolderAndSelectsOnlyItsButton) {
    UseTexts();
    ZVFileDialog dlg(true, "zvd", Parts("*.zvd"), "Design files|*.zvd||", nullptr);
    dlg.show();
    ZVFileDialogButton* desktop = dlg.PlaceButton(2);
    ASSERT_EQ(desktop->Id(), 879u);
    EXPECT_EQ(desktop->Caption(), "Desktop");
    ASSERT_TRUE(desktop->isEnabled());

    // Selected by hand so that the check below also proves that a click clears the other buttons,
    // not just that it sets its own.
    dlg.PlaceButton(0)->SetState(true);  // left selected by an earlier click
    QTest::mouseClick(desktop, Qt::LeftButton);
    EXPECT_EQ(dlg.directory().absolutePath(), Path("home/Desk"));
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(dlg.PlaceButton(i)->IsSelected(), i == 2) << i;

    // Places without a folder here: Recent and Bookmarks never have one, Documents names a folder
    // that is not there, and no network places are mounted.
    for (std::size_t i : {0u, 1u, 3u, 4u}) EXPECT_FALSE(dlg.PlaceButton(i)->isEnabled()) << i;
    QTest::mouseClick(dlg.PlaceButton(1), Qt::LeftButton);
    EXPECT_EQ(dlg.directory().absolutePath(), Path("home/Desk")) << "a disabled place does nothing";
    EXPECT_FALSE(dlg.PlaceButton(1)->IsSelected());
}

TEST_F(ZVFileDialogTest, PlacesFollowTheXdgFoldersThatExist) {
    EXPECT_EQ(L::PlaceFolder(879), dir / "home/Desk");
    EXPECT_EQ(L::PlaceFolder(878), "") << "Documents is set to a folder that does not exist";
    std::filesystem::create_directories(dir / "home/Papers");
    // The same question now gets a folder: existence is tested at each call, so nothing is
    // remembered from the empty answer above.
    EXPECT_EQ(L::PlaceFolder(878), dir / "home/Papers");
    EXPECT_EQ(L::PlaceFolder(881), "");
    std::filesystem::create_directories(dir / "run/gvfs");
    // The network place is the gvfs folder below XDG_RUNTIME_DIR, which the fixture created empty.
    EXPECT_EQ(L::PlaceFolder(881), dir / "run/gvfs");
    EXPECT_EQ(L::PlaceFolder(877), "");
    EXPECT_EQ(L::PlaceFolder(880), "");
}

TEST_F(ZVFileDialogTest, ACaptionlessBarStillShowsItsIcons) {
    // No language texts: the buttons have no captions but draw their icons.
    ZVFileDialog dlg(true, "zvd", Parts("*.zvd"), "Design files|*.zvd||", nullptr);
    dlg.show();
    for (std::size_t i = 0; i < 5; ++i) {
        ZVFileDialogButton* place = dlg.PlaceButton(i);
        EXPECT_TRUE(place->Caption().isEmpty());
        const QImage image = place->grab().toImage();
        // The palette's Dark colour is taken as the background. Each pixel that differs from it
        // counts as drawn, and more than 200 of them are needed to accept that an icon is there.
        const QColor background = place->palette().color(QPalette::Dark);
        int drawn = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) drawn += image.pixelColor(x, y) != background;
        EXPECT_GT(drawn, 200) << "icon " << i;
    }
}

TEST_F(ZVFileDialogTest, TheSelectionRightAfterAFolderChangeIsNotPreviewed) {
    ZVFileDialog dlg(true, "zvd", Parts("*.zvd"), "Design files|*.zvd||", nullptr);
    std::vector<std::string> asked;
    // Records each path it is asked for and returns a plain red picture, so a test can check both
    // whether a preview was requested and whether it reached the screen.
    dlg.previewFunction = [&asked](const std::string& path) {
        asked.push_back(path);
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::red);
        return image;
    };
    ShowLoaded(dlg);
    EXPECT_TRUE(asked.empty()) << "nothing is previewed before the user chooses";
    SelectInList(dlg, Path("parts/a.zvd"));
    EXPECT_EQ(dlg.PreviewPath(), Path("parts/a.zvd").toStdString());
    ASSERT_FALSE(dlg.PreviewImage().isNull());
    EXPECT_EQ(PreviewCentre(dlg), QColor(Qt::red));

    asked.clear();
    // Called directly, without a real folder change, so no selection change follows by itself. The
    // next selection is then the one to be ignored.
    dlg.OnFolderChange();
    EXPECT_TRUE(dlg.PreviewPath().empty());
    SelectInList(dlg, Path("parts/b.zvd"));
    EXPECT_TRUE(asked.empty()) << "the list's own selection after a folder change";
    EXPECT_TRUE(dlg.PreviewPath().empty());
    EXPECT_NE(PreviewCentre(dlg), QColor(Qt::red));

    // Just one selection is skipped after the change; the second one previews normally.
    SelectInList(dlg, Path("parts/c.zvd"));
    EXPECT_EQ(asked, std::vector<std::string>{Path("parts/c.zvd").toStdString()});

    // A real change of folder empties the pane; Qt's list clears its selection as it changes folder,
    // which is the selection change that follows, so the user's next choice previews.
    ZVScratchFolder::WriteFile(dir / "other/d.zvd", "d");
    asked.clear();
    dlg.setDirectory(Path("other"));
    EXPECT_TRUE(dlg.PreviewPath().empty());
    EXPECT_TRUE(dlg.PreviewImage().isNull());
    SelectInList(dlg, Path("other/d.zvd"));
    // The clearing by Qt's list has used up the one skipped change, so the first choice in the new
    // folder is previewed at once.
    EXPECT_EQ(asked, std::vector<std::string>{Path("other/d.zvd").toStdString()});
}

TEST_F(ZVFileDialogTest, APreviewThatFailsLeavesThePaneEmpty) {
    ZVFileDialog dlg(true, "zvd", Parts("*.zvd"), "Design files|*.zvd||", nullptr);
    // One function gives three outcomes by file name: an exception for b.zvd, an empty image for
    // c.zvd and a red picture for the rest. The exception must be caught inside the dialog.
    dlg.previewFunction = [](const std::string& path) -> QImage {
        if (path.ends_with("b.zvd")) throw std::runtime_error("damaged");
        if (path.ends_with("c.zvd")) return {};
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::red);
        return image;
    };
    ShowLoaded(dlg);
    // A good preview comes first, so the failing files below must clear a picture that is really
    // showing. An empty pane at the start would prove nothing.
    SelectInList(dlg, Path("parts/a.zvd"));
    EXPECT_EQ(PreviewCentre(dlg), QColor(Qt::red)) << "a big picture is scaled into the pane";
    for (const char* failing : {"parts/b.zvd", "parts/c.zvd"}) {
        SCOPED_TRACE(failing);
        SelectInList(dlg, Path(failing));
        EXPECT_TRUE(dlg.PreviewImage().isNull());
        EXPECT_NE(PreviewCentre(dlg), QColor(Qt::red));
    }
    // Design files: a file that is not one previews nothing.
    EXPECT_TRUE(ZVFileDialog::DesignFilePreview(dir / "parts/a.zvd").isNull());
    EXPECT_TRUE(ZVFileDialog::DesignFilePreview(dir / "missing.zvd").isNull());
}

TEST_F(ZVFileDialogTest, TheFolderIsRememberedPerKeyAfterOk) {
    // This constructor takes a key instead of a path: the folder remembered under the key is where
    // the dialog opens.
    ZVWinApp::SetLastUsedPath("Macro", dir / "parts");
    {
        ZVFileDialog dlg(true, "Macro", "zvd", 0, 0);
        dlg.show();
        EXPECT_EQ(dlg.directory().absolutePath(), Path("parts"));
        EXPECT_EQ(dlg.FileNameEdit()->text(), "") << "the pattern is not offered as a name";
        // Moves to a different folder before cancelling; otherwise the check below would hold even
        // if Cancel stored the folder.
        dlg.selectFile(Path("other/x.zvd"));
        dlg.reject();
    }
    EXPECT_EQ(ZVWinApp::GetLastUsedPath("Macro"), dir / "parts") << "Cancel remembers nothing";

    ZVScratchFolder::WriteFile(dir / "other/x.zvd", "x");
    {
        ZVFileDialog dlg(true, "Macro", "zvd", 0, 0);
        dlg.show();
        dlg.selectFile(Path("other/x.zvd"));
        // Accepting stores the folder of the chosen file under the key, so Macro changes from
        // parts to other. The title comes without the extension and the extension without its dot.
        QTest::mouseClick(OkButton(dlg), Qt::LeftButton);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dlg.GetPathName(), Path("other/x.zvd").toStdString());
        EXPECT_EQ(dlg.GetFileTitle(), "x");
        EXPECT_EQ(dlg.GetFileExt(), "zvd");
    }
    EXPECT_EQ(ZVWinApp::GetLastUsedPath("Macro"), dir / "other");
    EXPECT_NE(ZVWinApp::GetLastUsedPath("Notes"), dir / "other") << "other keys keep theirs";
}

TEST_F(ZVFileDialogTest, SavingOverAFileAsksThroughTheProgramsBox) {
    host.texts = std::make_unique<ZVLanguageCatalog>();
    // The catalog text holds a backslash and an n, which becomes a real line break in the message.
    // %1 is replaced by the full path.
    host.texts->Parse("[texts]\n1190 = %1 already exists.\\nDo you want to replace it?\n");
    ZVFileDialog dlg(false, "zvd", Parts("*.zvd"), "Design files|*.zvd||", nullptr);
    dlg.show();
    dlg.FileNameEdit()->setText("a");  // the default extension makes it a.zvd, which exists
    // The answer has to be queued before the click, because the question is asked and answered
    // while the click is being handled.
    host.boxes.QueueAnswer(ZVID::No);
    QTest::mouseClick(OkButton(dlg), Qt::LeftButton);
    ASSERT_EQ(host.boxes.Shown().size(), 1u);
    EXPECT_EQ(host.boxes.Shown()[0].text, Parts("a.zvd") + " already exists.\nDo you want to replace it?");
    EXPECT_TRUE(dlg.isVisible()) << "No keeps the dialog open";

    host.boxes.QueueAnswer(ZVID::Yes);
    QTest::mouseClick(OkButton(dlg), Qt::LeftButton);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.GetPathName(), Parts("a.zvd"));

    // A new name is not asked about.
    ZVFileDialog fresh(false, "zvd", Parts("*.zvd"), "Design files|*.zvd||", nullptr);
    fresh.show();
    fresh.FileNameEdit()->setText("new");
    QTest::mouseClick(OkButton(fresh), Qt::LeftButton);
    // Still two, both from the first dialog, so accepting the new name asked nothing.
    EXPECT_EQ(host.boxes.Shown().size(), 2u);
    EXPECT_EQ(fresh.GetPathName(), Parts("new.zvd"));
}

// While messages are held back (a batch run) nobody can be asked whether to replace a file: the
// answer is no, the file stays as it is, and the held-back messages say it was not replaced.
TEST_F(ZVFileDialogTest, WhileMessagesAreHeldBackAnExistingFileIsNotReplaced) {
    host.texts = std::make_unique<ZVLanguageCatalog>();
    host.texts->Parse(
        "[texts]\n1190 = %1 already exists.\\nDo you want to replace it?\n"
        "61902 = %1 already exists and was not replaced.\n");
    ZVFileDialog dlg(false, "zvd", Parts("*.zvd"), "Design files|*.zvd||", nullptr);
    dlg.show();
    std::vector<std::string> held;
    {
        // Messages are collected instead of shown for as long as this object lives. What was
        // collected earlier is taken out first, so that the final comparison sees just the
        // messages from this test.
        ZVSuppressErrors quiet;
        (void)ZVSuppressErrors::TakeMessages();
        dlg.FileNameEdit()->setText("a");
        QTest::mouseClick(OkButton(dlg), Qt::LeftButton);
        EXPECT_TRUE(dlg.isVisible()) << "the dialog was accepted over an existing file";
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        // A new name needs no question and is taken.
        ZVFileDialog fresh(false, "zvd", Parts("*.zvd"), "Design files|*.zvd||", nullptr);
        fresh.show();
        fresh.FileNameEdit()->setText("new");
        QTest::mouseClick(OkButton(fresh), Qt::LeftButton);
        EXPECT_EQ(fresh.result(), QDialog::Accepted);
        EXPECT_EQ(fresh.GetPathName(), Parts("new.zvd"));
        // Taken after both dialogs have run and while the suppression still holds. The single
        // expected entry also shows that the new name left no message.
        held = ZVSuppressErrors::TakeMessages();
    }
    EXPECT_TRUE(host.boxes.Shown().empty());
    EXPECT_EQ(held, std::vector<std::string>{Parts("a.zvd") + " already exists and was not replaced."});
    // The fixture wrote the single letter a, so equal bytes mean the file was not touched.
    EXPECT_EQ(ZVScratchFolder::ReadBytes(Parts("a.zvd")), (std::vector<uint8_t>{'a'}));
}

TEST_F(ZVFileDialogTest, AVanishedRememberedFolderOpensWithAnEmptyName) {
    // The folder was never created. The suggested name bracket is dropped along with it, and the
    // dialog opens somewhere else.
    ZVWinApp::SetLastUsedPath("Macro", dir / "gone");
    ZVFileDialog dlg(false, "Macro", "zml", "bracket", 0, 0);
    dlg.show();
    EXPECT_EQ(dlg.FileNameEdit()->text(), "");
    EXPECT_NE(dlg.directory().absolutePath(), Path("gone"));

    ZVWinApp::SetLastUsedPath("Macro", dir / "parts");
    ZVFileDialog there(false, "Macro", "zml", "/elsewhere/bracket.txt", 0, 0);
    there.show();
    EXPECT_EQ(there.FileNameEdit()->text(), "bracket.zml") << "the base name with the key's extension";
    EXPECT_EQ(there.directory().absolutePath(), Path("parts"));
}

TEST_F(ZVFileDialogTest, ThePositionIsKeptAndRestoredOnTheScreen) {
    ZVWinApp::PutSetting("FileDialog", "BasePointX", 20, -1);
    ZVWinApp::PutSetting("FileDialog", "BasePointY", 30, -1);
    ZVFileDialog dlg(true, "zvd", Parts("*.zvd"), "Design files|*.zvd||", nullptr);
    dlg.show();
    // A dialog too wide for the screen could be moved to fit, and the exact position below would
    // then not hold.
    ASSERT_LT(dlg.width(), 700) << "fits the offscreen screen";
    EXPECT_EQ(dlg.pos(), QPoint(20, 30));
    dlg.move(40, 50);
    dlg.hide();
    // Hiding the dialog is enough to store the position; it need not be accepted.
    EXPECT_EQ(ZVWinApp::GetSetting("FileDialog", "BasePointX", -1), 40);
    EXPECT_EQ(ZVWinApp::GetSetting("FileDialog", "BasePointY", -1), 50);

    // A damaged position far off the screen opens on it.
    ZVWinApp::PutSetting("FileDialog", "BasePointX", 1 << 30, -1);
    ZVWinApp::PutSetting("FileDialog", "BasePointY", -(1 << 30), -1);
    ZVFileDialog far(true, "zvd", Parts("*.zvd"), "Design files|*.zvd||", nullptr);
    far.show();
    const QRect screen = far.screen()->availableGeometry();
    // Checks the dialog's top-left corner, not that the whole window lies on the screen.
    EXPECT_TRUE(screen.contains(far.pos())) << far.pos().x() << "," << far.pos().y();
}

TEST_F(ZVFileDialogTest, OptionsAndHelpCallTheirFunctions) {
    std::vector<unsigned> topics;
    ZVFileDialog::SetHelpFunction([&topics](unsigned topic) { topics.push_back(topic); });
    // The last argument is the help topic. Together with the function set above it makes the Help
    // button appear, and a click passes this number on.
    ZVFileDialog dlg(true, "zvd", Parts("*.zvd"), "Design files|*.zvd||", nullptr, 43673);
    ZVFileDialog* asked = nullptr;
    // The function receives the dialog it was called from, so comparing addresses proves that the
    // right one was passed.
    dlg.optionsFunction = [&asked](ZVFileDialog& d) { asked = &d; };
    dlg.show();
    ASSERT_TRUE(dlg.OptionsButton()->isVisible());
    ASSERT_TRUE(dlg.HelpButton()->isVisible());
    QTest::mouseClick(dlg.OptionsButton(), Qt::LeftButton);
    EXPECT_EQ(asked, &dlg);
    QTest::mouseClick(dlg.HelpButton(), Qt::LeftButton);
    EXPECT_EQ(topics, std::vector<unsigned>{43673});
    // Nothing overlaps: the three bottom buttons sit side by side right of the type combo.
    EXPECT_FALSE(dlg.OptionsButton()->geometry().intersects(dlg.HelpButton()->geometry()));
    EXPECT_FALSE(dlg.PreviewCheckBox()->geometry().intersects(dlg.OptionsButton()->geometry()));
}

}  // namespace
