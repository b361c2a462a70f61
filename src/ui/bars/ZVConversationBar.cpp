#include "ui/bars/ZVConversationBar.h"

#include "app/frame/ZVCommandTexts.h"
#include "app/frame/ZVMainFrameCore.h"
#include "ui/bars/ZVClassicBar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The caption of accept, back up and escape: their command texts' short form.
QString ButtonText(unsigned id) {
    std::string text;
    if (!ZVCommandTexts::GetFunctionText(id, text, nullptr)) return QString::number(id);
    const std::size_t feed = text.find('\n');
    return QString::fromStdString(feed == std::string::npos ? text : text.substr(feed + 1));
}

void SetText(QLabel* label, const QString& text) {
    if (label->text() != text) label->setText(text);
}

void SetShown(QWidget* widget, bool shown) {
    if (widget->isVisibleTo(widget->parentWidget()) != shown) widget->setVisible(shown);
}

}  // namespace

ZVConversationBar::ZVConversationBar(ZVMainFrameCore& frame, QWidget* parent)
    : QDockWidget(parent), ZVBasicConvBar(frame), core_(frame) {
    setObjectName("conversationBar");
    setAllowedAreas(Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    setFeatures(DockWidgetClosable | DockWidgetMovable | DockWidgetFloatable);
    classic_ = new ZVClassicBar(frame, parent);

    auto* body = new QWidget(this);
    body->setObjectName("conversationBody");
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(4, 2, 4, 2);
    rows->setSpacing(3);

    prompt_ = new QLabel(body);
    prompt_->setObjectName("prompt");
    prompt_->setTextFormat(Qt::PlainText);  // prompts come from macros too: never markup
    rows->addWidget(prompt_);

    // The button row: the menu buttons, then accept, back up and escape. It keeps its height when
    // every button in it is hidden, so the fields below do not jump from prompt to prompt. Only
    // the first button is made with the bar (it gives the row its height); the others, like the
    // fields after the first, are made when a prompt first shows any of them (MakeControls).
    auto* buttonRow = new QWidget(body);
    buttonRow_ = buttonRow;
    buttonsLayout_ = new QHBoxLayout(buttonRow);
    buttonsLayout_->setContentsMargins(0, 0, 0, 0);
    buttonsLayout_->setSpacing(3);
    MakeButton(0);
    buttonRow->setMinimumHeight(buttons_[0]->sizeHint().height());
    rows->addWidget(buttonRow);

    // The field row: the unlabelled field, then the three labelled ones.
    auto* fieldRow = new QWidget(body);
    fieldRow_ = fieldRow;
    fieldsLayout_ = new QHBoxLayout(fieldRow);
    fieldsLayout_->setContentsMargins(0, 0, 0, 0);
    fieldsLayout_->setSpacing(3);
    MakeField(0);
    fieldsLayout_->addStretch(1);
    fieldRow->setMinimumHeight(fields_[0]->sizeHint().height());
    rows->addWidget(fieldRow);
    setWidget(body);
    ShowState();
}

void ZVConversationBar::MakeButton(int i) {
    const unsigned id = kFirstMenu + unsigned(i);
    auto* button = new QPushButton(buttonRow_);
    button->setObjectName(QStringLiteral("button%1").arg(id));
    button->setFocusPolicy(Qt::NoFocus);  // the focus stays in the field being typed into
    connect(button, &QPushButton::clicked, this, [this, id] { Guarded([&] { (void)OnButton(id); }); });
    buttons_[std::size_t(i)] = button;
    if (i == kMenuButtons) buttonsLayout_->addStretch(1);
    if (i >= kMenuButtons) button->setText(ButtonText(id));
    button->hide();
    buttonsLayout_->addWidget(button);
}

void ZVConversationBar::MakeField(int i) {
    // In front of the row's closing stretch, once there is one.
    const auto add = [this](QWidget* widget) {
        const int stretch = fieldsLayout_->count() > 0 && fieldsLayout_->itemAt(fieldsLayout_->count() - 1)->spacerItem()
                                ? fieldsLayout_->count() - 1
                                : fieldsLayout_->count();
        fieldsLayout_->insertWidget(stretch, widget);
    };
    if (i > 0) {
        auto* label = new QLabel(fieldRow_);
        label->setObjectName(QStringLiteral("label%1").arg(i));
        label->setTextFormat(Qt::PlainText);
        label->hide();
        labels_[std::size_t(i)] = label;
        add(label);
    }
    auto* field = new QLineEdit(fieldRow_);
    field->setObjectName(QStringLiteral("field%1").arg(i));
    field->setMinimumWidth(i == 0 ? 160 : 90);
    field->hide();
    field->installEventFilter(this);
    // What the user types is the state's: accept reads it from there.
    connect(field, &QLineEdit::textEdited, this, [this, i](const QString& text) {
        Guarded([&] { MutableState().fieldTexts[std::size_t(i)] = text.toStdString(); });
    });
    // Return in a field answers as the accept button does.
    connect(field, &QLineEdit::returnPressed, this, [this] { Guarded([&] { (void)OnButton(kAccept); }); });
    fields_[std::size_t(i)] = field;
    add(field);
}

void ZVConversationBar::MakeControls() {
    if (controlsMade_) return;
    controlsMade_ = true;
    for (int i = 1; i < kMenuButtons + 3; ++i) MakeButton(i);
    for (int i = 1; i < kFields; ++i) {
        MakeField(i);
        // Tab goes from field to field, as when they are made together.
        QWidget::setTabOrder(fields_[std::size_t(i - 1)], fields_[std::size_t(i)]);
    }
}

// The fields go with the bar: their focus-lost events must not reach a half-destroyed bar.
ZVConversationBar::~ZVConversationBar() {
    for (QLineEdit* field : fields_)
        if (field) field->removeEventFilter(this);
    delete classic_;
}

QPushButton* ZVConversationBar::Button(unsigned id) {
    if (id < kFirstMenu || id > kEscape) return nullptr;
    MakeControls();
    return buttons_[id - kFirstMenu];
}

QLineEdit* ZVConversationBar::Field(int index) {
    MakeControls();
    return fields_.at(std::size_t(index));
}

QLabel* ZVConversationBar::FieldLabel(int index) {
    MakeControls();
    return labels_.at(std::size_t(index));
}

void ZVConversationBar::Guarded(const std::function<void()>& body) {
    (void)core_.ExceptionFrame(body);
}

void ZVConversationBar::ShowState() {
    const ZVMenuState& state = State();
    const bool classic = InClassicMode();
    QString prompt = QString::fromStdString(state.prompt);
    if (!state.secondary.empty()) prompt += QLatin1Char('/') + QString::fromStdString(state.secondary);
    SetText(prompt_, prompt);

    SetShown(buttonRow_, !classic);
    // A prompt with nothing but its text needs none of the controls not made yet.
    if (!controlsMade_) {
        if (state.buttonMask == 0 && !state.accept && !state.backup && state.fieldMask == 0 && state.highlight == 0) {
            if (classic_ && !classic_->isHidden()) classic_->ScheduleRefresh();
            return;
        }
        MakeControls();
    }
    for (int i = 0; i < kMenuButtons; ++i) {
        QPushButton* button = buttons_[std::size_t(i)];
        const QString caption = QString::fromStdString(state.menuTexts[std::size_t(i)]);
        if (button->text() != caption) button->setText(caption);
        SetShown(button, !classic && (state.buttonMask & (1ul << i)) != 0);
        button->setDown(state.highlight == i + 1);
    }
    // A prompt that shows a field is answered with accept even when its mask left the button out:
    // the user needs something to click.
    SetShown(Button(kAccept), !classic && (state.accept || (state.fieldMask & 0xF) != 0));
    SetShown(Button(kBackUp), !classic && state.backup);
    SetShown(Button(kEscape), !classic && state.backup);

    for (int i = 0; i < kFields; ++i) {
        const auto n = std::size_t(i);
        const bool shown = (state.fieldMask & (1ul << i)) != 0;
        if (labels_[n]) {
            SetText(labels_[n], QString::fromStdString(state.fieldLabels[n]));
            SetShown(labels_[n], shown);
        }
        const QString text = QString::fromStdString(state.fieldTexts[n]);
        if (fields_[n]->text() != text) fields_[n]->setText(text);
        SetShown(fields_[n], shown);
    }
    if (classic_ && !classic_->isHidden()) classic_->ScheduleRefresh();
}

void ZVConversationBar::ApplyClassicMode(bool on) {
    const bool changed = on != InClassicMode();
    ZVBasicConvBar::ApplyClassicMode(on);
    if (changed && classic_->IsCreated()) classic_->setVisible(on);
    ShowState();
}

void ZVConversationBar::UpdateControls() {
    ZVBasicConvBar::UpdateControls();
    if (!classic_->isHidden()) classic_->ScheduleRefresh();
}

void ZVConversationBar::DockClassicBar(QMainWindow& main) {
    classic_->Create(main);
    classic_->setVisible(InClassicMode());
    classic_->Refresh();
}

void ZVConversationBar::ToggleClassicBar() {
    if (!classic_->IsCreated()) return;
    classic_->setVisible(classic_->isHidden());
}

bool ZVConversationBar::IsClassicBarVisible() const {
    return classic_->IsCreated() && !classic_->isHidden();
}

// The basic bar brings the bar up for a prompt (and hides a floating one it brought up at idle).
void ZVConversationBar::ShowBar(bool show) {
    // Not yet placed in its main window: nothing to bring up.
    auto* main = qobject_cast<QMainWindow*>(parentWidget());
    if (show && main && !isFloating() && main->dockWidgetArea(this) == Qt::NoDockWidgetArea) return;
    setVisible(show);
}

void ZVConversationBar::ShowFocus(int field) {
    if (field < 0 || field >= kFields) return;
    QLineEdit* edit = Field(field);
    if (isFloating() && isVisible()) activateWindow();
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
}

// The basic bar keeps the frame's keyboard mode while a field has the focus.
bool ZVConversationBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        for (int i = 0; i < kFields; ++i) {
            if (watched != fields_[std::size_t(i)]) continue;
            Guarded([&] {
                if (event->type() == QEvent::FocusIn)
                    FieldFocusIn(i);
                else
                    FieldFocusOut(i);
            });
        }
    }
    return QDockWidget::eventFilter(watched, event);
}
