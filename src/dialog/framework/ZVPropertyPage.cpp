/*
 * Sets up property pages on first show and passes a sheet's OK or Cancel only to pages already set
 * up.
 */
#include "dialog/framework/ZVPropertyPage.h"

#include <QTabWidget>

ZVPropertyPage::ZVPropertyPage(const QString& caption, QWidget* parent)
    : QWidget(parent), caption_(caption) {}

void ZVPropertyPage::InitOnce() {
    if (initialised_) return;
    // Set before the call, so that an OnInitDialog which shows the page cannot start the setup
    // again.
    initialised_ = true;
    OnInitDialog();
}

void ZVPropertyPage::showEvent(QShowEvent* event) {
    InitOnce();
    QWidget::showEvent(event);
}

void ZVPropertyPage::CancelPages(QTabWidget& pages) {
    for (int i = 0; i < pages.count(); ++i)
        if (auto* page = dynamic_cast<ZVPropertyPage*>(pages.widget(i)); page && page->IsInitialised())
            page->OnCancel();
}

bool ZVPropertyPage::ApplyPages(QTabWidget& pages) {
    for (int i = 0; i < pages.count(); ++i) {
        auto* page = dynamic_cast<ZVPropertyPage*>(pages.widget(i));
        if (page && page->IsInitialised() && !page->OnApply()) {
            // If page 2 refuses, pages 0 and 1 have already applied and later pages are not asked.
            pages.setCurrentIndex(i);
            return false;
        }
    }
    return true;
}
