/*
 * Shows the state of a ZVLayoutControlModel in a dialog and turns edits, clicks and script steps
 * into calls on that model. The widgets hold no state of their own: a handler calls the model,
 * then ShowFields rewrites the fields from it, so the display follows what the model took. OK runs
 * accept, which commits the line edit in focus, then done, which has the model apply and may keep
 * the window open. exec offers the dialog to a script first and opens the window only when no
 * script gives a result.
 */
#include "dialog/options/ZVLayoutControlDlg.h"

#include "base/ZVNumText.h"
#include "dialog/dialogs/ZVStringDlg.h"
#include "dialog/framework/ZVScriptedDialog.h"
#include "doccmd/ZVDocDialogs.h"
#include "doccmd/ZVLayoutCommands.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Model texts are UTF-8. The length is passed along, so the text is not cut at a null character.
QString ToQt(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

std::string FromQt(const QString& s) {
    return s.toUtf8().toStdString();
}

// Sizes and scales show 12 significant digits.
QString Number(double v) {
    return ToQt(zv::FormatGeneral(v, 12));
}

// The object name is the control id in decimal, "1298" for kName. Returning the widget with its
// own type lets creation, naming and assignment stand in one expression.
template <typename W>
W* Named(W* widget, int id) {
    widget->setObjectName(QString::number(id));
    return widget;
}

// Empty optional when the user cancels, which differs from an accepted but empty text. The model
// gets this as its way to ask for text, so it needs no window itself.
std::optional<std::string> AskText(QWidget* parent, unsigned prompt, const std::string& start) {
    ZVStringDlg dialog(prompt, parent);
    dialog.text = start;
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.text;
}

}  // namespace

void ZVLayoutControlDlg::Register() {
    ZVDocDialogs::SetTransactedRunner(ZVLayoutCommands::kLayouts,
                                      [](ZVPartDoc& doc, unsigned, g_experiment& transaction, int) {
                                          ZVLayoutControlDlg dialog(doc, &transaction);
                                          ZVDocDialogs::Transacted answer;
                                          answer.ok = dialog.DoModal() == IDOK;
                                          // Read while the dialog is alive, since the model is its
                                          // member. After Cancel no layout is named to show.
                                          if (answer.ok && dialog.Model().ShowOnClose())
                                              answer.show = dialog.Model().Current();
                                          return answer;
                                      });
}

// The order counts: the model gets its transaction before Open, and Build creates the widgets that
// ShowFields writes to. The prompt callback holds this, which is sound because the model lives
// inside the dialog.
ZVLayoutControlDlg::ZVLayoutControlDlg(ZVPartDoc& doc, g_experiment* transaction, QWidget* parent)
    : ZVStickyDialog("LayoutControl", kTemplateId, parent),
      model_(doc,
             [this](unsigned prompt, const std::string& start) { return AskText(this, prompt, start); }) {
    model_.SetTransaction(transaction);
    std::string caption = ZVWinApp::LoadString(kCaption);
    setWindowTitle(ToQt(caption));
    Build();
    model_.Open();
    ShowFields();
}

void ZVLayoutControlDlg::Build() {
    auto* grid = new QGridLayout;
    name_ = Named(new QComboBox(this), kName);
    name_->setEditable(true);
    // Without this, Enter in the name field would add the typed text as a list entry, although the
    // entries come from the model alone.
    name_->setInsertPolicy(QComboBox::NoInsert);
    description_ = Named(new QLineEdit(this), kDescription);
    paper_ = Named(new QComboBox(this), kPaper);
    heightIn_ = Named(new QLineEdit(this), kHeightIn);
    heightMm_ = Named(new QLineEdit(this), kHeightMm);
    widthIn_ = Named(new QLineEdit(this), kWidthIn);
    widthMm_ = Named(new QLineEdit(this), kWidthMm);
    scaleList_ = Named(new QComboBox(this), kScaleList);
    scale_ = Named(new QLineEdit(this), kScale);
    for (const auto& p : model_.Papers()) paper_->addItem(ToQt(p.name));
    for (const auto& s : model_.Scales()) scaleList_->addItem(ToQt(s.name));

    const auto button = [this](const char* text, int id) {
        auto* b = Named(new QPushButton(QString::fromUtf8(text), this), id);
        // Push buttons in a dialog are auto-default, so one with the focus would take Enter.
        // Turned off here, Enter goes to OK, the default button, and not to Delete, say.
        b->setAutoDefault(false);
        return b;
    };
    auto* newButton = button("&New", kNew);
    copy_ = button("&Copy", kCopy);
    delete_ = button("&Delete", kDelete);
    auto* rename = button("&Rename...", kRename);
    addPaper_ = button("Add &Paper Size...", kAddPaper);
    addScale_ = button("Add &Scale...", kAddScale);
    auto* show = button("S&how Layout", kShow);
    apply_ = button("&Apply", kApply);
    auto* ok = Named(new QPushButton(QStringLiteral("OK"), this), IDOK);
    auto* cancel = Named(new QPushButton(QStringLiteral("Cancel"), this), IDCANCEL);
    ok->setDefault(true);

    // A preincremented row starts a new grid line; a plain row stays on the current one, so a
    // label and its fields share a line.
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("Layout:"), this), row, 0);
    grid->addWidget(name_, row, 1, 1, 3);
    auto* layoutButtons = new QHBoxLayout;
    for (QPushButton* b : {newButton, copy_, delete_, rename}) layoutButtons->addWidget(b);
    grid->addLayout(layoutButtons, ++row, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Description:"), this), ++row, 0);
    grid->addWidget(description_, row, 1, 1, 3);
    auto* line1 = new QFrame(this);
    line1->setFrameShape(QFrame::HLine);
    grid->addWidget(line1, ++row, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("Paper:"), this), ++row, 0);
    grid->addWidget(paper_, row, 1);
    grid->addWidget(addPaper_, row, 2, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("in"), this), ++row, 1);
    grid->addWidget(new QLabel(QStringLiteral("mm"), this), row, 2);
    grid->addWidget(new QLabel(QStringLiteral("Width:"), this), ++row, 0);
    grid->addWidget(widthIn_, row, 1);
    grid->addWidget(widthMm_, row, 2);
    grid->addWidget(new QLabel(QStringLiteral("Height:"), this), ++row, 0);
    grid->addWidget(heightIn_, row, 1);
    grid->addWidget(heightMm_, row, 2);
    auto* line2 = new QFrame(this);
    line2->setFrameShape(QFrame::HLine);
    grid->addWidget(line2, ++row, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("Scale:"), this), ++row, 0);
    grid->addWidget(scaleList_, row, 1);
    grid->addWidget(scale_, row, 2);
    grid->addWidget(addScale_, row, 3);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(show);
    buttons->addStretch();
    for (QPushButton* b : {ok, cancel, apply_}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // The lists use activated, which fires only for a user's choice; the index changes ShowFields
    // makes cannot call back into the model.
    connect(name_, &QComboBox::activated, this, [this](int entry) {
        (void)model_.ChooseLayout(entry);
        ShowFields();
    });
    // The line edit exists only because the combo box was made editable above. Its signal comes on
    // Enter and when the focus leaves, so the model gets whole names, not single keystrokes.
    connect(name_->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        model_.TypeName(FromQt(name_->currentText()));
        ShowFields();
    });
    connect(description_, &QLineEdit::editingFinished, this, [this] {
        model_.TypeDescription(FromQt(description_->text()));
        ShowFields();
    });
    connect(paper_, &QComboBox::activated, this, [this](int index) {
        model_.ChoosePaper(index);
        ShowFields();
    });
    connect(scaleList_, &QComboBox::activated, this, [this](int index) {
        model_.ChooseScale(index);
        ShowFields();
    });
    // The two flags say which size and which unit: height or width, then millimetres or inches.
    connect(heightIn_, &QLineEdit::editingFinished, this, [this] { OnSizeEdited(heightIn_, true, false); });
    connect(heightMm_, &QLineEdit::editingFinished, this, [this] { OnSizeEdited(heightMm_, true, true); });
    connect(widthIn_, &QLineEdit::editingFinished, this, [this] { OnSizeEdited(widthIn_, false, false); });
    connect(widthMm_, &QLineEdit::editingFinished, this, [this] { OnSizeEdited(widthMm_, false, true); });
    connect(scale_, &QLineEdit::editingFinished, this, [this] {
        const std::optional<double> v = zv::ParseDouble(FromQt(scale_->text()).c_str());
        // Text that is no number and a number the model refuses get the same warning; ShowFields
        // then puts the model's scale back.
        if (!v || !model_.TypeScale(*v))
            (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconWarning,
                                             ZVLayoutControlModel::kScalePositive);
        ShowFields();
    });
    // The action is captured by value because a click comes long after Build has returned. Results
    // are dropped in the actions: the ShowFields that follows shows whatever the model made of the
    // click.
    const auto act = [this](QPushButton* b, auto action) {
        connect(b, &QPushButton::clicked, this, [this, action] {
            action(model_);
            ShowFields();
        });
    };
    act(newButton, [](ZVLayoutControlModel& m) { (void)m.New(); });
    act(copy_, [](ZVLayoutControlModel& m) { (void)m.Copy(); });
    act(delete_, [](ZVLayoutControlModel& m) { (void)m.Delete(); });
    act(rename, [](ZVLayoutControlModel& m) { m.Rename(); });
    act(addPaper_, [](ZVLayoutControlModel& m) { m.AddPaper(); });
    act(addScale_, [](ZVLayoutControlModel& m) { m.AddScale(); });
    act(show, [](ZVLayoutControlModel& m) { (void)m.ShowLayout(); });
    act(apply_, [](ZVLayoutControlModel& m) { (void)m.Apply(); });
    connect(ok, &QPushButton::clicked, this, &ZVLayoutControlDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &ZVLayoutControlDlg::reject);
}

// Shared by the four size fields. Text that is no number is handed on as NaN, so that the model
// alone decides what is accepted. The fields are rewritten either way, which also brings the other
// unit up to date. After a refusal the focus goes back to the field, since the signal often comes
// just as the focus leaves it.
void ZVLayoutControlDlg::OnSizeEdited(QLineEdit* field, bool height, bool millimetres) {
    const std::optional<double> v = zv::ParseDouble(FromQt(field->text()).c_str());
    const double value = v ? *v : std::nan("");
    const bool ok = height ? model_.TypeHeight(value, millimetres) : model_.TypeWidth(value, millimetres);
    ShowFields();
    if (!ok) field->setFocus(Qt::OtherFocusReason);
}

void ZVLayoutControlDlg::ShowFields() {
    // Clearing and refilling the combo boxes would otherwise send index and text changes while the
    // window is half updated.
    const QSignalBlocker b1(name_), b2(paper_), b3(scaleList_);
    // Rebuilt each time, as layouts can be renamed or deleted as well as added.
    name_->clear();
    for (const std::string& n : model_.Names()) name_->addItem(ToQt(n));
    name_->setCurrentIndex(model_.NameEntry());
    // Must follow setCurrentIndex, which puts the entry's own text in the field; the model's name
    // may be one that is typed but not yet in the list.
    name_->setEditText(ToQt(model_.Name()));
    // The lists may have grown (Add paper size, Add scale).
    for (int i = paper_->count(); i < static_cast<int>(model_.Papers().size()); ++i)
        paper_->addItem(ToQt(model_.Papers()[static_cast<std::size_t>(i)].name));
    // Only the tail is added: with 10 entries shown and 12 in the model, entries 10 and 11 are
    // appended. This relies on the model adding at the end and leaving earlier entries in place.
    for (int i = scaleList_->count(); i < static_cast<int>(model_.Scales().size()); ++i)
        scaleList_->addItem(ToQt(model_.Scales()[static_cast<std::size_t>(i)].name));
    description_->setText(ToQt(model_.Description()));
    paper_->setCurrentIndex(model_.PaperIndex());
    scaleList_->setCurrentIndex(model_.ScaleIndex());
    // setText does not send editingFinished, so rewriting the fields does not re-enter their
    // handlers.
    heightIn_->setText(Number(model_.HeightInches()));
    heightMm_->setText(Number(model_.HeightMillimetres()));
    widthIn_->setText(Number(model_.WidthInches()));
    widthMm_->setText(Number(model_.WidthMillimetres()));
    scale_->setText(Number(model_.Scale()));
    for (QLineEdit* f : {heightIn_, heightMm_, widthIn_, widthMm_}) f->setReadOnly(model_.SizesReadOnly());
    scale_->setReadOnly(model_.ScaleReadOnly());
    apply_->setEnabled(model_.Pending());
    copy_->setEnabled(model_.CopyDeleteEnabled());
    delete_->setEnabled(model_.CopyDeleteEnabled());
    addPaper_->setEnabled(model_.AddPaperEnabled());
    addScale_->setEnabled(model_.AddScaleEnabled());
}

bool ZVLayoutControlDlg::OnInitDialog() {
    ZVStickyDialog::OnInitDialog();
    ShowFields();
    // With something pending from the start, the user begins at the name.
    if (model_.Pending()) name_->setFocus(Qt::OtherFocusReason);
    return true;
}

void ZVLayoutControlDlg::accept() {
    // The value being typed counts as entered.
    if (QWidget* focused = focusWidget()) {
        // Sending the signal by hand runs the same handler as leaving the field would, so the
        // model has the text before done asks it to apply. It must therefore come before the base
        // accept.
        if (auto* edit = qobject_cast<QLineEdit*>(focused)) emit edit->editingFinished();
    }
    ZVStickyDialog::accept();
}

// Both accept and reject end here. The result is tested first, so Cancel never asks the model to
// apply. Returning without the base call is what keeps the dialog running.
void ZVLayoutControlDlg::done(int result) {
    // OK applies what is pending; values it cannot apply keep the dialog open.
    if (result == QDialog::Accepted && !model_.Ok()) {
        ShowFields();
        return;
    }
    ZVStickyDialog::done(result);
}

int ZVLayoutControlDlg::DoModal() {
    // Qt's codes differ from the ids: Rejected is 0 while IDCANCEL is 2, so the result is mapped,
    // not cast.
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

int ZVLayoutControlDlg::exec() {
    ZVScriptedDialog scripted;
    scripted.setField = [this](const std::string& name, const std::string& value, std::string& why) {
        return SetScriptField(name, value, why);
    };
    // Unlike the ok button, this applies without giving a result that ends the dialog, so a script
    // can go on to further fields.
    scripted.apply = [this](std::string& why) {
        if (model_.Apply()) return true;
        why = "the layout could not be applied";
        return false;
    };
    scripted.button = [](const std::string& button) {
        if (button == "ok") return static_cast<int>(QDialog::Accepted);
        if (button == "cancel") return static_cast<int>(QDialog::Rejected);
        // Matches neither dialog code, Accepted being 1 and Rejected 0.
        return -1;
    };
    // A result from the script stands for the user's answer, and the modal window is never opened.
    if (const std::optional<int> played = scripted.Play(*this)) return *played;
    return ZVStickyDialog::exec();
}

// One script step: finds the model call for the field name, then reports in why what was refused.
// The number is parsed up front but may be empty, so branches that use it test it first; new and
// copy ignore the value.
bool ZVLayoutControlDlg::SetScriptField(const std::string& name, const std::string& value, std::string& why) {
    const std::optional<double> number = zv::ParseDouble(value.c_str());
    // Exact, case-sensitive match on the entry's name. The index is left untouched when nothing
    // matches, so the caller's -1 survives.
    const auto entry = [&](const auto& list, int& index) {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].name == value) {
                index = static_cast<int>(i);
                return true;
            }
        return false;
    };
    bool ok = true;
    if (name == "new") {
        ok = model_.New();
    } else if (name == "copy") {
        ok = model_.Copy();
    } else if (name == "layout") {
        const auto& names = model_.Names();
        const auto it = std::find(names.begin(), names.end(), value);
        // The position in Names serves as the entry number, as it does in the combo box that
        // ShowFields fills from the same list.
        ok = it != names.end() && model_.ChooseLayout(static_cast<int>(it - names.begin()));
    } else if (name == "name") {
        model_.TypeName(value);
    } else if (name == "description") {
        model_.TypeDescription(value);
    } else if (name == "paper") {
        int index = -1;
        // A name wins over a number. Otherwise the value is a zero-based index: "2" picks the
        // third paper, while "1.5", "-1" and an index equal to the list's size are refused before
        // the cast.
        if (!entry(model_.Papers(), index) && number && *number == std::floor(*number) && *number >= 0 &&
            *number < static_cast<double>(model_.Papers().size()))
            index = static_cast<int>(*number);
        ok = index >= 0;
        if (ok) model_.ChoosePaper(index);
    } else if (name == "width" || name == "widthmm") {
        // The field's name carries the unit: "widthmm" is in millimetres, "width" in inches.
        ok = number && model_.TypeWidth(*number, name == "widthmm");
    } else if (name == "height" || name == "heightmm") {
        ok = number && model_.TypeHeight(*number, name == "heightmm");
    } else if (name == "scale") {
        int index = -1;
        if (entry(model_.Scales(), index)) {
            model_.ChooseScale(index);
        } else {
            // A value that names no entry is taken as a number. Entry 0 is chosen before the
            // number is typed, and before it is known whether the model takes it.
            model_.ChooseScale(0);
            ok = number && model_.TypeScale(*number);
        }
    } else {
        why = "the layout dialog has no field " + name;
        return false;
    }
    // Runs after a refusal too, so the window matches the model before the next step.
    ShowFields();
    if (!ok) why = "the layout dialog refused " + name + "=" + value;
    return ok;
}
