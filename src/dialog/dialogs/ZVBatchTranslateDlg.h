#pragma once
// The choice of a batch translation: the format the files are read in (import) and the format they
// are written in (export), each with an Options button that shows the translator's own options.
// After OK the batch translation command takes the two indices. OK is possible only while the two
// formats differ; the last confirmed indices are kept under "Misc" ("BatchTransImport", default 1;
// "BatchTransExport", default 0).
//
// Translators are reached through the extension interface: a translator module is loaded by name and
// its options function, "<prefix>_options", is called with the direction (0 import, 1 export) and
// this dialog as parent window; the built-in converters' options functions are looked up among the
// program's own named functions.
#include "services/zvx.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QPushButton;
class ZVExtensionModule;

class ZVBatchTranslateDlg : public QDialog {
public:
    static constexpr unsigned kTemplateId = 30261;
    static constexpr int kOKId = 1, kImportComboId = 1646, kImportOptionsId = 1638, kExportComboId = 1647,
                         kExportOptionsId = 1639;
    static constexpr unsigned kModuleMissing = 10595, kOptionsMissing = 10596;
    static constexpr unsigned kImportItems = 10597, kExportItems = 10598;  // "|"-separated item texts
    static constexpr int kImportCount = 13, kExportCount = 9;
    static constexpr const char* kSection = "Misc";
    static constexpr int kDefaultImport = 1, kDefaultExport = 0;

    // A translator's options function: direction 0 import, 1 export; the parent window.
    using OptionsProc = int (*)(int32_t direction, void* parent);

    // Who translates a format: a module by name (null: the program itself, or no translator) and the
    // prefix of its function names (null: no options here).
    struct Translator {
        const char* module;
        const char* prefix;
    };
    // Null for an index out of range.
    static const Translator* ImportTranslator(int index);
    static const Translator* ExportTranslator(int index);

    // Whether the two formats are the same: import 1 never is; import 0 and export 0 are; otherwise
    // the items' texts decide.
    static bool SameFormats(int importIndex, int exportIndex, const std::string& importText,
                            const std::string& exportText);
    // Which indices have an Options button to press (while the formats differ).
    static bool ImportHasOptions(int index);
    static bool ExportHasOptions(int index);
    // The items of a combo box: the catalog's texts, padded so that every index has one.
    static std::vector<std::string> ItemTexts(unsigned textId, int count);

    // How the Options buttons reach the translators. `load` gives the loaded module of that name
    // (loading it, without a reference of its own) or null; `lookup` gives the named function's slot
    // in that module (null module: any module and the program's own functions) or null. By default
    // both go to the extension interface; tests put their own (an empty one puts the default back).
    struct TranslatorAccess {
        std::function<ZVExtensionModule*(const std::string& module)> load;
        std::function<ZVX_NamedProc*(ZVExtensionModule* module, const std::string& name)> lookup;
    };
    static void SetTranslatorAccess(TranslatorAccess access);

    explicit ZVBatchTranslateDlg(QWidget* parent = nullptr);
    ~ZVBatchTranslateDlg() override;

    // IDOK (1) or IDCANCEL (2); after IDOK the two indices hold the choice.
    int DoModal();
    int importIndex = -1;
    int exportIndex = -1;

    // Puts the stored indices (or the defaults) into the combo boxes and updates the controls;
    // DoModal calls it as the dialog opens.
    bool OnInitDialog();
    // Takes the indices from the combo boxes and enables OK and the Options buttons.
    void UpdateControls();
    void OnImportOptions();
    void OnExportOptions();

    // ---- the parts, for tests
    QComboBox* ImportCombo() const { return importCombo_; }
    QComboBox* ExportCombo() const { return exportCombo_; }
    QPushButton* OKButton() const { return ok_; }
    QPushButton* ImportOptionsButton() const { return importOptions_; }
    QPushButton* ExportOptionsButton() const { return exportOptions_; }

    void accept() override;

private:
    bool Same() const;
    void RunOptions(const Translator* translator, int32_t direction);

    QComboBox* importCombo_ = nullptr;
    QComboBox* exportCombo_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* importOptions_ = nullptr;
    QPushButton* exportOptions_ = nullptr;
};
