// The File Properties command end to end through its runner: the sheet shows the design file's and
// the part's summary and user pages, OK stores what was typed and records it, Cancel stores
// nothing, and the sheet gives back the page it closed on; the part-settings page writes the
// part's colours, palette and active attributes; the solids page converts the lengths it shows when
// the units move and writes the limit only while its check is set.
#include "app/documents/ZVDesignFileDoc.h"
#include "app/documents/ZVPartPropertySets.h"
#include "dialog/controls/ZVHistoryCombo.h"
#include "dialog/dialogs/ZVDocDialogRunners.h"
#include "dialog/options/ZVFilePropertiesSheet.h"
#include "dialog/options/CSolidsFilePropertiesPage.h"
#include "dialog/controls/ZVEditColorWell.h"
#include "dialog/options/ZVPartProperties.h"
#include "dialog/options/ZVPartSettings.h"
#include "dialog/options/ZVUserProperties.h"
#include "doccmd/ZVReportCommands.h"
#include "entities/document/ZVPartDoc.h"
#include "services/ZVLanguageCatalog.h"

#include "tests/support/ZVHeadlessFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// Gives each test a saved design file holding one open part, with the real dialog runners
// installed, so that the command opens its real sheet. The helpers drive that sheet while it is
// modal.
class FilePropertiesTest : public ZVHeadlessFixture {
protected:
    void SetUp() override {
        // The sheet's texts come from this catalog, so it is loaded before any sheet can be built.
        // A failed ASSERT here also keeps the test body from running with a null part.
        host.texts = std::make_unique<ZVLanguageCatalog>();
        ASSERT_TRUE(host.texts->Load(ZV_TEST_CATALOG).ok());
        file = ZVDesignFileDoc::OnNewDocument();
        auto opened = file->OnOpenPart("Bracket", ZVDesignFileDoc::OpenOrCreate);
        ASSERT_TRUE(opened.ok());
        part = *opened;
        ASSERT_TRUE(file->SaveAs(dir / "props.zvd").ok());
        ZVDocDialogRunners::Install();
    }
    // Runs the command with `drive` acting on the sheet once it shows.
    void RunCommand(const std::function<void(ZVFilePropertiesSheet&)>& drive) {
        // The command blocks in the sheet's own event loop, so the driver is queued before the
        // call and runs inside that loop. It must end with accept or reject, otherwise the command
        // does not return. The flag shows that the driver really ran, since a failed ASSERT in the
        // lambda leaves only the lambda.
        bool driven = false;
        QTimer::singleShot(0, [&] {
            // The timer may fire before the sheet has become the active modal widget, hence the
            // wait before the cast.
            ASSERT_TRUE(ZVWaitFor(
                [] { return dynamic_cast<ZVFilePropertiesSheet*>(QApplication::activeModalWidget()); }));
            auto* sheet = dynamic_cast<ZVFilePropertiesSheet*>(QApplication::activeModalWidget());
            drive(*sheet);
            driven = true;
        });
        ZVReportCommands::ShowFileProperties(*part);
        EXPECT_TRUE(driven);
    }
    // Brings a tab to the front and waits until its page has filled its controls. Merely opening a
    // page matters, because OK applies the pages that were opened. If the tab holds another kind
    // of page the result is null and the failure is not fatal, so the caller must still check it.
    template <class Page>
    static Page* Tab(ZVFilePropertiesSheet& sheet, int index) {
        sheet.Pages()->setCurrentIndex(index);
        auto* page = dynamic_cast<Page*>(sheet.Pages()->widget(index));
        EXPECT_TRUE(page && ZVWaitFor([&] { return page->IsInitialised(); }));
        return page;
    }
    std::unique_ptr<ZVDesignFileDoc> file;
    // Comes from the design file's OnOpenPart and is not deleted here; it is used only while the
    // file is alive.
    ZVPartDoc* part = nullptr;
};

}  // namespace

TEST_F(FilePropertiesTest, OKStoresAndRecordsTheTypedTextsAndCancelStoresNothing) {
    RunCommand([&](ZVFilePropertiesSheet& sheet) {
        ASSERT_EQ(sheet.Pages()->count(), 6) << "the extensions' pages, none here, are left out";
        auto* summary = Tab<ZVPartProperties>(sheet, 2);
        summary->SetFieldText(0, "Changed");
        sheet.reject();
    });
    std::vector<std::string> values;
    std::string created, saved;
    ASSERT_TRUE(ZVPartPropertySets::GetStandardProperties(*part, values, created, saved).ok());
    // A part with no stored summary reads successfully as an empty list, not as nine empty texts.
    EXPECT_EQ(values, std::vector<std::string>()) << "Cancel wrote nothing";

    // Recording starts after the cancelled run, so the recorded text belongs to the second run
    // alone.
    StartRecording();
    RunCommand([&](ZVFilePropertiesSheet& sheet) {
        EXPECT_EQ(sheet.Pages()->currentIndex(), 2) << "the sheet reopens where it closed";
        auto* summary = Tab<ZVPartProperties>(sheet, 2);
        summary->SetFieldText(0, "Bracket \"B\"");
        summary->SetFieldText(6, "Steel");
        summary->SetFieldText(8, "two\nlines");
        // Opened after the summary page but placed before it in the tabs, which lets the recording
        // below tell tab order from opening order.
        auto* user = Tab<ZVUserProperties>(sheet, 1);
        // The same name is entered twice on purpose, to show which value wins. AddRow appends, so
        // the last item is the row just made.
        for (const auto& [name, value] : {std::pair{"cost", "12"}, {"cost", "14"}}) {
            user->AddRow();
            QTreeWidgetItem* row = user->List()->topLevelItem(user->List()->topLevelItemCount() - 1);
            row->setText(0, name);
            row->setText(1, value);
        }
        sheet.accept();
    });
    // The part's line carries nine texts by position: field 0 comes first, field 6 seventh and
    // field 8 last, with empty strings between. Quotes and the line break are escaped. Both cost
    // rows are recorded although only one of them is kept in the file.
    EXPECT_EQ(Recorded(),
              "SETUSERPROPFILE \"cost\", \"12\", \"cost\", \"14\"\n"
              "SETSTDPROPPART \"Bracket \\\"B\\\"\", \"\", \"\", \"\", \"\", \"\", \"Steel\", \"\", "
              "\"two\\nlines\"\n")
        << "only the opened pages apply, in tab order";
    ASSERT_TRUE(ZVPartPropertySets::GetStandardProperties(*part, values, created, saved).ok());
    EXPECT_EQ(values,
              (std::vector<std::string>{"Bracket \"B\"", "", "", "", "", "", "Steel", "", "two\nlines"}));
    std::map<std::string, std::string> user;
    ASSERT_TRUE(ZVPartPropertySets::GetUserProperties(*file, user).ok());
    // Of two rows with one name the later wins, so 14 replaces 12.
    EXPECT_EQ(user, (std::map<std::string, std::string>{{"cost", "14"}}));
    // The messages are not cleared during this test, so the count covers the cancelled run too.
    EXPECT_EQ(boxes->Shown().size(), 1u) << "the repeated name warned once";
    std::vector<std::string> history;
    ASSERT_EQ(ZVWinApp::GetSetting(ZVHistoryCombo::kSection, "PropMaterial", history), 1);
    EXPECT_EQ(history.front(), "Steel") << "the material joins its history";
}

TEST_F(FilePropertiesTest, ADesignFileByItselfHasItsOwnTwoPages) {
    StartRecording();
    // RunCommand always opens the sheet for the part, so the driver is queued by hand here for the
    // run on the file alone.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(ZVWaitFor(
            [] { return dynamic_cast<ZVFilePropertiesSheet*>(QApplication::activeModalWidget()); }));
        auto* sheet = dynamic_cast<ZVFilePropertiesSheet*>(QApplication::activeModalWidget());
        ASSERT_EQ(sheet->Pages()->count(), 2);
        auto* summary = Tab<ZVPartProperties>(*sheet, 0);
        summary->SetFieldText(1, "Assembly");
        sheet->accept();
    });
    EXPECT_TRUE(ZVFilePropertiesSheet::RunForFile(*file));
    EXPECT_EQ(Recorded(), "SETSTDPROPFILE \"\", \"Assembly\", \"\", \"\", \"\", \"\", \"\", \"\", \"\"\n");
    std::vector<std::string> values;
    std::string created, saved;
    ASSERT_TRUE(ZVPartPropertySets::GetStandardProperties(*file, values, created, saved).ok());
    EXPECT_EQ(values[1], "Assembly");
    // The list still holds the file's texts; emptying it keeps them from being taken for the
    // part's.
    values.clear();
    ASSERT_TRUE(ZVPartPropertySets::GetStandardProperties(*part, values, created, saved).ok());
    // The part may have no summary at all, so the size is tested before the second text is read.
    EXPECT_TRUE(values.empty() || values[1].empty()) << "the part's own texts are left alone";
}

TEST_F(FilePropertiesTest, ThePartSettingsPageWritesWhatWasChosenAndKeepsEveryOtherColourExactly) {
    // A copy, not a reference: it must keep the old colours for comparison after the sheet has
    // written to the part.
    const ZVPartRecord before = part->Record();
    const unsigned char colour = part->GetActiveColor(), style = part->GetActiveStyle();
    const std::uint32_t fill = part->GetActivePolylineFill();
    const QColor chosen(0x12, 0x34, 0x56);
    // Stands in for the colour dialog, which would otherwise wait for a user. The lambda holds a
    // reference to a local variable, so the chooser has to be reset before this test returns.
    ZVEditColorWell::SetColorChooser([&](QColor, QWidget*) { return std::optional<QColor>(chosen); });
    RunCommand([&](ZVFilePropertiesSheet& sheet) {
        auto* page = Tab<ZVPartSettings>(sheet, 4);
        ASSERT_TRUE(page);
        auto* palette = dynamic_cast<ZVEditColorWell*>(page->Control(ZVPartSettings::kPalette));
        auto* window = dynamic_cast<ZVEditColorWell*>(page->Control(ZVPartSettings::kNamedWells[0]));
        ASSERT_TRUE(palette && window);
        // Clicks the centre of cell 9, which asks the chooser for a colour and puts it in that
        // palette entry alone.
        QTest::mouseClick(palette, Qt::LeftButton, {}, palette->CellRect(9).center());
        QTest::mouseClick(window, Qt::LeftButton, {}, window->CellRect(0).center());
        // The pen list starts at pen 1, so index 4 is pen 5. The third width, index 2, is width 5.
        static_cast<QComboBox*>(page->Control(ZVPartSettings::kPen))->setCurrentIndex(4);
        static_cast<QComboBox*>(page->Control(ZVPartSettings::kWidth))->setCurrentIndex(2);
        sheet.accept();
    });
    ZVEditColorWell::SetColorChooser({});
    // Stored colours keep red in the lowest byte, so red 0x12, green 0x34 and blue 0x56 read as
    // 0x563412.
    const std::uint32_t chosenRef = 0x563412;
    EXPECT_EQ(part->GetPalette()[9], chosenRef);
    EXPECT_EQ(part->GetColorValue(64), chosenRef) << "the window colour is colour 64";
    EXPECT_EQ(part->GetActivePen(), 5);
    EXPECT_EQ(part->GetActiveWidth(), 5);
    // The page shows the whole palette, so OK could easily disturb entries nobody touched. Each
    // one must come back bit for bit.
    for (int i = 0; i < ZVPartRecord::kPaletteSize; ++i)
        if (i != 9) {
            EXPECT_EQ(part->GetPalette()[i], before.palette[i]) << "palette entry " << i;
        }
    for (int id = 65; id <= 74; ++id)
        EXPECT_EQ(part->GetColorValue(static_cast<unsigned char>(id)), before.SpecialColour(id))
            << "colour " << id;
    // The active values whose controls were not used must survive OK as well.
    EXPECT_EQ(part->GetActiveColor(), colour);
    EXPECT_EQ(part->GetActiveStyle(), style);
    EXPECT_EQ(part->GetActivePolylineFill(), fill);
}

TEST_F(FilePropertiesTest, TheSolidsPageShowsConvertedLengthsWhenTheUnitsMoveAndOKStoresThem) {
    using P = CSolidsFilePropertiesPage;
    ASSERT_EQ(part->Set(147, 0), 0);  // inch
    part->SetSurfaceDev(0.5);
    // A maximum edge length of 0 means no limit, which is why the check starts clear and its field
    // disabled.
    part->GetSolids(false).GetTolerances().maxEdgeLength = 0.0;
    const double spline = part->GetSolids(false).GetTolerances().spline;
    RunCommand([&](ZVFilePropertiesSheet& sheet) {
        auto* page = Tab<P>(sheet, 5);
        ASSERT_TRUE(page);
        auto* limit = static_cast<QCheckBox*>(page->Control(P::kLimitEdge));
        auto* edge = static_cast<QLineEdit*>(page->Control(P::kMaxEdge));
        EXPECT_FALSE(limit->isChecked());
        EXPECT_FALSE(edge->isEnabled()) << "no limit stored: the field is off";
        QTest::mouseClick(limit, Qt::LeftButton);
        EXPECT_TRUE(edge->isEnabled());
        // Typed before the units move, so the conversion has to work on the text in the field and
        // not on the stored 0.
        edge->setText(QStringLiteral("2"));

        auto* units = static_cast<QComboBox*>(page->Control(P::kUnits));
        boxes->Clear();
        // The row is looked up by its data, the unit's number, so the test does not depend on the
        // order of the list.
        units->setCurrentIndex(units->findData(1));  // mm
        ASSERT_EQ(boxes->Shown().size(), 1u) << "the move is told";
        // Both lengths grow by a factor of 25: the stored 0.5 becomes 12.5 and the typed 2 becomes
        // 50.
        EXPECT_DOUBLE_EQ(static_cast<QLineEdit*>(page->Control(P::kSurfaceDev))->text().toDouble(), 12.5);
        EXPECT_DOUBLE_EQ(edge->text().toDouble(), 50.0);
        EXPECT_DOUBLE_EQ(static_cast<QLineEdit*>(page->Control(P::kSplineTol))->text().toDouble(), spline)
            << "the modeller's tolerances keep their numbers";
        // Starts at -1, so that the expected 0 can only have come from the part.
        int stored = -1;
        ASSERT_EQ(part->Get(147, stored), 0);
        EXPECT_EQ(stored, 0) << "nothing is stored before OK";
        sheet.accept();
    });
    int stored = -1;
    ASSERT_EQ(part->Get(147, stored), 0);
    EXPECT_EQ(stored, 1);
    EXPECT_DOUBLE_EQ(part->GetSurfaceDev(), 12.5);
    // The converted length is stored because the limit's check is set when OK is pressed.
    EXPECT_DOUBLE_EQ(part->GetSolids(false).GetTolerances().maxEdgeLength, 50.0);
}
