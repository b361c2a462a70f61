#pragma once
// The seam between the mass-properties command and its dialog, which lives in the dialog layer and
// registers itself: Run shows the records (every selected solid's, the total last) and answers
// whether the dialog added entities to the part (the centroid point or the principal-axis lines).
// Without a registered dialog (a run without windows) nothing is shown and nothing added.
#include "verify/ZVMassProperties.h"

#include <functional>
#include <vector>

class ZVPartDoc;

namespace ZVMassPropDialog {

using Runner = std::function<bool(ZVPartDoc& doc, std::vector<ZVMassProperties>& records)>;
void SetRunner(Runner runner);
bool HasRunner();
bool Run(ZVPartDoc& doc, std::vector<ZVMassProperties>& records);

}  // namespace ZVMassPropDialog
