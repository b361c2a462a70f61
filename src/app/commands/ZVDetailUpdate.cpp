/*
 * Gives a part's active detail settings to existing annotations. Apply chooses a helper by each
 * entity's runtime type; the helper reads the settings from the document, puts back the entity's
 * own values that are to be kept, and calls UpdateAll once everything is set.
 */
#include "app/commands/ZVDetailUpdate.h"

#include "entities/dimensions/ZVAngularDim.h"
#include "entities/dimensions/ZVDimension.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntity.h"
#include "entities/settings/ZVDimAttrib.h"
#include "entities/settings/ZVTextAttrib.h"
#include "entities/text/ZVLdrWit.h"
#include "entities/text/ZVText.h"

#include <string>

namespace {

void UpdateDimension(ZVPartDoc& doc, ZVDimension& dim) {
    ZVDimAttrib own;
    dim.GetAttrib(own);
    ZVDimAttrib set;
    // The last argument is false for angular dimensions and true for the others.
    doc.HandleDimAttrib(set, nullptr, dynamic_cast<ZVAngularDim*>(&dim) == nullptr);
    set.entity.basic.colour = own.entity.basic.colour;
    set.entity.basic.pen = own.entity.basic.pen;
    set.valueType = own.valueType;
    // An active modifier of 0 counts as none given: active 0 with own 3 keeps 3, active 2 with own
    // 3 gives 2.
    if (set.modifier == 0) set.modifier = own.modifier;
    dim.SetAttrib(set);
    dim.SetUseComponentAttributes(set.useComponentAttributes);
    dim.SetArrowAttrib(set.arrow);
    dim.SetLeaderAttrib(set.leader);
    dim.SetWitnessAttrib(set.witness);
    std::string prefix, suffix;
    // A setting that cannot be read counts as empty; when both are empty, SetAffixes is not
    // called.
    if (doc.Get(ZVDetailUpdate::kPrefixSetting, prefix, true) != 0) prefix.clear();
    if (doc.Get(ZVDetailUpdate::kSuffixSetting, suffix, true) != 0) suffix.clear();
    if (!prefix.empty() || !suffix.empty())
        (void)dim.SetAffixes(prefix.empty() ? nullptr : prefix.c_str(),
                             suffix.empty() ? nullptr : suffix.c_str());
    dim.UpdateAll();
}

void UpdateLine(ZVPartDoc& doc, ZVLdrWit& line) {
    ZVBasicAttrib leader, arrow;
    doc.GetLeaderAttrib(leader);
    doc.GetArrowAttrib(arrow);
    (void)line.SetLeaderAttrib(leader);
    (void)line.SetArrowAttrib(arrow);
    line.UpdateAll();
}

void UpdateText(ZVPartDoc& doc, ZVText& text) {
    ZVTextAttrib own;
    text.GetAttrib(own);
    ZVTextAttrib set;
    doc.HandleTextAttrib(set, nullptr);
    set.entity.basic.colour = own.entity.basic.colour;
    set.entity.basic.pen = own.entity.basic.pen;
    text.SetAttrib(set);
    ZVBasicAttrib witness, leader, arrow;
    doc.GetWitnessAttrib(witness);
    doc.GetLeaderAttrib(leader);
    doc.GetArrowAttrib(arrow);
    text.SetWitnessAttrib(witness);
    text.SetLeaderAttrib(leader);
    text.SetArrowAttrib(arrow);
    text.UpdateAll();
}

}  // namespace

void ZVDetailUpdate::Apply(ZVPartDoc& doc, const std::vector<ZVEntity*>& entities) {
    for (ZVEntity* e : entities) {
        if (!e || e->is_ghost()) continue;
        // The order matters: a dimension can itself be a ZVText, so testing for text first would
        // give it text settings only.
        if (auto* dim = dynamic_cast<ZVDimension*>(e))
            UpdateDimension(doc, *dim);
        else if (auto* line = dynamic_cast<ZVLdrWit*>(e))
            UpdateLine(doc, *line);
        else if (auto* text = dynamic_cast<ZVText*>(e))
            UpdateText(doc, *text);
    }
}
