/*
 * Lets the user pair an import format with an export format, keeps the pair in the settings and
 * opens a translator's options. Each combo change runs UpdateControls, which copies both indexes
 * and disables OK and the options buttons when the two formats are the same. An options button
 * takes its table entry by combo index, and RunOptions loads the module if one is named and calls
 * a function found by name. The item texts, the tables and the HasOptions ranges share their
 * indexes, so they must change together.
 */
#include "dialog/dialogs/ZVBatchTranslateDlg.h"

#include "extension/ZVX.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVRes.h"
#include "services/ZVWinApp.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <optional>
#include <sstream>

namespace {

using Translator = ZVBatchTranslateDlg::Translator;

// By import index: the program's own part files (0, 1), then the foreign formats.
constexpr Translator kImports[ZVBatchTranslateDlg::kImportCount] = {
    {nullptr, nullptr},      {nullptr, nullptr},     {nullptr, "sat"},
    {nullptr, nullptr},      {"dwgdxf", "dxf"},      {"dwgdxf", "dwg"},
    {"iges", "iges"},        {"ZVStep", "step"},     {"ZVParasolid", "parasolid"},
    {nullptr, nullptr},      {"ZVCatiaV4", "catia"}, {"ZVProE", "proe"},
    {"ZVUnigraphics", "ug"},
};
// Export indexes differ from import indexes: "iges" is 4 here and 6 above. A null module with a
// prefix means the options function is looked up without loading a module; a null prefix means
// there are no options.
constexpr Translator kExports[ZVBatchTranslateDlg::kExportCount] = {
    {nullptr, nullptr},
    {nullptr, "sat"},
    {"dwgdxf", "dxf"},
    {"dwgdxf", "dwg"},
    {"iges", "iges"},
    {"ZVStep", "step"},
    {"ZVParasolid", "parasolid"},
    {nullptr, "stl"},
    {"ZVCatiaV4", "catia"},
};

ZVBatchTranslateDlg::TranslatorAccess DefaultAccess() {
    return {[](const std::string& module) -> ZVExtensionModule* { return ZVX::Load(module, false); },
            [](ZVExtensionModule* module, const std::string& name) {
                // Modules come from `load`, which gives only ZVX objects by default.
                return ZVX::GetFunc(static_cast<ZVX*>(module), name, false);
            }};
}

// One access serves all dialogs. It is built on first use and returned by reference, so that
// SetTranslatorAccess can replace it.
ZVBatchTranslateDlg::TranslatorAccess& Access() {
    static ZVBatchTranslateDlg::TranslatorAccess access = DefaultAccess();
    return access;
}

// A stored index outside the list falls back to the default and is not clamped: with a count of 9,
// stored 8 is kept, while 9 and -1 both give def.
int StoredIndex(const char* name, int def, int count) {
    const int value = ZVWinApp::GetSetting(ZVBatchTranslateDlg::kSection, name, def);
    return value >= 0 && value < count ? value : def;
}

}  // namespace

const ZVBatchTranslateDlg::Translator* ZVBatchTranslateDlg::ImportTranslator(int index) {
    return index >= 0 && index < kImportCount ? &kImports[index] : nullptr;
}

const ZVBatchTranslateDlg::Translator* ZVBatchTranslateDlg::ExportTranslator(int index) {
    return index >= 0 && index < kExportCount ? &kExports[index] : nullptr;
}

// The two lists number their formats differently, so apart from the program's own files the
// formats are compared by item text. A format present in both lists must therefore be spelled
// alike in both. Import index 1 never counts as the same, whatever the export.
bool ZVBatchTranslateDlg::SameFormats(int importIndex, int exportIndex, const std::string& importText,
                                      const std::string& exportText) {
    if (importIndex == 1) return false;
    if (importIndex == 0 && exportIndex == 0) return true;
    return importText == exportText;
}

// These are exactly the import indexes whose table entry has a prefix; 0, 1, 3 and 9 have none.
bool ZVBatchTranslateDlg::ImportHasOptions(int index) {
    return index == 2 || (index >= 4 && index <= 8) || (index >= 10 && index <= 12);
}

bool ZVBatchTranslateDlg::ExportHasOptions(int index) {
    return index >= 1 && index <= 8;
}

// The result has exactly count items, because a combo position is also a table index. With count
// 4, "A|B" gives "A", "B", "[2]", "[3]"; texts beyond count are dropped.
std::vector<std::string> ZVBatchTranslateDlg::ItemTexts(unsigned textId, int count) {
    std::vector<std::string> items;
    std::istringstream in(ZVWinApp::LoadString(textId));
    std::string item;
    while (static_cast<int>(items.size()) < count && std::getline(in, item, '|')) items.push_back(item);
    // A catalog that lost items still gives every index its own text.
    while (static_cast<int>(items.size()) < count) items.push_back("[" + std::to_string(items.size()) + "]");
    return items;
}

// Both functions are needed: if either is empty the default pair comes back, so an empty access
// works as a reset.
void ZVBatchTranslateDlg::SetTranslatorAccess(TranslatorAccess access) {
    Access() = access.load && access.lookup ? std::move(access) : DefaultAccess();
}

ZVBatchTranslateDlg::ZVBatchTranslateDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dialog%1").arg(kTemplateId));
    setWindowTitle(QStringLiteral("Batch Translate"));
    const auto combo = [this](unsigned textId, int count, int id) {
        auto* box = new QComboBox(this);
        box->setObjectName(QStringLiteral("combo%1").arg(id));
        for (const std::string& text : ItemTexts(textId, count)) box->addItem(QString::fromStdString(text));
        // Connected only after the items are in. The first addItem changes the current index, and
        // UpdateControls would then use ok_ and the other controls before they are created.
        connect(box, &QComboBox::currentIndexChanged, this, [this] { UpdateControls(); });
        return box;
    };
    const auto button = [this](int id) {
        auto* b = new QPushButton(QStringLiteral("Options..."), this);
        b->setObjectName(QStringLiteral("button%1").arg(id));
        // Push buttons in a dialog are auto-default in Qt; this is turned off so that Enter does
        // not open a translator's options.
        b->setAutoDefault(false);
        return b;
    };
    importCombo_ = combo(kImportItems, kImportCount, kImportComboId);
    exportCombo_ = combo(kExportItems, kExportCount, kExportComboId);
    importOptions_ = button(kImportOptionsId);
    exportOptions_ = button(kExportOptionsId);
    connect(importOptions_, &QPushButton::clicked, this, [this] { OnImportOptions(); });
    connect(exportOptions_, &QPushButton::clicked, this, [this] { OnExportOptions(); });

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Read files of the type:"), this), 0, 0, 1, 2);
    grid->addWidget(importCombo_, 1, 0);
    grid->addWidget(importOptions_, 1, 1);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, 2, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Write them as:"), this), 3, 0, 1, 2);
    grid->addWidget(exportCombo_, 4, 0);
    grid->addWidget(exportOptions_, 4, 1);
    grid->setColumnStretch(0, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    ok_->setObjectName(QStringLiteral("button%1").arg(kOKId));
    // QDialog::accept is virtual, so OK reaches the override below, with its format check and the
    // storing of the settings.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    auto* bottom = new QFrame(this);
    bottom->setFrameShape(QFrame::HLine);
    bottom->setFrameShadow(QFrame::Sunken);
    layout->addWidget(bottom);
    layout->addWidget(buttons);
}

ZVBatchTranslateDlg::~ZVBatchTranslateDlg() = default;

// Returns 1 for OK and 2 for any other way of closing. The stored formats are loaded again on each
// call.
int ZVBatchTranslateDlg::DoModal() {
    (void)OnInitDialog();
    return exec() == QDialog::Accepted ? 1 : 2;
}

bool ZVBatchTranslateDlg::OnInitDialog() {
    importIndex = StoredIndex("BatchTransImport", kDefaultImport, kImportCount);
    exportIndex = StoredIndex("BatchTransExport", kDefaultExport, kExportCount);
    // Without the blockers, setting the import combo would run UpdateControls, which copies the
    // export combo's old index over the exportIndex just read from the settings. The direct call
    // below updates the buttons once both combos are set.
    const QSignalBlocker importQuiet(importCombo_), exportQuiet(exportCombo_);
    importCombo_->setCurrentIndex(importIndex);
    exportCombo_->setCurrentIndex(exportIndex);
    UpdateControls();
    return true;
}

// The indexes come from the members but the texts from the combos, so callers must copy the
// current combo indexes first.
bool ZVBatchTranslateDlg::Same() const {
    return SameFormats(importIndex, exportIndex, importCombo_->currentText().toStdString(),
                       exportCombo_->currentText().toStdString());
}

void ZVBatchTranslateDlg::UpdateControls() {
    importIndex = importCombo_->currentIndex();
    exportIndex = exportCombo_->currentIndex();
    const bool same = Same();
    ok_->setEnabled(!same);
    importOptions_->setEnabled(!same && ImportHasOptions(importIndex));
    exportOptions_->setEnabled(!same && ExportHasOptions(exportIndex));
}

void ZVBatchTranslateDlg::accept() {
    importIndex = importCombo_->currentIndex();
    exportIndex = exportCombo_->currentIndex();
    // Checked here as well as through the disabled OK button: with two equal formats the dialog
    // stays open and the settings keep their old pair.
    if (Same()) return;
    (void)ZVWinApp::PutSetting(kSection, "BatchTransImport", importIndex, kDefaultImport);
    (void)ZVWinApp::PutSetting(kSection, "BatchTransExport", exportIndex, kDefaultExport);
    QDialog::accept();
}

void ZVBatchTranslateDlg::OnImportOptions() {
    importIndex = importCombo_->currentIndex();
    RunOptions(ImportTranslator(importIndex), 0);
}

void ZVBatchTranslateDlg::OnExportOptions() {
    exportIndex = exportCombo_->currentIndex();
    RunOptions(ExportTranslator(exportIndex), 1);
}

// Loads the module if the entry names one, switches to its texts, then finds and calls the options
// function. The direction, 0 for import and 1 for export, goes to that function unchanged. An
// entry without a prefix ends quietly, while a module that does not load or a function that is not
// found gives a message.
void ZVBatchTranslateDlg::RunOptions(const Translator* translator, int32_t direction) {
    if (translator == nullptr || translator->prefix == nullptr) return;
    TranslatorAccess& access = Access();
    ZVExtensionModule* module = nullptr;
    if (translator->module != nullptr) {
        module = access.load(translator->module);
        if (module == nullptr) {
            (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, kModuleMissing,
                                             {translator->module});
            return;
        }
    }
    // A module's options dialog speaks with the module's own texts; the built-in converters' with
    // the texts current now. The texts before come back on every way out.
    std::optional<ZVRes> texts;
    if (module != nullptr) {
        texts.emplace();
        ZVRes::SetCurrent(module->GetResources());
    }
    // The prefix "iges" looks for "iges_options"; the dxf and dwg entries share a module and
    // differ only by this name.
    const std::string name = std::string(translator->prefix) + "_options";
    ZVX_NamedProc* slot = access.lookup(module, name);
    // The lookup gives the address of a function pointer, so both the slot and the pointer in it
    // are tested before the call.
    if (slot == nullptr || *slot == nullptr) {
        // The message is the program's own: it is not among the module's texts.
        texts.reset();
        (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, kOptionsMissing, {name});
        return;
    }
    // Options functions are registered under the named-function type; this is their real one (the
    // cast goes through the generic function type that stands for any).
    const auto options = reinterpret_cast<OptionsProc>(reinterpret_cast<void (*)()>(*slot));
    // The options function gets this dialog as its parent window, and its result is ignored.
    try {
        (void)options(direction, static_cast<QWidget*>(this));
    } catch (...) {
        // A translator's failure is its own; the dialog stays as it was.
    }
}
