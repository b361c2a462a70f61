#pragma once
// What the interpreter's XFORM, XFORMOPTIONS and BOXMOVE statements ask of the program: run the
// transform driver on the run's current selection (the last GENSEL), set the transform settings of
// the next copy or join run, and stretch entities named by ID through a boundary. The transform layer
// registers its implementation at start-up; without one the statements stop the run.
#include "core/ZVMatrix.h"

#include <string>
#include <vector>

class ZVEntity;
class ZVPartDoc;

// The six "XForm" settings as XFORMOPTIONS gives them, in its order.
struct ZVMLXFormOptions {
    int useActiveLevel = 1, copyOption = 1, joinOption = 1, resolveAmbiguity = 0, joinUseCopyOption = 1,
        groupOption = 0;
};

class ZVMLXForm {
public:
    virtual ~ZVMLXForm() = default;

    // The registered implementation; null when there is none. Set does not take ownership.
    static ZVMLXForm* Get() { return Slot(); }
    static void Set(ZVMLXForm* xform) { Slot() = xform; }

    // Runs command (0 move, 1 copy, 2 join) of `kind` with join kind `join` on `selection`, which
    // comes back pruned and with replacements in place. `axis` is the arc join's frame, `helix` the
    // helical join's 10 values (tolerance, turn fraction, pitch, advance, both axis points). 0 when
    // done; otherwise nothing changed and `reason` says why.
    virtual int Run(ZVPartDoc& doc, std::vector<ZVEntity*>& selection, int command, int kind, int join,
                    const std::vector<ZVMatrix>& matrices, const ZVMatrix* axis,
                    const std::vector<double>* helix, std::string& reason) = 0;
    // The settings of the next copy or join run only.
    virtual void SetNextOptions(const ZVMLXFormOptions& options) = 0;
    // The box stretch: moves `inside` by v and stretches `crossing` through the boundary (in the
    // coordinates of `axes`). 0 when done; otherwise nothing changed and `reason` says why.
    virtual int BoxMove(ZVPartDoc& doc, const ZVMatrix& axes, const std::vector<ZVCoord>& boundary,
                        const ZVCoord& v, std::vector<ZVEntity*>& inside, std::vector<ZVEntity*>& crossing,
                        std::string& reason) = 0;

private:
    static ZVMLXForm*& Slot() {
        static ZVMLXForm* xform = nullptr;
        return xform;
    }
};
