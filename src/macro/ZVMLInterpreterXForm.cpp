// ZVMLInterpreter's run: XFORM and XFORMOPTIONS, the transforms of the current selection that the
// transform commands record.
#include "macro/ZVMLXForm.h"
#include "macro/detail/ZVMLInterpreterRun.h"

#include "base/ZVNumText.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/object/ZVEntity.h"

#include <cmath>

// XFORM command, kind, join, M[, extra]: command 0 move, 1 copy, 2 join; kind 0 rigid to 4 mirror;
// join 0 for a move or a copy, 1 lines, 2 or -2 arcs about the axis frame, 3 helical splines. M is
// a DOUBLE array of 16 values per copy; extra is the axis, 16 values of a rigid frame, for arcs,
// and the 10 helix values (tolerance, turn fraction, pitch, advance, two distinct axis points) for
// helices.
void ZVMLInterpreter::Run::DoXForm(std::string_view text) {
    ReadArgs(text, 4, 5);
    const int command = IntIn(0, 0, 2, "a transform command");
    const int kind = IntIn(1, 0, 4, "a transform kind");
    const int join = Int(2);
    const bool arcs = join == 2 || join == -2, helices = join == 3;
    if (command == 2 ? !(join == 1 || arcs || helices) : join != 0)
        Fail(Which(2) + ": " +
             (command == 2 ? "a join kind 1, 2, -2 or 3 expected" : "0 expected without a join"));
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
    }
    std::vector<double> helix;
    if (helices) {
        if (!Given(4)) Fail(std::string(keyword_) + ": a helical join needs its 10 helix values");
        helix = Doubles(4);
        if (helix.size() != 10) Fail(Which(4) + ": 10 values expected, not " + std::to_string(helix.size()));
        for (const double v : helix)
            if (!std::isfinite(v)) Fail(Which(4) + ": the helix values must be finite");
        if (!(helix[0] > 0)) Fail(Which(4) + ": the spline tolerance must be above 0");
        if (std::hypot(helix[7] - helix[4], helix[8] - helix[5], helix[9] - helix[6]) < 1e-8)
            Fail(Which(4) + ": the two axis points coincide");
    }
    if (!arcs && !helices && Given(4)) Fail(Which(4) + ": only an arc or helical join takes a fifth value");
    if (!owner_.selected_)
        Fail(std::string(keyword_) + ": nothing was selected before it (GENSEL selects what it transforms)");
    ZVMLXForm* xform = ZVMLXForm::Get();
    if (!xform) Fail(std::string(keyword_) + " cannot run without the program's transform commands");
    std::vector<ZVEntity*> selection;
    for (auto it = owner_.selection_.begin(); it.valid(); ++it)
        if (ZVEntity* e = zv_ptr_set<ZVEntity>::element(it); e && !e->is_ghost()) selection.push_back(e);
    std::string reason;
    if (xform->Run(doc_, selection, command, kind, join, matrices, arcs ? &axis : nullptr,
                   helices ? &helix : nullptr, reason) != 0)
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

// BOXMOVE axes, boundary, dx, dy, dz, [inside], [crossing]: axes a DOUBLE array of 16 values, the
// boundary one of 3 per point (at least 3 points) in the axes' coordinates, inside and crossing
// DOUBLE arrays of entity IDs (left out when empty).
void ZVMLInterpreter::Run::DoBoxMove(std::string_view text) {
    ReadArgs(text, 5, 7);
    const std::vector<double> m = Doubles(0);
    if (m.size() != 16) Fail(Which(0) + ": 16 values expected, not " + std::to_string(m.size()));
    const ZVMatrix axes(16ul, m.data());
    const std::vector<double> b = Doubles(1);
    if (b.size() < 9 || b.size() % 3 != 0)
        Fail(Which(1) + ": 3 values per point and at least 3 points expected, not " +
             std::to_string(b.size()) + " values");
    std::vector<ZVCoord> boundary;
    for (std::size_t i = 0; i < b.size(); i += 3) boundary.emplace_back(b[i], b[i + 1], b[i + 2]);
    const ZVCoord v(Number(2), Number(3), Number(4));
    if (!std::isfinite(v.x()) || !std::isfinite(v.y()) || !std::isfinite(v.z()))
        Fail(std::string(keyword_) + ": the vector is not finite");
    ZVDatabase* db = doc_.GetDatabase();
    auto entities = [&](std::size_t i) {
        std::vector<ZVEntity*> out;
        if (!Given(i)) return out;
        const std::vector<double> ids = Doubles(i);
        for (const double id : ids) {
            if (id != std::floor(id) || id < 0 || id >= 4294967296.0)
                Fail(Which(i) + ": an entity ID expected");
            ZVEntity* e = db ? db->entity_lookup(static_cast<unsigned long>(id)) : nullptr;
            if (!e) Fail(Which(i) + ": the part has no entity with ID " + zv::FormatShortest(id));
            out.push_back(e);
        }
        return out;
    };
    std::vector<ZVEntity*> inside = entities(5), crossing = entities(6);
    if (inside.empty() && crossing.empty()) Fail(std::string(keyword_) + ": no entity to move or stretch");
    ZVMLXForm* xform = ZVMLXForm::Get();
    if (!xform) Fail(std::string(keyword_) + " cannot run without the program's transform commands");
    std::string reason;
    if (xform->BoxMove(doc_, axes, boundary, v, inside, crossing, reason) != 0)
        Fail(std::string(keyword_) + ": " + (reason.empty() ? "the stretch was refused" : reason));
}
