/*
 * Lets the user edit the chain offset options in a modal dialog and keeps distance, angle and
 * depth consistent with each other. Values travel from the command's options into the values
 * member, through one exchange routine to the controls, and back the same way. When an edit field
 * loses focus, the event filter reads the controls, has the third quantity computed from the two
 * typed ones and shows the result. The exchanging_ flag is shared by these steps and keeps a
 * message box, which also takes the focus, from starting the same work again. The options are
 * written back only after OK.
 */
#include "dialog/dialogs/ZVChainOffDlg.h"

#include "core/ZVMath.h"
#include "dialog/controls/CSeparator.h"
#include "dialog/controls/DDX_Calc_Text.h"
#include "dialog/controls/ZVDataExchange.h"
#include "modify/ZVChainOffsetCommand.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ZVChainOff {

// Each method switches off just the field it derives, so a method number outside the three known
// ones leaves all three fields enabled.
bool IsEnabled(int method, Field field) {
    switch (field) {
        case Field::Distance:
            return method != ZVChainOffValues::AngleDepth;
        case Field::Angle:
            return method != ZVChainOffValues::DistanceDepth;
        case Field::Depth:
            return method != ZVChainOffValues::DistanceAngle;
    }
    return false;
}

namespace {

double Tangent(double degrees) {
    return std::tan(ZVMath::Normalize(degrees * ZVMath::DegToRad));
}

// Solves distance = depth x tan(angle) for the depth: distance 1 at 45 degrees gives depth 1.
// Angle 0 has tangent 0, so it yields depth 0 instead of a division by zero.
double DepthFrom(double distance, double angle) {
    return angle == 0.0 ? 0.0 : distance / Tangent(angle);
}

// The inverse relation, in degrees: distance 1 and depth 1 give 45, distance 1 and depth -1 give
// -45. Depth 0 yields 0 rather than dividing by zero.
double AngleFrom(double distance, double depth) {
    if (depth == 0.0) return 0.0;
    // atan stays within -90..90; the clamp only catches the rounding of the conversion.
    return std::clamp(std::atan(distance / depth) * ZVMath::RadToDeg, -kAngleLimit, kAngleLimit);
}

// Infinity and NaN are rejected; both limits themselves are accepted.
bool Fits(double value, double limit) {
    return std::isfinite(value) && value >= -limit && value <= limit;
}

}  // namespace

// All work is done on a copy, which replaces the caller's values only after the range checks pass.
// The field that was left must be one of the method's two inputs, otherwise nothing is derived and
// the call succeeds.
bool Compute(ZVChainOffValues& values, Field left, Field* refused) {
    ZVChainOffValues v = values;
    const int m = values.method;
    if (m == ZVChainOffValues::DistanceAngle && (left == Field::Distance || left == Field::Angle)) {
        v.depth = DepthFrom(v.distance, v.angle);
    } else if (m == ZVChainOffValues::DistanceDepth && (left == Field::Distance || left == Field::Depth)) {
        v.angle = AngleFrom(v.distance, v.depth);
    } else if (m == ZVChainOffValues::AngleDepth && (left == Field::Angle || left == Field::Depth)) {
        v.distance = Tangent(v.angle) * v.depth;
        // With angle -45 and depth 2 the product is -2, so the distance becomes 2. If the angle
        // was just left, the depth turns to -2; if the depth was left, the angle turns to 45.
        // Either way the relation still holds and the value just typed is kept.
        if (v.distance < 0) {
            // The offset distance stays positive: the sign moves to the value not being edited.
            v.distance = -v.distance;
            if (left == Field::Angle)
                v.depth = -v.depth;
            else
                v.angle = -v.angle;
        }
    } else {
        return true;  // nothing to compute
    }
    // The first field out of range is the one reported, in the order distance, angle, depth. For
    // example, distance 1000 with angle 0.000001 gives a depth of about 5.7e10, above the limit of
    // 1e10, so the depth is refused.
    Field bad = Field::Distance;
    bool ok = true;
    if (!Fits(v.distance, kLengthLimit)) {
        ok = false;
        bad = Field::Distance;
    } else if (!Fits(v.angle, kAngleLimit)) {
        ok = false;
        bad = Field::Angle;
    } else if (!Fits(v.depth, kLengthLimit)) {
        ok = false;
        bad = Field::Depth;
    }
    if (!ok) {
        if (refused) *refused = bad;
        return false;
    }
    values = v;
    return true;
}

}  // namespace ZVChainOff

using ZVChainOff::Field;

ZVChainOffDlg::ZVChainOffDlg(QWidget* parent) : QDialog(parent) {
    Build();
}

void ZVChainOffDlg::Build() {
    setWindowTitle(QStringLiteral("Chain Offset"));
    auto* layout = new QVBoxLayout(this);

    // Button ids within a group count from 0 and are the numbers stored in the values, while the
    // object names count from firstId: the method buttons are named 1607 to 1609 and have ids 0 to
    // 2. All radio buttons share the dialog as parent, so the separate groups are what keeps the
    // three choices independent.
    auto radios = [this](QButtonGroup*& group, int firstId, std::initializer_list<const char*> labels,
                         QLayout* into) {
        group = new QButtonGroup(this);
        int id = 0;
        for (const char* label : labels) {
            auto* button = new QRadioButton(QString::fromUtf8(label), this);
            button->setObjectName(QString::number(firstId + id));
            group->addButton(button, id++);
            into->addWidget(button);
        }
    };

    auto* methodBox = new QVBoxLayout;
    radios(method_, kMethodIds[0], {"Distance and angle", "Distance and depth", "Angle and depth"},
           methodBox);
    layout->addLayout(methodBox);
    auto* sep1 = new CSeparator(QString(), false, this);
    sep1->setObjectName(QStringLiteral("1335"));
    layout->addWidget(sep1);

    auto edit = [this](int id) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::number(id));
        // The filter is how the dialog learns that a field was left; a field without it would
        // never trigger the computation or the check.
        e->installEventFilter(this);
        return e;
    };
    distance_ = edit(kDistanceId);
    angle_ = edit(kAngleId);
    depth_ = edit(kDepthId);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Distance"), distance_);
    form->addRow(QStringLiteral("Angle"), angle_);
    form->addRow(QStringLiteral("Depth"), depth_);
    layout->addLayout(form);

    join_ = new QCheckBox(QStringLiteral("Join the offsets"), this);
    join_->setObjectName(QString::number(kJoinId));
    layout->addWidget(join_);
    auto* sep2 = new CSeparator(QString(), false, this);
    sep2->setObjectName(QStringLiteral("1336"));
    layout->addWidget(sep2);

    auto* options = new QGridLayout;
    auto* corners = new QVBoxLayout;
    radios(cornering_, kCorneringId, {"Trim and extend", "Corner arc", "Chamfer"}, corners);
    auto* reps = new QVBoxLayout;
    radios(representation_, kRepresentationId, {"Points", "Lines", "Cubic spline"}, reps);
    options->addLayout(corners, 0, 0);
    options->addLayout(reps, 0, 1);
    layout->addLayout(options);
    auto* sep3 = new CSeparator(QString(), false, this);
    sep3->setObjectName(QStringLiteral("1337"));
    layout->addWidget(sep3);

    chord_ = edit(kChordToleranceId);
    auto* chordForm = new QFormLayout;
    chordForm->addRow(QStringLiteral("Chord tolerance"), chord_);
    layout->addLayout(chordForm);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    auto* reset = buttons->addButton(QStringLiteral("Reset"), QDialogButtonBox::ResetRole);
    reset->setObjectName(QString::number(kResetId));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &ZVChainOffDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ZVChainOffDlg::reject);
    connect(reset, &QPushButton::clicked, this, &ZVChainOffDlg::OnReset);
    // idClicked comes from the user's clicks and not from setChecked, so showing values in the
    // buttons does not run the method change.
    connect(method_, &QButtonGroup::idClicked, this, [this](int) { OnMethodChanged(); });
}

// One routine serves both directions, so a field is always shown and read with the same limits.
// The method comes first: when reading, it is already stored if a later number is refused.
void ZVChainOffDlg::DoDataExchange(ZVDataExchange* pDX) {
    auto radio = [pDX](QButtonGroup* group, int& value) {
        if (pDX->Failed()) return;
        if (pDX->SaveAndValidate()) {
            // checkedId is -1 when no button is checked; that is stored as 0, the first choice.
            value = group->checkedId() < 0 ? 0 : group->checkedId();
        } else if (QAbstractButton* b = group->button(value)) {
            b->setChecked(true);
        }
    };
    ZVChainOffValues& v = values;
    radio(method_, v.method);
    DDX_Calc_Text(pDX, distance_, v.distance, -ZVChainOff::kLengthLimit, ZVChainOff::kLengthLimit, -1);
    DDX_Calc_Text(pDX, angle_, v.angle, -ZVChainOff::kAngleLimit, ZVChainOff::kAngleLimit, -1);
    DDX_Calc_Text(pDX, depth_, v.depth, -ZVChainOff::kLengthLimit, ZVChainOff::kLengthLimit, -1);
    bool joined = v.join != 0;
    DDX_Check(pDX, join_, joined);
    // After a failed exchange the local flag may not reflect the check box, so the stored value is
    // left alone.
    if (!pDX->Failed()) v.join = joined ? 1 : 0;
    radio(cornering_, v.cornering);
    radio(representation_, v.representation);
    DDX_Calc_Text(pDX, chord_, v.chordTolerance, ZVChainOff::kMinChordTolerance, ZVChainOff::kLengthLimit,
                  -1);
}

bool ZVChainOffDlg::UpdateData(bool save) {
    // A refused field shows a message box, which takes the focus from the edit; without the flag
    // the event filter would begin a second exchange inside this one.
    exchanging_ = true;
    ZVDataExchange dx(this, save);
    DoDataExchange(&dx);
    exchanging_ = false;
    return !dx.Failed();
}

void ZVChainOffDlg::EnableByMethod() {
    distance_->setEnabled(ZVChainOff::IsEnabled(values.method, Field::Distance));
    angle_->setEnabled(ZVChainOff::IsEnabled(values.method, Field::Angle));
    depth_->setEnabled(ZVChainOff::IsEnabled(values.method, Field::Depth));
}

void ZVChainOffDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The values are set after construction, so the controls are filled at the first show. Later
    // shows must not overwrite what the user has entered.
    if (initialised_) return;
    initialised_ = true;
    (void)UpdateData(false);
    EnableByMethod();
    // Under the angle and depth method the distance field is disabled and cannot take the focus,
    // so the angle is the first field there.
    QLineEdit* first = values.method == ZVChainOffValues::AngleDepth ? angle_ : distance_;
    first->setFocus(Qt::OtherFocusReason);
    first->selectAll();
}

void ZVChainOffDlg::accept() {
    // A refused field keeps the dialog open. No computation happens here; the values are taken as
    // the fields show them.
    if (UpdateData(true)) QDialog::accept();
}

void ZVChainOffDlg::OnReset() {
    // Back to the defaults of the struct, such as distance 1, angle 0 and tolerance 0.01, not to
    // the values the dialog was opened with.
    values = ZVChainOffValues{};
    (void)UpdateData(false);
    EnableByMethod();
}

// Nothing is recomputed on the switch; the newly derived field keeps its number until one of the
// method's inputs is left. The enabling follows the clicked method even if a number was refused,
// because the method is read first.
void ZVChainOffDlg::OnMethodChanged() {
    (void)UpdateData(true);
    EnableByMethod();
}

QLineEdit* ZVChainOffDlg::FieldEdit(Field field) const {
    switch (field) {
        case Field::Distance:
            return distance_;
        case Field::Angle:
            return angle_;
        case Field::Depth:
            return depth_;
    }
    return distance_;
}

// Reads the controls, derives the third value and shows the outcome. If reading fails, its message
// has already been shown and nothing is computed.
void ZVChainOffDlg::OnLeave(Field field) {
    if (!UpdateData(true)) return;
    Field refused = Field::Distance;
    if (!ZVChainOff::Compute(values, field, &refused)) {
        // The computed value cannot be shown in its field: say so and keep the values typed.
        const double limit = refused == Field::Angle ? ZVChainOff::kAngleLimit : ZVChainOff::kLengthLimit;
        // This message box is opened outside UpdateData, so the flag has to be set here as well to
        // ignore the focus it takes.
        exchanging_ = true;
        (void)ZVWinApp::MessageBoxFormat(
            ZVMB::OK, ZVCalcField::kClosedClosed,
            {ZVCalcField::ShowDouble(-limit, -1), ZVCalcField::ShowDouble(limit, -1)});
        exchanging_ = false;
        return;
    }
    (void)UpdateData(false);
}

// The tolerance takes no part in the relation, so leaving it only reads and checks the fields.
void ZVChainOffDlg::OnLeaveChordTolerance() {
    (void)UpdateData(true);
}

bool ZVChainOffDlg::eventFilter(QObject* watched, QEvent* event) {
    // Focus lost while the dialog is hidden, or during an exchange, is ignored. The event is still
    // passed on below, so the edit handles its own loss of focus.
    if (event->type() == QEvent::FocusOut && !exchanging_ && isVisible()) {
        if (watched == distance_)
            OnLeave(Field::Distance);
        else if (watched == angle_)
            OnLeave(Field::Angle);
        else if (watched == depth_)
            OnLeave(Field::Depth);
        else if (watched == chord_)
            OnLeaveChordTolerance();
    }
    return QDialog::eventFilter(watched, event);
}

void ZVChainOffDlg::Register() {
    ZVChainOffsetCommand::SetDialogRunner([](ZVChainOffsetCommand::Options& options) {
        ZVChainOffDlg dialog;
        ZVChainOffValues& v = dialog.values;
        v.method = options.method;
        v.distance = options.distance;
        v.angle = options.angle;
        v.depth = options.depth;
        v.join = options.join ? 1 : 0;
        v.cornering = options.cornering;
        v.representation = options.representation;
        v.chordTolerance = options.chordTolerance;
        // Cancel returns before anything is copied back, so the command's options stay as they
        // were even though the dialog's own values may have changed.
        if (dialog.exec() != QDialog::Accepted) return false;
        options.method = v.method;
        options.distance = v.distance;
        options.angle = v.angle;
        options.depth = v.depth;
        options.join = v.join != 0;
        options.cornering = v.cornering;
        options.representation = v.representation;
        options.chordTolerance = v.chordTolerance;
        return true;
    });
}
