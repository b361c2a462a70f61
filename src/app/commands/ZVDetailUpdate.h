#pragma once
// The part's active detail settings given to annotations already in it, as the detail update
// command does and its recorded "UpdateDetailEnts" does again on replay:
//  - a dimension takes the active dimension settings but keeps its own colour and pen, the kind of
//    value it shows and, when the active settings give none, its modifier symbol; the components'
//    own colours and pens with their switch; the active prefix and suffix when they are not empty;
//  - a leader-witness line takes the active leader and arrowhead attributes;
//  - any other text takes the active text settings but keeps its colour and pen, and the active
//    witness, leader and arrowhead attributes.
// Other entities are passed over. The caller holds the transaction.
#include <vector>

class ZVEntity;
class ZVPartDoc;

namespace ZVDetailUpdate {

// The string settings of the active prefix and suffix.
constexpr int kPrefixSetting = 36, kSuffixSetting = 37;

void Apply(ZVPartDoc& doc, const std::vector<ZVEntity*>& entities);

}  // namespace ZVDetailUpdate
