// On a real display: the feature control frame sheet placing a tolerance. A characteristic chosen
// and a datum letter typed on frame 1 reach the template at once, the frame's own controls follow
// (the secondary datum opens only after the primary), and the options page's preview draws the
// symbol. Screenshots of the three frame pages and the options page with the preview.
#include "dialog/controls/ZVHoopsWnd.h"
#include "dialog/detailing/symbols/ZVBalloonSheet.h"
#include "dialog/detailing/dimensions/ZVCenterlineSheet.h"
#include "dialog/detailing/dimensions/ZVCoordDimSheet.h"
#include "dialog/detailing/symbols/ZVDatumSheets.h"
#include "dialog/detailing/symbols/ZVGeoTolSheet.h"
#include "dialog/detailing/symbols/ZVSurfaceTextureSheet.h"
#include "dialog/detailing/symbols/ZVTargetSheet.h"
#include "dialog/detailing/symbols/ZVWeldingSheet.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVFontManager.h"
#include "display/ZVGraphicsStartup.h"
#include "display/ZVOpenSegment.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "app/frame/ZVInputEvent.h"
#include "entities/annotations/ZVDatum.h"
#include "entities/annotations/ZVDatumTarget.h"
#include "entities/annotations/ZVSurfaceTexture.h"
#include "entities/annotations/ZVTarget.h"
#include "entities/dimensions/ZVBalloon.h"
#include "entities/dimensions/ZVCoordinateDim.h"
#include "entities/annotations/ZVGeoTol.h"
#include "entities/annotations/ZVWeldingSymbol.h"
#include "services/ZVWinApp.h"
#include "tests/dialog/ZVDialogPickInput.h"
#include "tests/dialog/detailing/ZVDetailingFixture.h"

#include <QCheckBox>
#include <cstdlib>
#include <QFormLayout>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

QString GeoTolShots() {
    const QString folder = QStringLiteral(ZV_TEST_SCREENSHOTS);
    QDir().mkpath(folder);
    return folder;
}

class GeoTolSheetWindow : public ZVDetailingFixture {
protected:
    void SetUp() override {
        ZVDetailingFixture::SetUp();
        ZVWinApp::Settings()->PutInt("Misc", "GraphicsType", 2, 1);  // pictures, as the software renderer draws
        ZVGraphicsStartup::InitHoops();
        // With the build's stroked fonts, as the program lists them at start-up: the previews show
        // the symbols' texts.
        ZVFontManager::InitFont(ZV_TEST_SUPPORT_DIR);
    }
    void TearDown() override {
        ZVFontManager::Terminate();
        ZVDetailingFixture::TearDown();
    }
    // A feature control frame template with the part's text attributes, as placing one starts.
    ZVGeoTol* NewTemplate() {
        ZVTextAttrib a;
        doc.HandleTextAttrib(a, nullptr, true);
        return ZVStore::scratch().create<ZVGeoTol>(nullptr, a, 0.0, 0.0, ZVMatrix(), nullptr);
    }
};

}  // namespace

TEST_F(GeoTolSheetWindow, FrameChoicesReachTheSymbolAndThePreviewDrawsIt) {
    ZVGeoTol* templ = NewTemplate();
    {
        ZVGeoTolSheet sheet(*templ, false);
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        QComboBox* symbol = sheet.SymbolBox(0);
        symbol->setFocus();
        symbol->setCurrentIndex(9);
        emit symbol->activated(9);  // position
        QLineEdit* secondary = sheet.DatumField(0, 2);
        EXPECT_FALSE(secondary->isEnabled()) << "no secondary datum before the primary";
        QLineEdit* primary = sheet.DatumField(0, 0);
        primary->setFocus();
        QTest::keyClicks(primary, QStringLiteral("A"));
        EXPECT_TRUE(secondary->isEnabled());
        FeatureControlFrame f;
        ASSERT_EQ(templ->GetFrame(f, 0), 0);
        EXPECT_EQ(f.GetSymbolType(), 33);
        ASSERT_EQ(f.GetNumDatums(), 1u);
        EXPECT_TRUE(sheet.grab().save(GeoTolShots() + "/geotol-sheet-frame1.png"));

        auto* tabs = sheet.findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        for (int page : {1, 2}) {
            tabs->setCurrentIndex(page);
            QTest::qWait(20);
            EXPECT_TRUE(
                sheet.grab().save(GeoTolShots() + QStringLiteral("/geotol-sheet-frame%1.png").arg(page + 1)));
        }
        tabs->setCurrentIndex(3);
        QTest::qWait(50);
        ZVHoopsWnd* preview = sheet.Preview();
        ASSERT_NE(preview, nullptr);
        preview->FitWorld();
        preview->repaint();
        QTest::qWait(50);
        const QImage picture = preview->GrabPicture().convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(picture.isNull());
        // Something is drawn: not every pixel has the background's colour.
        const QRgb background = picture.pixel(0, 0);
        int drawn = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.pixel(x, y) != background) ++drawn;
        EXPECT_GT(drawn, 50) << "the preview shows the symbol";
        EXPECT_TRUE(sheet.grab().save(GeoTolShots() + "/geotol-sheet-options.png"));
        picture.save(GeoTolShots() + "/geotol-sheet-preview.png");

        // The datum page: a letter hangs a datum feature symbol on the frame, clearing it drops it.
        tabs->setCurrentIndex(4);
        QLineEdit* letter = sheet.AttachedLetterField();
        letter->setFocus();
        QTest::keyClicks(letter, QStringLiteral("B"));
        ASSERT_NE(templ->GetDatum(), nullptr);
        EXPECT_EQ(templ->GetDatum()->GetText(), "B");
        EXPECT_TRUE(sheet.grab().save(GeoTolShots() + "/geotol-sheet-datum.png"));
        QTest::keyClick(letter, Qt::Key_Backspace);
        EXPECT_EQ(templ->GetDatum(), nullptr);
        sheet.reject();
    }
    g_forget(templ);
}

namespace {

// The picture a new preview of the same size draws of a copy of the symbol, displayed afresh and
// fitted anew: what the sheet's preview must show after any change.
QImage FreshPicture(const ZVGeoTol& symbol, QSize size) {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    auto* copy = ZVStore::scratch().create<ZVGeoTol>(symbol);
    QWidget host;
    host.resize(size);
    ZVHoopsWnd fresh;
    fresh.Create(&host, QRect(QPoint(0, 0), size), QStringLiteral("FreshGeoTolPreview"));
    host.show();
    QImage picture;
    long key = 0;
    {
        ZVOpenSegment open("/preview geometry/fresh geotol");
        if (open.Key() != kZVGFailed) {
            key = open.Key();
            (void)copy->AddToHDB(false);
        }
    }
    if (key != 0 && QTest::qWaitForWindowExposed(&host)) {
        fresh.IncludeKey(key);
        fresh.FitWorld();
        fresh.repaint();
        picture = fresh.GrabPicture().convertToFormat(QImage::Format_RGB32);
    }
    copy->RemoveFromHDB(false);
    if (key != 0) db.DeleteByKey(key);
    g_forget(copy);
    return picture;
}

}  // namespace

// Every kind of change on the frame pages, an edit undone in its field and a larger preview leave
// the options page's preview showing what a fresh display of the symbol shows: no row, fit or
// picture kept from before the change.
TEST_F(GeoTolSheetWindow, ThePreviewAfterEachChangeIsAFreshPictureOfTheSymbol) {
    ZVGeoTol* templ = NewTemplate();
    {
        ZVGeoTolSheet sheet(*templ, false);
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        auto* tabs = sheet.findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        ZVHoopsWnd* preview = sheet.Preview();
        ASSERT_NE(preview, nullptr);
        const auto type = [&](QLineEdit* field, const QString& text) {
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, text);
        };
        const auto state = [&](int frame, int s) {
            auto* radio = sheet.SymbolBox(frame)->parentWidget()->findChild<QRadioButton*>(QStringLiteral("state%1").arg(s));
            ASSERT_NE(radio, nullptr);
            EXPECT_TRUE(radio->isEnabled());
            radio->click();
        };
        struct Change {
            const char* name;
            int page;  // the frame page the change is made on
            std::function<void()> make;
            unsigned frames;  // the symbol's rows after it
        };
        const std::vector<Change> changes = {
            {"a characteristic", 0, [&] { emit sheet.SymbolBox(0)->activated(9); }, 1},
            {"a tolerance typed", 0, [&] { type(sheet.ToleranceField(0), QStringLiteral("0.125")); }, 1},
            {"a longer tolerance typed", 0, [&] { type(sheet.ToleranceField(0), QStringLiteral("12.5")); }, 1},
            {"the typing undone", 0,
             [&] {
                 sheet.ToleranceField(0)->setFocus();
                 QTest::keyClick(sheet.ToleranceField(0), Qt::Key_Z, Qt::ControlModifier);
             },
             1},
            {"a modifier", 0, [&] { emit sheet.ModifierBox(0)->activated(1); }, 1},
            {"a material condition", 0, [&] { emit sheet.MaterialBox(0)->activated(1); }, 1},
            {"a primary datum", 0, [&] { type(sheet.DatumField(0, 0), QStringLiteral("A")); }, 1},
            {"a secondary datum", 0, [&] { type(sheet.DatumField(0, 2), QStringLiteral("B")); }, 1},
            {"a second frame", 1, [&] { state(1, 1); }, 2},
            {"a composite frame", 0, [&] { state(0, 2); }, 2},
            {"the second frame's tolerance", 1, [&] { type(sheet.ToleranceField(1), QStringLiteral("0.01")); }, 2},
            {"a single frame again", 0, [&] { state(0, 1); }, 2},
            {"the second frame removed", 1, [&] { state(1, 0); }, 1},
            {"the datum removed", 0, [&] { type(sheet.DatumField(0, 0), QString()); }, 1},
            {"a larger preview", -1, [&] { sheet.resize(sheet.width() + 160, sheet.height() + 120); }, 1},
        };
        for (const Change& change : changes) {
            SCOPED_TRACE(change.name);
            if (change.page >= 0) tabs->setCurrentIndex(change.page);
            change.make();
            EXPECT_EQ(templ->GetNumFrames(), change.frames);
            const int painted = preview->PaintsDrawn();
            tabs->setCurrentIndex(3);
            ASSERT_TRUE(QTest::qWaitFor([&] { return preview->PaintsDrawn() > painted; }))
                << "the preview paints when its page comes to the front";
            // A resize lays the page out again: the paint of the new size.
            if (change.page < 0) {
                ASSERT_TRUE(QTest::qWaitFor([&] {
                    const QImage p = preview->GrabPicture();
                    return p.size() == preview->size() * preview->devicePixelRatioF();
                }));
            }
            // Every frame page's preview holds the symbol's rows as they are now, each once.
            ZVGraphicsDB& db = ZVDisplayDB::Get();
            std::array<long, 3> rows{};
            {
                ZVOpenSegment symbol(templ->GetSegmentKey(false));
                for (std::size_t k = 0; k < 3; ++k)
                    if (const long row = db.FindSegment("Frame" + std::to_string(k + 1));
                        db.KindOf(row) == ZVGKeyKind::Segment)
                        rows[k] = row;
            }
            for (int n = 0; n < 3; ++n) {
                SCOPED_TRACE("frame page " + std::to_string(n + 1));
                std::vector<long> pages;
                for (const ZVGContent& c : db.ShowContents(sheet.FramePreview(n)->GetSceneKey(), "includes"))
                    pages.push_back(db.ReferenceTarget(c.key));
                ASSERT_EQ(pages.size(), 1u);
                std::array<long, 3> held{};
                for (const ZVGContent& c : db.ShowContents(pages[0], "includes", true)) {
                    const long target = db.ReferenceTarget(c.key);
                    for (std::size_t k = 0; k < 3; ++k)
                        if (rows[k] != 0 && target == rows[k]) {
                            EXPECT_EQ(held[k], 0) << "row " << k + 1 << " included twice";
                            held[k] = target;
                        }
                }
                EXPECT_EQ(held, rows) << "the page's preview misses a row of the symbol";
            }
            const QImage shown = preview->GrabPicture().convertToFormat(QImage::Format_RGB32);
            ASSERT_FALSE(shown.isNull());
            const QImage fresh = FreshPicture(*templ, preview->size());
            ASSERT_EQ(shown.size(), fresh.size());
            EXPECT_TRUE(shown == fresh) << "the preview shows what a fresh display of the symbol shows";
            if (shown != fresh) {
                shown.save(GeoTolShots() + "/geotol-preview-" + QString::fromLatin1(change.name) + ".png");
                fresh.save(GeoTolShots() + "/geotol-fresh-" + QString::fromLatin1(change.name) + ".png");
            }
        }
        FeatureControlFrame f;
        ASSERT_EQ(templ->GetFrame(f, 0), 0);
        EXPECT_EQ(f.GetTolerance(), "0.125") << "the undone typing left the tolerance typed before it";
        sheet.reject();
    }
    g_forget(templ);
}

// A frame page shows the model after a change made on another page (the rows combined, the
// standard chosen on the options page), and the page a refused choice was made on shows the
// model's value again, not the refused one.
TEST_F(GeoTolSheetWindow, EachFramePageShowsTheModelAfterAChangeMadeElsewhere) {
    ZVGeoTol* templ = NewTemplate();
    {
        ZVGeoTolSheet sheet(*templ, false);
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        const auto radio = [&](int frame, int s) {
            return sheet.SymbolBox(frame)->parentWidget()->findChild<QRadioButton*>(QStringLiteral("state%1").arg(s));
        };
        const auto on = [&](int frame, const char* name) {
            return sheet.SymbolBox(frame)->parentWidget()->findChild<QCheckBox*>(QString::fromLatin1(name));
        };
        const auto offered = [&](int frame, int symbol) {
            const auto* model = qobject_cast<const QStandardItemModel*>(sheet.SymbolBox(frame)->model());
            return model && model->item(symbol) && model->item(symbol)->isEnabled();
        };
        ASSERT_NE(radio(2, 2), nullptr);
        ASSERT_NE(on(1, "envelope"), nullptr);
        auto* standard = sheet.findChild<QComboBox*>(QStringLiteral("standard"));
        ASSERT_NE(standard, nullptr);
        const auto choose = [&](int index) {
            standard->setCurrentIndex(index);
            emit standard->activated(index);
        };
        choose(0);
        emit sheet.SymbolBox(0)->activated(9);  // position
        radio(1, 1)->click();                   // a second frame
        ASSERT_EQ(templ->GetNumFrames(), 2u);
        EXPECT_TRUE(on(1, "envelope")->isEnabled());
        EXPECT_TRUE(offered(1, 11));
        EXPECT_FALSE(radio(2, 2)->isEnabled()) << "no composite third row below a single second";

        // Standard 1 offers no envelope and no symmetry, on every page.
        choose(1);
        EXPECT_FALSE(on(1, "envelope")->isEnabled());
        EXPECT_FALSE(offered(1, 11));

        // A composite first frame makes the second a composite row of its symbol, and the third
        // may then be composite too.
        radio(0, 2)->click();
        EXPECT_TRUE(radio(1, 2)->isChecked());
        EXPECT_EQ(sheet.SymbolBox(1)->currentIndex(), 9);
        EXPECT_TRUE(radio(2, 2)->isEnabled());

        // The second row takes its symbol from the first: a symbol chosen on its page is refused,
        // and the page shows the first row's symbol again.
        sheet.SymbolBox(1)->setCurrentIndex(3);
        emit sheet.SymbolBox(1)->activated(3);
        EXPECT_EQ(sheet.SymbolBox(1)->currentIndex(), 9);
        FeatureControlFrame f;
        ASSERT_EQ(templ->GetFrame(f, 1), 0);
        EXPECT_EQ(f.GetSymbolType(), 33);

        // Standard 1 offers no envelope: a box checked all the same is refused and shows the
        // model's value again.
        QCheckBox* envelope = on(1, "envelope");
        envelope->setChecked(true);
        emit envelope->clicked(true);
        EXPECT_FALSE(envelope->isChecked());
        sheet.reject();
    }
    g_forget(templ);
}

// The welding sheet's row of kind buttons follows the standard (standard 2 hides the ninth), each
// button a painted picture of its symbol. A button opens the editor on the current line's symbol of
// that kind: Cancel changes nothing, OK puts the edited symbol and the backing into that line only.
// The preview draws the template. Screenshots of the page and the editor.
TEST_F(GeoTolSheetWindow, WeldKindButtonsOpenTheEditorOnTheCurrentLine) {
    ZVTextAttrib a;
    doc.HandleTextAttrib(a, nullptr, true);
    auto* templ = ZVStore::scratch().create<ZVWeldingSymbol>(nullptr, a, ZVMatrix(), 10.0, 6.5, nullptr);
    templ->SetDraftStandard(2);
    {
        ZVWeldingSheet sheet(*templ, false);
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        EXPECT_TRUE(sheet.KindButton(0)->isVisible());
        EXPECT_FALSE(sheet.KindButton(8)->isVisible()) << "no kind there under standard 2";
        EXPECT_FALSE(sheet.KindButton(17)->isVisible());
        // The pictures differ between kinds: each is drawn from its own symbol.
        const QImage fillet = sheet.KindButton(0)->icon().pixmap(32, 32).toImage();
        const QImage vGroove = sheet.KindButton(10)->icon().pixmap(32, 32).toImage();
        EXPECT_FALSE(fillet.isNull());
        EXPECT_NE(fillet, vGroove);
        EXPECT_TRUE(sheet.grab().save(GeoTolShots() + "/welding-sheet.png"));

        sheet.Model().SetLines(2);
        sheet.Model().SetCurrentLine(1);
        sheet.EditKind(0, [](ZVWeldEditorDlg& editor) {
            editor.Text(true, 0)->setText(QStringLiteral("6"));
            editor.Text(true, 0)->setModified(true);
            return static_cast<int>(QDialog::Rejected);
        });
        WeldRefLine line;
        ASSERT_EQ(templ->GetRefLine(line, 1), 0);
        EXPECT_FALSE(line.IsSymbolThere(WeldSymbol::Fillet)) << "Cancel changes nothing";

        sheet.EditKind(0, [](ZVWeldEditorDlg& editor) {
            // A text colour of its own, which no symbol's part draws in by default.
            QPalette palette = editor.palette();
            palette.setColor(QPalette::ButtonText, QColor(200, 30, 120));
            editor.setPalette(palette);
            editor.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&editor));
            EXPECT_TRUE(editor.Present(true)->isVisible());
            // The preview draws the edited line: a contour clicked on shows in it at once.
            EXPECT_NE(editor.Preview(), nullptr);
            const QImage before = editor.Preview() ? editor.Preview()->GrabPicture() : QImage();
            editor.Contour(true, WeldSymbol::Convex)->click();
            // Pixels in the dialog's text colour: the preview's ink.
            const QColor inkColour = editor.palette().color(QPalette::ButtonText);
            // Its ink pixels, and the runs of columns holding ink: the symbol on its line is one, a text
            // standing clear of the line's start another.
            const auto ink = [&inkColour](const QImage& picture, int* runs = nullptr) {
                const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
                int n = 0;
                int gap = 1000;  // columns without ink since the last inked one
                if (runs) *runs = 0;
                for (int x = 0; x < rgb.width(); ++x) {
                    bool inked = false;
                    for (int y = 0; y < rgb.height(); ++y) {
                        const QColor c = rgb.pixelColor(x, y);
                        if (std::abs(c.red() - inkColour.red()) <= 8 &&
                            std::abs(c.green() - inkColour.green()) <= 8 &&
                            std::abs(c.blue() - inkColour.blue()) <= 8) {
                            ++n;
                            inked = true;
                        }
                    }
                    // A dashed line's gaps are narrower than the space before a text.
                    if (inked && gap > 8 && runs) ++*runs;
                    gap = inked ? 0 : gap + 1;
                }
                return n;
            };
            int contourRuns = 0;
            if (editor.Preview()) {
                editor.Preview()->repaint();
                const QImage after = editor.Preview()->GrabPicture();
                EXPECT_FALSE(after.isNull());
                EXPECT_NE(before, after) << "the preview did not follow the edit";
                EXPECT_GT(ink(after, &contourRuns), 0) << "the preview draws in the dialog's text colour";
            }
            // A text shows while it is typed, before its field is left.
            editor.Text(true, 0)->setFocus();
            QTest::keyClicks(editor.Text(true, 0), QStringLiteral("6"));
            if (editor.Preview()) {
                editor.Preview()->repaint();
                const QImage typed = editor.Preview()->GrabPicture();
                typed.save(GeoTolShots() + "/weld-editor-preview.png");
                int typedRuns = 0;
                (void)ink(typed, &typedRuns);
                EXPECT_EQ(contourRuns, 1);
                EXPECT_EQ(typedRuns, contourRuns + 1) << "the typed 6 has no ink of its own in the preview";
            }
            if (editor.Backing()->isVisible()) editor.Backing()->setChecked(true);
            editor.grab().save(GeoTolShots() + "/weld-editor.png");
            editor.accept();
            return editor.result();
        });
        ASSERT_EQ(templ->GetRefLine(line, 1), 0);
        WeldSymbol fillet6;
        ASSERT_TRUE(line.GetWeldSymbol(fillet6, WeldSymbol::Fillet));
        EXPECT_TRUE(fillet6.IsArrow());
        EXPECT_FALSE(fillet6.IsOther());
        std::string text;
        EXPECT_EQ(fillet6.GetArrowString(text, 0), 0);
        EXPECT_EQ(text, "6") << "a text still in its field counts at OK";
        EXPECT_EQ(fillet6.GetArrowContour(), WeldSymbol::Convex);
        ASSERT_EQ(templ->GetRefLine(line, 0), 0);
        EXPECT_FALSE(line.IsSymbolThere(WeldSymbol::Fillet)) << "the other line is left alone";

        // The line flags act on the current line; standard 2 has no consumable insert; no tail, no
        // tail texts.
        EXPECT_FALSE(sheet.LineFlag(3)->isVisible());
        EXPECT_TRUE(sheet.LineFlag(4)->isChecked()) << "a new line has its tail";
        sheet.LineFlag(2)->click();
        QTest::keyClicks(sheet.TailText(0), QStringLiteral("GMAW"));
        sheet.LineFlag(4)->click();
        EXPECT_FALSE(sheet.TailText(0)->isEnabled());
        ASSERT_EQ(templ->GetRefLine(line, 1), 0);
        EXPECT_TRUE(line.IsAllAround());
        EXPECT_FALSE(line.IsTail());
        EXPECT_EQ(line.GetTopTailText(), "GMAW");
        ASSERT_EQ(templ->GetRefLine(line, 0), 0);
        EXPECT_FALSE(line.IsAllAround());

        ZVHoopsWnd* preview = sheet.Preview();
        ASSERT_NE(preview, nullptr);
        preview->FitWorld();
        preview->repaint();
        QTest::qWait(50);
        const QImage picture = preview->GrabPicture().convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(picture.isNull());
        const QRgb background = picture.pixel(0, 0);
        int drawn = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.pixel(x, y) != background) ++drawn;
        EXPECT_GT(drawn, 50) << "the preview shows the symbol";
        picture.save(GeoTolShots() + "/welding-sheet-preview.png");
        sheet.reject();
    }
    g_forget(templ);
}

// A datum field's browse button: the sheet steps aside for the pick, which is asked under the datum
// prompt. A picked datum gives its letter and its link; back-up returns to the sheet unchanged;
// escape, closing or deactivating ends the sheet with Rejected.
TEST_F(GeoTolSheetWindow, BrowsingADatumPicksItsLetterOrEndsTheSheet) {
    ZVTextAttrib a;
    doc.HandleTextAttrib(a, nullptr, true);
    auto* datum = Add(store().create<ZVDatum>(nullptr, a, "B", 0, ZVMatrix(), nullptr, nullptr));
    auto* symbol = Add(store().create<ZVGeoTol>(nullptr, a, 0.0, 0.0, ZVMatrix(), nullptr));
    struct Case {
        int answer;
        bool picked, open;
    };
    for (const Case c : {Case{EvNone, true, true}, Case{EvBackup, false, true}, Case{EvEscape, false, false},
                         Case{EvClose, false, false}, Case{EvDeactivate, false, false}}) {
        SCOPED_TRACE(c.answer);
        ZVGeoTolSheet sheet(*symbol, false);
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        sheet.SymbolBox(0)->setCurrentIndex(9);
        emit sheet.SymbolBox(0)->activated(9);  // position, which takes datums
        ASSERT_TRUE(sheet.DatumBrowse(0, 0)->isEnabled());
        EXPECT_FALSE(sheet.DatumBrowse(0, 2)->isEnabled()) << "no secondary before the primary";
        ZVDialogPickInput input;
        input.dialog = &sheet;
        input.pick = datum;
        input.answer = c.answer;
        sheet.DatumBrowse(0, 0)->click();
        ASSERT_EQ(input.asked.size(), 1u);
        EXPECT_EQ(input.asked[0].prompt, ZVWinApp::LoadString(ZVGeoTolSheet::kPickDatumPrompt));
        EXPECT_FALSE(input.asked[0].dialogShown) << "the sheet steps aside while the user picks";
        EXPECT_EQ(sheet.isVisible(), c.open);
        EXPECT_EQ(sheet.DatumField(0, 0)->text().toStdString(), c.picked ? "B" : "");
        EXPECT_EQ(sheet.Model().GetPage(0).datums.link[0], c.picked ? datum : nullptr);
        if (!c.open) {
            EXPECT_EQ(sheet.result(), QDialog::Rejected);
        }
        if (c.picked) {
            FeatureControlFrame f;
            ASSERT_EQ(symbol->GetFrame(f, 0), 0);
            EXPECT_EQ(f.GetNumDatums(), 1u) << "the frame takes the picked datum";
        }
        QCoreApplication::removePostedEvents(nullptr);  // the passed-on ending event has no frame here
        sheet.reject();
    }
}

// Every placing sheet of the symbol family shows its template in a preview: the datum, datum
// target, surface texture, balloon and point target sheets draw something there, and the
// template's preview segment goes with the sheet.
TEST_F(GeoTolSheetWindow, TheSymbolSheetsPreviewTheirTemplates) {
    ZVTextAttrib a;
    doc.HandleTextAttrib(a, nullptr, true);
    ZVStore& scratch = ZVStore::scratch();
    auto* datum = scratch.create<ZVDatum>(nullptr, a, "A", 0, ZVMatrix(), nullptr, nullptr);
    auto* datumTarget = scratch.create<ZVDatumTarget>(nullptr, a, ZVMatrix());
    ZVNoteAttrib note;
    doc.HandleNoteAttrib(note, nullptr, true);
    auto* texture = scratch.create<ZVSurfaceTexture>(nullptr, note, ZVMatrix(), nullptr, nullptr);
    auto* balloon = scratch.create<ZVBalloon>(nullptr, a, ZVMatrix(), nullptr, 0, 0, 1.5, zv_string("7"),
                                              zv_string(""), nullptr);
    auto* target = scratch.create<ZVTarget>(nullptr, a.entity, ZVMatrix(), nullptr, 1.0, ZVTarget::Solid);
    const auto check = [](ZVEditMoveSheet& sheet, const char* name) {
        SCOPED_TRACE(name);
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        ZVHoopsWnd* preview = sheet.Preview();
        ASSERT_NE(preview, nullptr);
        preview->FitWorld();
        preview->repaint();
        QTest::qWait(30);
        const QImage picture = preview->GrabPicture().convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(picture.isNull());
        const QRgb background = picture.pixel(0, 0);
        int drawn = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.pixel(x, y) != background) ++drawn;
        EXPECT_GT(drawn, 20) << "the preview shows the template";
        sheet.grab().save(GeoTolShots() + "/symbol-sheet-" + name + ".png");
        sheet.reject();
    };
    const std::size_t segments = ZVDisplayDB::Get().ShowContents(ZVDisplayDB::Get().FindSegment("/preview geometry"), "segment").size();
    {
        ZVDatumSheet sheet(*datum, false);
        check(sheet, "datum");
    }
    {
        ZVDatumTargetSheet sheet(*datumTarget, false);
        check(sheet, "datum-target");
    }
    {
        ZVSurfaceTextureSheet sheet(*texture, false, 1);
        check(sheet, "surface-texture");
    }
    {
        ZVBalloonSheet sheet(*balloon, false);
        check(sheet, "balloon");
    }
    {
        ZVTargetSheet sheet(*target, false);
        check(sheet, "point-target");
    }
    EXPECT_EQ(ZVDisplayDB::Get().ShowContents(ZVDisplayDB::Get().FindSegment("/preview geometry"), "segment").size(),
              segments)
        << "each sheet's preview segment went with it";
    for (ZVEntity* e : std::initializer_list<ZVEntity*>{datum, datumTarget, texture, balloon, target}) g_forget(e);
}

// The balloon sheet shows the balloon's own text, split text, diameter ratio and arrowhead, also on
// a placed balloon it edits.
TEST_F(GeoTolSheetWindow, TheBalloonSheetShowsTheBalloonsOwnValues) {
    ZVTextAttrib a;
    doc.HandleTextAttrib(a, nullptr, true);
    auto* balloon = Add(store().create<ZVBalloon>(nullptr, a, ZVMatrix(), nullptr, 3, 0, 1.5, zv_string("7"),
                                                  zv_string("B"), nullptr));
    balloon->SetArrowStyle(2);
    ZVBalloonSheet sheet(*balloon, true);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    const auto field = [&](int row) {
        auto* form = sheet.findChild<QFormLayout*>();
        return qobject_cast<QLineEdit*>(form->itemAt(row, QFormLayout::FieldRole)->widget());
    };
    EXPECT_EQ(field(1)->text().toStdString(), "7");
    EXPECT_EQ(field(2)->text().toStdString(), "B");
    EXPECT_EQ(field(5)->text().toStdString(), "1.5");
    auto* arrow = qobject_cast<QComboBox*>(sheet.findChild<QFormLayout*>()->itemAt(4, QFormLayout::FieldRole)->widget());
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->currentIndex(), 2);
    sheet.reject();
}

// The centre-line sheet previews a centre line of the chosen style and extension: a click on
// another style or a new extension redraws the picture, and the preview's segment goes with the
// sheet.
TEST_F(GeoTolSheetWindow, TheCentreLineSheetPreviewsItsChoices) {
    const long root = ZVDisplayDB::Get().FindSegment("/preview geometry");
    const std::size_t segments = root ? ZVDisplayDB::Get().ShowContents(root, "segment").size() : 0;
    {
        ZVCenterlineSheet sheet;
        sheet.Model().SetStyle(0);
        sheet.Show();
        sheet.show();
        sheet.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
        ZVHoopsWnd* preview = sheet.Preview();
        ASSERT_NE(preview, nullptr);
        const auto picture = [&] {
            preview->repaint();
            QTest::qWait(30);
            return preview->GrabPicture().convertToFormat(QImage::Format_RGB32);
        };
        const auto drawn = [](const QImage& image) {
            const QRgb background = image.pixel(0, 0);
            int n = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixel(x, y) != background) ++n;
            return n;
        };
        const QImage line = picture();
        ASSERT_FALSE(line.isNull());
        line.save(GeoTolShots() + "/centre-line-preview-line.png");
        EXPECT_GT(drawn(line), 20) << "the preview shows the horizontal centre line";
        QTest::mouseClick(sheet.StyleButton(5), Qt::LeftButton, {}, QPoint(8, sheet.StyleButton(5)->height() / 2));
        ASSERT_EQ(sheet.Model().Style(), 5);
        const QImage mark = picture();
        mark.save(GeoTolShots() + "/centre-line-preview-mark.png");
        EXPECT_GT(drawn(mark), 20) << "the preview shows the mark";
        EXPECT_NE(line, mark) << "the preview did not follow the style";
        QLineEdit* radial = sheet.Extension(false);
        radial->setFocus();
        radial->selectAll();
        QTest::keyClicks(radial, QStringLiteral("40"));
        QTest::keyClick(radial, Qt::Key_Tab);
        ASSERT_EQ(sheet.Model().Radial(), 40.0);
        EXPECT_NE(picture(), mark) << "the preview did not follow the radial extension";
        sheet.grab().save(GeoTolShots() + "/centre-line-sheet-preview.png");
        sheet.reject();
    }
    const long after = ZVDisplayDB::Get().FindSegment("/preview geometry");
    EXPECT_EQ(after ? ZVDisplayDB::Get().ShowContents(after, "segment").size() : 0, segments)
        << "the sheet's preview segment went with it";
}

// The coordinate sheet previews the dimension it works on: another unit redraws its value.
TEST_F(GeoTolSheetWindow, TheCoordinateSheetPreviewsItsDimension) {
    ZVLine* line = Line({0, 0, 0}, {10, 5, 0});
    auto* end = store().create<ZVEndEntLoc>(E(line), false, 1, nullptr, nullptr);
    auto* dim = Add(store().create<ZVCoordinateDim>(nullptr, Attrib(), ZVMatrix(), 0, 1.0, false, 0.0, 0, nullptr,
                                                     end, nullptr));
    ZVCoordDimSheet sheet(*dim, false);
    sheet.show();
    sheet.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    ZVHoopsWnd* preview = sheet.Preview();
    ASSERT_NE(preview, nullptr);
    const auto picture = [&] {
        preview->repaint();
        QTest::qWait(30);
        return preview->GrabPicture().convertToFormat(QImage::Format_RGB32);
    };
    const QImage inches = picture();
    ASSERT_FALSE(inches.isNull());
    const QRgb background = inches.pixel(0, 0);
    int drawn = 0;
    for (int y = 0; y < inches.height(); ++y)
        for (int x = 0; x < inches.width(); ++x)
            if (inches.pixel(x, y) != background) ++drawn;
    EXPECT_GT(drawn, 20) << "the preview shows the dimension";
    sheet.UnitsList(false)->setCurrentIndex(1);
    emit sheet.UnitsList(false)->activated(1);
    const QImage millimetres = picture();
    EXPECT_NE(inches, millimetres) << "the preview did not follow the units";
    inches.save(GeoTolShots() + "/coordinate-preview-inches.png");
    millimetres.save(GeoTolShots() + "/coordinate-preview-millimetres.png");
    sheet.grab().save(GeoTolShots() + "/coordinate-sheet-preview.png");
    sheet.reject();
}
