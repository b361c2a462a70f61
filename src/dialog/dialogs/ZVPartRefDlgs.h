#pragma once
// The dialogs of part references: the sheet shown when one is created (placement options,
// attributes, part and user properties) and the question asked when a referenced part file cannot
// be loaded. Part paths are a file path, optionally followed by "#" and the name of a part in that
// design file; a path that starts with "#" names a part of the same design file. The path rules
// and the option rules are plain functions.
#include "dialog/framework/ZVStickySheet.h"
#include "display/ZVBasicAttrib.h"

#include <QDialog>
#include <QLineEdit>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <string>

class QAction;
class QButtonGroup;
class ZVPartProperties;
class ZVUserProperties;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class ZVAttrPage;
class ZVPartDoc;
class ZVPartRef;
struct ZVPartRefPlacement;

namespace ZVPartPath {
// Thin helpers over the part reference's path rules (ZVPartRef::SplitPath and the converters).
// The path without the "#" characters at its end.
std::string StripTrailingHashes(const std::string& path);
// Whether the path names a part (a "#" anywhere in it).
bool NamesPart(const std::string& path);
// Whether the path names a part of the same design file (nothing before its first "#").
bool IsSameFile(const std::string& path);
// The file part of a path: its text up to the first "#".
std::string FileOf(const std::string& path);
// The user form of a stored path, and the stored form of a user path.
std::string ToUser(const std::string& stored);
std::string ToStored(const std::string& user);
// What OK makes of a typed path: trailing "#" dropped; a path naming no part gets "#" and the name
// `askName` gives for it. Empty when no name was given (the question stays open).
std::string Complete(const std::string& path, const std::function<std::string(const std::string&)>& askName);
// What browsing makes of a typed path: `chooseFile` is offered its file part and gives the chosen
// file (empty: cancelled); `askName` gives the part of that file (empty: none). The chosen file,
// "#" and the name; nothing when no file was chosen or no part named (the text stays as it was).
// A file whose name holds a "#" is refused (`refused` is told of it) before its part is asked for.
std::optional<std::string> Browse(const std::string& path,
                                  const std::function<std::string(const std::string&)>& chooseFile,
                                  const std::function<std::string(const std::string&)>& askName,
                                  const std::function<void(const std::string&)>& refused = nullptr);
// The file dialog's types for design files: the language text `description` as it is when it
// holds its own patterns ("...|...||"), else the description with "*." and the extension.
std::string BrowseFilter(const std::string& description, const std::string& extension);
}  // namespace ZVPartPath

// The path field of a part reference with a button at its end that browses for a design file in
// the program's file dialog (design-file previews, the edit's title) and then asks for the part of
// the chosen file: the field then holds the file, "#" and the part's name. Cancelling either
// question leaves the field as it was.
class ZVPartRefBrowseEdit : public QLineEdit {
public:
    static constexpr unsigned kFilter = 10446;

    explicit ZVPartRefBrowseEdit(QWidget* parent = nullptr);

    // The file dialog's title (empty: Qt's own).
    std::string title;
    // The question for the part name of the design file at a path; empty when none was given.
    // Unset, nothing is named and browsing changes nothing.
    std::function<std::string(const std::string& path)> askPartName;

    QAction* BrowseAction() const { return browse_; }
    void OnBrowse();

private:
    std::string ChooseFile(const std::string& start);

    QAction* browse_ = nullptr;
};

// The placement options of a new reference, kept in the settings section "CreatePartRef".
struct ZVCreateRefChoice {
    bool assocOrient = true, assocPlacement = true, assocRotation = true;
    bool selectPlane = true, animatePlacement = true, selectRotation = true, animateRotation = true;
    bool relativePath = true;
    double rotation = 0.0;
    ZVBasicAttrib attrib;  // the overrides the references start with; not remembered

    void Read();  // from the settings, each with its default
    void Write() const;
};

// The options page.
class ZVCreateRefOptions : public QWidget {
public:
    static constexpr int kAbsoluteId = 1733, kRelativeId = 2153, kAbsolutePathId = 1734,
                         kRelativePathId = 1735;
    static constexpr int kAssocOrientId = 1730, kAssocPlacementId = 1731, kAssocRotationId = 1732;
    static constexpr int kAnimatePlacementId = 1345, kAnimateRotationId = 1346, kSelectPlaneId = 1342;
    static constexpr int kByValueId = 1728, kPickedId = 1729, kRotationId = 1347;

    explicit ZVCreateRefOptions(QWidget* parent = nullptr);

    // The page's fields: the radio indexes (path kind -1 until chosen) and the options.
    int pathKind = -1;
    std::string absolutePath, relativePath;
    bool assocOrient = true, assocPlacement = true, assocRotation = true;
    bool animatePlacement = true, animateRotation = true;
    int selectPlane = 1, selectRotation = 1;
    double rotation = 0.0;

    bool UpdateData(bool save);
    void OnInitDialog();
    void OnRotationMode();
    void OnAssocRotation();

private:
    QButtonGroup* pathGroup_ = nullptr;
    QButtonGroup* planeGroup_ = nullptr;
    QButtonGroup* rotationGroup_ = nullptr;
    QLineEdit* absolute_ = nullptr;
    QLineEdit* relative_ = nullptr;
    QCheckBox *assocOrient_ = nullptr, *assocPlacement_ = nullptr, *assocRotation_ = nullptr;
    QCheckBox *animatePlacement_ = nullptr, *animateRotation_ = nullptr;
    QLineEdit* rotation_ = nullptr;
};

class ZVCreateRefSheet : public ZVStickySheet {
public:
    static constexpr unsigned kCaption = 384;

    ZVCreateRefSheet(ZVPartDoc* doc, ZVPartRef* ref, std::string absolutePath, std::string relativePath,
                     QWidget* parent = nullptr);

    int DoModal();
    void accept() override;  // reads the options page; a field that refuses keeps the sheet open
    ZVCreateRefChoice choice;
    ZVCreateRefOptions* Options() const { return options_; }
    ZVAttrPage* Attributes() const { return attributes_; }
    // The standard-properties page: a reference's overrides, or with none, the texts the
    // references placed to the sheet's part start with (placedStandard after OK; unset: the part's).
    ZVPartProperties* StandardProperties() const { return standard_; }
    std::optional<std::vector<std::string>> placedStandard;
    // The user-properties page: a reference's overrides, or with none, those the references placed
    // to the sheet's part start with (placedProperties after OK; unset: the part's own).
    ZVUserProperties* UserProperties() const { return user_; }
    std::optional<std::map<std::string, std::string>> placedProperties;

    // The sheet of command 41837: its choices become the placement's options. False: cancelled.
    static bool Run(ZVPartDoc& shown, const std::string& full, const std::string& relative, std::string& name,
                    ZVPartRefPlacement& options);
    // Makes Run the sheet that placing part references shows.
    static void Install();

    // The page that was showing when a sheet last closed, for this run (0 at start).
    static int& LastPage();

protected:
    bool OnInitDialog() override;
    // An input script's fields: path=absolute|relative; assocorient, assocplacement,
    // assocrotation, animateplacement and animaterotation 0|1; plane=active|select;
    // rotation=pick or the angle in degrees; colour=0-74 overrides the colour, -1 does not.
    bool SetScriptField(const std::string& name, const std::string& value, std::string& why) override;

private:
    ZVPartDoc* doc_;
    ZVPartRef* ref_;
    std::string absolutePath_, relativePath_;
    ZVCreateRefOptions* options_ = nullptr;
    ZVAttrPage* attributes_ = nullptr;
    ZVPartProperties* standard_ = nullptr;
    ZVUserProperties* user_ = nullptr;
    bool shown_ = false;  // the options page was set up on screen
};

// Asked when a referenced part file cannot be loaded: a new path to try (OK, 1), ignore the
// reference (5) or abort (3, when offered). Escape and the close button do nothing.
class ZVLoadFailedDlg : public QDialog {
public:
    static constexpr int kPathId = 1331, kKeepRelativeId = 1735;
    static constexpr int kRetry = 1, kAbort = 3, kIgnore = 5;

    ZVLoadFailedDlg(const std::string& path, bool offerAbort, QWidget* parent = nullptr);

    std::string path;
    bool keepRelativePath = false;
    // The question for the part name of the design file at a path; empty when none was given.
    // The loader sets it (the design file's part-name prompt); unset, nothing is named.
    std::function<std::string(const std::string& path)> askPartName;

    ZVPartRefBrowseEdit* PathField() const { return path_; }
    QPushButton* AbortButton() const { return abort_; }

    void accept() override;
    void reject() override {}  // Escape does not end it

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    ZVPartRefBrowseEdit* path_ = nullptr;
    QCheckBox* keep_ = nullptr;
    QPushButton* abort_ = nullptr;
    bool offerAbort_;
};
