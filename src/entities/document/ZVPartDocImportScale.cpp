// ZVPartDoc: how geometry of other units comes into the part.
#include "core/ZVMath.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/solids/ZVUnitsMismatch.h"
#include "services/ZVSuppressErrors.h"

// Decides how incoming geometry fits the part's units. A return of 0 means nothing is to be
// scaled, 2 means scale by factor, and -1 means there was no usable answer or the part refused the
// new units. factor is 1.0 on every return except 2.
int ZVPartDoc::GetImportScaleFactor(int units, double unitScale, double& factor) {
    factor = 1.0;
    if (ZVSuppressErrors::Active()) return 0;
    ZVDatabase* db = GetDatabase();
    if (!db) return 0;
    const int partUnits = db->GetUnits();
    const double partScale = db->GetUnitScale();
    // Unit code 9 carries its own scale, so equal codes are not enough there: 9 with scale 1.0
    // against 9 with scale 2.5 still goes on to the question.
    if (units == partUnits && (units != 9 || unitScale == partScale)) return 0;

    ZVUnitsMismatchRequest request;
    request.partUnits = partUnits;
    request.partScale = partScale;
    request.incomingUnits = units;
    request.incomingScale = unitScale;
    const std::optional<ZVUnitsMismatchAnswer> answer = ZVUnitsMismatch::Ask(request);
    if (!answer || !ZVUnitsMismatch::OptionEnabled(request, answer->option)) return -1;
    switch (answer->option) {
        case 0: {
            if (db->SetUnits(static_cast<unsigned char>(units)) != 0) return -1;
            if (units == 9) (void)db->SetUnitScale(unitScale);
            if (answer->convertRefinement) {
                double dev = GetSurfaceDev();
                ZVDatabase::ConvertUnits(partUnits, units, dev);
                SetSurfaceDev(dev);
                // partUnits was read before SetUnits, so it still names the old units these values
                // are converted from. A value that Get cannot deliver is left alone.
                for (int id : {117, 151}) {
                    double v = 0;
                    if (Get(id, v, false) == 0) {
                        ZVDatabase::ConvertUnits(partUnits, units, v);
                        (void)Set(id, v, false);
                    }
                }
            }
            NoteState(true);
            return 0;
        }
        case 1: {
            // The result goes into a local first, so a failed calculation returns 3 with factor
            // still 1.0.
            double exact = 1.0;
            if (ZVMath::GetScaleFactor(exact, static_cast<unsigned char>(units), static_cast<unsigned char>(partUnits),
                                       unitScale, partScale) != 0)
                return 3;
            factor = exact;
            return 2;
        }
        case 2:
            return 3;
        default:
            if (!ZVUnitsMismatch::FactorAccepted(answer->factor)) return -1;
            factor = answer->factor;
            return 2;
    }
}
