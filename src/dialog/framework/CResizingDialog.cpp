#include "dialog/framework/CResizingDialog.h"

#include "services/ZVWinApp.h"

#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QSizeGrip>

#include <cstdio>

namespace {
constexpr int kNoPosition = -1;
constexpr int kNoSize = 0;
constexpr long long kEdgeGap = 10;
}  // namespace

CResizingDialog::CResizingDialog(unsigned templateId, QWidget* parent)
    : QDialog(parent), templateId_(templateId), grip_(new QSizeGrip(this)) {
    grip_->resize(grip_->sizeHint());
}

CResizingDialog::~CResizingDialog() {
    if (open_) OnDestroy();
}

void CResizingDialog::SetControlAnchor(QWidget* control, unsigned flags) {
    if ((flags & 0xFFFF) == 0) return;
    anchors_.emplace_back(control, flags & 0xFFFF);
}

void CResizingDialog::GetRegistrySection(std::string& section) const {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", templateId_);
    section = std::string("ResizeDialog/") + hex;
}

void CResizingDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (open_) return;  // shown again after stepping aside: nothing to restore
    open_ = true;
    if (firstSize_.isEmpty())
        firstSize_ = size();
    else
        resize(firstSize_);
    resized_ = false;
    // The dialog can never be made smaller than it opens.
    minTrack_ = firstSize_;
    setMinimumSize(minTrack_);
    (void)OnInitDialog();
    PlaceGrip();
}

bool CResizingDialog::OnInitDialog() {
    if (!remember_) return false;
    std::string section;
    GetRegistrySection(section);
    const char* s = section.c_str();
    long long x = ZVWinApp::GetSetting(s, "x", kNoPosition);
    long long y = ZVWinApp::GetSetting(s, "y", kNoPosition);
    const int cx = ZVWinApp::GetSetting(s, "cx", kNoSize);
    const int cy = ZVWinApp::GetSetting(s, "cy", kNoSize);
    if (x == kNoPosition || y == kNoPosition || cx == kNoSize || cy == kNoSize) return false;
    const QScreen* screen = QGuiApplication::screenAt(QPoint(static_cast<int>(x), static_cast<int>(y)));
    if (screen == nullptr)
        screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return false;
    const QRect area = screen->availableGeometry();
    const long long right = static_cast<long long>(area.x()) + area.width();
    const long long bottom = static_cast<long long>(area.y()) + area.height();
    if (x + cx > right) x = right - cx - kEdgeGap;
    if (y + cy > bottom) y = bottom - cy - kEdgeGap;
    // Off the top-left it opens a little inside the corner, not on it.
    if (x < area.x()) x = area.x() + kEdgeGap;
    if (y < area.y()) y = area.y() + kEdgeGap;
    // A stored size smaller than the dialog's own (or damaged) changes nothing.
    if (cx < minTrack_.width() || cy < minTrack_.height()) return false;
    move(static_cast<int>(x), static_cast<int>(y));
    resize(cx, cy);
    return false;
}

void CResizingDialog::OnDestroy() {
    if (remember_) {
        std::string section;
        GetRegistrySection(section);
        // Stored as Qt restores it: the frame's corner and the dialog's own size.
        const QPoint at = frameGeometry().topLeft();
        (void)ZVWinApp::PutSetting(section.c_str(), "x", at.x(), kNoPosition);
        (void)ZVWinApp::PutSetting(section.c_str(), "y", at.y(), kNoPosition);
        (void)ZVWinApp::PutSetting(section.c_str(), "cx", width(), kNoSize);
        (void)ZVWinApp::PutSetting(section.c_str(), "cy", height(), kNoSize);
    }
    // The last size is kept: the controls are still where it put them, and the next opening's
    // return to the first size moves them back.
    minTrack_ = QSize();
    resized_ = false;
}

void CResizingDialog::done(int result) {
    if (open_) {
        open_ = false;
        OnDestroy();
    }
    QDialog::done(result);
}

void CResizingDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (windowState() & Qt::WindowMinimized) return;
    const QSize now = event->size();
    // The first size of an opening is only recorded: the controls are where the layout put them.
    if (!last_.isEmpty()) {
        const int dx = now.width() - last_.width(), dy = now.height() - last_.height();
        resized_ = true;
        for (const auto& [control, flags] : anchors_) {
            if (control == nullptr) continue;
            QRect r = control->geometry();
            if (flags & StretchRight)
                r.setRight(r.right() + dx);
            else if (flags & MoveRight)
                r.translate(dx, 0);
            if (flags & StretchDown)
                r.setBottom(r.bottom() + dy);
            else if (flags & MoveDown)
                r.translate(0, dy);
            control->setGeometry(r);
        }
    }
    last_ = now;
    PlaceGrip();
}

void CResizingDialog::PlaceGrip() {
    grip_->setVisible(drawGrip_);
    if (!drawGrip_) return;
    grip_->move(width() - grip_->width(), height() - grip_->height());
    grip_->raise();
}
