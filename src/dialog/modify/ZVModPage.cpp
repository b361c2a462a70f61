/*
 * Keeps a list of bindings between edit fields and doubles in a derived page's model. ShowModel()
 * copies the model into the fields, ReadFields() copies the fields back all or none, and
 * ApplyModel() of the derived page then takes the values to the entity. Picks and moves hide the
 * dialog for the length of a prompt and return 0 or an event, which the caller passes to StayOn()
 * to learn whether the page goes on. The entity can disappear during a prompt, so it is fetched
 * again afterwards.
 */
#include "dialog/modify/ZVModPage.h"

#include "app/commands/ZVTempDisplay.h"
#include "app/frame/ZVFrameWindow.h"
#include "app/frame/ZVInputEvent.h"
#include "app/frame/ZVMainFrameCore.h"
#include "dialog/framework/ZVTempEnable.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntity.h"
#include "entities/object/ZVEntityEditSheet.h"
#include "entities/object/ZVEntityMoves.h"
#include "entities/object/zv_experiment.h"
#include "select/ZVEntityAnim.h"
#include "services/ZVWinApp.h"

#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace {
// A value in 12 significant digits, as the program's number fields show them. A field left alone
// keeps the value it was shown with (ReadFields), so the rounding never changes the entity.
QString Shown(double value) {
    return QString::number(value, 'g', 12);
}
// Null when there is no main frame or its window is no QWidget; ZVTempEnable accepts that and then
// handles the dialog alone.
QWidget* MainWindow() {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    return frame ? dynamic_cast<QWidget*>(&frame->Window()) : nullptr;
}
}  // namespace

ZVModPage::ZVModPage(const QString& caption, QWidget* parent)
    : ZVPropertyPage(caption, parent), grid_(new QGridLayout(this)) {}

QLineEdit* ZVModPage::Field(const QString& name) const {
    for (const Binding& b : fields_)
        if (b.edit->objectName() == name) return b.edit;
    return nullptr;
}

// Only the address of the value is kept, so it must outlive the page's use of its fields.
void ZVModPage::AddNumber(const QString& name, const QString& label, double& value) {
    const int row = grid_->rowCount();
    grid_->addWidget(new QLabel(label, this), row, 0);
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    grid_->addWidget(edit, row, 1);
    fields_.push_back({edit, &value});
}

void ZVModPage::AddPoint(const QString& name, const QString& label, ZVCoord& point) {
    // rowCount() is the row after the last one used. An empty QGridLayout already reports 1, so
    // the first field goes into row 1.
    const int row = grid_->rowCount();
    grid_->addWidget(new QLabel(label, this), row, 0);
    double* values[] = {&point[0], &point[1], &point[2]};
    const char* axes[] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(name + "." + axes[i]);
        grid_->addWidget(edit, row, 1 + i);
        fields_.push_back({edit, values[i]});
    }
}

void ZVModPage::OnInitDialog() {
    LoadModel();
    ShowModel();
}

void ZVModPage::ShowModel() {
    for (Binding& b : fields_) {
        // The full value is kept beside its rounded text: 1/3 shows as 0.333333333333, and while
        // that text stands unchanged ReadFields() returns the stored double, not the shorter
        // number.
        b.shown = *b.value;
        b.text = Shown(*b.value);
        b.edit->setText(b.text);
    }
}

bool ZVModPage::OnApply() {
    // Recording comes after both steps have succeeded, so a refused page leaves nothing in the
    // macro.
    if (!ReadFields() || !ApplyModel()) return false;
    if (ZVWinApp::IsRecording())
        (void)ZVWinApp::MacroWrite(ZVEntityEditSheet::TakePickText() +
                                   RecordModel(ZVEntityEditSheet::kHandleName));
    return true;
}

bool ZVModPage::ReadFields() {
    // Every field is read before the model changes, so that a refused one leaves the entity alone.
    std::vector<double> read;
    read.reserve(fields_.size());
    for (const Binding& b : fields_) {
        // Not typed into since it was shown: the value it stands for, whole.
        if (b.edit->text() == b.text) {
            read.push_back(b.shown);
            continue;
        }
        bool ok = false;
        const double v = b.edit->text().trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v)) {
            b.edit->setFocus();
            b.edit->selectAll();
            return false;
        }
        read.push_back(v);
    }
    // The values were collected in the order of fields_, one per binding, so the indexes match.
    for (std::size_t i = 0; i < fields_.size(); ++i) *fields_[i].value = read[i];
    return true;
}

int& ZVModPage::RememberedMethod(Method which) {
    // Static, so the methods are shared by all pages and last until the program ends.
    static int methods[4] = {};
    return methods[which];
}

int ZVModPage::StartMethod(Method which) {
    // Taken by reference, so a reset to 0 also changes the remembered slot. PickPosition() and
    // Move() rely on this: they ignore the return value and go on using their own reference to
    // that slot.
    int& method = RememberedMethod(which);
    if (method == 7 || method == 8 || !ZVWinApp::s_bMaintainDefaults) method = 0;
    return method;
}

void ZVModPage::SetEntity(ZVEntity& entity) {
    entity_ = zv_ptr<ZVEntity>(&entity, kPtrStandard);
}

ZVEntity* ZVModPage::Entity() const {
    return entity_.get();
}

ZVPartDoc* ZVModPage::Document() const {
    const ZVEntity* entity = entity_.get();
    return entity ? entity->GetDocument() : nullptr;
}

// Returns 0 with the picked position, or an event with the position untouched. Without a document
// it returns EvEscape before hiding the dialog.
int ZVModPage::PickPosition(ZVCoord& position, ZVAnim* anim, unsigned prompt) {
    ZVPartDoc* doc = Document();
    if (!doc) return EvEscape;
    int& method = RememberedMethod(kPickMethod);
    (void)StartMethod(kPickMethod);
    ZVCoord picked = position;
    int event = 0;
    {
        // The inner scope brings the dialog back and removes the marker before the event is
        // judged, so a caller that rejects the sheet does so with the window restored.
        ZVTempEnable aside(MainWindow(), window());
        const ZVTempMarker marker(doc, position, 1);
        const std::string text = ZVWinApp::LoadString(prompt);
        event = doc->GetPos(text.c_str(), method, picked, nullptr, anim);
    }
    // Only events from EvBackup to EvDeactivate count as leaving the prompt; any other result is
    // taken as a position.
    if (event >= EvBackup && event <= EvDeactivate) return event;
    // The entity may have gone while the user worked in the model.
    if (!Entity()) return EvEscape;
    position = picked;
    return 0;
}

bool ZVModPage::StayOn(int event) {
    if (event == 0 || event == EvBackup) return true;
    auto* sheet = qobject_cast<QDialog*>(window());
    if (!sheet) return false;
    // These three are the events ReturnToDialog() posts again to the main frame; the remaining
    // ones just reject the sheet.
    if (event == EvEscape || event == EvClose || event == EvDeactivate)
        return ZVTempEnable::ReturnToDialog(*sheet, event);
    sheet->reject();
    return false;
}

QPushButton* ZVModPage::AddButton(const QString& name, const QString& text,
                                  const std::function<void()>& action, bool sameRow) {
    const int row = sameRow ? grid_->rowCount() - 1 : grid_->rowCount();
    // A button on a new row starts in column 1, and each one added to the same row goes one
    // further: the line page's buttons stand in columns 1, 2 and 3.
    buttonColumn_ = sameRow ? buttonColumn_ + 1 : 1;
    auto* button = new QPushButton(text, this);
    button->setObjectName(name);
    // Push buttons in a QDialog are auto-default otherwise, and Enter in a field could then press
    // one of them.
    button->setAutoDefault(false);
    grid_->addWidget(button, row, buttonColumn_);
    connect(button, &QPushButton::clicked, this, action);
    return button;
}

int ZVModPage::PickWhole(ZVCoord& position, unsigned prompt) {
    ZVPartDoc* doc = Document();
    ZVEntity* entity = Entity();
    if (!doc || !entity) return EvEscape;
    // Declared before the animation and so destroyed after it. The live moves are taken back at
    // the end, which is why callers put the returned position into their model themselves.
    zv_experiment drag(doc);
    ZVEntityAnim anim(entity);
    anim.SetBasePt(position);
    return PickPosition(position, &anim, prompt);
}

int ZVModPage::Move(ZVCoord& displacement) {
    ZVPartDoc* doc = Document();
    if (!doc || !Entity()) return EvEscape;
    int& method = RememberedMethod(kMoveMethod);
    (void)StartMethod(kMoveMethod);
    const std::string basePrompt = ZVWinApp::LoadString(10626), toPrompt = ZVWinApp::LoadString(10627);
    // Spans the whole loop, so the dialog stays aside when the user backs up from the destination
    // to the base prompt.
    ZVTempEnable aside(MainWindow(), window());
    for (;;) {
        // The base may be a point of the entity itself; while it follows the cursor it cannot be.
        ZVEntity* entity = Entity();
        if (!entity) return EvEscape;
        const bool selectable = entity->IsSelectableFlagSet();
        entity->SetSelectability(true);
        ZVCoord base;
        int event = doc->GetPos(basePrompt.c_str(), method, base);
        // Restored before the event is examined, so that leaving the prompt does not leave a
        // changed flag behind.
        if (ZVEntity* still = Entity()) still->SetSelectability(selectable);
        if (event >= EvBackup && event <= EvDeactivate) return event;
        if (!(entity = Entity())) return EvEscape;

        ZVCoord to = base;
        {
            // The drag's live moves are taken back when the prompt ends, whatever its end; a
            // destination then moves the entity once from where it was.
            zv_experiment drag(doc);
            entity->SetSelectability(false);
            ZVEntityAnim anim(entity);
            anim.SetBasePt(base);
            event = doc->GetPos(toPrompt.c_str(), method, to, nullptr, &anim);
        }
        if (!(entity = Entity())) return EvEscape;
        entity->SetSelectability(selectable);
        // Backing up here asks for the base again, while backing up at the base prompt returns
        // EvBackup, which StayOn() treats as staying on the page.
        if (event == EvBackup) continue;
        if (event > EvBackup && event <= EvDeactivate) return event;
        // A base of (1, 2, 0) and a destination of (4, 2, 0) give the offset (3, 0, 0). If the
        // translation fails, EvBackup keeps the page open and displacement is not set.
        const ZVCoord offset = to - base;
        if (ZVEntityMoves::Translate(*entity, offset) != 0) return EvBackup;
        entity->OnUpdate();
        displacement = offset;
        return 0;
    }
}

// The callback is captured by copy, since the click handler outlives this call. It runs only after
// a completed move and must bring the model in line with the entity, because ShowModel() then
// fills the fields from the model.
QPushButton* ZVModPage::AddMoveButton(const std::function<void(const ZVCoord&)>& moved, bool sameRow) {
    return AddButton(
        QStringLiteral("move"), QStringLiteral("Move"),
        [this, moved] {
            // Typed values reach the entity first, so the move starts from what the page shows.
            if (!ReadFields() || !ApplyModel()) return;
            ZVCoord displacement;
            const int event = Move(displacement);
            if (!StayOn(event)) return;
            if (event == 0) moved(displacement);
            ShowModel();
        },
        sameRow);
}
