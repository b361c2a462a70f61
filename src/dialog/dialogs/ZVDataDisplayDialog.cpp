#include "dialog/dialogs/ZVDataDisplayDialog.h"

#include "dialog/controls/DDX_Calc_Text.h"
#include "dialog/controls/ZVDataExchange.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>
#include <vector>

namespace {

// The dialog's first size and its controls' places in it (the buttons in a column on the right,
// the calculator field under the text pane).
constexpr int kWidth = 560, kHeight = 380;
constexpr int kMargin = 10, kButtonWidth = 85, kButtonHeight = 26, kButtonStep = 32, kFieldHeight = 24;

// The report's lines are columns parted by tabs (label, value, number): each column starts where
// the widest entry of the column before it ends, plus a gap of two characters.
void AlignColumns(QPlainTextEdit& pane) {
    const QFontMetricsF metrics(pane.font());
    std::vector<qreal> widths;
    const QStringList lines = pane.toPlainText().split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QStringList cells = line.split(QLatin1Char('\t'));
        for (qsizetype i = 0; i + 1 < cells.size(); ++i) {
            if (widths.size() <= std::size_t(i)) widths.resize(std::size_t(i) + 1, 0.0);
            widths[std::size_t(i)] = std::max(widths[std::size_t(i)], metrics.horizontalAdvance(cells[i]));
        }
    }
    const qreal gap = 2 * metrics.horizontalAdvance(QLatin1Char('0'));
    QList<QTextOption::Tab> tabs;
    qreal at = 0;
    for (qreal w : widths) {
        at += w + gap;
        tabs.append(QTextOption::Tab(at, QTextOption::LeftTab));
    }
    QTextOption option = pane.document()->defaultTextOption();
    option.setTabs(tabs);
    pane.document()->setDefaultTextOption(option);
}

}  // namespace

ZVDataDisplayDialog::ZVDataDisplayDialog(ZVDataDisplay& display, const QFont& textFont, HelpFunction help,
                                         QWidget* parent)
    : CResizingDialog(kTemplate, parent), display_(display), showHelp_(std::move(help)) {
    setWindowTitle(QStringLiteral("Data Display"));
    setSizeGripEnabled(false);  // the resizing base draws its own grip
    resize(kWidth, kHeight);

    const int buttonsX = kWidth - kMargin - kButtonWidth;
    const int fieldY = kHeight - kMargin - kFieldHeight - 8;
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("text1475"));
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setFont(textFont);
    text_->setGeometry(kMargin, kMargin, buttonsX - 2 * kMargin, fieldY - 2 * kMargin);

    calcLabel_ = new QLabel(QStringLiteral("&Calculator:"), this);
    calcLabel_->setObjectName(QStringLiteral("label1792"));
    calcLabel_->setGeometry(kMargin, fieldY, 75, kFieldHeight);
    calc_ = new QLineEdit(this);
    calc_->setObjectName(QStringLiteral("calc1411"));
    calc_->setGeometry(kMargin + 80, fieldY, buttonsX - 2 * kMargin - 80, kFieldHeight);
    calcLabel_->setBuddy(calc_);
    calc_->installEventFilter(this);

    const auto button = [&](const char* caption, const char* name, int row) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromUtf8(name));
        b->setGeometry(buttonsX, kMargin + row * kButtonStep, kButtonWidth, kButtonHeight);
        return b;
    };
    ok_ = button("OK", "ok1", 0);
    cancel_ = button("Cancel", "cancel2", 1);
    next_ = button("&Next", "next1473", 2);
    help_ = button("&Help", "help57670", 3);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
    connect(next_, &QPushButton::clicked, this, [this] { OnNext(); });
    connect(help_, &QPushButton::clicked, this, [this] { OnHelp(); });

    SetControlAnchor(help_, MoveRight);
    SetControlAnchor(ok_, MoveRight);
    SetControlAnchor(cancel_, MoveRight);
    SetControlAnchor(text_, StretchRight | StretchDown);
    SetControlAnchor(calc_, MoveDown | StretchRight);
    SetControlAnchor(next_, MoveRight);
    SetControlAnchor(calcLabel_, MoveDown);
}

bool ZVDataDisplayDialog::UpdateData(bool save) {
    ZVDataExchange dx(this, save);
    if (save)
        display_.text = text_->toPlainText().toStdString();
    else {
        text_->setPlainText(QString::fromStdString(display_.text));
        AlignColumns(*text_);
    }
    // The field only computes: what it holds is not kept anywhere.
    double scratch = 0.0;
    DDX_Calc_Text(&dx, calc_, scratch, -1);
    return !dx.Failed();
}

bool ZVDataDisplayDialog::OnInitDialog() {
    const bool result = CResizingDialog::OnInitDialog();
    (void)UpdateData(false);
    calc_->setFocus(Qt::OtherFocusReason);
    calc_->selectAll();
    return result;
}

void ZVDataDisplayDialog::accept() {
    OnOK();
}

void ZVDataDisplayDialog::OnOK() {
    (void)UpdateData(true);
}

void ZVDataDisplayDialog::OnCalculator() {
    (void)UpdateData(true);
}

void ZVDataDisplayDialog::OnNext() {
    done(ZVDataDisplay::kNext);
}

void ZVDataDisplayDialog::OnHelp() {
    if (display_.HelpId() != 0 && showHelp_) showHelp_(display_.HelpId());
}

bool ZVDataDisplayDialog::eventFilter(QObject* watched, QEvent* event) {
    // The field is evaluated as the focus moves on to another control of the dialog; not when the
    // window as a whole loses it (a refusal's own message box would take it again and again).
    if (watched == calc_ && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
        if (why == Qt::TabFocusReason || why == Qt::BacktabFocusReason || why == Qt::MouseFocusReason ||
            why == Qt::ShortcutFocusReason)
            OnCalculator();
    }
    return CResizingDialog::eventFilter(watched, event);
}

int ZVDataDisplayDialogView::DoModal(ZVDataDisplay& display) {
    ZVDataDisplayDialog dialog(display, font_, help_, parent_);
    return dialog.exec() == ZVDataDisplay::kNext ? ZVDataDisplay::kNext : ZVDataDisplay::kCancel;
}
