#pragma once
// The Tools-Options sheet: the program's option pages and those that extension modules registered,
// on one sticky sheet ("ToolsOptions") without an Apply button. It opens on the page that was
// active when it was last closed in this run.
#include "dialog/framework/ZVStickySheet.h"

#include <functional>
#include <vector>

class ZVToolsOptionsSheet : public ZVStickySheet {
public:
    static constexpr unsigned kCommand = 43725;  // its caption is this command's name

    // A page that joins every sheet: it makes the page (the sheet takes it over) and sets its tab
    // title; null: no page this time.
    using PageMaker = std::function<QWidget*(QString& title)>;
    // The program's own pages, in the sheet's tab order.
    enum BuiltinTab {
        kStartupTab = 1,
        kPathsTab,
        kSavingTab,
        kDisplayTab,
        kPrintTab,
        kDimensionTab,
        kTransformTab,
        kEntityTab,
        kRenderedTab,
        kSelectionTab,
        kSolidsTab,
        kAddOnTab,
        kMacroTab,
        kMiscTab,
    };
    // Pages of extension modules, in the order they were registered; returns the number to remove
    // it with.
    static int RegisterPage(PageMaker maker);
    // A page of the program's own, shown at its tab ahead of every module page whenever it was
    // registered; 0 (and nothing registered) for a tab outside the list or one already taken.
    static int RegisterPage(BuiltinTab tab, PageMaker maker);
    static void UnregisterPage(int number);

    explicit ZVToolsOptionsSheet(QWidget* parent = nullptr);

    // The page active when a sheet last closed (0 at first).
    static int LastActivePage();

    // OK applies every page that was opened, in tab order; a refusal keeps the sheet open there.
    void accept() override;
    void reject() override;
};
