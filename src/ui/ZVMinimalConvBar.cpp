/*
 * Shows the basic bar's state in Qt widgets and sends clicks and typing back to it. The
 * constructor builds the widgets once and ends with ShowState, which afterwards copies the state
 * into them whenever it is called. Typing goes the other way, straight into the state's field
 * texts. The two directions do not feed each other, because textEdited is emitted for the user's
 * edits and not for setText. Button ids are consecutive, so an id less kFirstMenu is the index
 * into buttons_.
 */
#include "ui/ZVMinimalConvBar.h"

#include "app/ZVCommandTexts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// A text of two parts is split at its first line feed and the second part is shown: "a\nb" gives
// "b". Without a line feed the whole text is shown, and an id that has no text shows its own
// number.
QString ButtonText(unsigned id) {
    std::string text;
    if (!ZVCommandTexts::GetFunctionText(id, text, nullptr)) return QString::number(id);
    const std::size_t feed = text.find('\n');
    return QString::fromStdString(feed == std::string::npos ? text : text.substr(feed + 1));
}

void SetText(QLabel* label, const std::string& text) {
    const QString shown = QString::fromStdString(text);
    if (label->text() != shown) label->setText(shown);
}

}  // namespace

ZVMinimalConvBar::ZVMinimalConvBar(ZVMainFrameCore& frame, QWidget* parent)
    : QWidget(parent), ZVBasicConvBar(frame) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setSpacing(3);
    prompt_ = new QLabel(this);
    prompt_->setObjectName("prompt");
    secondary_ = new QLabel(this);
    secondary_->setObjectName("secondaryPrompt");
    grid->addWidget(prompt_, 0, 0, 1, 2);
    grid->addWidget(secondary_, 1, 0, 1, 2);

    auto* menu = new QHBoxLayout;
    // Indices 0-10 are the menu buttons and 11-13 are accept, back up and escape: 43537 + 11 is
    // kAccept. The last three get their text here but join a layout only after the input fields.
    for (int i = 0; i < kMenuButtons + 3; ++i) {
        const unsigned id = kFirstMenu + unsigned(i);
        auto* button = new QPushButton(this);
        button->setObjectName(QStringLiteral("button%1").arg(id));
        // A click must not take the keyboard focus from the field the user is typing in.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, this, [this, id] { (void)OnButton(id); });
        buttons_[std::size_t(i)] = button;
        if (i < kMenuButtons) {
            button->hide();
            menu->addWidget(button);
        } else {
            button->setText(ButtonText(id));
        }
    }
    menu->addStretch(1);
    grid->addLayout(menu, 0, 2);

    auto* inputs = new QHBoxLayout;
    for (int i = 0; i < kFields; ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("label%1").arg(i + 1));
        auto* field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("field%1").arg(i + 1));
        field->setMinimumWidth(70);
        // What the user types is the state's: accept reads it from there.
        connect(field, &QLineEdit::textEdited, this, [this, i](const QString& text) {
            MutableState().fieldTexts[std::size_t(i)] = text.toStdString();
        });
        labels_[std::size_t(i)] = label;
        fields_[std::size_t(i)] = field;
        inputs->addWidget(label);
        inputs->addWidget(field);
    }
    inputs->addStretch(1);
    for (unsigned id : {kAccept, kBackUp, kEscape}) inputs->addWidget(Button(id));
    grid->addLayout(inputs, 1, 2);
    grid->setColumnStretch(2, 1);
    ShowState();
}

QPushButton* ZVMinimalConvBar::Button(unsigned id) const {
    if (id < kFirstMenu || id > kEscape) return nullptr;
    return buttons_[id - kFirstMenu];
}

void ZVMinimalConvBar::ShowState() {
    const ZVMenuState& state = State();
    SetText(prompt_, state.prompt);
    SetText(secondary_, state.secondary);
    for (int i = 0; i < kMenuButtons; ++i) {
        QPushButton* button = buttons_[std::size_t(i)];
        const bool shown = (state.buttonMask & (1ul << i)) != 0;
        const QString text = QString::fromStdString(state.menuTexts[std::size_t(i)]);
        if (button->text() != text) button->setText(text);
        // isVisibleTo asks about the button's own state. isVisible would be false for as long as
        // the bar itself is hidden.
        if (button->isVisibleTo(this) != shown) button->setVisible(shown);
        // The highlight counts from 1: 3 presses the button at index 2, and 0 presses none.
        button->setDown(state.highlight == i + 1);
    }
    const bool valueField = (state.fieldMask & 0xF) != 0;  // any field shown takes an accept
    Button(kAccept)->setEnabled(state.accept || valueField);
    Button(kBackUp)->setEnabled(state.backup);
    Button(kEscape)->setEnabled(state.backup);
    for (int i = 0; i < kFields; ++i) {
        const auto n = std::size_t(i);
        SetText(labels_[n], state.fieldLabels[n]);
        const QString text = QString::fromStdString(state.fieldTexts[n]);
        // setText puts the cursor at the end, so an equal text is left alone and the user can edit
        // in the middle of a field.
        if (fields_[n]->text() != text) fields_[n]->setText(text);
        fields_[n]->setEnabled((state.fieldMask & (1ul << i)) != 0);
    }
}

void ZVMinimalConvBar::ShowFocus(int field) {
    if (field >= 0 && field < kFields) fields_[std::size_t(field)]->setFocus();
}
