#pragma once
// An attribute page for one numbered part of an entity (the elbows, arrows or labels of a
// cutting-plane line, the pieces of a section view) rather than the entity itself. What each
// number stands for is the entity's own business (ZVEntity::GetSubAttrib, SetSubAttrib). The
// page is an ordinary attribute page otherwise: it remembers its choices under its settings name,
// and OK sets the checked attributes on the part; an unchecked one is left as it is.
#include "core/zv_ptr_base.h"
#include "dialog/dialogs/ZVAttrPage.h"

class ZVSubAttrPage : public ZVAttrPage {
public:
    ZVSubAttrPage(unsigned captionId, ZVPartDoc* document, const char* settingsName, QWidget* parent = nullptr);

    // Binds the entity's part `index`. With `load` the page shows that part's attributes (and the
    // entity's level, where the page offers a level); without, it keeps its remembered choices,
    // which OK then gives to the part.
    void SetEntity(ZVEntity* entity, bool load, int index);
    ZVEntity* SubEntity() const { return entity_.get(); }
    int Index() const { return index_; }
    bool Loaded() const { return load_; }

    // Nothing at all while no attribute page was ever set up in this run; else the base page's
    // checks and settings, then the part's new attributes, and the entity is brought up to date.
    bool OnApply() override;

protected:
    void OnInitDialog() override;

private:
    zv_ptr<ZVEntity> entity_;
    int index_ = -1;
    bool load_ = false;
};
