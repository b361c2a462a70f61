// ZVMLInterpreter's run: XFORM and XFORMOPTIONS, the transforms of the current selection that the
// transform commands record.
#include "macro/ZVMLXForm.h"
#include "macro/detail/ZVMLInterpreterRun.h"

#include "entities/object/ZVEntity.h"

#include <cmath>

// XFORM command, kind, join, M[, axis]: command 0 move, 1 copy, 2 join; kind 0 rigid to 4 mirror;
// join 0 for a move or a copy, 1 lines, 2 or -2 arcs about the axis frame. M is a DOUBLE array of
// 16 values per copy; axis one of 16, a rigid frame.
void ZVMLInterpreter::Run::DoXForm(std::string_view text) {
    ReadArgs(text, 4, 5);
    const int command = IntIn(0, 0, 2, "a transform command");
    const int kind = IntIn(1, 0, 4, "a transform kind");
    const int join = Int(2);
    const bool arcs = join == 2 || join == -2;
    if (command == 2 ? !(join == 1 || arcs) : join != 0)
        Fail(Which(2) + ": " +
             (command == 2 ? "a join kind 1, 2 or -2 expected" : "0 expected without a join"));
    const std::vector<double> values = Doubles(3);
    if (values.empty() || values.size() % 16 != 0)
        Fail(Which(3) + ": 16 values per copy expected, not " + std::to_string(values.size()));
    std::vector<ZVMatrix> matrices;
    for (std::size_t i = 0; i < values.size(); i += 16) matrices.emplace_back(16ul, &values[i]);
    if (command == 0 && matrices.size() != 1) Fail(Which(3) + ": a move takes one matrix (16 values)");
    ZVMatrix axis;
    if (arcs) {
        if (!Given(4)) Fail(std::string(keyword_) + ": an arc join needs its axis frame");
        const std::vector<double>& frame = Doubles(4);
        if (frame.size() != 16) Fail(Which(4) + ": 16 values expected, not " + std::to_string(frame.size()));
        axis = ZVMatrix(16ul, frame.data());
        if (!axis.IsRigidTransform() || axis.GetScale() != 1.0)
            Fail(Which(4) + ": the axis frame is not rigid");
    } else if (Given(4)) {
        Fail(Which(4) + ": only an arc join takes an axis frame");
    }
    if (!owner_.selected_)
        Fail(std::string(keyword_) + ": nothing was selected before it (GENSEL selects what it transforms)");
    ZVMLXForm* xform = ZVMLXForm::Get();
    if (!xform) Fail(std::string(keyword_) + " cannot run without the program's transform commands");
    std::vector<ZVEntity*> selection;
    for (auto it = owner_.selection_.begin(); it.valid(); ++it)
        if (ZVEntity* e = zv_ptr_set<ZVEntity>::element(it); e && !e->is_ghost()) selection.push_back(e);
    std::string reason;
    if (xform->Run(doc_, selection, command, kind, join, matrices, arcs ? &axis : nullptr, reason) != 0)
        Fail(std::string(keyword_) + ": " + (reason.empty() ? "the transform was refused" : reason));
    zv_ptr_set<ZVEntity> kept;
    for (ZVEntity* e : selection) kept.add(zv_ptr<ZVEntity>(e, kPtrStandard));
    owner_.selection_ = kept;
}

// XFORMOPTIONS useActiveLevel, copyOption, joinOption, resolveAmbiguity, joinUseCopyOption,
// groupOption: the settings of the next XFORM only; the stored settings stay as they are.
void ZVMLInterpreter::Run::DoXFormOptions(std::string_view text) {
    ReadArgs(text, 6, 6);
    ZVMLXFormOptions o;
    o.useActiveLevel = IntIn(0, 0, 1, "UseActiveLevel");
    o.copyOption = IntIn(1, 0, 1, "CopyOption");
    o.joinOption = IntIn(2, 0, 1, "JoinOption");
    o.resolveAmbiguity = IntIn(3, 0, 1, "ResolveAmbiguity");
    o.joinUseCopyOption = IntIn(4, 0, 1, "JoinUseCopyOption");
    o.groupOption = IntIn(5, 0, 2, "GroupOption");
    ZVMLXForm* xform = ZVMLXForm::Get();
    if (!xform) Fail(std::string(keyword_) + " cannot run without the program's transform commands");
    xform->SetNextOptions(o);
}
