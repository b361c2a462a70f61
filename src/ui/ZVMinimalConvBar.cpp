#include "ui/ZVMinimalConvBar.h"

#include "app/ZVCommandTexts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QString ButtonText(unsigned id) {
    std::string text;
    if (!ZVCommandTexts::GetFunctionText(id, text, nullptr)) return QString::number(id);
    const std::size_t feed = text.find('\n');
    return QString::fromStdString(feed == std::string::npos ? text : text.substr(feed + 1));
}

}  // namespace

ZVMinimalConvBar::ZVMinimalConvBar(QWidget* parent) : QWidget(parent) {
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
    for (int i = 0; i < kMenuButtons + 3; ++i) {
        const unsigned id = kFirstMenu + unsigned(i);
        auto* button = new QPushButton(this);
        button->setObjectName(QStringLiteral("button%1").arg(id));
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, this, [this, id] {
            if (sink_) sink_(id);
        });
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
        auto* field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("field%1").arg(i + 1));
        field->setMinimumWidth(70);
        fields_[std::size_t(i)] = field;
        inputs->addWidget(field);
    }
    inputs->addStretch(1);
    for (unsigned id : {kAccept, kBackUp, kEscape}) inputs->addWidget(Button(id));
    grid->addLayout(inputs, 1, 2);
    grid->setColumnStretch(2, 1);
}

void ZVMinimalConvBar::SetPrompt(const QString& prompt, const QString& secondary) {
    prompt_->setText(prompt);
    secondary_->setText(secondary);
}

void ZVMinimalConvBar::SetMenuText(int index, const QString& text) {
    if (index < 0 || index >= kMenuButtons) return;
    QPushButton* button = buttons_[std::size_t(index)];
    button->setText(text);
    button->setVisible(!text.isEmpty());
}

QPushButton* ZVMinimalConvBar::Button(unsigned id) const {
    if (id < kFirstMenu || id > kEscape) return nullptr;
    return buttons_[id - kFirstMenu];
}

void ZVMinimalConvBar::Clear() {
    SetPrompt({});
    for (int i = 0; i < kMenuButtons; ++i) SetMenuText(i, {});
    for (QLineEdit* field : fields_) field->clear();
}
