#include "dialog/framework/ZVFileDialog.h"

#include "app/documents/ZVDesignFileDoc.h"
#include "dialog/framework/ZVFileDialogButton.h"
#include "dialog/framework/ZVStickyPosition.h"
#include "services/ZVDefaultFilename.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVSuppressErrors.h"
#include "services/ZVWinApp.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace {

constexpr unsigned kHelpText = 1038, kPreviewText = 1176, kOptionsText = 1187, kReplaceQuestion = 1190;
constexpr unsigned kNotReplaced = 61902;
// A place button needs room for its icon and its caption below it (icon top + 60).
constexpr int kPlaceMinHeight = 72, kPlaceMinWidth = 76;

ZVFileDialog::HelpFunction& HelpHook() {
    static ZVFileDialog::HelpFunction help;
    return help;
}

std::string CatalogText(unsigned id) {
    const ZVLanguageCatalog* texts = ZVWinApp::Catalog();
    const std::optional<std::string> text = texts ? texts->Find(id) : std::nullopt;
    return text ? *text : std::string();
}

QString ButtonText(unsigned id, const char* fallback) {
    const std::string text = CatalogText(id);
    return QString::fromStdString(text.empty() ? std::string(fallback) : text);
}

// Waits with the wait cursor while a preview is made.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

ZVFileDialog::ZVFileDialog(bool open, const std::string& defExt, const std::string& fileName,
                           const std::string& filter, QWidget* parent, unsigned helpId)
    : QFileDialog(parent), helpId_(helpId) {
    Build(open, defExt, fileName, filter);
}

ZVFileDialog::ZVFileDialog(bool open, const char* folderKey, const std::string& defExt, unsigned titleId,
                           unsigned filterId, unsigned helpId, QWidget* parent)
    : ZVFileDialog(open, folderKey, defExt, std::string(), titleId, filterId, helpId, parent) {}

ZVFileDialog::ZVFileDialog(bool open, const char* folderKey, const std::string& defExt,
                           const std::string& fileName, unsigned titleId, unsigned filterId, unsigned helpId,
                           QWidget* parent)
    : QFileDialog(parent), helpId_(helpId) {
    defaultName_ = std::make_unique<ZVDefaultFilename>(folderKey ? folderKey : "", defExt, fileName);
    setWindowTitle(titleId != 0 ? QString::fromStdString(ZVWinApp::LoadString(titleId)) : QString());
    Build(open, defExt, defaultName_->Path(), CatalogText(filterId));
}

// The key's folder is remembered here, when a file was chosen (ZVDefaultFilename's destructor).
ZVFileDialog::~ZVFileDialog() = default;

void ZVFileDialog::SetHelpFunction(HelpFunction help) {
    HelpHook() = std::move(help);
}

void ZVFileDialog::Build(bool open, const std::string& defExt, const std::string& initialPath,
                         const std::string& filter) {
    open_ = open;
    showPreview_ = ZVWinApp::GetSetting(kSection, "ShowPreview", true);
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Replacing a file is asked through the program's own message box (see accept).
    setOption(QFileDialog::DontConfirmOverwrite);
    filters_ = ZVFileDialogLayout::ParseFilter(filter);
    if (!filters_.empty()) {
        QStringList names;
        for (const auto& entry : filters_)
            names << QString::fromStdString(ZVFileDialogLayout::QtNameFilter(entry));
        setNameFilters(names);
    }
    if (!defExt.empty()) setDefaultSuffix(QString::fromStdString(defExt).remove(QRegularExpression("^\\.")));

    // The starting folder and name. A folder that no longer exists (a remembered one deleted since)
    // opens the dialog once where Qt would open it, with an empty name, rather than failing.
    const QString path = QString::fromStdString(initialPath);
    const qsizetype slash = path.lastIndexOf('/');
    const QString folder = slash < 0 ? QString() : path.left(slash == 0 ? 1 : slash);
    QString name = slash < 0 ? path : path.mid(slash + 1);
    if (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        name.clear();
    } else if (!folder.isEmpty()) {
        setDirectory(folder);
    }
    TakeOverLayout();
    folderChanged_ = true;
    // A pattern ("*.zvd") is what the filter shows already; only a real name is offered.
    if (nameEdit_) nameEdit_->setText(name.contains('*') ? QString() : name);

    if (auto* model = findChild<QFileSystemModel*>()) {
        connect(model, &QFileSystemModel::rootPathChanged, this, [this] { OnFolderChange(); });
        // Qt's list clears its selection as it changes folder: that is the selection change that
        // follows a folder change. The first folder has none, so it counts as changed until it has
        // loaded (the list's own first selection is not previewed, the user's first choice is).
        connect(model, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
            if (QDir(loaded) == directory()) folderChanged_ = false;
        });
    }
    connect(this, &QFileDialog::currentChanged, this, [this](const QString& current) {
        currentPath_ = current.toStdString();
        OnFileNameChange();
    });
    if (typeCombo_) {
        // Qt rewrites the name itself on a type change (and turns "x.txt" into "x.*"): keep the name
        // as it was before and apply our rule to that.
        connect(typeCombo_, &QComboBox::currentIndexChanged, this, [this] {
            nameBeforeTypeChange_ = nameEdit_ ? nameEdit_->text() : QString();
            typeChanging_ = true;
            // The user's choice arrives in this same call; a change made by code brings none.
            QTimer::singleShot(0, this, [this] { typeChanging_ = false; });
        });
        connect(this, &QFileDialog::filterSelected, this, [this] {
            if (!typeChanging_ && nameEdit_) nameBeforeTypeChange_ = nameEdit_->text();
            typeChanging_ = false;
            OnTypeChange(typeCombo_->currentIndex());
        });
    }
}

void ZVFileDialog::TakeOverLayout() {
    list_ = findChild<QWidget*>(QStringLiteral("splitter"));
    nameLabel_ = findChild<QLabel*>(QStringLiteral("fileNameLabel"));
    typeLabel_ = findChild<QLabel*>(QStringLiteral("fileTypeLabel"));
    lookInLabel_ = findChild<QLabel*>(QStringLiteral("lookInLabel"));
    nameEdit_ = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    typeCombo_ = findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    buttonBox_ = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    // Qt sizes the detail view's size, type and date columns from sample texts ("128.88 GB"), which
    // cuts longer ones ("OLE2 compound document storage"): they follow their contents instead, the
    // name column staying the user's to drag.
    if (auto* details = findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = details->header();
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    // Our places bar stands in for Qt's side bar.
    if (auto* sidebar = findChild<QWidget*>(QStringLiteral("sidebar"))) sidebar->hide();

    // Qt's grid layout stops managing the controls (Resize places them); its look-in row stays a
    // layout of its own that Resize gives its rectangle.
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        for (int i = 0; i < grid->count(); ++i)
            if (QLayout* row = grid->itemAt(i)->layout()) {
                topRow_ = row;
                break;
            }
        grid->setEnabled(false);
    }
    if (buttonBox_) {
        buttonBox_->setOrientation(Qt::Vertical);
        if (QLayout* box = buttonBox_->layout()) {
            box->setContentsMargins(0, 0, 0, 0);
            box->setSpacing(LayoutMetrics().gap);
        }
    }

    help_ = new QPushButton(ButtonText(kHelpText, "&Help"), this);
    connect(help_, &QPushButton::clicked, this, [this] {
        if (HelpHook()) HelpHook()(helpId_);
    });
    previewCheck_ = new QCheckBox(ButtonText(kPreviewText, "&Preview"), this);
    connect(previewCheck_, &QCheckBox::clicked, this, [this] { OnPreview(); });
    options_ = new QPushButton(ButtonText(kOptionsText, "&Options..."), this);
    connect(options_, &QPushButton::clicked, this, [this] { OnOptions(); });
    placesBar_ = new QWidget(this);
    for (auto& place : places_) {
        place = new ZVFileDialogButton(placesBar_);
        connect(place, &ZVFileDialogButton::clicked, this, [this](unsigned id) { OnPlaceClicked(id); });
    }
    help_->hide();
    previewCheck_->hide();
    options_->hide();
}

ZVFileDialogLayout::Metrics ZVFileDialog::LayoutMetrics() const {
    ZVFileDialogLayout::Metrics m;
    m.client = size();
    int gap = style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, this);
    if (gap <= 0) gap = 6;
    m.gap = gap;
    QSize button(75, 23);
    if (buttonBox_)
        for (QAbstractButton* b : buttonBox_->buttons()) button = button.expandedTo(b->sizeHint());
    if (help_) button = button.expandedTo(help_->sizeHint());
    if (options_) button = button.expandedTo(options_->sizeHint());
    if (previewCheck_) button.setWidth(std::max(button.width(), previewCheck_->sizeHint().width()));
    m.okWidth = button.width();
    m.okHeight = button.height();

    int placesWidth = kPlaceMinWidth;
    const QFontMetrics fm(QApplication::font());
    for (unsigned id : ZVFileDialogLayout::kPlaceIds)
        placesWidth =
            std::max(placesWidth, fm.horizontalAdvance(QString::fromStdString(CatalogText(id))) + 16);
    m.placesWidth = placesWidth;

    const int topHeight = topRow_ ? topRow_->sizeHint().height() : 0;
    m.listTopLeft = QPoint(gap + placesWidth + gap, gap + topHeight + gap);
    QSize label(0, 0);
    if (nameLabel_) label = label.expandedTo(nameLabel_->sizeHint());
    if (typeLabel_) label = label.expandedTo(typeLabel_->sizeHint());
    if (lookInLabel_) label = label.expandedTo(lookInLabel_->sizeHint());
    m.labelX = m.listTopLeft.x();
    m.labelWidth = label.width();
    m.labelHeight = label.height();
    m.editX = m.labelX + m.labelWidth + gap;
    m.preview = showPreview_ && previewFunction;
    m.help = help_ && !help_->isHidden();
    return m;
}

void ZVFileDialog::OnInitDone() {
    previewCheck_->setVisible(bool(previewFunction));
    options_->setVisible(bool(optionsFunction));
    help_->setVisible(helpId_ != 0 && bool(HelpHook()));

    const ZVFileDialogLayout::Metrics m = LayoutMetrics();
    const int buttonHeight = std::max((height() - 2 * m.gap) / 5, 1);
    for (std::size_t i = 0; i < places_.size(); ++i) {
        const unsigned id = ZVFileDialogLayout::kPlaceIds[i];
        places_[i]->Create(QRect(0, int(i) * buttonHeight, m.placesWidth, buttonHeight), placesBar_, id,
                           ZVFileDialogLayout::kPlaceIcons[i]);
        // A place this machine has no folder for cannot be chosen.
        places_[i]->setEnabled(!ZVFileDialogLayout::PlaceFolder(id).empty());
    }
    previewCheck_->setChecked(showPreview_);

    // Room for the bar, the pane and the bottom row of three buttons beside a short type combo.
    const int minWidth = m.placesWidth + ZVFileDialogLayout::kPreviewWidth + 3 * m.okWidth + 6 * m.gap + 60;
    const int minHeight = 5 * kPlaceMinHeight + 2 * m.gap;
    setMinimumSize(minWidth, minHeight);
    resize(std::max(width(), minWidth + 100), std::max(height(), minHeight + 40));

    const int x = ZVWinApp::GetSetting(kSection, "BasePointX", -1);
    const int y = ZVWinApp::GetSetting(kSection, "BasePointY", -1);
    if (x != -1 && y != -1) {
        const QScreen* screen = QGuiApplication::screenAt(QPoint(x, y));
        if (!screen) screen = QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 20, 1 << 20);
        move(ZVStickyPosition::Clamp(area, QPoint(x, y), size()));
    }
    initDone_ = true;
    Resize();
}

void ZVFileDialog::Resize() {
    if (!initDone_) return;
    const ZVFileDialogLayout::Metrics m = LayoutMetrics();
    const ZVFileDialogLayout::Geometry g = ZVFileDialogLayout::Resize(m);
    if (list_) list_->setGeometry(g.list);
    if (topRow_) topRow_->setGeometry(g.top);
    if (lookInLabel_) lookInLabel_->setGeometry(g.lookInLabel);
    if (nameLabel_) nameLabel_->setGeometry(g.nameLabel);
    if (nameEdit_) nameEdit_->setGeometry(g.nameEdit);
    if (typeLabel_) typeLabel_->setGeometry(g.typeLabel);
    if (typeCombo_) typeCombo_->setGeometry(g.typeCombo);
    if (buttonBox_) buttonBox_->setGeometry(g.ok.united(g.cancel));
    help_->setGeometry(g.help);
    previewCheck_->setGeometry(g.previewCheck);
    options_->setGeometry(g.options);
    placesBar_->setGeometry(g.places);
    for (std::size_t i = 0; i < places_.size(); ++i) places_[i]->setGeometry(g.placeButtons[i]);
    previewRect_ = g.preview;
    update();
}

void ZVFileDialog::showEvent(QShowEvent* event) {
    if (!initDone_) OnInitDone();
    QFileDialog::showEvent(event);
}

void ZVFileDialog::hideEvent(QHideEvent* event) {
    if (initDone_ && !event->spontaneous()) OnDestroy();
    QFileDialog::hideEvent(event);
}

void ZVFileDialog::resizeEvent(QResizeEvent* event) {
    QFileDialog::resizeEvent(event);
    Resize();
}

void ZVFileDialog::OnDestroy() {
    ZVWinApp::PutSetting(kSection, "BasePointX", pos().x(), -1);
    ZVWinApp::PutSetting(kSection, "BasePointY", pos().y(), -1);
    ZVWinApp::PutSetting(kSection, "ShowPreview", showPreview_, true);
}

void ZVFileDialog::done(int result) {
    if (result == QDialog::Accepted && defaultName_) {
        const std::string chosen = GetPathName();
        if (!chosen.empty()) *defaultName_ = chosen;
    }
    QFileDialog::done(result);
}

void ZVFileDialog::accept() {
    const QStringList files = selectedFiles();
    if (!open_ && files.size() == 1 && QFileInfo(files.front()).isFile()) {
        const std::string shown = QDir::toNativeSeparators(files.front()).toStdString();
        // While messages are held back nobody answers the question: the held-back yes would replace
        // the file unseen. The file stays, and the collected messages say so.
        if (ZVSuppressErrors::Active()) {
            ZVSuppressErrors::AddErrorMessage(ZVWinApp::FormatString(kNotReplaced, {shown}), 0);
            return;
        }
        if (ZVWinApp::MessageBoxFormat(ZVMB::YesNo | ZVMB::IconWarning, kReplaceQuestion, {shown}) !=
            ZVID::Yes)
            return;
    }
    QFileDialog::accept();
}

int ZVFileDialog::DoModal() {
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

std::string ZVFileDialog::GetPathName() const {
    const QStringList files = selectedFiles();
    return files.isEmpty() ? std::string() : files.front().toStdString();
}

std::string ZVFileDialog::GetFileName() const {
    return QFileInfo(QString::fromStdString(GetPathName())).fileName().toStdString();
}

std::string ZVFileDialog::GetFileExt() const {
    return QFileInfo(QString::fromStdString(GetPathName())).suffix().toStdString();
}

std::string ZVFileDialog::GetFileTitle() const {
    return QFileInfo(QString::fromStdString(GetPathName())).completeBaseName().toStdString();
}

QImage ZVFileDialog::DesignFilePreview(const std::string& path) {
    ZVResult<QImage> image = ZVDesignFileDoc::LoadBitmapFromDesignFile(path);
    return image.ok() ? *image : QImage();
}

void ZVFileDialog::OnTypeChange(int index) {
    if (!nameEdit_ || index < 0 || std::size_t(index) >= filters_.size()) return;
    const QString before = nameBeforeTypeChange_;
    const std::optional<std::string> renamed =
        ZVFileDialogLayout::TypeChangeName(before.toStdString(), filters_[std::size_t(index)].pattern);
    nameEdit_->setText(renamed ? QString::fromStdString(*renamed) : before);
}

void ZVFileDialog::OnFolderChange() {
    folderChanged_ = true;
    SetPreviewPath({});
}

void ZVFileDialog::OnFileNameChange() {
    if (!folderChanged_ && showPreview_ && previewFunction) SetPreviewPath(currentPath_);
    // The selection that follows a folder change is the list's own, not the user's: no preview.
    folderChanged_ = false;
}

void ZVFileDialog::SetPreviewPath(const std::string& path) {
    previewPath_ = path;
    previewImage_ = QImage();
    if (!path.empty() && previewFunction && QFileInfo(QString::fromStdString(path)).isFile()) {
        WaitCursor wait;
        try {
            previewImage_ = previewFunction(path);
        } catch (...) {
            previewImage_ = QImage();  // a preview that fails shows nothing
        }
    }
    if (!previewRect_.isEmpty()) update(previewRect_);
}

void ZVFileDialog::OnPreview() {
    showPreview_ = !showPreview_;
    previewCheck_->setChecked(showPreview_);
    Resize();
    if (showPreview_) OnFileNameChange();
}

void ZVFileDialog::OnOptions() {
    if (optionsFunction) optionsFunction(*this);
}

void ZVFileDialog::OnPlaceClicked(unsigned id) {
    const std::string folder = ZVFileDialogLayout::PlaceFolder(id);
    if (!folder.empty()) setDirectory(QString::fromStdString(folder));
    for (ZVFileDialogButton* place : places_) place->SetState(place->Id() == id);
}

void ZVFileDialog::paintEvent(QPaintEvent* event) {
    QFileDialog::paintEvent(event);
    if (!previewFunction || !showPreview_ || previewRect_.isEmpty()) return;
    QPainter p(this);
    const QRect& r = previewRect_;
    const QColor shadow = palette().color(QPalette::Dark), light = palette().color(QPalette::Light);
    p.fillRect(QRect(r.left(), r.top(), r.width() - 1, 1), shadow);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height() - 1), shadow);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), light);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), light);
    if (previewImage_.isNull()) return;
    p.setClipRect(r);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(ZVFileDialogLayout::PreviewPlacement(previewImage_.size(), r), previewImage_);
}
