// The batch translation dialog: when two formats count as the same, which controls that enables,
// the stored choice, and how the Options buttons reach the translators (through a stand-in for the
// extension interface).
#include "dialog/dialogs/ZVBatchTranslateDlg.h"
#include "extension/ZVExtensionModule.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVRes.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <QComboBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using Dlg = ZVBatchTranslateDlg;

// Checks the format rules of the batch translation dialog, its stored choice and the path from an
// Options button to a translator function. The rules are static and tested without a window. For
// the rest, the fixture replaces the dialog's two access functions, one that loads a module by
// name and one that looks up a function in it, with recorders that return a fake module and a
// function slot. A click therefore leaves a trace in loaded, looked and g_calls, and the tests
// read these to see the order of steps and which texts were current.
TEST(BatchTranslateRules, ImportOneIsNeverTheSameAndOtherwiseTheTextsDecide) {
    struct Case {
        const char* what;
        int import, exportIndex;
        const char *importText, *exportText;
        bool same;
    };
    // The indices of the two lists do not line up: SAT is import 2 but export 1, so equal formats
    // are recognised by their item texts. Import 1 is the exception and differs from every export,
    // even with the same text.
    const Case cases[] = {
        {"design files both ways", 0, 0, "Design files", "Design files", true},
        {"import 1 even with the same text", 1, 0, "Design files", "Design files", false},
        {"equal texts", 2, 1, "SAT files", "SAT files", true},
        {"different texts", 9, 2, "STL files", "DXF files", false},
        {"import 0 against another export", 0, 3, "Design files", "DWG files", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Dlg::SameFormats(c.import, c.exportIndex, c.importText, c.exportText), c.same);
    }
    // One digit per index, so each string also pins the length of its list: 13 imports, of which
    // 0, 1, 3 and 9 have no options, and 9 exports, of which only 0 has none.
    std::string importWith, exportWith;
    for (int i = 0; i < Dlg::kImportCount; ++i) importWith += Dlg::ImportHasOptions(i) ? '1' : '0';
    for (int i = 0; i < Dlg::kExportCount; ++i) exportWith += Dlg::ExportHasOptions(i) ? '1' : '0';
    EXPECT_EQ(importWith, "0010111110111");
    EXPECT_EQ(exportWith, "011111111");
    // Indices just outside the lists, such as export 9 after the last one at 8, answer false.
    EXPECT_FALSE(Dlg::ImportHasOptions(-1));
    EXPECT_FALSE(Dlg::ExportHasOptions(9));

    // Every index with options has a prefix; the module names are those the translators load as.
    for (int i = 0; i < Dlg::kImportCount; ++i)
        EXPECT_EQ(Dlg::ImportHasOptions(i), Dlg::ImportTranslator(i)->prefix != nullptr) << "import " << i;
    for (int i = 0; i < Dlg::kExportCount; ++i)
        EXPECT_EQ(Dlg::ExportHasOptions(i), Dlg::ExportTranslator(i)->prefix != nullptr) << "export " << i;
    EXPECT_STREQ(Dlg::ImportTranslator(7)->module, "ZVStep");
    EXPECT_STREQ(Dlg::ExportTranslator(5)->module, "ZVStep");
    EXPECT_STREQ(Dlg::ExportTranslator(5)->prefix, "step");
    // A prefix without a module marks a translator built into the program: its function is looked
    // up with a null module and nothing is loaded.
    EXPECT_EQ(Dlg::ExportTranslator(7)->module, nullptr);
    EXPECT_STREQ(Dlg::ExportTranslator(7)->prefix, "stl");
    // Outside the list the result is a null pointer, so a caller has to check it before reading
    // prefix or module.
    EXPECT_EQ(Dlg::ImportTranslator(13), nullptr);
    EXPECT_EQ(Dlg::ExportTranslator(-1), nullptr);
}

// A translator module as the dialog sees it: a name and its own texts.
class FakeModule final : public ZVExtensionModule {
public:
    // Keeps only the pointer; the catalog has to outlive the module.
    explicit FakeModule(const ZVLanguageCatalog* texts) : texts_(texts) {}
    unsigned AddFunction(const ZVX_Function*) override { return 0; }
    unsigned RemoveFunction(const ZVX_Function*) override { return 0; }
    void SetCommandText(unsigned, const std::string&) override {}
    const ZVLanguageCatalog* GetResources() const override { return texts_; }
    const std::string& Name() const override { return name_; }

private:
    const ZVLanguageCatalog* texts_;
    std::string name_ = "ZVStep";
};

// What the options functions saw.
struct OptionsCall {
    // Starts at -1 because 0 (import) and 1 (export) are both real directions.
    int direction = -1;
    void* parent = nullptr;
    const ZVLanguageCatalog* texts = nullptr;
};
// Global because the options functions are plain function pointers and cannot carry a fixture
// pointer; the fixture's constructor empties it for each test.
std::vector<OptionsCall> g_calls;

// Notes the catalog that is current during the call, which shows whether the dialog had switched
// to the module's texts by then.
int RecordOptions(int32_t direction, void* parent) {
    g_calls.push_back({direction, parent, ZVRes::Current()});
    return 0;
}
int ThrowingOptions(int32_t, void*) {
    throw std::runtime_error("the translator failed");
}
// A function pointer may be cast to another function type and back, but may only be called through
// its real type, so the dialog has to cast the slot back to OptionsProc before the call. The step
// through void (*)() keeps GCC's cast warning quiet.
ZVX_NamedProc AsNamed(Dlg::OptionsProc f) {
    return reinterpret_cast<ZVX_NamedProc>(reinterpret_cast<void (*)()>(f));
}

class BatchTranslateTest : public ZVHeadlessFixture {
protected:
    BatchTranslateTest() {
        host.texts = std::make_unique<ZVLanguageCatalog>();
        EXPECT_TRUE(host.texts->Load(ZV_TEST_CATALOG).ok());
        moduleTexts.Parse("[texts]\n10596 = the module's own text\n");
        g_calls.clear();
        // Both functions capture this fixture, and the access is static in the dialog, so the
        // destructor has to take them out again before the fixture's members go.
        Dlg::SetTranslatorAccess({[this](const std::string& name) -> ZVExtensionModule* {
                                      // Recorded before the outcome is decided, so failed loads
                                      // count too.
                                      loaded.push_back(name);
                                      return moduleMissing ? nullptr : &module;
                                  },
                                  [this](ZVExtensionModule* from, const std::string& name) -> ZVX_NamedProc* {
                                      looked.push_back({from, name});
                                      textsAtLookup = ZVRes::Current();
                                      // Clearing slot makes the lookup fail, as if the module had
                                      // no such function.
                                      return slot ? &slot : nullptr;
                                  }});
    }
    ~BatchTranslateTest() override { Dlg::SetTranslatorAccess({}); }

    // The dialog as it opens, then the two formats chosen by index.
    void Choose(Dlg& dialog, int import, int exportIndex) {
        dialog.ImportCombo()->setCurrentIndex(import);
        dialog.ExportCombo()->setCurrentIndex(exportIndex);
    }
    // One digit per button in the order OK, import options, export options: "101" means that only
    // the import options are disabled.
    std::string Enabled(const Dlg& dialog) const {
        std::string out;
        for (const QPushButton* b :
             {dialog.OKButton(), dialog.ImportOptionsButton(), dialog.ExportOptionsButton()})
            out += b->isEnabled() ? '1' : '0';
        return out;
    }

    ZVLanguageCatalog moduleTexts;
    FakeModule module{&moduleTexts};
    bool moduleMissing = false;
    ZVX_NamedProc slot = AsNamed(&RecordOptions);
    std::vector<std::string> loaded;
    std::vector<std::pair<ZVExtensionModule*, std::string>> looked;
    const ZVLanguageCatalog* textsAtLookup = nullptr;
};

TEST_F(BatchTranslateTest, TheSameFormatsDisableOKAndTheOptionsButtons) {
    Dlg dialog;
    ASSERT_TRUE(dialog.OnInitDialog());
    EXPECT_EQ(dialog.importIndex, 1) << "first use";
    EXPECT_EQ(dialog.exportIndex, 0);
    EXPECT_EQ(dialog.ImportCombo()->count(), Dlg::kImportCount);
    EXPECT_EQ(dialog.ExportCombo()->count(), Dlg::kExportCount);
    EXPECT_EQ(Enabled(dialog), "100") << "OK only: neither part-file side has options";

    struct Case {
        const char* what;
        int import, exportIndex;
        const char* enabled;  // OK, import options, export options
    };
    const Case cases[] = {
        {"SAT both ways: the same item text", 2, 1, "000"},
        {"another export re-enables them", 2, 2, "111"},
        {"STL to DXF: no import options", 9, 2, "101"},
        {"IGES to STL", 6, 7, "111"},
        {"STL both ways", 9, 7, "000"},
        {"design files both ways", 0, 0, "000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Choose(dialog, c.import, c.exportIndex);
        EXPECT_EQ(dialog.importIndex, c.import);
        EXPECT_EQ(dialog.exportIndex, c.exportIndex);
        EXPECT_EQ(Enabled(dialog), c.enabled);
    }
}

TEST_F(BatchTranslateTest, OKKeepsTheChoiceOnlyWhenTheFormatsDiffer) {
    // The last argument is the default. Choosing import 4 replaces the stored 6, while choosing
    // export 0, its default, leaves no entry, so the read further down returns its own fallback of
    // -1.
    ZVWinApp::PutSetting("Misc", "BatchTransImport", 6, 1);
    ZVWinApp::PutSetting("Misc", "BatchTransExport", 5, 0);
    Dlg dialog;
    bool stayedOpen = false;
    // DoModal blocks until the dialog closes, so the user's steps are queued first and run once
    // its event loop starts. The second accept has to succeed for DoModal to return.
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(dialog.ImportCombo()->currentIndex(), 6) << "the stored choice";
        EXPECT_EQ(dialog.ExportCombo()->currentIndex(), 5);
        Choose(dialog, 2, 1);
        dialog.accept();  // Enter with the same formats
        // SAT both ways counts as the same format, so this accept must leave the dialog open; the
        // flag is checked after DoModal.
        stayedOpen = dialog.isVisible();
        Choose(dialog, 4, 0);
        dialog.accept();
    });
    ASSERT_EQ(dialog.DoModal(), 1);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(dialog.importIndex, 4);
    EXPECT_EQ(dialog.exportIndex, 0);
    EXPECT_EQ(ZVWinApp::GetSetting("Misc", "BatchTransImport", -1), 4);
    EXPECT_EQ(ZVWinApp::GetSetting("Misc", "BatchTransExport", -1), -1) << "the default is not stored";

    // A stored index out of range opens with the default.
    ZVWinApp::PutSetting("Misc", "BatchTransImport", 99, 1);
    Dlg again;
    ASSERT_TRUE(again.OnInitDialog());
    EXPECT_EQ(again.importIndex, 1);
}

TEST_F(BatchTranslateTest, OptionsLoadTheTranslatorAndCallItsFunctionWithTheDirection) {
    Dlg dialog;
    ASSERT_TRUE(dialog.OnInitDialog());
    const ZVLanguageCatalog* programTexts = ZVRes::Current();

    // Export 5: the module ZVStep, "step_options", direction 1, with the module's texts current.
    Choose(dialog, 1, 5);
    dialog.ExportOptionsButton()->click();
    EXPECT_EQ(loaded, (std::vector<std::string>{"ZVStep"}));
    ASSERT_EQ(looked.size(), 1u);
    EXPECT_EQ(looked[0].first, &module);
    EXPECT_EQ(looked[0].second, "step_options");
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].direction, 1);
    // The parent travels as a void pointer, so it has to be compared with the QWidget address and
    // not with that of the derived dialog.
    EXPECT_EQ(g_calls[0].parent, static_cast<QWidget*>(&dialog));
    EXPECT_EQ(g_calls[0].texts, &moduleTexts);
    EXPECT_EQ(ZVRes::Current(), programTexts) << "the program's texts are current again";

    // Import 6 with export 7: the built-in "stl_options" (no module loaded) and "iges_options".
    Choose(dialog, 6, 7);
    dialog.ExportOptionsButton()->click();
    dialog.ImportOptionsButton()->click();
    EXPECT_EQ(loaded, (std::vector<std::string>{"ZVStep", "iges"}));
    ASSERT_EQ(looked.size(), 3u);
    EXPECT_EQ(looked[1], (std::pair<ZVExtensionModule*, std::string>{nullptr, "stl_options"}));
    EXPECT_EQ(looked[2].second, "iges_options");
    ASSERT_EQ(g_calls.size(), 3u);
    EXPECT_EQ(g_calls[1].direction, 1);
    EXPECT_EQ(g_calls[1].texts, programTexts);
    EXPECT_EQ(g_calls[2].direction, 0);
    EXPECT_TRUE(boxes->Shown().empty());
}

TEST_F(BatchTranslateTest, AMissingTranslatorOrFunctionIsReportedAndTheDialogStays) {
    Dlg dialog;
    ASSERT_TRUE(dialog.OnInitDialog());
    Choose(dialog, 7, 0);

    moduleMissing = true;
    dialog.OnImportOptions();
    ASSERT_EQ(boxes->Shown().size(), 1u);
    // The expected text is formatted from the program's catalog, which shows both the message and
    // whose texts it came from.
    EXPECT_EQ(boxes->Shown()[0].text, host.texts->Format(Dlg::kModuleMissing, {"ZVStep"}));
    EXPECT_TRUE(looked.empty()) << "no function is looked for without its module";

    // The module is there but has no options function: the program's own message, not the module's.
    moduleMissing = false;
    slot = nullptr;
    dialog.OnImportOptions();
    ASSERT_EQ(boxes->Shown().size(), 2u);
    // The module's texts are already current during the lookup, so the dialog has to switch back
    // before it reports the missing function.
    EXPECT_EQ(textsAtLookup, &moduleTexts);
    EXPECT_EQ(boxes->Shown()[1].text, host.texts->Format(Dlg::kOptionsMissing, {"step_options"}));
    EXPECT_EQ(ZVRes::Current(), host.texts.get());

    // A translator that throws leaves the dialog as it was.
    slot = AsNamed(&ThrowingOptions);
    // The exception must not leave OnImportOptions, and the program's texts must be current again
    // even though the call did not return normally.
    dialog.OnImportOptions();
    EXPECT_EQ(boxes->Shown().size(), 2u);
    EXPECT_EQ(ZVRes::Current(), host.texts.get());
    EXPECT_TRUE(g_calls.empty());

    // A format without options does nothing at all.
    Choose(dialog, 9, 0);
    dialog.OnImportOptions();
    // Three loads come from the missing module, the missing function and the throwing one; import
    // 9 has no options and adds none.
    EXPECT_EQ(loaded.size(), 3u);
    EXPECT_EQ(boxes->Shown().size(), 2u);
}

}  // namespace
