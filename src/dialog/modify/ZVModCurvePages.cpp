/*
 * Each page binds its edit fields to the members of a page model, and its buttons start picks or
 * moves in the model window. A pick first takes over what was typed, then runs the prompt, hands
 * the position to the page model, and shows the fields again if the sheet stays open. The line
 * page does more than the others: it also reacts when a field is left or the fixed end changes,
 * and reports refusals in a message label. Register() ties each page to its entity class.
 */
#include "dialog/modify/ZVModCurvePages.h"

#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVConic.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVPoint.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntityEditSheet.h"
#include "app/commands/ZVModPointListModels.h"
#include "app/frame/ZVInputEvent.h"
#include "services/ZVWinApp.h"
#include "dialog/framework/ZVInterfaceFonts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <typeindex>

// AddPoint() and AddNumber() keep the addresses of the model's members, so model_ has to be a
// member that lives as long as the fields do.
ZVModLinePage::ZVModLinePage(ZVLine& line)
    : ZVModPage("Line"), model_(line), fixed_(new QComboBox(this)), message_(new QLabel(this)) {
    AddPoint("start", "Start", model_.start);
    AddPoint("end", "End", model_.end);
    AddPoint("delta", "Delta", model_.delta);
    AddNumber("length", "Length", model_.length);
    const int row = Grid()->rowCount();
    Grid()->addWidget(new QLabel("Fixed end", this), row, 0);
    fixed_->setObjectName("fixed");
    fixed_->addItems({"Start", "End"});
    Grid()->addWidget(fixed_, row, 1, 1, 3);
    message_->setObjectName("message");
    message_->setWordWrap(true);
    Grid()->addWidget(message_, row + 1, 0, 1, 4);
    SetEntity(line);
    const QFont monospaced = ZVInterfaceFonts::fontMonospaced();
    AddButton("pickStart", "Pick start", [this] { PickEnd(false); })->setFont(monospaced);
    AddButton(
        "pickEnd", "Pick end", [this] { PickEnd(true); }, true)
        ->setFont(monospaced);
    AddMoveButton([this](const ZVCoord& displacement) { model_.Moved(displacement); }, true);

    const struct {
        const char* name;
        ZVModLineModel::Field field;
    } leaves[] = {{"start", ZVModLineModel::kStart},
                  {"end", ZVModLineModel::kEnd},
                  {"delta", ZVModLineModel::kDelta},
                  {"length", ZVModLineModel::kLength}};
    // Tries each name with each suffix: "start" matches with ".x", ".y" and ".z", "length" only
    // with the empty one. Field() returns null for the other combinations, which are skipped.
    for (const auto& leave : leaves)
        for (const char* axis : {".x", ".y", ".z", ""})
            if (QLineEdit* edit = Field(QString(leave.name) + axis))
                connect(edit, &QLineEdit::editingFinished, this,
                        [this, field = leave.field] { LeaveField(field); });
    connect(fixed_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The typed values count as they stand; the delta and length then measure from the new
        // fixed end.
        if (ReadFields() && model_.Settle()) model_.SetChoice(index);
        ShowMessage();
        ShowModel();
    });
}

void ZVModLinePage::LoadModel() {
    model_.Load();
    // Without the blocker, setting the index would run the handler connected in the constructor,
    // which reads the fields into the model before ShowModel() has filled them with the loaded
    // values.
    const QSignalBlocker block(fixed_);
    fixed_->setCurrentIndex(model_.choice);
    message_->clear();
}

bool ZVModLinePage::ApplyModel() {
    // Apply() runs only once Settle() has accepted the values; the message is shown on either
    // outcome.
    const bool taken = model_.Settle() && model_.Apply();
    ShowMessage();
    return taken;
}

void ZVModLinePage::LeaveField(ZVModLineModel::Field field) {
    // ReadFields() writes straight into the model, before Leave() judges the values, so the old
    // ones are kept here for a refusal. An unreadable number needs no restoring, because
    // ReadFields() then changes nothing.
    const ZVCoord start = model_.start, end = model_.end, delta = model_.delta;
    const double length = model_.length;
    if (!ReadFields()) {
        model_.message = "Type a number.";
    } else if (!model_.Leave(field)) {
        model_.start = start;
        model_.end = end;
        model_.delta = delta;
        model_.length = length;
    }
    ShowMessage();
    // Also runs after a refusal, and so replaces the rejected text with the model's values.
    ShowModel();
}

void ZVModLinePage::PickEnd(bool end) {
    // Looked up again on every pick, since the entity can go while the page is open; the sheet
    // then ends through StayOn().
    auto* line = dynamic_cast<ZVLine*>(Entity());
    if (!line) {
        (void)ZVWinApp::MessageBoxFormat(ZVMB::IconError, 10432);
        (void)StayOn(EvEscape);
        return;
    }
    // What was typed counts first, as when leaving a field.
    if (ReadFields() && model_.Settle()) (void)model_.Apply();
    // The prompt starts from the line's own position at 1.0 or 0.0, evaluated after the typed
    // values were applied so that it starts from those.
    ZVCoord position;
    (void)line->Evaluate(false, false, 1, end ? 1.0 : 0.0, nullptr, &position);
    int event = 0;
    {
        ModLineAnim anim(*line, end);
        event = PickPosition(position, &anim, end ? 10026 : 10025);
    }
    // On false the sheet has been told to end, so the page is left as it is. Back up returns true
    // and reaches the else branch below.
    if (!StayOn(event)) return;
    if (event == 0) {
        (end ? model_.end : model_.start) = position;
        (void)model_.Leave(ZVModLineModel::kStart);
    } else {
        // The animation moved the line's end: it goes back to what the page shows.
        (void)model_.Apply();
    }
    ShowMessage();
    ShowModel();
}

void ZVModLinePage::ShowMessage() {
    message_->setText(QString::fromStdString(model_.message));
}

ZVModPointPage::ZVModPointPage(ZVPoint& point) : ZVModPage("Point"), model_(point) {
    AddPoint("position", "Position", model_.position);
    SetEntity(point);
    AddButton("pick", "Pick position", [this] { Pick(); });
}

void ZVModPointPage::Pick() {
    // StayOn() with EvEscape rejects the sheet, as there is nothing left to edit.
    if (!Entity() || !Document()) return (void)StayOn(EvEscape);
    // What was typed counts first, as when the field is left for the button.
    if (!ReadFields() || !model_.Apply()) return;
    // A copy goes to the prompt, and the model takes it only when the event is 0.
    ZVCoord position = model_.position;
    const int event = PickWhole(position, 10027);
    if (event == 0) {
        model_.position = position;
        (void)model_.Apply();
    }
    if (!StayOn(event)) return;
    ShowModel();
}

// The bound members get their values when the page is initialised, through LoadModel() and
// ShowModel(), not here.
ZVModArcPage::ZVModArcPage(ZVArc& arc) : ZVModPage("Arc"), model_(arc) {
    AddNumber("start", "Start angle", model_.start);
    AddNumber("end", "End angle", model_.end);
    AddNumber("radius", "Radius", model_.radius);
    AddPoint("centre", "Centre", model_.centre);
    SetEntity(arc);
    // The displacement is dropped here: the arc's model is told only that a move took place, while
    // the line and ellipse models are given the offset.
    AddMoveButton([this](const ZVCoord&) { model_.Moved(); });
    AddButton("pickCentre", "Pick centre", [this] { PickCentre(); }, true);
}

void ZVModArcPage::PickCentre() {
    if (!Entity() || !Document()) return (void)StayOn(EvEscape);
    // A field that does not read as a number, or values the model refuses, stop the pick before
    // the dialog steps aside.
    if (!ReadFields() || !model_.Apply()) return;
    ZVCoord position = model_.centre;
    const int event = PickWhole(position, 10032);
    // The result is not checked; ShowModel() below shows whatever centre the model then holds.
    if (event == 0) (void)model_.PickCentre(position);
    if (!StayOn(event)) return;
    ShowModel();
}

// The centre has no pick button here; it changes by typing or by moving the whole ellipse, whose
// offset is passed on to the model.
ZVModEllipsePage::ZVModEllipsePage(ZVConic& ellipse) : ZVModPage("Ellipse"), model_(ellipse) {
    AddNumber("start", "Start angle", model_.start);
    AddNumber("end", "End angle", model_.end);
    AddNumber("rotation", "Rotation", model_.rotation);
    AddNumber("a", "Semi-axis A", model_.a);
    AddNumber("b", "Semi-axis B", model_.b);
    AddPoint("centre", "Centre", model_.centre);
    SetEntity(ellipse);
    AddMoveButton([this](const ZVCoord& displacement) { model_.Moved(displacement); });
}

namespace {
// Builds a page of the given class for an entity of the matching class, and returns an empty page
// when the cast fails. Each instantiation has the plain function signature that SetPageMaker() is
// given.
template <class Page, class Entity>
ZVEntityEditSheet::Page Make(ZVEntity& entity) {
    auto* e = dynamic_cast<Entity*>(&entity);
    return e ? ZVEntityEditSheet::Page(new Page(*e)) : nullptr;
}
}  // namespace

void ZVModCurvePages::Register() {
    ZVEntityEditSheet::SetPageMaker(typeid(ZVLine), &Make<ZVModLinePage, ZVLine>);
    ZVEntityEditSheet::SetPageMaker(typeid(ZVPoint), &Make<ZVModPointPage, ZVPoint>);
    ZVEntityEditSheet::SetPageMaker(typeid(ZVArc), &Make<ZVModArcPage, ZVArc>);
    // A conic needs its own maker because the class alone does not decide: the type is checked
    // too, and anything but an ellipse gets an empty page.
    ZVEntityEditSheet::SetPageMaker(typeid(ZVConic), [](ZVEntity& entity) -> ZVEntityEditSheet::Page {
        auto* conic = dynamic_cast<ZVConic*>(&entity);
        if (!conic || conic->GetType() != ZVConic::Ellipse) return nullptr;
        return ZVEntityEditSheet::Page(new ZVModEllipsePage(*conic));
    });
}
