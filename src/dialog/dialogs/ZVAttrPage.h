#pragma once
// The attribute page every creation and edit sheet of entities carries: a check box per attribute
// says whether the page sets it (colour, line style, line width, pen, level, polyline fill). The
// page is bound to one entity: editing an existing entity it starts from the entity's values
// (bound-entity mode) and unchecking leaves the entity's value alone; driving a new entity it
// pushes its choices into the entity as they change, so the entity shows them while the sheet is
// open, and unchecking makes the entity inherit from its level. It remembers its choices under
// "AttrPage\<settings name>" (nothing without a name). The rules are ZVAttrRules'.
#include "core/zv_ptr_base.h"
#include "dialog/dialogs/ZVAttrRules.h"
#include "dialog/framework/ZVPropertyPage.h"

#include <string>

class ZVAttrControls;
class ZVAttrib;
class ZVEntity;
class ZVLevel;
class ZVPartDoc;
struct ZVEntityAttrib;

class ZVAttrPage : public ZVPropertyPage {
public:
    static constexpr unsigned kSetFromEntityPrompt = 373;
    static constexpr unsigned kNoDocument = 10551;

    // `captionId` 0 gives the page's own caption; `document` null: the active part's;
    // `settingsName` may be empty (then nothing is stored).
    ZVAttrPage(unsigned captionId, ZVPartDoc* document, const char* settingsName, QWidget* parent = nullptr);
    ~ZVAttrPage() override;

    void SetRegistryName(const char* name);
    const std::string& RegistryName() const { return settingsName_; }
    // Binds the entity; `load` true: the page takes the entity's values (bound-entity mode).
    void SetEntity(ZVEntity* entity, bool load);
    ZVEntity* Entity() const { return entity_.get(); }
    bool BoundMode() const { return boundMode_; }

    void SetAttribs(const ZVBasicAttrib& a) { ZVAttrRules::SetAttribs(values_, a); }
    void SetAttribs(const ZVEntityAttrib& a) { ZVAttrRules::SetAttribs(values_, a); }
    void SetAttribs(const ZVAttrib& a) { ZVAttrRules::SetAttribs(values_, a); }
    void GetAttribs(ZVBasicAttrib& a) const { ZVAttrRules::GetAttribs(values_, a); }
    void GetAttribs(ZVEntityAttrib& a) const { ZVAttrRules::GetAttribs(values_, a); }
    void GetAttribs(ZVAttrib& a) const { ZVAttrRules::GetAttribs(values_, a); }

    // Null while the level is not set; else the chosen level or the one the picker's text names,
    // made when missing.
    ZVLevel* GetLevel();
    // The chosen level's number text, else the picker's text.
    std::string GetLevelString() const;

    bool OnApply() override;
    // Set from entity: 0 with the values taken, else the event that ended the pick (13 also
    // without a document, after message 10551, and for a pick that is no entity).
    int SetFromEnt();

    // Owners clear these before the page is first shown.
    void SetFillShown(bool shown) { values_.fillShown = shown; }
    void SetLevelShown(bool shown) { values_.levelShown = shown; }
    // A page for something drawn without line styles: the style stays unset and its controls off.
    void SetStyleAllowed(bool allowed) {
        values_.styleAllowed = allowed;
        if (!allowed) values_.setStyle = false;
    }

    ZVAttrValues& Values() { return values_; }
    ZVAttrControls* Controls() const { return controls_; }
    // Whether any attribute page was set up in this run.
    static bool AnyPageInitialised();

protected:
    void OnInitDialog() override;
    // Makes `level` the page's level and shows it in the picker once the page is set up.
    void SetPageLevel(ZVLevel* level);

private:
    void OnCheck(int id);
    void OnSetFromEnt();
    ZVPartDoc* Document() const;

    ZVPartDoc* document_;
    ZVAttrControls* controls_ = nullptr;
    ZVAttrValues values_;
    zv_ptr<ZVEntity> entity_;
    zv_ptr<ZVLevel> level_;
    bool boundMode_ = false;
    std::string settingsName_;
};
