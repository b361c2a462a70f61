/*
 * Lets the user choose a hatch pattern with its angle and spacing, for the hatch commands or for a
 * placed hatch. Install registers a runner for each use; a runner fills a model, runs the dialog
 * on it and takes the result only after acceptance. Within the dialog the model holds the state:
 * Show copies it into the controls, and TakeFields reads the text fields back into it. The done
 * override refuses to close on acceptance until the fields and the pattern are valid.
 */
#include "dialog/detailing/sections/ZVHatchDialog.h"

#include "app/frame/ZVFrameWindow.h"
#include "app/frame/ZVMainFrameCore.h"
#include "base/ZVNumText.h"
#include "core/ZVMath.h"
#include "create/sections/ZVHatchCommand.h"
#include "modify/ZVHatchEditCommands.h"
#include "dialog/detailing/common/ZVCalcLeave.h"
#include "dialog/framework/ZVPropertyPage.h"
#include "entities/annotations/ZVHatch.h"
#include "entities/text/ZVTextEdit.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPen>
#include <QVBoxLayout>

#include <cmath>
#include <optional>
#include <string>
#include <utility>

namespace {

// Null when there is no main frame or its window is not a widget; the dialog then opens without a
// parent.
QWidget* MainWindow() {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    return frame ? dynamic_cast<QWidget*>(&frame->Window()) : nullptr;
}

// How each line-type code draws in a picture (0: not at all).
QPen LinePen(unsigned char code) {
    QPen pen(Qt::black, 1.0);
    pen.setCapStyle(Qt::FlatCap);
    switch (code) {
        case ZVHatch::kDashed:
            // Qt reads the pattern as alternating dash and gap lengths in pen widths, so at width
            // 1 this is 4 on and 3 off.
            pen.setDashPattern({4.0, 3.0});
            break;
        case ZVHatch::kCenter:
            pen.setDashPattern({9.0, 2.0, 2.0, 2.0});
            break;
        case ZVHatch::kPhantom:
            pen.setDashPattern({9.0, 2.0, 2.0, 2.0, 2.0, 2.0});
            break;
        default:
            break;
    }
    return pen;
}

// One family of lines across the square, `step` pixels apart, at `degrees`, in turn of `codes`.
void DrawFamily(QPainter& p, int size, double degrees, const unsigned char* codes, std::size_t count, double step) {
    // An empty list would also make the remainder below divide by zero.
    if (count == 0) return;
    const double half = size * 0.5;
    // A corner lies about 1.414 times half away from the centre. For a size of 100 that is 70.7,
    // and the reach is 75.
    const double reach = half * 1.5;  // past the corners whatever the angle
    p.save();
    p.translate(half, half);
    p.rotate(-degrees);  // y grows downwards on the screen
    // Rounded up so that the lines cover the whole reach: 75 at a step of 10 gives 8, hence 17
    // lines from -8 to 8.
    const int lines = static_cast<int>(std::ceil(reach / step));
    for (int i = -lines; i <= lines; ++i) {
        // The remainder takes the sign of i, so count is added before the second one: with 3
        // codes, i = -1 gives -1, then 2. The sequence thus runs on evenly through the centre.
        const std::size_t k = static_cast<std::size_t>(((i % static_cast<int>(count)) + static_cast<int>(count)) %
                                                       static_cast<int>(count));
        // A skipped code still uses up its turn and leaves a gap, so the other lines keep their
        // places.
        if (codes[k] == ZVHatch::kNoLine || codes[k] > ZVHatch::kPhantom) continue;
        p.setPen(LinePen(codes[k]));
        p.drawLine(QPointF(-reach, i * step), QPointF(reach, i * step));
    }
    p.restore();
}

std::string Shown(double value) {
    return zv::FormatGeneral(value, 12);
}

bool RunForCommand(ZVHatchChoice& choice) {
    ZVHatchDialogModel model =
        ZVHatchDialogModel::ForCommand(choice, ZVHatchPatterns::ReadFile(ZVHatchPatterns::LanguageFile()));
    ZVHatchDialog dialog(model, MainWindow());
    if (dialog.exec() != QDialog::Accepted) return false;
    return model.Apply(choice) == 0;
}

// Starts from the placed hatch's own values and returns true only when the hatch has taken the new
// data; a cancelled dialog or an entity of another kind gives false.
bool RunForPlacedHatch(ZVEntity& entity) {
    auto* hatch = dynamic_cast<ZVHatch*>(&entity);
    if (!hatch) return false;
    ZVHatchDialogModel model(ZVHatchPatterns::ReadFile(ZVHatchPatterns::LanguageFile()));
    // Pattern numbers start at 1 and entries at 0, so pattern 3 opens with entry 2 chosen.
    const int pattern = hatch->GetPattern();
    // A hatch of a file pattern (number 0) or a number past the built-in ones opens with none chosen.
    model.SetEntry(pattern >= 1 && pattern <= ZVHatchDialogModel::kBuiltIn ? pattern - 1
                                                                          : ZVHatchDialogModel::kNoEntry);
    double degrees = hatch->GetAngle() * 180.0 / ZVMath::PI;
    // Angles past the half turn are shown as negative: 270 becomes -90, while 180 stays.
    if (degrees > 180.0) degrees -= 360.0;
    (void)model.SetAngle(degrees);
    (void)model.SetSpacing(hatch->GetSpacing());
    ZVHatchDialog dialog(model, MainWindow());
    if (dialog.exec() != QDialog::Accepted) return false;
    ZVHatchChoice choice;
    if (model.Apply(choice) != 0) return false;
    return hatch->SetHatchData(choice.pattern, choice.types, choice.name, choice.spacing, choice.radians,
                               choice.doubleHatch) == 0;
}

}  // namespace

ZVHatchDialog::ZVHatchDialog(ZVHatchDialogModel& model, QWidget* parent)
    : ZVStickySheet(kCaption, "HatchPattern", parent), model_(model) {
    auto* page = new ZVPropertyPage(QStringLiteral("Pattern"));
    auto* column = new QVBoxLayout(page);
    list_ = new QListWidget(page);
    list_->setViewMode(QListView::IconMode);
    list_->setIconSize(QSize(kPictureSize, kPictureSize));
    list_->setResizeMode(QListView::Adjust);
    list_->setMovement(QListView::Static);
    list_->setWordWrap(true);
    list_->setGridSize(QSize(kPictureSize + 40, kPictureSize + 44));
    // Room for five columns and two rows of grid cells, with a little to spare.
    list_->setMinimumSize(5 * (kPictureSize + 40) + 24, 2 * (kPictureSize + 44) + 8);
    // Items are added in entry order, so a row number equals its entry number. Show relies on this
    // when it fetches the item of the model's entry.
    for (int entry = 0; entry < model_.Count(); ++entry) {
        ZVHatch::Types types;
        bool paired = false;
        (void)model_.Pattern(entry, types, paired);
        double degrees = ZVHatchDialogModel::kSlantAngle;
        // File patterns follow the built-in ones, so entry kBuiltIn is the first of them, index 0,
        // and is drawn at the angle it brings along.
        if (entry >= ZVHatchDialogModel::kBuiltIn)
            degrees = model_.FilePatterns()[static_cast<std::size_t>(entry - ZVHatchDialogModel::kBuiltIn)].angle;
        else if (entry == 14 || entry == 17)
            degrees = ZVHatchDialogModel::kLevelAngle;
        // Passing the list as parent both appends the item and hands its ownership to the list.
        auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(Picture(types, paired, degrees))),
                                         QString::fromStdString(model_.Label(entry)), list_);
        item->setData(Qt::UserRole, entry);
    }
    column->addWidget(list_, 1);
    auto* form = new QFormLayout;
    angle_ = new QLineEdit(page);
    spacing_ = new QLineEdit(page);
    form->addRow(QStringLiteral("Angle (degrees)"), angle_);
    form->addRow(QStringLiteral("Spacing"), spacing_);
    border_ = new QCheckBox(QStringLiteral("Pick the border by walking round it"), page);
    form->addRow(border_);
    problem_ = new QLabel(page);
    problem_->setStyleSheet(QStringLiteral("color: #b00000"));
    form->addRow(problem_);
    column->addLayout(form);
    AddPage(page, page->Caption());

    // The fields are read before the choice because Show rewrites them from the model, and a newly
    // typed angle or spacing would be lost. A refused field does not stop the choice; it goes back
    // to the model's value.
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        (void)TakeFields();
        model_.Choose(item->data(Qt::UserRole).toInt());
        Show();
    });
    connect(border_, &QCheckBox::toggled, this, [this](bool on) { model_.pickBorder = on; });
    Show();
}

void ZVHatchDialog::Show() {
    list_->blockSignals(true);
    list_->clearSelection();
    if (model_.Entry() != ZVHatchDialogModel::kNoEntry) {
        QListWidgetItem* item = list_->item(model_.Entry());
        item->setSelected(true);
        list_->setCurrentItem(item);
        list_->scrollToItem(item);
    }
    list_->blockSignals(false);
    angle_->setText(QString::fromStdString(Shown(model_.angle)));
    spacing_->setText(QString::fromStdString(Shown(model_.spacing)));
    // Without the block, setChecked could emit toggled and run the handler that writes to the
    // model.
    border_->blockSignals(true);
    border_->setChecked(model_.pickBorder);
    border_->blockSignals(false);
    // Any message is wiped here, so a problem text has to be set after Show, not before it.
    problem_->clear();
}

// Reads the angle first, then the spacing, and stops at the first one refused; an angle already
// accepted stays in the model.
bool ZVHatchDialog::TakeFields() {
    struct Field {
        QLineEdit* edit;
        bool (ZVHatchDialogModel::*set)(double);
        const char* refused;
    };
    const Field fields[] = {
        {angle_, &ZVHatchDialogModel::SetAngle, "The angle must be a number of degrees from -360 to 360."},
        {spacing_, &ZVHatchDialogModel::SetSpacing, "The spacing must be a length greater than 0."},
    };
    for (const Field& f : fields) {
        std::string text = f.edit->text().toStdString();
        double value = 0.0;
        // The setter runs only when the calculator gave a value, and a refusal by either of them
        // shows the same message.
        if (!ZVCalcLeaveField(text, value, 12) || !(model_.*f.set)(value)) {
            problem_->setText(QString::fromUtf8(f.refused));
            f.edit->setFocus();
            f.edit->selectAll();
            return false;
        }
        // A typed expression is replaced by its result.
        f.edit->setText(QString::fromStdString(Shown(value)));
    }
    return true;
}

// Accepting and rejecting both end here in Qt, so one check covers each way of confirming.
// Returning without the base call keeps the dialog open; cancelling skips the checks.
void ZVHatchDialog::done(int result) {
    if (result == QDialog::Accepted) {
        if (!TakeFields()) return;
        if (model_.Entry() == ZVHatchDialogModel::kNoEntry) {
            problem_->setText(QStringLiteral("Choose a pattern."));
            list_->setFocus();
            return;
        }
    }
    ZVStickySheet::done(result);
}

bool ZVHatchDialog::SetScriptField(const std::string& name, const std::string& value, std::string& why) {
    if (name == "entry") {
        const std::optional<long long> n = zv::ParseInt(value);
        if (!n || *n < 0 || *n >= model_.Count()) {
            why = "entry takes a number from 0 to " + std::to_string(model_.Count() - 1) + ", not \"" + value + "\"";
            return false;
        }
        model_.Choose(static_cast<int>(*n));
    } else if (name == "angle" || name == "spacing") {
        (name == "angle" ? angle_ : spacing_)->setText(QString::fromStdString(value));
        // The value goes through the text field, so a script meets the same calculator and range
        // checks as typed input.
        if (!TakeFields()) {
            why = name + " does not take \"" + value + "\"";
            return false;
        }
    } else if (name == "border") {
        if (value != "0" && value != "1") {
            why = "border takes 0 or 1, not \"" + value + "\"";
            return false;
        }
        model_.pickBorder = value == "1";
    } else {
        return ZVStickySheet::SetScriptField(name, value, why);
    }
    Show();
    return true;
}

QImage ZVHatchDialog::Picture(const ZVHatch::Types& types, bool paired, double degrees, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setClipRect(0, 0, size, size);
    // Ten steps fit across the picture at any size, so the hatch's actual spacing plays no part in
    // it.
    const double step = size / 10.0;
    // A paired list holds two families one after the other: 6 codes give 3 for the first and 3 for
    // the second, drawn at right angles to it.
    const std::size_t n = paired ? types.size() / 2 : types.size();
    DrawFamily(p, size, degrees, types.data(), n, step);
    if (paired) DrawFamily(p, size, degrees + 90.0, types.data() + n, n, step);
    p.setClipping(false);
    p.setPen(QPen(QColor(160, 160, 160), 1.0));
    p.setRenderHint(QPainter::Antialiasing, false);
    // A one-pixel outline covers one pixel more than the given width and height, so size - 1 keeps
    // the right and bottom edges inside the image.
    p.drawRect(0, 0, size - 1, size - 1);
    return image;
}

// One runner serves both creating and editing commands, since each works on a ZVHatchChoice; a
// placed hatch needs its own because it starts from an entity.
void ZVHatchDialog::Install() {
    ZVHatchCommand::SetDialogRunner(&RunForCommand);
    ZVHatchEditCommands::SetDialogRunner(&RunForCommand);
    ZVTextEdit::Register(ZVTextEdit::Sheet::Hatch, &RunForPlacedHatch);
}

// Mirrors Install entry by entry: a runner added there has to be cleared here too, or it stays
// registered.
void ZVHatchDialog::Uninstall() {
    ZVHatchCommand::SetDialogRunner(nullptr);
    ZVHatchEditCommands::SetDialogRunner(nullptr);
    ZVTextEdit::Register(ZVTextEdit::Sheet::Hatch, nullptr);
}
