#include "dialog/framework/ZVMessageBox.h"

#include "dialog/framework/ZVMessageBoxLayout.h"
#include "services/ZVHost.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVRes.h"
#include "services/ZVWinApp.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kSection = "Dialog";
constexpr const char* kPositionX = "MessageBoxX";
constexpr const char* kPositionY = "MessageBoxY";
constexpr int kNothing = -1;
constexpr unsigned kResultCheckBit = ZVMB::DontAskAgain;
constexpr qsizetype kMeasuredChars = 64 * 1024;

// Before the language texts are loaded (an error at start-up) the buttons still need words.
std::string BuiltInCaption(unsigned id) {
    switch (id) {
        case 890:
            return "OK";
        case 891:
            return "Cancel";
        case 892:
            return "&Yes";
        case 893:
            return "&No";
        case 894:
            return "Yes to &All";
        case 895:
            return "No to A&ll";
        case 11028:
            return "&Abort";
        case 11029:
            return "&Retry";
        case 11030:
            return "&Ignore";
        case 11031:
            return "&Try Again";
        case 11032:
            return "&Continue";
        case ZVMessageBox::kTemplateId:
            return "Do not show this message again";
        default:
            return "[missing text " + std::to_string(id) + "]";
    }
}

// A caption from the program's language texts (not a module's that may be current).
std::string Caption(unsigned id) {
    ZVRes languageTexts;
    return ZVRes::GetResHandle() != nullptr ? ZVWinApp::LoadString(id) : BuiltInCaption(id);
}

QString ToQt(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// The width of a caption as shown: "&" marks the key and takes no room ("&&" shows one "&").
int CaptionWidth(const QFontMetrics& fm, QString caption) {
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return fm.horizontalAdvance(caption);
}

QIcon TypeIcon(const QStyle& style, unsigned bits) {
    switch (bits) {
        case ZVMB::IconError:
            return style.standardIcon(QStyle::SP_MessageBoxCritical);
        case ZVMB::IconQuestion:
            return style.standardIcon(QStyle::SP_MessageBoxQuestion);
        case ZVMB::IconWarning:
            return style.standardIcon(QStyle::SP_MessageBoxWarning);
        case ZVMB::IconInformation:
            return style.standardIcon(QStyle::SP_MessageBoxInformation);
        case ZVMB::IconApplication: {
            const QIcon own = QApplication::windowIcon();
            return own.isNull() ? style.standardIcon(QStyle::SP_DesktopIcon) : own;
        }
        default:
            return {};
    }
}

// 1000 dialog units across and down in pixels: a unit is a quarter of the font's average character
// width across and an eighth of its height down.
QSize ThousandDialogUnits(const QFontMetrics& fm) {
    const int alphabet =
        fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    const int averageWidth = (alphabet / 26 + 1) / 2;
    return {1000 * averageWidth / 4, 1000 * fm.height() / 8};
}

const QScreen* ScreenOf(const QWidget* w) {
    if (w->screen() != nullptr) return w->screen();
    return QGuiApplication::primaryScreen();
}

}  // namespace

ZVMessageBox::ZVMessageBox(const std::string& text, unsigned type, QWidget* parent)
    : QDialog(parent), type_(type), text_(text) {
    const QString name = QGuiApplication::applicationDisplayName();
    caption_ = name.isEmpty() ? std::string(ZVWinApp::GetProductName()) : name.toStdString();
    ApplyType();
}

void ZVMessageBox::ApplyType() {
    const ZVMessageBoxButtonSet set = ZVMessageBoxes::ButtonSet(type_);
    for (const ZVMessageBoxButton& b : set.buttons) buttons_.push_back({b.id, Caption(b.captionId)});
    defaultId_ = set.defaultId;
    cancelId_ = set.cancelId;
    const unsigned iconBits = ZVMessageBoxes::IconBits(type_);
    beepType_ = ZVMessageBoxes::BeepType(iconBits);
    SetIcon(TypeIcon(*style(), iconBits));
    checkBoxShown_ = (type_ & ZVMB::DontAskAgain) != 0;
}

void ZVMessageBox::AddButton(int id, bool isDefault, bool isCancel, const std::string& caption) {
    buttons_.push_back({id, caption});
    if (isDefault) defaultId_ = id;
    if (isCancel) cancelId_ = id;
}

void ZVMessageBox::AddButton(int id, bool isDefault, bool isCancel, unsigned captionId) {
    AddButton(id, isDefault, isCancel, Caption(captionId));
}

void ZVMessageBox::RemoveAllButtons() {
    buttons_.clear();
    defaultId_ = cancelId_ = -1;
}

bool ZVMessageBox::FormatText(const std::string& text, std::initializer_list<ZVTextArg> values) {
    text_ = ZVLanguageCatalog::FormatText(text, values);
    return true;
}

bool ZVMessageBox::FormatText(unsigned textId, std::initializer_list<ZVTextArg> values) {
    ZVRes languageTexts;
    text_ = ZVWinApp::FormatString(textId, values);
    return true;
}

void ZVMessageBox::SetIcon(const QIcon& icon) {
    icon_ = icon;
    const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    iconSize_ = icon.isNull() ? QSize() : QSize(side, side);
}

QPushButton* ZVMessageBox::Button(int id) const {
    const auto it = buttonControls_.find(id);
    return it != buttonControls_.end() ? it->second : nullptr;
}

int ZVMessageBox::DoModal() {
    ZVRes languageTexts;
    ZVHost::Get().Beep(unsigned(beepType_));
    return exec();
}

void ZVMessageBox::setVisible(bool visible) {
    // The box is built and sized before it first shows, so Qt centres it over its owner at its real
    // size; the remembered place then wins.
    const bool opening = visible && !isVisible();
    if (opening && !prepared_) OnInitDialog();
    QDialog::setVisible(visible);
    if (opening) RestorePosition();
}

void ZVMessageBox::OnInitDialog() {
    prepared_ = true;
    setWindowTitle(ToQt(caption_));
    // Without a cancel button there is nothing the close button could answer: the box has none.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (cancelId_ >= 0) flags |= Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint;
    setWindowFlags(flags);

    const QFontMetrics fm(font());
    const QSize dlu1000 = ThousandDialogUnits(fm);
    const int dluX1000 = dlu1000.width(), dluY1000 = dlu1000.height();

    // A box of the caller's own set that got no buttons could never be closed: it gets an OK.
    if (buttons_.empty()) {
        buttons_.push_back({ZVID::OK, Caption(890)});
        defaultId_ = cancelId_ = ZVID::OK;
    }

    if (checkBoxShown_) {
        checkBox_ = new QCheckBox(ToQt(Caption(kTemplateId)), this);
        checkBox_->setObjectName(QString::number(kCheckBoxId));
        checkBox_->installEventFilter(this);
    }

    // The text's size: the narrowest width at which it is no taller than at half the screen's width.
    const QScreen* screen = ScreenOf(this);
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QString text = ToQt(text_);
    QTextDocument measuring;
    measuring.setDefaultFont(font());
    measuring.setDocumentMargin(0);
    QTextOption wrap = measuring.defaultTextOption();
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    measuring.setDefaultTextOption(wrap);
    // A text longer than any screen holds is cut to fit and scrolls whatever its length, so the
    // search lays out only its start: a megabyte would otherwise be laid out a dozen times.
    measuring.setPlainText(text.size() > kMeasuredChars ? text.left(kMeasuredChars) : text);
    const QSize textSize = ZVMessageBoxLayout::FitText(area.width(), [&](int width) {
        measuring.setTextWidth(width);
        return QSize(int(std::ceil(measuring.idealWidth())), int(std::ceil(measuring.size().height())));
    });

    textControl_ = new QTextEdit(this);
    textControl_->setObjectName(QString::number(kTextId));
    textControl_->setReadOnly(true);
    textControl_->setFrameShape(QFrame::NoFrame);
    textControl_->setFocusPolicy(Qt::ClickFocus);
    textControl_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textControl_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    textControl_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    textControl_->document()->setDocumentMargin(0);
    textControl_->document()->setDefaultFont(font());
    QPalette face = textControl_->palette();
    face.setColor(QPalette::Base, palette().color(QPalette::Window));
    textControl_->setPalette(face);
    textControl_->setPlainText(text);
    textControl_->installEventFilter(this);

    if (!icon_.isNull()) {
        iconControl_ = new QLabel(this);
        iconControl_->setObjectName(QString::number(kIconId));
        iconControl_->setPixmap(icon_.pixmap(iconSize_));
    }

    int widest = 0;
    for (const BTNDATA& b : buttons_) widest = std::max(widest, CaptionWidth(fm, ToQt(b.caption)));
    for (const BTNDATA& b : buttons_) {
        auto* button = new QPushButton(ToQt(b.caption), this);
        button->setObjectName(QString::number(b.id));
        button->setAutoDefault(false);
        button->installEventFilter(this);
        const int id = b.id;
        connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
        buttonControls_.emplace(b.id, button);
    }

    ZVMessageBoxLayout::Input in;
    in.dluX1000 = dluX1000;
    in.dluY1000 = dluY1000;
    in.text = textSize;
    in.icon = iconControl_ != nullptr ? iconSize_ : QSize();
    in.button = ZVMessageBoxLayout::ButtonSize(dluX1000, dluY1000, widest, fm.height());
    in.buttonCount = int(buttons_.size());
    in.checkBox = checkBox_ != nullptr;
    // The window's frame is not known before it shows; keep room for a title bar and borders.
    in.maxClient = QSize(area.width() - 2 * 16, area.height() - 2 * 40);
    in.scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const ZVMessageBoxLayout::Geometry g = ZVMessageBoxLayout::Compute(in);

    setFixedSize(g.client);
    if (iconControl_ != nullptr) iconControl_->setGeometry(g.icon);
    textControl_->setGeometry(g.text);
    for (std::size_t i = 0; i < buttons_.size(); ++i) Button(buttons_[i].id)->setGeometry(g.buttons[i]);
    if (checkBox_ != nullptr) {
        const int h = checkBox_->sizeHint().height();
        const QRect band = g.checkBox;
        checkBox_->setGeometry(band.x(), band.y() + (band.height() - h) / 2, band.width(), h);
    }

    // The default button takes the focus; a default that names no button is none.
    if (QPushButton* def = defaultId_ >= 0 ? Button(defaultId_) : nullptr) {
        def->setDefault(true);
        def->setFocus(Qt::OtherFocusReason);
    } else {
        defaultId_ = -1;
        if (!buttons_.empty()) Button(buttons_.front().id)->setFocus(Qt::OtherFocusReason);
    }
}

void ZVMessageBox::RestorePosition() {
    const int x = ZVWinApp::GetSetting(kSection, kPositionX, kNothing);
    const int y = ZVWinApp::GetSetting(kSection, kPositionY, kNothing);
    if (x == kNothing || y == kNothing) return;
    const QScreen* screen = ScreenOf(this);
    if (screen == nullptr) return;
    // The stored corner is the client area's: the window manager's frame is not always known yet
    // when the box opens, and a frame corner stored at the close would drift by it on every round.
    // The frame, where known, is kept on the screen.
    const QPoint frame = geometry().topLeft() - frameGeometry().topLeft();
    move(ZVMessageBoxLayout::RestoredPosition(screen->availableGeometry(), QPoint(x, y) - frame,
                                              frameGeometry().size()));
}

void ZVMessageBox::OnCommand(int id) {
    if (id == ZVID::OK) {
        // OK acts only while there is a default button, and then as Enter on it.
        if (defaultId_ >= 0) EndWith(id);
    } else if (id == ZVID::Cancel) {
        OnCancel();
    } else {
        EndWith(id);
    }
}

void ZVMessageBox::OnEnter() {
    // The box's own focus: the user may have stepped to another window meanwhile.
    for (const auto& [id, button] : buttonControls_)
        if (focusWidget() == button) return EndWith(id);
    if (defaultId_ >= 0) EndWith(defaultId_);
}

void ZVMessageBox::OnCancel() {
    if (cancelId_ >= 0) EndWith(cancelId_);
}

void ZVMessageBox::EndWith(int result) {
    if (!isVisible()) return;
    if (checkBox_ != nullptr && checkBox_->isChecked()) result = int(unsigned(result) | kResultCheckBit);
    const QScreen* screen = ScreenOf(this);
    const QPoint at = geometry().topLeft();
    if (screen != nullptr && ZVMessageBoxLayout::StoresPosition(screen->geometry(), frameGeometry().topLeft())) {
        (void)ZVWinApp::PutSetting(kSection, kPositionX, at.x(), kNothing);
        (void)ZVWinApp::PutSetting(kSection, kPositionY, at.y(), kNothing);
    }
    done(result);
}

void ZVMessageBox::accept() {
    if (defaultId_ >= 0) OnEnter();
}

void ZVMessageBox::reject() {
    OnCancel();
}

void ZVMessageBox::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            OnEnter();
            return;
        case Qt::Key_Escape:
        case Qt::Key_Cancel:
            OnCancel();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

bool ZVMessageBox::eventFilter(QObject* watched, QEvent* event) {
    // Enter and Escape are the box's before any control sees them.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape || key == Qt::Key_Cancel) {
            keyPressEvent(static_cast<QKeyEvent*>(event));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ZVMessageBox::closeEvent(QCloseEvent* event) {
    if (cancelId_ < 0) {
        event->ignore();
        return;
    }
    EndWith(cancelId_);
    event->accept();
}
