/*
 * Shows the grid set and the snap set in one dialog and moves their numbers between the controls
 * and the public fields. DoModal loads the controls, and accept reads them back through
 * DoDataExchange and closes only when nothing failed. The copy buttons save, copy one set into the
 * other and load again. A pick lets the document ask for a point and then rewrites just two line
 * edits. The eight line edits share one array, grid before snap and spacing before origin, and the
 * constructor, Field, the exchange and PickOrigin all rely on that order.
 */
#include "dialog/dialogs/ZVGridSnapDlg.h"

#include "app/frame/ZVInputEvent.h"
#include "app/frame/ZVFrameWindow.h"
#include "app/frame/ZVMainFrameCore.h"
#include "dialog/controls/CSeparator.h"
#include "dialog/controls/DDX_Calc_Text.h"
#include "dialog/controls/ZVDataExchange.h"
#include "dialog/framework/ZVTempEnable.h"
#include "entities/document/ZVPartDoc.h"
#include "services/ZVWinApp.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Null when there is no main frame, and also when its window is not a QWidget.
QWidget* MainWindow() {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    return frame ? dynamic_cast<QWidget*>(&frame->Window()) : nullptr;
}
}  // namespace

// The reference leads to a function static, so what PickOrigin stores outlives the dialog and is
// the starting point for a later one.
int& ZVGridSnapDlg::PositionMethod() {
    static int method = 0;
    return method;
}

// With s_bMaintainDefaults set, 3 stays 3 while 7 and 8 become 0; with it cleared, the result is 0
// whatever was used last.
int ZVGridSnapDlg::StartMethod(int last) {
    return last == 7 || last == 8 || !ZVWinApp::s_bMaintainDefaults ? 0 : last;
}

void ZVGridSnapDlg::CopySpacingAndOrigin(const Set& from, Set& to) {
    to.spacingX = from.spacingX;
    to.spacingY = from.spacingY;
    to.originX = from.originX;
    to.originY = from.originY;
}

ZVGridSnapDlg::ZVGridSnapDlg(ZVPartDoc* document, QWidget* parent)
    : QDialog(parent), document_(document ? document : GetActivePartDoc()) {
    setWindowTitle(QStringLiteral("Grid and Snap"));
    auto* outer = new QVBoxLayout(this);
    // The same order as fields_, since the index links the two: fields_[4] is the snap grid's X
    // spacing and gets the name "edit1518". Field repeats this list, so a change here has to be
    // made there too.
    const int ids[] = {kGridX, kGridY, kGridOriginX, kGridOriginY,
                       kSnapX, kSnapY, kSnapOriginX, kSnapOriginY};
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        fields_[i] = new QLineEdit(this);
        fields_[i]->setObjectName(QStringLiteral("edit%1").arg(ids[i]));
    }
    // Builds one half of the dialog. `first` is the index of the half's X spacing in fields_,
    // followed by Y spacing, X origin and Y origin: 0 for the grid, 4 for the snap. It returns the
    // switch, then the copy button and the pick button.
    const auto section = [&](const char* title, int switchId, std::size_t first, int copyId,
                             const char* copyText, int pickId) {
        auto* head = new QHBoxLayout;
        auto* box = new QCheckBox(QString::fromUtf8(title), this);
        box->setObjectName(QStringLiteral("check%1").arg(switchId));
        head->addWidget(box);
        head->addWidget(new CSeparator(QString(), false, this), 1);
        outer->addLayout(head);
        auto* grid = new QGridLayout;
        grid->addWidget(new QLabel(QStringLiteral("Spacing X"), this), 0, 0);
        grid->addWidget(fields_[first], 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("Y"), this), 0, 2);
        grid->addWidget(fields_[first + 1], 0, 3);
        grid->addWidget(new QLabel(QStringLiteral("Origin X"), this), 1, 0);
        grid->addWidget(fields_[first + 2], 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("Y"), this), 1, 2);
        grid->addWidget(fields_[first + 3], 1, 3);
        auto* copy = new QPushButton(QString::fromUtf8(copyText), this);
        copy->setObjectName(QStringLiteral("button%1").arg(copyId));
        auto* pick = new QPushButton(QStringLiteral("Pick Origin"), this);
        pick->setObjectName(QStringLiteral("button%1").arg(pickId));
        grid->addWidget(copy, 0, 4);
        grid->addWidget(pick, 1, 4);
        outer->addLayout(grid);
        return std::pair{box, std::pair{copy, pick}};
    };
    auto [gridBox, gridButtons] = section("&Grid", kGridOn, 0, kGridFromSnap, "From &Snap", kPickGridOrigin);
    auto [snapBox, snapButtons] = section("S&nap", kSnapOn, 4, kSnapFromGrid, "From G&rid", kPickSnapOrigin);
    gridOn_ = gridBox;
    snapOn_ = snapBox;
    connect(gridButtons.first, &QPushButton::clicked, this, [this] { OnGridFromSnap(); });
    connect(snapButtons.first, &QPushButton::clicked, this, [this] { OnSnapFromGrid(); });
    // Captures only `this`, and by value, because the click handlers keep their own copies of it
    // long after the constructor has returned.
    const auto pick = [this](bool gridOrigin) {
        // After EvNone the origin is already in its fields, and after EvBackup nothing changed; in
        // both cases the dialog simply stays open.
        const int event = PickOrigin(gridOrigin);
        if (event == EvNone || event == EvBackup) return;
        // Escape, close and a change of part go on to the main window; the rest cancels.
        if (ZVTempEnable::ReturnToDialog(*this, event)) reject();
    };
    connect(gridButtons.second, &QPushButton::clicked, this, [pick] { pick(true); });
    connect(snapButtons.second, &QPushButton::clicked, this, [pick] { pick(false); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    outer->addWidget(buttons);
}

ZVGridSnapDlg::~ZVGridSnapDlg() = default;

// Null for an id that is not one of the eight number fields.
QLineEdit* ZVGridSnapDlg::Field(int id) const {
    const int ids[] = {kGridX, kGridY, kGridOriginX, kGridOriginY,
                       kSnapX, kSnapY, kSnapOriginX, kSnapOriginY};
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (ids[i] == id) return fields_[i];
    return nullptr;
}

QCheckBox* ZVGridSnapDlg::Switch(int id) const {
    return id == kGridOn ? gridOn_ : id == kSnapOn ? snapOn_ : nullptr;
}

void ZVGridSnapDlg::DoDataExchange(ZVDataExchange* pDX) {
    const auto exchange = [&](QCheckBox* box, std::size_t first, Set& set) {
        // The set keeps its switch as an int and the check box exchange works on a bool. The value
        // goes back only when saving, and only while the exchange has not failed.
        bool on = set.on != 0;
        DDX_Check(pDX, box, on);
        if (pDX->SaveAndValidate() && !pDX->Failed()) set.on = on ? 1 : 0;
        // The lower limit of 1e-8 keeps zero and negative spacings out, while an origin may lie on
        // either side of zero.
        DDX_Calc_Text(pDX, fields_[first], set.spacingX, kMinSpacing, kMaxValue, kDigits);
        DDX_Calc_Text(pDX, fields_[first + 1], set.spacingY, kMinSpacing, kMaxValue, kDigits);
        DDX_Calc_Text(pDX, fields_[first + 2], set.originX, -kMaxValue, kMaxValue, kDigits);
        DDX_Calc_Text(pDX, fields_[first + 3], set.originY, -kMaxValue, kMaxValue, kDigits);
    };
    exchange(gridOn_, 0, grid);
    exchange(snapOn_, 4, snap);
}

// Every call makes its own exchange object, so a failure in one attempt does not carry over to the
// next OK.
bool ZVGridSnapDlg::UpdateData(bool save) {
    ZVDataExchange dx(this, save);
    DoDataExchange(&dx);
    return !dx.Failed();
}

// The controls are loaded here and not in the constructor, because the caller sets `grid` and
// `snap` between the two.
int ZVGridSnapDlg::DoModal() {
    (void)UpdateData(false);
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

// A refused field skips the base call, so exec keeps running and the user can correct the entry.
void ZVGridSnapDlg::accept() {
    if (UpdateData(true)) QDialog::accept();
}

// Saving first makes the copy use what is typed now and not what was last loaded; loading
// afterwards shows the result. When a field is refused, nothing is copied.
void ZVGridSnapDlg::OnGridFromSnap() {
    if (!UpdateData(true)) return;
    CopySpacingAndOrigin(snap, grid);
    (void)UpdateData(false);
}

void ZVGridSnapDlg::OnSnapFromGrid() {
    if (!UpdateData(true)) return;
    CopySpacingAndOrigin(grid, snap);
    (void)UpdateData(false);
}

int ZVGridSnapDlg::PickOrigin(bool gridOrigin) {
    // Without a document there is nothing to pick in; EvBackup makes the button do nothing and
    // leaves the dialog open.
    if (!document_) return EvBackup;
    int& method = PositionMethod();
    // The filtered method is written back to the shared static before the prompt, so a remembered
    // 7 or 8 is gone even if this pick is then cancelled.
    method = StartMethod(method);
    ZVCoord point(0, 0, 0);
    int event = 0;
    {
        // Lives only for this block, so the stepping aside has ended before the event is looked at
        // or a field is changed.
        ZVTempEnable aside(MainWindow(), this);
        const std::string prompt = ZVWinApp::LoadString(gridOrigin ? kGridOriginPrompt : kSnapOriginPrompt);
        event = document_->GetPos(prompt.c_str(), method, point);
    }
    // These events mean that no point was given; they go back to the caller with both sets
    // unchanged.
    if (event >= EvBackup && event <= EvDeactivate) return event;
    // With no menu offered nothing else ends the prompt; should anything, the dialog stays as it was.
    if (event < 0 || event > 9) return EvBackup;
    // Converts the point in place. The origins are construction-plane coordinates, so this must
    // come before x and y are taken; z is not used.
    document_->WorldToCPlane(point);
    // Only the origin's two fields change: what the user typed in the others stays.
    Set& set = gridOrigin ? grid : snap;
    set.originX = point.x();
    set.originY = point.y();
    // The X origin is the third field of its half: 0 + 2 for the grid, 4 + 2 for the snap.
    const std::size_t first = gridOrigin ? 2 : 6;
    // The text is written straight into the two fields because UpdateData(false) would reload all
    // eight and lose unsaved typing. kDigits is the precision the exchange uses as well.
    fields_[first]->setText(QString::fromStdString(ZVCalcField::ShowDouble(set.originX, kDigits)));
    fields_[first + 1]->setText(QString::fromStdString(ZVCalcField::ShowDouble(set.originY, kDigits)));
    return EvNone;
}
