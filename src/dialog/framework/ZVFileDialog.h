#pragma once
// The program's open and save dialog: Qt's own (not the desktop's) file dialog with a places bar down
// the left, an optional preview pane on the right fed by the caller's function, an optional Options
// button, a folder remembered per kind of file (a folder key) and its window position and preview
// state kept in the settings section "FileDialog" ("BasePointX", "BasePointY", "ShowPreview").
//
// Filters are the program's "description|pattern|...||" texts. Picking a file type rewrites the typed
// name's extension to the type's first one ("bracket" -> "bracket.dim"); a pattern that leaves a
// wildcard ("*.*") leaves the name alone. The dialog lays its controls out itself (see
// ZVFileDialogLayout), so the preview pane's 150 pixels come from the list and go back to it.
//
// It works shown modally (DoModal) and also shown with show() (tests, the control gallery): the
// additions are set up when it is first shown.
#include "dialog/framework/ZVFileDialogLayout.h"

#include <QFileDialog>
#include <QImage>
#include <QRect>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLayout;
class QLineEdit;
class QComboBox;
class QPushButton;
class ZVDefaultFilename;
class ZVFileDialogButton;

class ZVFileDialog : public QFileDialog {
    Q_OBJECT
public:
    static constexpr int IDOK = 1, IDCANCEL = 2;
    static constexpr const char* kSection = "FileDialog";

    // A file turned into a picture for the preview pane; a null image (or a throw) shows nothing.
    using PreviewFunction = std::function<QImage(const std::string& path)>;
    using OptionsFunction = std::function<void(ZVFileDialog& dialog)>;
    using HelpFunction = std::function<void(unsigned topic)>;

    // A dialog without a folder key: `fileName` may name a folder and a file ("/parts/bracket.zvd"),
    // a file alone, or a pattern ("/parts/*.zvd": the folder only). `defExt` (without the dot) is
    // added to a name typed without one. `helpId` 0: no Help button.
    ZVFileDialog(bool open, const std::string& defExt, const std::string& fileName, const std::string& filter,
                 QWidget* parent = nullptr, unsigned helpId = 0);
    // A dialog that starts in the folder of `folderKey` (see ZVDefaultFilename) and, after OK,
    // remembers the chosen file's folder under the key when it is destroyed. The title and filter
    // are language texts (a title of 0 is empty); `fileName`'s base name is offered.
    ZVFileDialog(bool open, const char* folderKey, const std::string& defExt, unsigned titleId,
                 unsigned filterId, unsigned helpId = 0, QWidget* parent = nullptr);
    ZVFileDialog(bool open, const char* folderKey, const std::string& defExt, const std::string& fileName,
                 unsigned titleId, unsigned filterId, unsigned helpId = 0, QWidget* parent = nullptr);
    ~ZVFileDialog() override;

    // Set before the dialog is shown: without a preview function there is no preview box and the
    // list never narrows; without an options function there is no Options button.
    PreviewFunction previewFunction;
    OptionsFunction optionsFunction;
    // Where Help goes for every file dialog (the program's help viewer); set once at start-up.
    static void SetHelpFunction(HelpFunction help);

    // Runs the dialog: IDOK or IDCANCEL.
    int DoModal();
    // The chosen file's full path, its file name, its extension (without the dot) and its name
    // without the extension; empty before a file is chosen.
    std::string GetPathName() const;
    std::string GetFileName() const;
    std::string GetFileExt() const;
    std::string GetFileTitle() const;
    // Design files' previews: the picture stored in the file, none when it has no readable one.
    static QImage DesignFilePreview(const std::string& path);

    // ---- the parts, for tests and the gallery
    ZVFileDialogButton* PlaceButton(std::size_t index) const { return places_[index]; }
    QWidget* FileList() const { return list_; }
    QLineEdit* FileNameEdit() const { return nameEdit_; }
    QComboBox* FileTypeCombo() const { return typeCombo_; }
    QCheckBox* PreviewCheckBox() const { return previewCheck_; }
    QPushButton* OptionsButton() const { return options_; }
    QPushButton* HelpButton() const { return help_; }
    bool ShowsPreview() const { return showPreview_; }
    const QRect& PreviewRect() const { return previewRect_; }
    const std::string& PreviewPath() const { return previewPath_; }
    const QImage& PreviewImage() const { return previewImage_; }
    // The metrics the layout starts from, for the size the dialog has now.
    ZVFileDialogLayout::Metrics LayoutMetrics() const;

    // What the common dialog's notifications did; public so that tests can send them in the order
    // they want. OnFolderChange: a new folder is shown; OnFileNameChange: the selection changed.
    void OnFolderChange();
    void OnFileNameChange();
    void OnTypeChange(int index);
    void OnPlaceClicked(unsigned id);
    void OnPreview();
    void OnOptions();

protected:
    virtual void Resize();
    void OnInitDone();
    void OnDestroy();

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

public:
    // After OK the chosen file's folder becomes the folder key's (when the dialog has one).
    void done(int result) override;
    // Saving over a file that exists asks first, through the program's own message box (text 1190);
    // No keeps the dialog open.
    void accept() override;

private:
    void Build(bool open, const std::string& defExt, const std::string& initialPath,
               const std::string& filter);
    void TakeOverLayout();
    void SetPreviewPath(const std::string& path);

    bool open_ = true;
    unsigned helpId_ = 0;
    std::vector<ZVFileDialogLayout::FilterEntry> filters_;
    std::unique_ptr<ZVDefaultFilename> defaultName_;  // with a folder key only
    bool showPreview_ = true;
    bool folderChanged_ = false;
    bool initDone_ = false;
    std::string previewPath_;
    std::string currentPath_;  // the list's current entry
    QImage previewImage_;
    QRect previewRect_;
    QString nameBeforeTypeChange_;  // the typed name before Qt's own rewrite of it
    bool typeChanging_ = false;

    QWidget* list_ = nullptr;
    QLayout* topRow_ = nullptr;
    QLabel* nameLabel_ = nullptr;
    QLabel* typeLabel_ = nullptr;
    QLabel* lookInLabel_ = nullptr;
    QLineEdit* nameEdit_ = nullptr;
    QComboBox* typeCombo_ = nullptr;
    QDialogButtonBox* buttonBox_ = nullptr;
    QPushButton* help_ = nullptr;
    QCheckBox* previewCheck_ = nullptr;
    QPushButton* options_ = nullptr;
    QWidget* placesBar_ = nullptr;
    std::array<ZVFileDialogButton*, 5> places_{};
};
