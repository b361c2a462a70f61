/*
 * Shows the levels of a part, or of one layout, as a tree of rows and carries out the edits asked
 * for there. BuildRoot makes the root node, which fills the tree below it. Edits of the model go
 * through RunEdit, which notes the change for undo unless told not to and has the document's views
 * updated; the rows follow through the levels' own callbacks. Attribute cells use a picker,
 * tracked by pickerNode_ and pickerColumn_, while names and numbers are edited through the label
 * editor of the base class.
 */
#include "ui/panes/ZVLevelView.h"

#include "app/frame/ZVMainFrameCore.h"
#include "dialog/trees/ZVInPlaceLists.h"
#include "dialog/trees/ZVTreePopupWell.h"
#include "dialog/trees/ZVTreeShared.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/structure/ZVLevel.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVRes.h"
#include "services/ZVWinApp.h"
#include "ui/panes/ZVLevelDBLayoutNode.h"
#include "ui/panes/ZVLevelNode.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <vector>

// The edit box of the number column: it starts from the level's own number, not from the dotted
// text of the cell, which the tree would otherwise put in.
class ZVLevelNumberEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString number READ text WRITE IgnoreCellText USER true)
public:
    // Qt's item delegate moves values through the USER property: its write lands in IgnoreCellText
    // and is dropped, while its read returns what was typed. The own number given here, all
    // selected, is thus what the user starts from.
    ZVLevelNumberEdit(const QString& own, QWidget* parent) : QLineEdit(own, parent) { selectAll(); }
    void IgnoreCellText(const QString&) {}
};

namespace {

struct ColumnInfo {
    unsigned heading;
    int width;
    Qt::Alignment alignment;
};
// Entries are found by data column, so their order must follow the column constants. A surplus
// entry does not compile, but a missing one would be filled with zeros: heading 0 and width 0.
constexpr ColumnInfo kColumnInfo[ZVLevelView::kColumns] = {
    {213, 160, Qt::AlignLeft},   {222, 50, Qt::AlignLeft},    {700, 50, Qt::AlignLeft},
    {701, 50, Qt::AlignLeft},    {702, 75, Qt::AlignLeft},    {219, 75, Qt::AlignLeft},
    {214, 50, Qt::AlignRight},   {215, 50, Qt::AlignHCenter}, {216, 50, Qt::AlignHCenter},
    {217, 50, Qt::AlignHCenter}, {218, 50, Qt::AlignHCenter},
};

// The undo-step command of each check-box column.
unsigned FlagCommand(int column) {
    switch (column) {
        case ZVLevelView::kDisplayed:
            return ZVLevelView::kCmdDisplayed;
        case ZVLevelView::kSelectable:
            return ZVLevelView::kCmdSelectable;
        default:
            return ZVLevelView::kCmdRefDisplayed;
    }
}

// Whether `level` is `ancestor` or below it.
bool IsWithin(const ZVLevel* level, const ZVLevel* ancestor) {
    for (const ZVLevel* l = level; l; l = l->GetParentLevel())
        if (l == ancestor) return true;
    return false;
}

}  // namespace

ZVLevelView::ZVLevelView(ZVPartDoc* document, QWidget* parent) : ZVTreeView(kColumns, parent) {
    SetDocument(document);
    // The level states, then the root marks: 4 the model, 5 a layout.
    images_ = ZVImageLists::LevelStates();
    const ZVImageLists::List& marks = ZVImageLists::NodeMarks();
    // Both lists must have the expected sizes, or the root marks would land on other indexes than
    // 4 and 5; otherwise they are left out.
    if (images_.images.size() == 4 && marks.images.size() >= 4) {
        images_.images.push_back(marks.images[1]);
        images_.images.push_back(marks.images[3]);
    }
    SetImageList(&images_);
    if (document && document->GetDatabase()) document->GetDatabase()->RegisterLevelView(this);
}

ZVLevelView::~ZVLevelView() {
    if (ZVPartDoc* doc = GetDocument(); doc && doc->GetDatabase())
        doc->GetDatabase()->UnRegisterLevelView(this);
    delete colorWell_.data();
    delete list_.data();
    // The rows call back into this view as they go.
    DeleteAllNodes();
    root_ = nullptr;
}

// The order counts: headings, widths and sorting get their defaults first, LoadLayout comes after
// so that the defaults do not overwrite it, and the rows are built last, when OrderLevels can see
// the final sort column.
void ZVLevelView::OnInitialUpdate() {
    ZVRes language;
    QStringList headings;
    for (const ColumnInfo& c : kColumnInfo)
        headings << QString::fromStdString(ZVWinApp::LoadString(c.heading));
    setHeaderLabels(headings);
    for (int c = 0; c < kColumns; ++c) {
        SetDefaultWidth(c, kColumnInfo[c].width);
        headerItem()->setTextAlignment(c, kColumnInfo[c].alignment | Qt::AlignVCenter);
    }
    SetDefaultSortColumn(kNumber);
    if (SortColumn() != kNumber) SetSortColumn(DataToPhysicalColumn(kNumber));
    LoadLayout();
    BuildRoot();
}

// Throws the whole tree away and starts again from layout_, where null means the part's model.
// Without a document or database the tree stays empty and root_ null, which other methods test
// for.
void ZVLevelView::BuildRoot() {
    ProcessAndDestroyEditLabel(false);
    DeleteAllNodes();
    root_ = nullptr;
    ZVPartDoc* doc = GetDocument();
    if (!doc || !doc->GetDatabase()) return;
    root_ = new ZVLevelDBLayoutNode(this, doc->GetDatabase(), layout_);
    // The rows are made in this call and not in the root's constructor, so root_ is already set
    // when they ask the view for its root to find the active level.
    root_->OnInitialUpdate();
}

// layout_ also decides later where MakeActive sets the active level and where MoveLevel puts a
// level that is dropped without a target.
void ZVLevelView::SetLayout(ZVLayout* layout) {
    layout_ = layout;
    BuildRoot();
}

void ZVLevelView::UpdateActiveLevel() {
    if (root_) root_->UpdateActiveLevel();
}

ZVLevel* ZVLevelView::LevelOf(const ZVTreeNode* node) {
    const auto* row = dynamic_cast<const ZVLevelNode*>(node);
    return row ? row->GetLevel() : nullptr;
}

// Climbs from the level to its top level, then goes back down from the root's children: for C in B
// in A the path is C, B, A and the rows are sought as A, B, C. A row missing on the way gives
// null.
ZVLevelNode* ZVLevelView::FindNode(const ZVLevel* level) const {
    if (!root_ || !level) return nullptr;
    std::vector<const ZVLevel*> path;
    for (const ZVLevel* l = level; l; l = l->GetParentLevel()) path.push_back(l);
    ZVLevelNode* node = root_->FindChild(path.back());
    for (auto it = path.rbegin() + 1; node && it != path.rend(); ++it) node = node->FindChild(*it);
    return node;
}

// ---- model edits ------------------------------------------------------------------------------

bool ZVLevelView::RunEdit(unsigned id, const std::function<void()>& change, bool note) {
    // A change made inside a running edit becomes part of that edit, so the inner call's id and
    // note play no part.
    if (inEdit_) {
        change();
        return true;
    }
    ZVPartDoc* doc = GetDocument();
    if (!doc || ZVWinApp::DBLocked()) return false;
    bool ran = false;
    const auto body = [&] {
        // The guard clears inEdit_ also when the change throws; otherwise later edits would count
        // as nested and run without a handler or an undo step.
        struct Leave {
            bool& flag;
            ~Leave() { flag = false; }
        } leave{inEdit_};
        inEdit_ = true;
        change();
        ran = true;
        // Must run while inEdit_ is still true: NoteState then goes through the frame's command,
        // and otherwise to the document directly.
        if (note) NoteState();
    };
    if (ZVMainFrameCore* frame = ZVMainFrameCore::Get()) {
        ZVHandlerOptions options;
        options.frame = id ? ZVCommandFrame::Light : ZVCommandFrame::Bare;
        options.masks = false;
        options.doc = note ? doc : nullptr;
        frame->RunHandler(id, ZVPreamble::Locked, options, body);
    } else {
        Guarded(body);
    }
    // A level shown, hidden or given other attributes is drawn so at once: the views read the
    // levels as they draw, so nothing in their segments tells them to.
    if (ran) doc->UpdateAllViews();
    return ran;
}

void ZVLevelView::NoteState() {
    ZVPartDoc* doc = GetDocument();
    if (!doc) return;
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    if (frame && inEdit_)
        frame->NoteCommandState(*doc);
    else
        doc->NoteState(true);
}

bool ZVLevelView::ToggleFlag(ZVLevel* level, int column) {
    if (!level || column < kDisplayed || column > kRefDisplayed) return false;
    // The new value comes from the level's own flag, read inside the edit. Nothing here asks
    // IsGreyed, so a greyed box can be toggled like the others.
    return RunEdit(FlagCommand(column), [level, column] {
        switch (column) {
            case kDisplayed:
                level->SetDisplayed(!level->IsDisplayedFlagSet());
                break;
            case kSelectable:
                level->backup();
                level->SetSelectable(!level->IsSelectableFlagSet());
                break;
            default:
                level->backup();
                level->SetRefDisplayed(!level->IsRefDisplayedFlagSet());
                break;
        }
    });
}

bool ZVLevelView::MakeActive(ZVLevel* level) {
    ZVPartDoc* doc = GetDocument();
    if (!level || !doc) return false;
    // A layout has an active level of its own beside the model's, so the comparison uses the one
    // this pane shows. A level that is active already needs no edit.
    const ZVLevel* active = layout_ ? layout_->GetActiveLevel() : doc->GetDatabase()->GetActiveLevel();
    if (active == level) return false;
    // The active level is no undo step of its own: it goes with the part's next one.
    int result = -1;
    const bool ran = RunEdit(
        kCmdActivate, [&] { result = doc->SetActiveLevel(level, layout_); }, false);
    // result starts at -1 and so counts as a failure when the edit was refused and SetActiveLevel
    // did not run; 0 is success.
    return ran && result == 0;
}

bool ZVLevelView::Rename(ZVLevel* level, const QString& text) {
    const QString name = text.trimmed();
    // A name of blanks alone would leave the level without one.
    if (!level || name.isEmpty() || name.size() > kMaxNameLength) return false;
    const std::string value = name.toStdString();
    if (value == level->GetDescriptor()) return false;
    // value is captured by reference, which works because RunEdit runs the change before it
    // returns.
    return RunEdit(kCmdRename, [level, &value] {
        level->backup();
        level->SetDescriptor(value.c_str());
    });
}

bool ZVLevelView::Renumber(ZVLevel* level, const QString& text) {
    if (!level) return false;
    bool ok = false;
    // ok comes out false for an empty text, for letters and for numbers past 64 bits. A text such
    // as 5000000000 still parses and is then held against the limit, before the cast to int below.
    const qlonglong n = text.trimmed().toLongLong(&ok, 10);
    if (!ok || n < 0 || n > kMaxLevelNumber) {
        // A text that is no number would otherwise take the level's number away.
        ZVRes language;
        ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, kBadNumber, {0, kMaxLevelNumber});
        return false;
    }
    if (n == level->GetLevelNumber()) return false;
    return RunEdit(kCmdRenumber, [level, n] { level->SetLevelNumber(static_cast<int>(n)); });
}

bool ZVLevelView::SetAttribute(ZVLevel* level, int column, int value) {
    ZVPartDoc* doc = GetDocument();
    if (!level || !doc || column < kColor || column > kWidth) return false;
    // Colours count from 0 and the others from 1, so 0 is a real colour but means inherit for a
    // pen, style or width. What is stored for inherit is 255.
    const bool inherit = column == kColor ? value < 0 : value < 1;
    if (!inherit && value > 255) return false;
    const auto stored = static_cast<unsigned char>(inherit ? 255 : value);
    int result = -1;
    const bool ran = RunEdit(kCmdAttributes, [&] {
        switch (column) {
            case kColor:
                result = level->SetColor(stored);
                break;
            case kPen:
                result = level->SetPen(stored);
                break;
            case kStyle:
                result = level->SetStyle(stored);
                break;
            default:
                result = level->SetWidth(stored);
                break;
        }
        // New entities of the active level take its attributes from the part's active ones.
        if (result != 0 || inherit || doc->GetActiveLevel(false, false) != level) return;
        switch (column) {
            case kColor:
                doc->SetActiveColor(stored);
                break;
            case kPen:
                doc->SetActivePen(stored);
                break;
            case kStyle:
                doc->SetActiveStyle(stored);
                break;
            default:
                doc->SetActiveWidth(stored);
                break;
        }
    });
    return ran && result == 0;
}

bool ZVLevelView::MoveLevel(ZVLevel* dropped, ZVLevel* target) {
    ZVPartDoc* doc = GetDocument();
    if (!dropped || !doc || ZVWinApp::DBLocked()) return false;
    if (target) {
        if (target == dropped || target->contains_level(dropped)) return false;
        // A level moved below its own descendant would close a ring: with B under A, dropping A on
        // B is refused, since B's parents lead to A.
        if (IsWithin(target, dropped)) {
            ZVRes language;
            ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, kCycleRefused);
            return false;
        }
        int result = -1;
        const bool ran = RunEdit(0, [&] { result = target->AddLevel(dropped); });
        return ran && result == 0;
    }
    ZVDatabase* db = doc->GetDatabase();
    if (layout_ ? layout_->contains_level(dropped) : db->contains_level(dropped)) return false;
    // Read before the move, as AddLevel may change the number and the messages below compare the
    // old state with the new.
    const int number = dropped->GetLevelNumber();
    const bool hadText = !dropped->GetLevelNumberString().empty();
    int result = -1;
    if (!RunEdit(0, [&] { result = layout_ ? layout_->AddLevel(dropped) : db->AddLevel(dropped); }) ||
        result != 0)
        return false;
    ZVRes language;
    if (dropped->GetLevelNumber() != number)
        ZVWinApp::DontWarnMessageBox("LevelNumberChange", kNumberChanged, ZVMB::OK | ZVMB::IconInformation);
    if (number != 0 && hadText && dropped->GetLevelNumberString().empty())
        ZVWinApp::DontWarnMessageBox("LevelNumberEmpty", kNumberEmpty, ZVMB::OK | ZVMB::IconInformation);
    return true;
}

// ---- pickers and label editors ------------------------------------------------------------------

QWidget* ZVLevelView::Picker() const {
    if (colorWell_) return colorWell_.data();
    return list_.data();
}

void ZVLevelView::OpenPicker(ZVLevelNode* node, int column) {
    ProcessAndDestroyEditLabel(false);
    ZVPartDoc* doc = GetDocument();
    if (!node || !doc || column < kColor || column > kWidth || ZVWinApp::DBLocked()) return;
    QTreeWidgetItem* item = node->GetSafeTreeItem();
    const QRect cell = visualRect(indexFromItem(item, column));
    // A row inside a collapsed parent or a hidden column has no rectangle and gets no picker; the
    // picker fields are still unset at this point.
    if (!cell.isValid()) return;
    // A reference and not a plain pointer: if the row is deleted while the picker is open, there
    // is no level to set and the choice is dropped.
    pickerNode_ = node->Ref();
    pickerColumn_ = column;
    switch (column) {
        case kColor: {
            std::vector<QColor> palette;
            // The 64 colours fill the 8 by 8 well, numbered from 0, each with red in its low byte.
            for (unsigned char c = 0; c < 64; ++c) {
                const unsigned long v = doc->GetColorValue(c);
                palette.emplace_back(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
            }
            colorWell_ = new ZVTreePopupWell(this, this, 8, 8, &palette);
            colorWell_->setAttribute(Qt::WA_DeleteOnClose);
            colorWell_->move(viewport()->mapToGlobal(cell.bottomLeft()));
            colorWell_->show();
            break;
        }
        case kPen:
            list_ = new ZVPenListBox(this, viewport(), cell);
            break;
        case kStyle:
            list_ = new ZVStyleListBox(this, viewport(), cell);
            break;
        default:
            list_ = new ZVWidthListBox(this, viewport(), cell);
            break;
    }
    if (list_) list_->setFocus();
}

void ZVLevelView::ProcessAndDestroyEditLabel(bool accept) {
    if (pickerColumn_ < 0) {
        ZVTreeView::ProcessAndDestroyEditLabel(accept);
        return;
    }
    // Ending the edit of an attribute cell does not go through the label edit.
    const int column = pickerColumn_;
    const int value = colorWell_ ? colorWell_->GetColorNumber() : list_ ? list_->GetValue() : 0;
    // Tells a chosen 0 from the 0 that stands for no picker; without it, accepting with the well
    // already gone would set colour 0.
    const bool had = colorWell_ || list_;
    if (colorWell_) {
        colorWell_->hide();
        // The widget is destroyed later, because this call may come from the picker's own event
        // handling, which has to end first.
        colorWell_->deleteLater();
    }
    if (list_) {
        list_->hide();
        list_->deleteLater();
    }
    colorWell_ = nullptr;
    list_ = nullptr;
    pickerColumn_ = -1;
    ZVLevel* level = LevelOf(pickerNode_.get());
    pickerNode_ = {};
    // The picker fields are clear by now, since the edit sets off callbacks that can delete the
    // row or lead back here. The level was taken from the row before its reference was dropped.
    if (accept && had && level) SetAttribute(level, column, value);
}

void ZVLevelView::StopEditing(int column) {
    if (pickerColumn_ >= 0) ProcessAndDestroyEditLabel(false);
    ZVTreeView::StopEditing(column);
}

QWidget* ZVLevelView::CreateColumnEditor(QWidget* parent, ZVTreeNode* node, int column) {
    const ZVLevel* level = LevelOf(node);
    if (!level) return nullptr;
    if (column == kNumber) return new ZVLevelNumberEdit(QString::number(level->GetLevelNumber()), parent);
    if (column == kName) {
        auto* edit = new QLineEdit(parent);
        edit->setMaxLength(kMaxNameLength);
        return edit;
    }
    return nullptr;
}

void ZVLevelView::keyPressEvent(QKeyEvent* event) {
    // The Delete key is the delete command: one edit of the part, however many rows go.
    if (event->key() == Qt::Key_Delete && !(event->modifiers() & Qt::KeypadModifier)) {
        OnCmdMsg(kCmdDelete, ZVCmdCode::Command, nullptr);
        // Calls QTreeWidget directly and so passes over ZVTreeView's handler, which leaves the key
        // with this one delete command.
        QTreeWidget::keyPressEvent(event);
        return;
    }
    ZVTreeView::keyPressEvent(event);
}

void ZVLevelView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    ZVTreeView::closeEditor(editor, hint);
    // The cell took the typed text; the row shows again what the level has now.
    if (auto* node = static_cast<ZVLevelNode*>(labelNode_.get())) node->Refresh();
    // OnEndLabelEdit is what puts a level row into this reference. It is cleared so that a later
    // editor closed without handing in a text does not refresh an old row.
    labelNode_ = {};
}

bool ZVLevelView::OrderLevels(std::vector<ZVLevel*>& levels) const {
    if (SortColumn() != kNumber) return false;
    const bool ascending = SortAscending();
    // As CompareItem orders the rows: by number, equal numbers by the name's text.
    std::stable_sort(levels.begin(), levels.end(), [ascending](const ZVLevel* x, const ZVLevel* y) {
        const int nx = x->GetLevelNumber(), ny = y->GetLevelNumber();
        // Levels numbered 3, 1 and 3 with the names Bolt, Axis and Arm come out ascending as 1
        // Axis, 3 Arm, 3 Bolt. A change to this order has to be made in CompareItem too, or rows
        // added later would be sorted differently.
        int d = nx == ny ? 0 : nx < ny ? -1 : 1;
        if (d == 0)
            d = ZVTreeShared::CompareText(QString::fromStdString(x->GetDescriptor()),
                                          QString::fromStdString(y->GetDescriptor()));
        return ascending ? d < 0 : d > 0;
    });
    return true;
}

int ZVLevelView::CompareItem(const QTreeWidgetItem& a, const QTreeWidgetItem& b) const {
    // Every row but the root is a level's (no cast asked for each of the many compares).
    const ZVTreeNode* ta = GetNode(&a);
    const ZVTreeNode* tb = GetNode(&b);
    const int column = SortColumn();
    // The root is kept out by pointer before the static_cast, which would be wrong for it. Column
    // 0 goes to the base class, as do rows whose values are equal.
    if (ta && tb && ta != root_ && tb != root_ && column > 0) {
        const auto* na = static_cast<const ZVLevelNode*>(ta);
        const auto* nb = static_cast<const ZVLevelNode*>(tb);
        const int va = na->SortValue(column), vb = nb->SortValue(column);
        if (va != vb) return va < vb ? -1 : 1;
    }
    return ZVTreeView::CompareItem(a, b);
}

#include "ZVLevelView.moc"
