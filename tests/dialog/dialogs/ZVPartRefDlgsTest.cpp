// The part-reference dialogs: the part path rules, the creation sheet's options and remembered
// page, the question asked when a referenced part cannot be loaded, and its path field's browse.
#include "dialog/dialogs/ZVPartRefDlgs.h"

#include "app/documents/ZVDFDocTemplate.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "app/documents/ZVPartPropertySets.h"
#include "dialog/options/ZVPartProperties.h"
#include "dialog/options/ZVUserProperties.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/references/ZVPartRef.h"

#include "dialog/framework/ZVFileDialog.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QToolButton>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

TEST(ZVPartPath, OKCompletesThePathByTheRules) {
    struct Case {
        const char* typed;
        const char* named;  // what the part-name question answers
        const char* want;   // empty: the question stays open
        bool asked;
    };
    const Case cases[] = {
        {"C:/parts/a.zvd#Bracket", "X", "C:/parts/a.zvd#Bracket", false},
        {"C:/parts/a.zvd#", "Flange", "C:/parts/a.zvd#Flange", true},  // the trailing "#" is stripped
        {"C:/parts/a.zvd###", "Flange", "C:/parts/a.zvd#Flange", true},
        {"C:/parts/a.zvd", "Part1", "C:/parts/a.zvd#Part1", true},
        {"C:/parts/a.zvd", "", "", true},  // no name: nothing to try
        {"#", "Part2", "#Part2", true},    // a part of the same design file
        {"##", "Part2", "#Part2", true},
        {"#Lid", "X", "#Lid", false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> asked;
        const std::string got = ZVPartPath::Complete(c.typed, [&](const std::string& file) {
            asked.push_back(file);
            return std::string(c.named);
        });
        EXPECT_EQ(got, c.want) << c.typed;
        EXPECT_EQ(!asked.empty(), c.asked) << c.typed;
        if (!asked.empty()) {
            EXPECT_EQ(asked[0], ZVPartPath::StripTrailingHashes(c.typed)) << c.typed;
        }
    }
    EXPECT_EQ(ZVPartPath::FileOf("a.zvd#P#Q"), "a.zvd");
    EXPECT_TRUE(ZVPartPath::IsSameFile("#P"));
    EXPECT_FALSE(ZVPartPath::IsSameFile(""));
    EXPECT_FALSE(ZVPartPath::IsSameFile("a.zvd#P"));
    EXPECT_EQ(ZVPartPath::ToUser(ZVPartPath::ToStored("C:\\d\\a.zvd#P")), "C:/d/a.zvd#P");
}

TEST(ZVPartPath, BrowseTakesTheChosenFileAndThePartNamedForIt) {
    struct Case {
        const char* typed;
        const char* offered;  // what the file dialog starts from
        const char* chosen;   // empty: the file dialog was cancelled
        const char* named;    // empty: no part named
        std::optional<std::string> want;
    };
    const Case cases[] = {
        {"/a/b.zvd#Old", "/a/b.zvd", "/c/d.zvd", "Lid", "/c/d.zvd#Lid"},
        {"/a/b.zvd", "/a/b.zvd", "/c/d.zvd", "Part1", "/c/d.zvd#Part1"},
        {"#Same", "", "/c/d.zvd", "Lid", "/c/d.zvd#Lid"},
        {"/a/b.zvd#Old", "/a/b.zvd", "", "Lid", std::nullopt},
        {"/a/b.zvd#Old", "/a/b.zvd", "/c/d.zvd", "", std::nullopt},
    };
    for (const Case& c : cases) {
        std::string offered;
        std::vector<std::string> asked;
        const std::optional<std::string> got = ZVPartPath::Browse(
            c.typed,
            [&](const std::string& start) {
                offered = start;
                return std::string(c.chosen);
            },
            [&](const std::string& file) {
                asked.push_back(file);
                return std::string(c.named);
            });
        EXPECT_EQ(got, c.want) << c.typed << " " << c.chosen << " " << c.named;
        EXPECT_EQ(offered, c.offered) << c.typed;
        // The part is asked for only of a chosen file.
        EXPECT_EQ(asked, *c.chosen ? std::vector<std::string>{c.chosen} : std::vector<std::string>{});
    }
    EXPECT_EQ(ZVPartPath::Browse("/a/b.zvd", nullptr, nullptr), std::nullopt);
    // A file whose name holds a "#" could never be found again by its path: refused before its
    // part is asked for.
    std::string refused;
    bool askedName = false;
    EXPECT_EQ(ZVPartPath::Browse(
                  "/a/b.zvd", [](const std::string&) { return std::string("/c/d#1.zvd"); },
                  [&](const std::string&) {
                      askedName = true;
                      return std::string("Lid");
                  },
                  [&](const std::string& file) { refused = file; }),
              std::nullopt);
    EXPECT_FALSE(askedName);
    EXPECT_EQ(refused, "/c/d#1.zvd");
    EXPECT_EQ(ZVPartPath::BrowseFilter("Design files", "zvd"), "Design files (*.zvd)|*.zvd||");
    EXPECT_EQ(ZVPartPath::BrowseFilter("Parts|*.zvd;*.zvt||", "zvd"), "Parts|*.zvd;*.zvt||");
}

// Runs `inside` on the program's file dialog once it is up and `ready` has held for a tenth of a
// second (given up after five seconds).
void WhenPartFileDialogUp(
    std::function<void(ZVFileDialog&)> inside,
    std::function<bool(ZVFileDialog&)> ready = [](ZVFileDialog&) { return true; }) {
    auto* timer = new QTimer;
    auto ticks = std::make_shared<int>(0);
    auto held = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, ticks, held, inside, ready] {
        auto* files = dynamic_cast<ZVFileDialog*>(QApplication::activeModalWidget());
        const bool up = files && files->isVisible() && ready(*files);
        *held = up ? *held + 1 : 0;
        if (*held < 5 && ++*ticks < 250) return;
        timer->stop();
        timer->deleteLater();
        ASSERT_TRUE(up) << "the file dialog did not open";
        inside(*files);
    });
    timer->start(20);
}

class ZVPartRefDlgsTest : public ZVHeadlessFixture {
protected:
    ZVPartRefDlgsTest() { ZVCreateRefSheet::LastPage() = 0; }
    ~ZVPartRefDlgsTest() override { ZVCreateRefSheet::LastPage() = 0; }
};

TEST_F(ZVPartRefDlgsTest, TheSheetReopensOnItsLastPageAndKeepsTheOptions) {
    ZVWinApp::PutSetting("CreatePartRef", "AssocRotation", false, true);
    ZVWinApp::PutSetting("CreatePartRef", "SelectRotation", false, true);
    ZVWinApp::PutSetting("CreatePartRef", "Rotation", 30.0, 0.0);
    {
        ZVCreateRefSheet sheet(nullptr, nullptr, "/parts/a.zvd#P", "a.zvd#P");
        EXPECT_FALSE(sheet.choice.assocRotation);
        QTimer::singleShot(0, [&] {
            ZVCreateRefOptions* o = sheet.Options();
            EXPECT_EQ(sheet.Pages()->count(), 4);
            EXPECT_EQ(sheet.Pages()->currentIndex(), 0);
            EXPECT_TRUE(o->findChild<QLineEdit*>("1347")->isEnabled()) << "rotation by value";
            EXPECT_EQ(o->findChild<QLineEdit*>("1347")->text(), "30");
            EXPECT_FALSE(o->findChild<QCheckBox*>("1346")->isEnabled());
            // Ticking AssocRotation forces the picked rotation.
            o->findChild<QCheckBox*>("1732")->click();
            EXPECT_TRUE(o->findChild<QRadioButton*>("1729")->isChecked());
            EXPECT_FALSE(o->findChild<QRadioButton*>("1728")->isEnabled());
            EXPECT_FALSE(o->findChild<QLineEdit*>("1347")->isEnabled());
            EXPECT_TRUE(o->findChild<QCheckBox*>("1346")->isEnabled());
            o->findChild<QCheckBox*>("1730")->setChecked(false);
            sheet.Pages()->setCurrentIndex(2);
            sheet.accept();
        });
        EXPECT_EQ(sheet.DoModal(), QDialog::Accepted);
        EXPECT_TRUE(sheet.choice.assocRotation);
        EXPECT_TRUE(sheet.choice.selectRotation);
        EXPECT_FALSE(sheet.choice.assocOrient) << "OK reads the page";
    }
    ZVCreateRefChoice stored;
    stored.Read();
    EXPECT_TRUE(stored.assocRotation);
    EXPECT_TRUE(stored.selectRotation);
    EXPECT_EQ(stored.rotation, 30.0);
    EXPECT_FALSE(stored.assocOrient);
    EXPECT_EQ(ZVCreateRefSheet::LastPage(), 2);

    // Reopened in the same run, on the properties page; cancelling keeps the page it closed on.
    ZVCreateRefSheet again(nullptr, nullptr, "/parts/a.zvd", "#Lid");
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(again.Pages()->currentIndex(), 2);
        ZVCreateRefOptions* o = again.Options();
        EXPECT_FALSE(o->findChild<QRadioButton*>("1733")->isEnabled()) << "a part of the same file";
        EXPECT_TRUE(o->findChild<QRadioButton*>("2153")->isChecked());
        EXPECT_EQ(o->findChild<QLineEdit*>("1734")->text(), "");
        again.Pages()->setCurrentIndex(3);
        again.reject();
    });
    EXPECT_EQ(again.DoModal(), QDialog::Rejected);
    EXPECT_EQ(ZVCreateRefSheet::LastPage(), 3);
}

TEST_F(ZVPartRefDlgsTest, TheUserPropertiesPageShowsThePartsValuesAndOKStoresOneChange) {
    auto file = ZVDesignFileDoc::OnNewDocument();
    auto part = file->OnOpenPart("Bracket", ZVDesignFileDoc::OpenOrCreate);
    auto holder = file->OnOpenPart("Assembly", ZVDesignFileDoc::OpenOrCreate);
    ASSERT_TRUE(part.ok() && holder.ok());
    ASSERT_TRUE(ZVPartPropertySets::SetUserProperties(**part, {{"cost", "12"}, {"supplier", "Acme"}}).ok());
    // The reference finds the part beside it in the design file.
    ZVDFDocTemplate docs;
    auto* ref = (*holder)->GetGDoc().create<ZVPartRef>(nullptr, ZVEntityAttrib(), ZVMatrix(), "#Bracket", "b");
    (*holder)->GetActiveLevel(true)->add_entity(ref);
    ASSERT_EQ(ref->LoadRefPart(false), 0);
    ASSERT_EQ(ref->GetPartRefDoc(), *part);

    ZVCreateRefSheet sheet(*holder, ref, "", "#Bracket");
    QTimer::singleShot(0, [&] {
        ZVUserProperties* page = sheet.UserProperties();
        ASSERT_TRUE(page);
        sheet.Pages()->setCurrentWidget(page);
        QTreeWidget* list = page->List();
        ASSERT_EQ(list->topLevelItemCount(), 2);
        EXPECT_EQ(list->topLevelItem(0)->text(1), "12");
        list->topLevelItem(1)->setText(1, "Bolt Co");
        sheet.accept();
    });
    EXPECT_EQ(sheet.DoModal(), QDialog::Accepted);
    EXPECT_EQ(ref->UserOverrides(), std::vector<std::string>{"supplier=Bolt Co"});
}

TEST_F(ZVPartRefDlgsTest, TheStandardPropertiesPageShowsThePartsTextsAndOKStoresOneChange) {
    auto file = ZVDesignFileDoc::OnNewDocument();
    auto part = file->OnOpenPart("Bracket", ZVDesignFileDoc::OpenOrCreate);
    auto holder = file->OnOpenPart("Assembly", ZVDesignFileDoc::OpenOrCreate);
    ASSERT_TRUE(part.ok() && holder.ok());
    std::vector<std::string> texts = {"Bracket", "", "Ann", "", "", "", "steel"};
    ASSERT_TRUE(ZVPartPropertySets::SetStandardProperties(**part, texts).ok());
    // The reference finds the part beside it in the design file.
    ZVDFDocTemplate docs;
    auto* ref = (*holder)->GetGDoc().create<ZVPartRef>(nullptr, ZVEntityAttrib(), ZVMatrix(), "#Bracket", "b");
    (*holder)->GetActiveLevel(true)->add_entity(ref);
    ASSERT_EQ(ref->LoadRefPart(false), 0);
    ASSERT_EQ(ref->GetPartRefDoc(), *part);

    ZVCreateRefSheet sheet(*holder, ref, "", "#Bracket");
    QTimer::singleShot(0, [&] {
        ZVPartProperties* page = sheet.StandardProperties();
        ASSERT_TRUE(page);
        EXPECT_EQ(sheet.Pages()->indexOf(page), 2) << "third page, before the user properties";
        sheet.Pages()->setCurrentWidget(page);
        EXPECT_EQ(page->FieldText(0), "Bracket");
        EXPECT_EQ(page->FieldText(6), "steel");
        page->SetFieldText(6, "brass");
        sheet.accept();
    });
    EXPECT_EQ(sheet.DoModal(), QDialog::Accepted);
    EXPECT_EQ(ref->StandardOverrides(), std::vector<std::string>{"6brass"});
    std::vector<std::string> own;
    std::string created, saved;
    ASSERT_TRUE(ZVPartPropertySets::GetStandardProperties(**part, own, created, saved).ok());
    EXPECT_EQ(own[6], "steel");
}

TEST_F(ZVPartRefDlgsTest, PlacingTheUserPropertiesPageStartsFromThePartsValues) {
    auto file = ZVDesignFileDoc::OnNewDocument();
    auto part = file->OnOpenPart("Bracket", ZVDesignFileDoc::OpenOrCreate);
    ASSERT_TRUE(part.ok());
    ASSERT_TRUE(ZVPartPropertySets::SetUserProperties(**part, {{"cost", "12"}, {"supplier", "Acme"}}).ok());

    ZVCreateRefSheet cancelled(*part, nullptr, "/parts/a.zvd#Bracket", "");
    QTimer::singleShot(0, [&] { cancelled.reject(); });
    EXPECT_EQ(cancelled.DoModal(), QDialog::Rejected);
    EXPECT_FALSE(cancelled.placedProperties) << "cancelled, the references would show the part's own";

    ZVCreateRefSheet sheet(*part, nullptr, "/parts/a.zvd#Bracket", "");
    QTimer::singleShot(0, [&] {
        ZVUserProperties* page = sheet.UserProperties();
        ASSERT_TRUE(page) << "the sheet that places references shows the part's user properties";
        sheet.Pages()->setCurrentWidget(page);
        QTreeWidget* list = page->List();
        ASSERT_EQ(list->topLevelItemCount(), 2);
        EXPECT_EQ(list->topLevelItem(0)->text(1), "12");
        list->topLevelItem(1)->setText(1, "Bolt Co");
        sheet.accept();
    });
    EXPECT_EQ(sheet.DoModal(), QDialog::Accepted);
    ASSERT_TRUE(sheet.placedProperties);
    EXPECT_EQ(*sheet.placedProperties,
              (std::map<std::string, std::string>{{"cost", "12"}, {"supplier", "Bolt Co"}}));
    std::map<std::string, std::string> own;
    ASSERT_TRUE(ZVPartPropertySets::GetUserProperties(**part, own).ok());
    EXPECT_EQ(own.at("supplier"), "Acme") << "the part itself keeps its values";
}

TEST_F(ZVPartRefDlgsTest, PlacingTheStandardPropertiesPageStartsFromThePartsTexts) {
    auto file = ZVDesignFileDoc::OnNewDocument();
    auto part = file->OnOpenPart("Bracket", ZVDesignFileDoc::OpenOrCreate);
    ASSERT_TRUE(part.ok());
    std::vector<std::string> own{"Bracket", "", "", "", "", "", "steel", "", ""};
    ASSERT_TRUE(ZVPartPropertySets::SetStandardProperties(**part, own).ok());

    ZVCreateRefSheet cancelled(*part, nullptr, "/parts/a.zvd#Bracket", "");
    QTimer::singleShot(0, [&] { cancelled.reject(); });
    EXPECT_EQ(cancelled.DoModal(), QDialog::Rejected);
    EXPECT_FALSE(cancelled.placedStandard);

    ZVCreateRefSheet sheet(*part, nullptr, "/parts/a.zvd#Bracket", "");
    QTimer::singleShot(0, [&] {
        ZVPartProperties* page = sheet.StandardProperties();
        ASSERT_TRUE(page) << "the sheet that places references shows the part's texts";
        EXPECT_EQ(sheet.Pages()->indexOf(page), 2);
        sheet.Pages()->setCurrentWidget(page);
        EXPECT_EQ(page->FieldText(0), "Bracket");
        page->SetFieldText(6, "brass");
        sheet.accept();
    });
    EXPECT_EQ(sheet.DoModal(), QDialog::Accepted);
    ASSERT_TRUE(sheet.placedStandard);
    ASSERT_EQ(sheet.placedStandard->size(), 9u);
    EXPECT_EQ((*sheet.placedStandard)[0], "Bracket");
    EXPECT_EQ((*sheet.placedStandard)[6], "brass");
    std::vector<std::string> after;
    std::string created, saved;
    ASSERT_TRUE(ZVPartPropertySets::GetStandardProperties(**part, after, created, saved).ok());
    EXPECT_EQ(after[6], "steel") << "the part itself keeps its texts";
}

TEST_F(ZVPartRefDlgsTest, TheLoadFailedQuestionAnswersOneThreeOrFiveAndIgnoresEscape) {
    struct Case {
        const char* button;
        int want;
    };
    for (const Case& c : {Case{"5", ZVLoadFailedDlg::kIgnore}, Case{"3", ZVLoadFailedDlg::kAbort}}) {
        ZVLoadFailedDlg dlg("/gone/a.zvd#P", true);
        QTimer::singleShot(0, [&] {
            QTest::keyClick(&dlg, Qt::Key_Escape);
            dlg.close();
            EXPECT_TRUE(dlg.isVisible()) << "Escape and closing do nothing";
            dlg.findChild<QPushButton*>(c.button)->click();
        });
        EXPECT_EQ(dlg.exec(), c.want);
    }

    ZVLoadFailedDlg noAbort("/gone/a.zvd", false);
    std::vector<std::string> asked;
    std::string answer;  // the first question is cancelled
    noAbort.askPartName = [&](const std::string& file) {
        asked.push_back(file);
        return answer;
    };
    QTimer::singleShot(0, [&] {
        EXPECT_FALSE(noAbort.AbortButton()->isEnabled());
        noAbort.PathField()->setText("/found/b.zvd#");
        noAbort.findChild<QPushButton*>("1")->click();
        EXPECT_TRUE(noAbort.isVisible()) << "no part named: the question stays";
        answer = "Bracket";
        noAbort.findChild<QCheckBox*>("1735")->setChecked(true);
        noAbort.findChild<QPushButton*>("1")->click();
    });
    EXPECT_EQ(noAbort.exec(), ZVLoadFailedDlg::kRetry);
    EXPECT_EQ(noAbort.path, "/found/b.zvd#Bracket");
    EXPECT_TRUE(noAbort.keepRelativePath);
    EXPECT_EQ(asked, (std::vector<std::string>{"/found/b.zvd", "/found/b.zvd"}));
}

// The path field's button opens the program's file dialog for opening a design file, starting at
// the typed file; the chosen file and the part then named for it replace the text, and cancelling
// either question leaves the text alone.
TEST_F(ZVPartRefDlgsTest, TheLoadFailedPathBrowsesForADesignFileAndItsPart) {
    const std::string parts = dir / "parts";
    ZVScratchFolder::WriteFile(parts + "/b.zvd", "");
    ZVScratchFolder::WriteFile(parts + "/c.zvd", "");
    ZVLoadFailedDlg dlg(parts + "/b.zvd#Old", true);
    std::string answer = "Lid";
    std::vector<std::string> asked;
    dlg.askPartName = [&](const std::string& file) {
        asked.push_back(file);
        return answer;
    };
    dlg.show();
    ASSERT_TRUE(ZVWaitFor([&] { return dlg.isVisible(); }));
    ZVPartRefBrowseEdit* field = dlg.PathField();
    QToolButton* browse = nullptr;
    for (QToolButton* b : field->findChildren<QToolButton*>())
        if (b->defaultAction() == field->BrowseAction()) browse = b;
    ASSERT_NE(browse, nullptr);
    ASSERT_TRUE(ZVWaitFor([&] { return browse->isVisible(); }));

    // The file dialog is answered with `file` (empty: cancelled) once it is up.
    struct Seen {
        std::string folder, name, suffix;
        bool opens = false, preview = false, existing = false;
    } seen;
    const auto answerFiles = [&seen](const std::string& file) {
        WhenPartFileDialogUp(
            [&seen, file](ZVFileDialog& files) {
                seen.folder = QDir(files.directory()).absolutePath().toStdString();
                seen.name = files.FileNameEdit()->text().toStdString();
                seen.suffix = files.defaultSuffix().toStdString();
                seen.opens = files.acceptMode() == QFileDialog::AcceptOpen;
                seen.existing = files.fileMode() == QFileDialog::ExistingFile;
                seen.preview = static_cast<bool>(files.previewFunction);
                if (file.empty()) {
                    files.reject();
                    return;
                }
                files.FileNameEdit()->setText(QString::fromStdString(file));
                files.accept();
            },
            [](ZVFileDialog& files) {
                // The folder is read: both files are listed (the dialog then selects the start file).
                auto* list = files.findChild<QAbstractItemView*>(QStringLiteral("listView"));
                return list && list->model() && list->model()->rowCount(list->rootIndex()) >= 2;
            });
    };
    const std::string canonical = std::filesystem::canonical(parts).string();
    answerFiles("c.zvd");
    QTest::mouseClick(browse, Qt::LeftButton);
    EXPECT_EQ(seen.folder, canonical) << "it starts at the typed file";
    EXPECT_EQ(seen.name, "b.zvd");
    EXPECT_EQ(seen.suffix, "zvd");
    EXPECT_TRUE(seen.opens && seen.existing && seen.preview);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(QDir(QString::fromStdString(asked[0])).canonicalPath().toStdString(), canonical + "/c.zvd");
    EXPECT_EQ(field->text().toStdString(), asked[0] + "#Lid");

    // Cancelling the file dialog, or naming no part, keeps the text.
    const QString kept = field->text();
    answerFiles("");
    QTest::mouseClick(browse, Qt::LeftButton);
    EXPECT_EQ(asked.size(), 1u);
    answer.clear();
    answerFiles("b.zvd");
    QTest::mouseClick(browse, Qt::LeftButton);
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(field->text(), kept);
    EXPECT_TRUE(dlg.isVisible());
    dlg.done(ZVLoadFailedDlg::kIgnore);
}

}  // namespace
