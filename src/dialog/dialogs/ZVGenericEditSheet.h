#pragma once
// The sheet an entity's interactive edit shows: "Edit <type>", remembered under "GenericEdit",
// with the entity's modify page (when it has one) before the attribute page bound to the entity.
// OK runs each opened page's OnApply; a page that refuses keeps the sheet open. Register makes Run
// the runner of ZVEntityEditSheet, which ZVEntity::DoEdit calls inside its transaction.
#include "dialog/framework/ZVStickySheet.h"

#include <QPointer>

class ZVAttrPage;
class ZVEntity;
class ZVPropertyPage;

class ZVGenericEditSheet : public ZVStickySheet {
public:
    static constexpr unsigned kCaption = 10567;  // "Edit %1", the entity's type

    // `page` (null: none) stays the caller's: the sheet gives it back when it goes.
    ZVGenericEditSheet(ZVEntity& entity, ZVPropertyPage* page, bool fillOptions, QWidget* parent = nullptr);
    ~ZVGenericEditSheet() override;

    ZVAttrPage* AttrPage() const { return attrPage_; }

    void accept() override;

    // The runner of ZVEntityEditSheet: true for OK.
    static bool Run(ZVEntity& entity, ZVPropertyPage* page, bool fillOptions);
    static void Register();

private:
    QPointer<ZVPropertyPage> page_;
    ZVAttrPage* attrPage_ = nullptr;
};
