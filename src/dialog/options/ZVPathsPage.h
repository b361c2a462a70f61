#pragma once
// The Paths page of Tools-Options: the support, user-data and named folders in a two-column list,
// each folder edited in place (ZVPathsTree). A new support or user-data folder applies as soon as
// its cell is left; OK keeps every row and records the changes, Cancel puts back what was stored
// when the page opened (ZVPathsModel).
#include "app/frame/ZVPathsModel.h"
#include "dialog/options/ZVModelPage.h"

class ZVPathsTree;

class ZVPathsPage : public ZVModelPage {
public:
    static constexpr int kTree = 1348;
    static constexpr unsigned kLabelHeading = 703, kFolderHeading = 704;

    ZVPathsPage();
    // Adds the page to the options sheet at its tab; the registration number.
    static int Register();

    ZVPathsModel& Paths() const { return static_cast<ZVPathsModel&>(Model()); }
    ZVPathsTree* Tree() const { return tree_; }

    void OnCancel() override;

protected:
    void BuildControls() override;
    void ToControls() override;
    bool FromControls() override;

private:
    void ShowFolders();

    ZVPathsTree* tree_ = nullptr;
};
