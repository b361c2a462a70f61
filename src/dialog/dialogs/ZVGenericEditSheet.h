#pragma once
// The sheet an entity's interactive edit shows: "Edit <type>", remembered under "GenericEdit",
// with the entity's modify page (when it has one) before the attribute page bound to the entity.
// OK runs each opened page's OnApply; a page that refuses keeps the sheet open. Register makes Run
// the runner of ZVEntityEditSheet, which ZVEntity::DoEdit calls inside its transaction.
#include "dialog/framework/ZVStickySheet.h"

#include <QPointer>

#include <string>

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

    // OK runs the opened pages' OnApply first and stays open when one refuses; so does a script's
    // "sheet ok", which closes the sheet without a click.
    void done(int result) override;

    // The runner of ZVEntityEditSheet: true for OK.
    static bool Run(ZVEntity& entity, ZVPropertyPage* page, bool fillOptions);
    static void Register();

protected:
    // A script's field is a line edit of the modify page, by its name; the page is set up first.
    bool SetScriptField(const std::string& name, const std::string& value, std::string& why) override;

private:
    QPointer<ZVPropertyPage> page_;
    ZVAttrPage* attrPage_ = nullptr;
};
