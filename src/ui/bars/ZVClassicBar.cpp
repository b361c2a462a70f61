#include "ui/bars/ZVClassicBar.h"

#include "app/frame/ZVClassicMenu.h"
#include "app/frame/ZVClassicSideMenu.h"
#include "app/frame/ZVCommandTexts.h"
#include "app/frame/ZVMainFrameCore.h"
#include "app/frame/ZVMenuState.h"
#include "extension/ZVX.h"

#include <QBoxLayout>
#include <QMainWindow>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>

namespace {

// The caption of accept, back up and escape: their command texts' short form.
QString ButtonText(unsigned id) {
    std::string text;
    if (!ZVCommandTexts::GetFunctionText(id, text, nullptr)) return QString::number(id);
    const std::size_t feed = text.find('\n');
    return QString::fromStdString(feed == std::string::npos ? text : text.substr(feed + 1));
}

QString Title() {
    const QString text = ButtonText(43727);
    return text == QStringLiteral("43727") ? QString() : text;
}

}  // namespace

ZVClassicBar::ZVClassicBar(ZVMainFrameCore& frame, QWidget* parent)
    : ZVDialogBar(Title(), parent), frame_(frame) {
    setObjectName("classicBar");
    setAllowedAreas(Qt::AllDockWidgetAreas);
    setFeatures(DockWidgetClosable | DockWidgetMovable | DockWidgetFloatable);
    hide();
}

void ZVClassicBar::MakeButtons() {
    if (layout_) return;
    auto* body = new QWidget(this);
    body->setObjectName("classicBody");
    layout_ = new QBoxLayout(QBoxLayout::TopToBottom, body);
    layout_->setContentsMargins(3, 3, 3, 3);
    layout_->setSpacing(2);
    for (int i = 0; i < kButtons; ++i) {
        const unsigned id = kFirstMenu + unsigned(i);
        auto* button = new QPushButton(body);
        button->setObjectName(QStringLiteral("button%1").arg(id));
        button->setFocusPolicy(Qt::NoFocus);
        // The key labels line the captions up on the left.
        if (i < ZVMenuState::kMenuButtons)
            button->setStyleSheet(QStringLiteral("text-align: left; padding-left: 6px; padding-right: 6px;"));
        else
            button->setText(ButtonText(id));
        connect(button, &QPushButton::clicked, this, [this, id] {
            (void)frame_.ExceptionFrame([&] { (void)ZVClassicSideMenu::OnButton(frame_, id); });
            Refresh();
        });
        button->hide();
        buttons_[std::size_t(i)] = button;
        layout_->addWidget(button);
        if (i == ZVMenuState::kMenuButtons - 1) layout_->addSpacing(8);
    }
    layout_->addStretch(1);
    setWidget(body);
    LayoutControls(IsHorizontal());
}

void ZVClassicBar::setVisible(bool visible) {
    // Made before the bar shows, so that the dock layout sizes it with its buttons.
    if (visible) MakeButtons();
    ZVDialogBar::setVisible(visible);
}

// The menu tree lives as long as the bar that shows it.
ZVClassicBar::~ZVClassicBar() {
    ZVClassicMenu::Clear();
}

void ZVClassicBar::Create(QMainWindow& main) {
    main.addDockWidget(Qt::LeftDockWidgetArea, this, Qt::Horizontal);
    created_ = true;
    LayoutControls(IsHorizontal());
    Refresh();
}

QPushButton* ZVClassicBar::Button(unsigned id) {
    if (id < kFirstMenu || id > kEscape) return nullptr;
    MakeButtons();
    return buttons_[id - kFirstMenu];
}

void ZVClassicBar::ScheduleRefresh() {
    if (refreshScheduled_ || !created_) return;
    refreshScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        refreshScheduled_ = false;
        Refresh();
    });
}

void ZVClassicBar::Refresh() {
    // Buttons not made yet are brought up to date as they are made, when the bar shows.
    if (!created_ || !layout_) return;
    std::vector<std::string> addIns;
    (void)frame_.ExceptionFrame([&] { addIns = ZVX::GetClassicAddIns(); });
    const auto shown = ZVClassicSideMenu::Buttons(frame_, addIns);
    for (int i = 0; i < kButtons; ++i) {
        QPushButton* button = buttons_[std::size_t(i)];
        const ZVClassicButton& want = shown[std::size_t(i)];
        if (i < ZVMenuState::kMenuButtons) {
            const QString caption = QString::fromStdString(want.caption);
            if (button->text() != caption) button->setText(caption);
        }
        if (button->isEnabled() != want.enabled) button->setEnabled(want.enabled);
        if (button->isDown() != want.pressed) button->setDown(want.pressed);
        if (button->isVisibleTo(button->parentWidget()) != want.shown) button->setVisible(want.shown);
    }
}

// Vertical: a column with the three command buttons below the menu; horizontal: one row.
void ZVClassicBar::LayoutControls(bool horizontal) {
    if (!created_ || !layout_) return;
    layout_->setDirection(horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    const int height = buttons_[0]->sizeHint().height() * (LargeButtons() ? 3 : 2) / 2;
    for (QPushButton* button : buttons_) {
        button->setMinimumHeight(height);
        button->setMinimumWidth(horizontal ? 0 : 110);
    }
}

// A floating bar takes the arrangement its shape asks for.
void ZVClassicBar::resizeEvent(QResizeEvent* event) {
    ZVDialogBar::resizeEvent(event);
    if (isFloating() && !event->size().isEmpty()) UpdateOrientation();
}

void ZVClassicBar::showEvent(QShowEvent* event) {
    ZVDialogBar::showEvent(event);
    Refresh();
}
