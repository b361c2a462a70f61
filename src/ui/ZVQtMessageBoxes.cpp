#include "ui/ZVQtMessageBoxes.h"

#include "ui/ZVModalScope.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>

#include <utility>
#include <vector>

namespace {

struct Button {
    QMessageBox::StandardButton qt;
    int answer;
};

std::vector<Button> ButtonsOf(unsigned type) {
    using B = QMessageBox;
    switch (type & ZVMB::TypeMask) {
        case ZVMB::OKCancel:
            return {{B::Ok, ZVID::OK}, {B::Cancel, ZVID::Cancel}};
        case ZVMB::AbortRetryIgnore:
            return {{B::Abort, ZVID::Abort}, {B::Retry, ZVID::Retry}, {B::Ignore, ZVID::Ignore}};
        case ZVMB::YesNoCancel:
            return {{B::Yes, ZVID::Yes}, {B::No, ZVID::No}, {B::Cancel, ZVID::Cancel}};
        case ZVMB::YesNo:
            return {{B::Yes, ZVID::Yes}, {B::No, ZVID::No}};
        case ZVMB::RetryCancel:
            return {{B::Retry, ZVID::Retry}, {B::Cancel, ZVID::Cancel}};
        case ZVMB::CancelTryContinue:
            return {{B::Cancel, ZVID::Cancel}, {B::Retry, ZVID::TryAgain}, {B::Ignore, ZVID::Continue}};
        default:
            return {{B::Ok, ZVID::OK}};
    }
}

QMessageBox::Icon IconOf(unsigned type) {
    switch (type & 0xF0) {
        case ZVMB::IconError:
            return QMessageBox::Critical;
        case ZVMB::IconQuestion:
            return QMessageBox::Question;
        case ZVMB::IconWarning:
            return QMessageBox::Warning;
        case ZVMB::IconInformation:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

}  // namespace

int ZVQtMessageBoxes::Show(const ZVMessageBoxRequest& request) {
    if (beforeFirst_) std::exchange(beforeFirst_, nullptr)();
    // Without an application object (a tool, a test) the box answers as a headless one does.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return ZVHeadlessMessageBoxes::Show(request);

    QMessageBox box(IconOf(request.type), QString::fromStdString(request.caption),
                    QString::fromStdString(request.text), QMessageBox::NoButton,
                    QApplication::activeWindow());
    const std::vector<Button> buttons = ButtonsOf(request.type);
    const int defaultAnswer = DefaultAnswer(request.type);
    for (const Button& b : buttons) {
        QPushButton* pushed = box.addButton(b.qt);
        if (b.answer == defaultAnswer) box.setDefaultButton(pushed);
    }
    QCheckBox* silence = nullptr;
    if (request.type & ZVMB::DontAskAgain) {
        silence = new QCheckBox(QStringLiteral("Do not show this message again"), &box);
        box.setCheckBox(silence);
    }
    {
        ZVModalScope modal;
        box.exec();
    }
    int answer = defaultAnswer;
    for (const Button& b : buttons)
        if (box.clickedButton() == box.button(b.qt)) answer = b.answer;
    // Closing the box without a button: Cancel where there is one, else the default.
    if (!box.clickedButton()) answer = (request.type & ZVMB::TypeMask) == ZVMB::OK ? ZVID::OK : defaultAnswer;
    if (silence && silence->isChecked()) answer |= int(ZVMB::DontAskAgain);
    return answer;
}
