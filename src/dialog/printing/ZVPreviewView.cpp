/*
 * Wraps a QPrintPreviewWidget and a button bar around two callbacks given by the caller. The
 * preview widget asks for pages through paintRequested, which goes to paint_; the print button
 * runs printDirect_ and then closes the window. Either callback may be empty, in which case its
 * step is skipped.
 */
#include "dialog/printing/ZVPreviewView.h"

#include "services/ZVWinApp.h"

#include <QHBoxLayout>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <new>

ZVPreviewView::ZVPreviewView(QPrinter& printer, std::function<void(QPrinter*)> paint,
                             std::function<void()> printDirect, QWidget* parent)
    : QWidget(parent), paint_(std::move(paint)), printDirect_(std::move(printDirect)) {
    setWindowTitle(QStringLiteral("Print Preview"));
    // Closing only hides the widget; deleting it stays with its owner.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    print_ = new QToolButton(this);
    print_->setText(QStringLiteral("Print..."));
    auto* zoomIn = new QToolButton(this);
    zoomIn->setText(QStringLiteral("Zoom In"));
    auto* zoomOut = new QToolButton(this);
    zoomOut->setText(QStringLiteral("Zoom Out"));
    auto* close = new QToolButton(this);
    close->setText(QStringLiteral("Close"));
    for (QToolButton* b : {print_, zoomIn, zoomOut, close}) bar->addWidget(b);
    bar->addStretch(1);
    layout->addLayout(bar);
    // The preview widget keeps a pointer to the printer, so the printer has to outlive this view.
    preview_ = new QPrintPreviewWidget(&printer, this);
    layout->addWidget(preview_, 1);
    connect(preview_, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* p) {
        if (paint_) paint_(p);
    });
    connect(print_, &QToolButton::clicked, this, [this] { PrintFromPreview(); });
    connect(zoomIn, &QToolButton::clicked, preview_, [this] { preview_->zoomIn(); });
    connect(zoomOut, &QToolButton::clicked, preview_, [this] { preview_->zoomOut(); });
    connect(close, &QToolButton::clicked, this, &QWidget::close);
}

void ZVPreviewView::PrintFromPreview() {
    // The print goes out while the preview is still open; whatever happens, the preview closes.
    try {
        // This runs in a button's slot, and exceptions must not pass out of a slot into Qt's event
        // loop, so they are caught here and close() still follows.
        if (printDirect_) printDirect_();
    } catch (const std::bad_alloc&) {
        ZVWinApp::DoMessageBox("There was not enough memory to print.", ZVMB::OK | ZVMB::IconError);
    } catch (...) {
        (void)ReportUnknownException();
    }
    close();
}
