/*
 * Builds and checks paths that name a part inside a design file, and runs the dialogs that use
 * them: a browsing path field, the question asked after a failed load, and the tabbed sheet for
 * placing a reference. In the sheet, values travel from the settings into `choice`, from there
 * into the options page's fields and then its controls, and back the same way on OK. Run finally
 * copies them into the placement's options. The sheet's pages exist only while DoModal runs, so
 * the other methods test their pointers first.
 */
#include "dialog/dialogs/ZVPartRefDlgs.h"

#include "base/ZVNumText.h"
#include "create/references/ZVCreatePartRef.h"
#include "dialog/controls/CSeparator.h"
#include "dialog/controls/DDX_Calc_Text.h"
#include "dialog/controls/ZVDataExchange.h"
#include "dialog/dialogs/ZVAttrPage.h"
#include "dialog/framework/ZVFileDialog.h"
#include "dialog/options/ZVPartProperties.h"
#include "dialog/options/ZVUserProperties.h"
#include "entities/document/references/ZVPartRef.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace ZVPartPath {

bool NamesPart(const std::string& path) {
    return !ZVPartRef::SplitPath(path).second.empty();
}

// The second test keeps an empty path from counting as a part of the same file.
bool IsSameFile(const std::string& path) {
    const auto [file, tail] = ZVPartRef::SplitPath(path);
    return file.empty() && !tail.empty();
}

std::string FileOf(const std::string& path) {
    return ZVPartRef::SplitPath(path).first;
}

std::string ToUser(const std::string& stored) {
    return ZVPartRef::InternalToUserPath(stored);
}

std::string ToStored(const std::string& user) {
    return ZVPartRef::UserToInternalPath(user);
}

std::string StripTrailingHashes(const std::string& path) {
    std::string out = path;
    while (!out.empty() && out.back() == '#') out.pop_back();
    return out;
}

// Hashes are stripped before the test so that "box.zvd#" counts as naming no part: with the answer
// "Lid" it becomes "box.zvd#Lid", not "box.zvd##Lid". A path such as "box.zvd#Lid#" loses its last
// character and is returned without a question. An unset `askName` acts like an empty answer.
std::string Complete(const std::string& path, const std::function<std::string(const std::string&)>& askName) {
    const std::string stripped = StripTrailingHashes(path);
    if (NamesPart(stripped)) return stripped;
    const std::string name = askName ? askName(stripped) : std::string();
    if (name.empty()) return {};
    return stripped + "#" + name;
}

// The old path only supplies the starting file; a part name it held is not carried over, so the
// name is asked for again even when the same file is chosen. Unset callbacks count as cancelled.
std::optional<std::string> Browse(const std::string& path,
                                  const std::function<std::string(const std::string&)>& chooseFile,
                                  const std::function<std::string(const std::string&)>& askName,
                                  const std::function<void(const std::string&)>& refused) {
    const std::string chosen = chooseFile ? chooseFile(FileOf(path)) : std::string();
    if (chosen.empty()) return std::nullopt;
    // The result is joined with "#", so a file name holding one would later be split in the wrong
    // place. Checking here spares the user a part question whose answer could not be used.
    if (!ZVPartRef::IsReferableFile(chosen)) {
        if (refused) refused(chosen);
        return std::nullopt;
    }
    const std::string name = askName ? askName(chosen) : std::string();
    if (name.empty()) return std::nullopt;
    return chosen + "#" + name;
}

// "Designs" with "zvd" gives "Designs (*.zvd)|*.zvd||". A single "|" in the description is enough
// to take it as a finished filter, and the extension is then ignored.
std::string BrowseFilter(const std::string& description, const std::string& extension) {
    if (description.find('|') != std::string::npos) return description;
    const std::string pattern = "*." + extension;
    return description + " (" + pattern + ")|" + pattern + "||";
}

}  // namespace ZVPartPath

ZVPartRefBrowseEdit::ZVPartRefBrowseEdit(QWidget* parent) : QLineEdit(parent) {
    browse_ = addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    browse_->setObjectName(QStringLiteral("browse"));
    browse_->setToolTip(QStringLiteral("Browse"));
    connect(browse_, &QAction::triggered, this, [this] { OnBrowse(); });
}

// Qt's file dialog never changes the process's working folder and shows no read-only box, so
// nothing stands for those two flags here.
std::string ZVPartRefBrowseEdit::ChooseFile(const std::string& start) {
    const std::string filter = ZVPartPath::BrowseFilter(ZVWinApp::LoadString(kFilter), "zvd");
    ZVFileDialog dialog(true, "zvd", start, filter, this);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!title.empty()) dialog.setWindowTitle(QString::fromStdString(title));
    dialog.previewFunction = &ZVFileDialog::DesignFilePreview;
    // The empty string is what Browse takes as a cancelled choice, so the field keeps its text.
    if (dialog.DoModal() != ZVFileDialog::IDOK) return {};
    return dialog.GetPathName();
}

// Wires the dialogs into ZVPartPath::Browse, which holds the rules. The text is replaced only by a
// complete path, never by a file without its part.
void ZVPartRefBrowseEdit::OnBrowse() {
    const std::optional<std::string> path = ZVPartPath::Browse(
        text().toStdString(), [this](const std::string& start) { return ChooseFile(start); }, askPartName,
        [](const std::string& file) {
            (void)ZVWinApp::DoMessageBox(
                "A part reference cannot name the file \"" + file +
                    "\": its name holds a \"#\", which separates the file from the part.",
                ZVMB::OK | ZVMB::IconError);
        });
    if (path) setText(QString::fromStdString(*path));
}

namespace {
constexpr const char* kSection = "CreatePartRef";
}  // namespace

// Leaves `attrib` as it is, since the overrides are not stored. The defaults here match the member
// initialisers, so a first run behaves like a freshly made choice.
void ZVCreateRefChoice::Read() {
    assocOrient = ZVWinApp::GetSetting(kSection, "AssocOrient", true);
    assocPlacement = ZVWinApp::GetSetting(kSection, "AssocPlacement", true);
    assocRotation = ZVWinApp::GetSetting(kSection, "AssocRotation", true);
    selectPlane = ZVWinApp::GetSetting(kSection, "SelectPlane", true);
    animatePlacement = ZVWinApp::GetSetting(kSection, "AnimatePlacement", true);
    selectRotation = ZVWinApp::GetSetting(kSection, "SelectRotation", true);
    animateRotation = ZVWinApp::GetSetting(kSection, "AnimateRotation", true);
    relativePath = ZVWinApp::GetSetting(kSection, "RelativePath", true);
    rotation = ZVWinApp::GetSetting(kSection, "Rotation", 0.0);
}

// The last argument of each call repeats the default used in Read; change the two together.
void ZVCreateRefChoice::Write() const {
    (void)ZVWinApp::PutSetting(kSection, "AssocOrient", assocOrient, true);
    (void)ZVWinApp::PutSetting(kSection, "AssocPlacement", assocPlacement, true);
    (void)ZVWinApp::PutSetting(kSection, "AssocRotation", assocRotation, true);
    (void)ZVWinApp::PutSetting(kSection, "SelectPlane", selectPlane, true);
    (void)ZVWinApp::PutSetting(kSection, "AnimatePlacement", animatePlacement, true);
    (void)ZVWinApp::PutSetting(kSection, "SelectRotation", selectRotation, true);
    (void)ZVWinApp::PutSetting(kSection, "AnimateRotation", animateRotation, true);
    (void)ZVWinApp::PutSetting(kSection, "RelativePath", relativePath, true);
    (void)ZVWinApp::PutSetting(kSection, "Rotation", rotation, 0.0);
}

// Builds the controls only; values arrive later through UpdateData. Each control's object name is
// its numeric id as text, which makes it possible to find a control by id.
ZVCreateRefOptions::ZVCreateRefOptions(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    // `index` is the button's id within its group and so the number UpdateData stores in the
    // matching field. All the radio buttons have the same parent, so it is the groups that keep
    // the three pairs from switching each other off.
    auto radio = [this](QButtonGroup* group, const char* text, int id, int index, QLayout* into) {
        auto* b = new QRadioButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::number(id));
        group->addButton(b, index);
        into->addWidget(b);
        return b;
    };
    // Adds straight to the page's layout, so the order of the calls is the order on screen.
    auto check = [this, layout](const char* text, int id) {
        auto* c = new QCheckBox(QString::fromUtf8(text), this);
        c->setObjectName(QString::number(id));
        layout->addWidget(c);
        return c;
    };
    auto separator = [this, layout](const char* text, int id) {
        auto* s = new CSeparator(QString::fromUtf8(text), false, this);
        s->setObjectName(QString::number(id));
        layout->addWidget(s);
    };

    separator("Path", 1335);
    pathGroup_ = new QButtonGroup(this);
    auto* paths = new QGridLayout;
    absolute_ = new QLineEdit(this);
    absolute_->setObjectName(QString::number(kAbsolutePathId));
    absolute_->setReadOnly(true);
    relative_ = new QLineEdit(this);
    relative_->setObjectName(QString::number(kRelativePathId));
    relative_->setReadOnly(true);
    auto* absRow = new QHBoxLayout;
    radio(pathGroup_, "Absolute", kAbsoluteId, 0, absRow);
    auto* relRow = new QHBoxLayout;
    radio(pathGroup_, "Relative", kRelativeId, 1, relRow);
    paths->addLayout(absRow, 0, 0);
    paths->addWidget(absolute_, 0, 1);
    paths->addLayout(relRow, 1, 0);
    paths->addWidget(relative_, 1, 1);
    layout->addLayout(paths);

    separator("Associativity", 1336);
    assocOrient_ = check("Orientation", kAssocOrientId);
    assocPlacement_ = check("Placement", kAssocPlacementId);
    assocRotation_ = check("Rotation", kAssocRotationId);

    separator("Plane", 1337);
    planeGroup_ = new QButtonGroup(this);
    auto* planes = new QHBoxLayout;
    radio(planeGroup_, "Active plane", kSelectPlaneId, 0, planes);
    // Only one id is defined for this pair; the offset gives the second button a distinct object
    // name, "2342".
    radio(planeGroup_, "Select a plane", kSelectPlaneId + 1000, 1, planes);
    layout->addLayout(planes);
    animatePlacement_ = check("Animate placement", kAnimatePlacementId);

    separator("Rotation", 1338);
    rotationGroup_ = new QButtonGroup(this);
    auto* rotations = new QHBoxLayout;
    radio(rotationGroup_, "By value", kByValueId, 0, rotations);
    radio(rotationGroup_, "Pick", kPickedId, 1, rotations);
    layout->addLayout(rotations);
    rotation_ = new QLineEdit(this);
    rotation_->setObjectName(QString::number(kRotationId));
    layout->addWidget(rotation_);
    animateRotation_ = check("Animate rotation", kAnimateRotationId);

    // Both signals come from user clicks, not from setChecked. UpdateData(false) can therefore set
    // the buttons without running these handlers again.
    connect(rotationGroup_, &QButtonGroup::idClicked, this, [this](int) { OnRotationMode(); });
    connect(assocRotation_, &QCheckBox::clicked, this, [this](bool) { OnAssocRotation(); });
}

// With `save` the controls are read into the fields, without it the fields are shown in the
// controls. The radio values are stored even when another field is refused, so a false result does
// not mean the fields are unchanged.
bool ZVCreateRefOptions::UpdateData(bool save) {
    ZVDataExchange dx(this, save);
    // A group with nothing checked reads as -1. Writing an index that no button has, such as the
    // initial -1 of `pathKind`, leaves the group as it was.
    auto group = [save](QButtonGroup* g, int& value) {
        if (save) {
            value = g->checkedId();
        } else if (QAbstractButton* b = g->button(value)) {
            b->setChecked(true);
        }
    };
    group(pathGroup_, pathKind);
    // The two path edits are read-only, so their texts go one way only.
    if (!save) {
        absolute_->setText(QString::fromStdString(absolutePath));
        relative_->setText(QString::fromStdString(relativePath));
    }
    DDX_Check(&dx, assocOrient_, assocOrient);
    DDX_Check(&dx, assocPlacement_, assocPlacement);
    DDX_Check(&dx, assocRotation_, assocRotation);
    DDX_Check(&dx, animatePlacement_, animatePlacement);
    DDX_Check(&dx, animateRotation_, animateRotation);
    group(planeGroup_, selectPlane);
    group(rotationGroup_, selectRotation);
    DDX_Calc_Text(&dx, rotation_, rotation, -1);
    return !dx.Failed();
}

// Settles the path kind first, then fills the controls, then applies the rotation rules. The order
// matters: both handlers start by reading the controls, and before UpdateData(false) that would
// replace the fields with the controls' blank state.
void ZVCreateRefOptions::OnInitDialog() {
    // With no relative path to offer, a remembered choice of "Relative" is overridden for this
    // sheet.
    if (relativePath.empty()) {
        pathGroup_->button(1)->setEnabled(false);
        pathKind = 0;
    } else if (ZVPartPath::IsSameFile(relativePath)) {
        // A part of the same design file has no absolute path of its own.
        pathGroup_->button(0)->setEnabled(false);
        pathKind = 1;
        absolutePath.clear();
    }
    // The edits elide long paths in the middle to their width.
    (void)UpdateData(false);
    // This may force the rotation to "Pick", so it runs before OnRotationMode, which enables the
    // edit and the animation box from the final mode.
    OnAssocRotation();
    OnRotationMode();
}

// The click has changed only the button so far; the controls must be read before `selectRotation`
// can be tested. Mode 0 enables the angle edit, mode 1 the animation box.
void ZVCreateRefOptions::OnRotationMode() {
    (void)UpdateData(true);
    animateRotation_->setEnabled(selectRotation == 1);
    rotation_->setEnabled(selectRotation == 0);
}

void ZVCreateRefOptions::OnAssocRotation() {
    (void)UpdateData(true);
    if (assocRotation) {
        // An associative rotation follows the plane: it cannot be typed.
        selectRotation = 1;
        animateRotation_->setEnabled(true);
        rotationGroup_->button(0)->setEnabled(false);
        rotation_->setEnabled(false);
        (void)UpdateData(false);
    } else {
        // Clearing the box only makes "By value" available again. The mode stays at "Pick", so the
        // angle edit remains disabled until that button is clicked.
        rotationGroup_->button(0)->setEnabled(true);
    }
}

// One value shared by all sheets, returned by reference so that callers can assign to it.
int& ZVCreateRefSheet::LastPage() {
    static int page = 0;
    return page;
}

ZVCreateRefSheet::ZVCreateRefSheet(ZVPartDoc* doc, ZVPartRef* ref, std::string absolutePath,
                                   std::string relativePath, QWidget* parent)
    : ZVStickySheet(kCaption, "PartRefCreate", parent),
      doc_(doc),
      ref_(ref),
      absolutePath_(std::move(absolutePath)),
      relativePath_(std::move(relativePath)) {
    choice.Read();
}

// Builds the pages anew, runs the sheet and removes the pages again. `choice` and the settings
// change only on OK. What a caller wants from the sheet must be taken from `choice` and the placed
// members afterwards, since the page pointers are null by then.
int ZVCreateRefSheet::DoModal() {
    options_ = new ZVCreateRefOptions;
    options_->assocOrient = choice.assocOrient;
    options_->assocPlacement = choice.assocPlacement;
    options_->assocRotation = choice.assocRotation;
    // The choice holds these as booleans while the page holds radio indexes: true is 1, the second
    // button of the pair.
    options_->selectPlane = choice.selectPlane ? 1 : 0;
    options_->animatePlacement = choice.animatePlacement;
    options_->selectRotation = choice.selectRotation ? 1 : 0;
    options_->animateRotation = choice.animateRotation;
    options_->pathKind = choice.relativePath ? 1 : 0;
    options_->rotation = choice.rotation;
    options_->absolutePath = absolutePath_;
    options_->relativePath = relativePath_;
    AddPage(options_, QStringLiteral("Options"));
    // The attributes every reference placed starts with: a colour, pen, style or width checked
    // overrides what the part shows.
    attributes_ = new ZVAttrPage(0, nullptr, "");
    attributes_->SetFillShown(false);
    attributes_->SetLevelShown(false);
    AddPage(attributes_, attributes_->Caption());
    // The reference's standard properties: the referenced part's texts, a change overriding one.
    // Placing, the part's texts are those the new references start from.
    if (ref_ || doc_) {
        // A given reference takes precedence over the document. When placing there is no reference
        // yet, and Run collects `placedStandard` once the sheet has closed.
        standard_ = ref_ ? new ZVPartProperties(*ref_) : new ZVPartProperties(*doc_, placedStandard);
        AddPage(standard_, standard_->Caption());
    } else {
        // An empty page keeps the tab in place, so the index in LastPage means the same tab
        // whether or not there is a part to show.
        auto* standard = new QWidget;
        standard->setObjectName(QStringLiteral("Part Properties"));
        AddPage(standard, QStringLiteral("Part Properties"));
    }
    // The reference's user properties: the referenced part's values, a change overriding one.
    // Placing, the part's values are those the new references start from.
    if (ref_ || doc_) {
        // The same choice as for the standard properties, with `placedProperties` as the member
        // Run collects.
        user_ = ref_ ? new ZVUserProperties(*ref_) : new ZVUserProperties(*doc_, placedProperties);
        AddPage(user_, user_->Caption());
    } else {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("User Properties"));
        AddPage(page, QStringLiteral("User Properties"));
    }

    const int result = exec();
    // Recorded on Cancel as well, and before the tabs are removed, because removing them changes
    // the current index.
    LastPage() = Pages()->currentIndex();
    if (result == QDialog::Accepted) {
        choice.assocOrient = options_->assocOrient;
        choice.assocPlacement = options_->assocPlacement;
        choice.assocRotation = options_->assocRotation;
        choice.selectPlane = options_->selectPlane != 0;
        choice.animatePlacement = options_->animatePlacement;
        choice.selectRotation = options_->selectRotation != 0;
        choice.animateRotation = options_->animateRotation;
        choice.relativePath = options_->pathKind != 0;
        choice.rotation = options_->rotation;
        choice.Write();
        // Fetched after Write because the overrides are not among the stored settings. It must
        // still come before the pages are deleted below.
        attributes_->GetAttribs(choice.attrib);
    }
    // removeTab only takes the page out of the tab widget and does not delete it, so each page is
    // deleted by hand.
    while (Pages()->count() > 0) {
        QWidget* page = Pages()->widget(0);
        Pages()->removeTab(0);
        delete page;
    }
    // Clearing the pointers keeps the accessors from handing out deleted pages and lets accept and
    // SetScriptField see that no page exists.
    options_ = nullptr;
    attributes_ = nullptr;
    standard_ = nullptr;
    user_ = nullptr;
    return result;
}

// The pages are asked in tab order, and the first one that refuses leaves the sheet open. Pages
// before it have already run OnApply by then. The base class closes the sheet only after all have
// agreed.
void ZVCreateRefSheet::accept() {
    // A sheet filled by a script was never shown: its fields go into the page's controls first,
    // under the page's rules.
    if (options_ && !shown_) {
        // The page's rules may overrule what was set: a rotation of 45 with the associative
        // rotation still on ends as "Pick", because OnAssocRotation sets the mode to 1. An angle
        // needs assocrotation=0 beside it.
        options_->OnInitDialog();
        shown_ = true;
    }
    if (options_ && !options_->UpdateData(true)) return;
    // A page that does not report itself initialised is passed over.
    if (attributes_ && attributes_->IsInitialised() && !attributes_->OnApply()) return;
    if (standard_ && standard_->IsInitialised() && !standard_->OnApply()) return;
    if (user_ && user_->IsInitialised() && !user_->OnApply()) return;
    ZVStickySheet::accept();
}

// Writes into the options page's fields, not its controls; accept brings them to the controls. A
// refused value leaves the field unchanged and puts the reason in `why`. While no page exists,
// everything goes to the base class.
bool ZVCreateRefSheet::SetScriptField(const std::string& name, const std::string& value, std::string& why) {
    if (!options_) return ZVStickySheet::SetScriptField(name, value, why);
    const auto flag = [&](bool& field) {
        if (value != "0" && value != "1") {
            why = name + " takes 0 or 1, not \"" + value + "\"";
            return false;
        }
        field = value == "1";
        return true;
    };
    if (name == "path") {
        if (value != "absolute" && value != "relative") {
            why = "path takes absolute or relative, not \"" + value + "\"";
            return false;
        }
        // Refused with a reason here, since OnInitDialog would otherwise switch the path back to
        // absolute without a word.
        if (value == "relative" && relativePath_.empty()) {
            why = "this part's design file has no path: the path cannot be relative";
            return false;
        }
        options_->pathKind = value == "relative" ? 1 : 0;
        return true;
    }
    if (name == "assocorient") return flag(options_->assocOrient);
    if (name == "assocplacement") return flag(options_->assocPlacement);
    if (name == "assocrotation") return flag(options_->assocRotation);
    if (name == "animateplacement") return flag(options_->animatePlacement);
    if (name == "animaterotation") return flag(options_->animateRotation);
    if (name == "plane") {
        if (value != "active" && value != "select") {
            why = "plane takes active or select, not \"" + value + "\"";
            return false;
        }
        options_->selectPlane = value == "select" ? 1 : 0;
        return true;
    }
    // One name sets two fields: "pick" selects the mode and leaves the angle alone, while a number
    // such as "30" selects "By value" and stores 30. The finite test keeps infinities and NaN out
    // of the angle.
    if (name == "rotation") {
        if (value == "pick") {
            options_->selectRotation = 1;
            return true;
        }
        const std::optional<double> angle = zv::ParseDouble(value);
        if (!angle || !std::isfinite(*angle)) {
            why = "rotation takes pick or an angle in degrees, not \"" + value + "\"";
            return false;
        }
        options_->selectRotation = 0;
        options_->rotation = *angle;
        return true;
    }
    if (name == "colour") {
        const std::optional<long long> n = zv::ParseInt(value);
        if (!n || *n < -1 || *n > 74) {
            why = "colour takes a number from -1 to 74, not \"" + value + "\"";
            return false;
        }
        // Colour 0 is a real override, so the flag and not the number tells whether one is set: 0
        // gives true with 0, -1 gives false with 0.
        attributes_->Values().setColor = *n >= 0;
        attributes_->Values().color = *n >= 0 ? static_cast<int>(*n) : 0;
        return true;
    }
    // Names not handled above are left to the base class to accept or refuse.
    return ZVStickySheet::SetScriptField(name, value, why);
}

bool ZVCreateRefSheet::Run(ZVPartDoc& shown, const std::string& full, const std::string& relative, std::string&,
                           ZVPartRefPlacement& options) {
    // Without a reference the property pages work from the document and fill the placed members
    // read below.
    ZVCreateRefSheet sheet(&shown, nullptr, full, relative);
    // On Cancel the caller's options are left untouched.
    if (sheet.DoModal() != QDialog::Accepted) return false;
    const ZVCreateRefChoice& c = sheet.choice;
    options.assocOrient = c.assocOrient;
    options.assocPlacement = c.assocPlacement;
    options.assocRotation = c.assocRotation;
    options.selectPlane = c.selectPlane;
    options.animatePlacement = c.animatePlacement;
    options.selectRotation = c.selectRotation;
    options.animateRotation = c.animateRotation;
    options.relativePath = c.relativePath;
    options.rotation = c.rotation;
    options.attrib.basic = c.attrib;
    options.userProperties = sheet.placedProperties;
    options.standardProperties = sheet.placedStandard;
    return true;
}

// Run is static, so the registered pointer depends on no sheet being alive.
void ZVCreateRefSheet::Install() {
    ZVCreatePartRef::SetSheetRunner(&ZVCreateRefSheet::Run);
}

bool ZVCreateRefSheet::OnInitDialog() {
    const bool result = ZVStickySheet::OnInitDialog();
    // Tells accept that the controls are already filled. Setting the page up a second time there
    // would overwrite what the user entered with the old field values.
    shown_ = true;
    if (options_) options_->OnInitDialog();
    const int page = LastPage();
    // Opens the tab used last; an index outside the present tabs leaves the current one showing.
    if (page >= 0 && page < Pages()->count()) Pages()->setCurrentIndex(page);
    return result;
}

// Sets up the controls only. The public members may still be changed until the dialog is shown,
// when showEvent copies them in.
ZVLoadFailedDlg::ZVLoadFailedDlg(const std::string& p, bool offerAbort, QWidget* parent)
    : QDialog(parent), path(p), offerAbort_(offerAbort) {
    setWindowTitle(QStringLiteral("Part Not Loaded"));
    auto* layout = new QVBoxLayout(this);
    path_ = new ZVPartRefBrowseEdit(this);
    path_->setObjectName(QString::number(kPathId));
    // The browse asks the same question for the part as OK does.
    path_->askPartName = [this](const std::string& file) {
        // Looks up the dialog's own callback at the time of the click, because it is set after
        // construction, when this lambda already exists.
        return askPartName ? askPartName(file) : std::string();
    };
    layout->addWidget(path_);
    keep_ = new QCheckBox(QStringLiteral("Keep the relative path"), this);
    keep_->setObjectName(QString::number(kKeepRelativeId));
    layout->addWidget(keep_);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    auto button = [this, buttons](const char* text, int id) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::number(id));
        // Push buttons in a dialog are auto-default unless told otherwise and would take over
        // Enter when focused. With this off, OK stays the default button.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    QPushButton* ok = button("OK", kRetry);
    ok->setDefault(true);
    QPushButton* ignore = button("Ignore", kIgnore);
    abort_ = button("Abort", kAbort);
    connect(ok, &QPushButton::clicked, this, &ZVLoadFailedDlg::accept);
    // Ignore and Abort end the dialog with their own result codes. `path` and `keepRelativePath`
    // keep their earlier values, since only accept writes them.
    connect(ignore, &QPushButton::clicked, this, [this] { done(kIgnore); });
    connect(abort_, &QPushButton::clicked, this, [this] { done(kAbort); });
}

// Copies the members into the controls at each showing, so text typed earlier but not accepted is
// replaced by `path`.
void ZVLoadFailedDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    path_->setText(QString::fromStdString(path));
    keep_->setChecked(keepRelativePath);
    abort_->setEnabled(offerAbort_);
}

// The event is not passed on to QDialog, so the window stays open and an answer has to come from
// one of the buttons.
void ZVLoadFailedDlg::closeEvent(QCloseEvent* event) {
    event->ignore();
}

// The box is read before the path is checked, so `keepRelativePath` is updated even when no part
// is named and the dialog stays open.
void ZVLoadFailedDlg::accept() {
    keepRelativePath = keep_->isChecked();
    const std::string completed = ZVPartPath::Complete(path_->text().toStdString(), askPartName);
    if (completed.empty()) return;  // no part named: the question stays
    // Stored before done, so the caller finds the completed path as soon as the dialog returns
    // `kRetry`.
    path = completed;
    path_->setText(QString::fromStdString(path));
    done(kRetry);
}
