#include "modify/ZVChainOffsetCommand.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVMask.h"
#include "app/commands/ZVSelectionSet.h"
#include "app/frame/ZVMainFrameCore.h"
#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "core/zv_ptr_set.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVConic.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVNURBSpline.h"
#include "entities/curves/ZVPoint.h"
#include "entities/curves/ZVPolyline.h"
#include "entities/curves/ZVSpline.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntity.h"
#include "macro/ZVMLExportStatement.h"
#include "modify/ZVChainOffsetRules.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVDefaultBool.h"
#include "services/ZVDefaultDouble.h"
#include "services/ZVDefaultInt.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace {

using C = ZVChainOffsetCommand;
constexpr unsigned kSplineFailed = 11049;
namespace co = zv_chain_offset;

const std::vector<ZVMaskTypes> kChainKinds = {ZVMask_Line,     ZVMask_Arc,    ZVMask_Conic,
                                              ZVMask_Polyline, ZVMask_Spline, ZVMask_NURBS};
constexpr unsigned long kChainFlags = 550;
constexpr int kChainMethod = 2;

C::DialogRunner& Runner() {
    static C::DialogRunner runner;
    return runner;
}

// One straight piece of the chain in the plane frame, in the direction the chain runs through it.
struct Piece {
    ZVCoord entry, exit;
    co::Segment offset;
    bool afterGap = false;  // a closed arc or closed sampled curve comes before it
    // A free-form curve's sampled offset: its points in chain order; offset runs from the first to
    // the last.
    bool sampled = false;
    std::vector<ZVCoord> samples;
    // An arc: its circle in the plane frame, which way the chain runs round it, whether the chain
    // runs through the source arc backwards, and the offset arc's frame in the world.
    bool arc = false;
    ZVCoord centre;
    double radius = 0;
    bool ccw = true, back = false;
    ZVMatrix frame;
};

// The plane frame: the active construction plane without its translation.
ZVMatrix PlaneRotation(const ZVPartDoc& doc) {
    ZVMatrix r;
    if (doc.GetActiveCPlaneMatrix(r) != 0) return ZVMatrix();
    r.RemoveTranslation();
    return r;
}

// How finely a free-form curve is sampled to begin with: by its pieces (an ellipse running over
// more than half a turn counts two), 0 for a curve that is not free-form.
int SamplePieces(ZVEntity& e) {
    if (auto* conic = dynamic_cast<ZVConic*>(&e)) {
        constexpr unsigned char kEllipse = 3;
        const bool wide = conic->GetType() == kEllipse &&
                          (conic->Closed() || std::fabs(conic->GetEnd() - conic->GetStart()) > 0.5);
        return wide ? 2 : 1;
    }
    if (auto* spline = dynamic_cast<ZVSpline*>(&e)) return std::max(spline->LocalSegmentCount(), 1);
    if (auto* nurbs = dynamic_cast<ZVNURBSpline*>(&e))
        return std::max(static_cast<int>(nurbs->GetControls().size()) - 1, 1);
    return 0;
}

// Whether a cubic spline can be fitted through the samples (plane frame) once they are in the world.
template <class ToWorld>
bool FitsSpline(const std::vector<ZVCoord>& samples, const ToWorld& toWorld) {
    g_array<ZVCoord> nodes;
    for (const ZVCoord& q : samples) nodes.push_back(toWorld(q));
    g_array<double> coeffs;
    return nodes.size() >= 2 &&
           ZVSpline::NodesToCoeffs(nodes, false, true, false, false, ZVCoord(), ZVCoord(), coeffs) == 0;
}

// How far from a corner a sampled offset is searched for a crossing with its neighbour, in chords.
constexpr std::size_t kCornerReach = 256;

// One chord of a sampled offset near a corner (or a whole piece that is not sampled): its shape
// as the corner rules take it, and which chord it is (k: from sample k - 1 to sample k).
struct Chord {
    co::CornerShape shape;
    std::size_t index = 0;
};

// The chords of `p` next to its exit (`atExit`) or its entry, the nearest first; a piece that is
// not sampled is its own one chord.
template <class Shape>
std::vector<Chord> CornerChords(const Piece& p, bool atExit, const Shape& shape) {
    std::vector<Chord> out;
    if (!p.sampled) {
        out.push_back({shape(p), 0});
        return out;
    }
    const std::size_t n = p.samples.size();
    for (std::size_t k = 0; k + 1 < n && k < kCornerReach; ++k) {
        const std::size_t to = atExit ? n - 1 - k : k + 1;
        Chord c;
        c.shape.ends = co::Segment{p.samples[to - 1], p.samples[to]};
        c.index = to;
        out.push_back(c);
    }
    return out;
}

// Cuts `p` at `point` on chord `index` (see Chord): at its exit, the samples after the chord's
// start give way to the point; at its entry, those before the chord's end. A piece that is not
// sampled moves its end to the point.
void CutAt(Piece& p, std::size_t index, bool atExit, const ZVCoord& point) {
    if (!p.sampled) {
        (atExit ? p.offset.to : p.offset.from) = point;
        return;
    }
    std::vector<ZVCoord>& s = p.samples;
    if (atExit) {
        s.resize(index);
        s.push_back(point);
    } else {
        s.erase(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(index));
        s.insert(s.begin(), point);
    }
    p.offset = co::Segment{s.front(), s.back()};
}

void Dispatch(ZVDBController& controller, unsigned id) {
    (void)C::OnChainOffset(controller, id);
}

}  // namespace

void ZVChainOffsetCommand::SetDialogRunner(DialogRunner runner) {
    Runner() = std::move(runner);
}

bool ZVChainOffsetCommand::HasDialogRunner() {
    return static_cast<bool>(Runner());
}

bool ZVChainOffsetCommand::RunDialog(Options& options) {
    return Runner() && Runner()(options);
}

void ZVChainOffsetCommand::Install() {
    Uninstall();
    ZVDBController::ProvideCommands(kId, kId, &Dispatch);
}

void ZVChainOffsetCommand::Uninstall() {
    ZVDBController::WithdrawCommands(kId, kId);
}

std::vector<ZVEntity*> ZVChainOffsetCommand::Build(ZVDBController& controller,
                                                   const std::vector<ZVEntity*>& chain, double distance,
                                                   const Options& options) {
    std::vector<ZVEntity*> made;
    ZVPartDoc* doc = controller.GetPartDoc();
    if (!doc || chain.empty()) return made;
    const ZVMatrix r = PlaneRotation(*doc);
    auto toPlane = [&r](ZVCoord p) {
        r.Divide(p);
        return p;
    };
    auto toWorld = [&r, &options](ZVCoord p) {
        p = ZVCoord(p.x(), p.y(), p.z() + options.depth);
        r.Multiply(p);
        return p;
    };

    // The ends of every entity, for the orientation of the chain.
    std::vector<std::pair<ZVCoord, ZVCoord>> ends;
    std::vector<ZVEntity*> entities;
    for (ZVEntity* e : chain) {
        ZVCoord s, x;
        if (!e || e->is_ghost() || e->EndPts(s, x, nullptr) != 0) continue;
        entities.push_back(e);
        ends.emplace_back(toPlane(s), toPlane(x));
    }
    const std::vector<bool> reversed = co::OrientChain(ends);

    // The straight pieces: a line, or each segment of a polyline in the order the chain meets them.
    std::vector<Piece> pieces;
    std::vector<ZVEntity*> arcs, sampled;
    ZVStore& store = doc->GetGDoc();
    bool gap = false;
    for (std::size_t i = 0; i < entities.size(); ++i) {
        ZVEntity* e = entities[i];
        const bool back = reversed[i];
        const double signedDistance = back == reversed[0] ? distance : -distance;
        std::vector<std::pair<ZVCoord, ZVCoord>> spans;  // (start, end) of each straight span, plane frame
        if (auto* arc = dynamic_cast<ZVArc*>(e)) {
            ZVCoord s, x, ts, tx;
            if (arc->EndPts(s, x, ts, tx, nullptr) != 0) continue;
            r.VectorDivide(ts);
            r.VectorDivide(tx);
            const ZVCoord ps = toPlane(s), os = co::OffsetEnd(ps, ts, signedDistance);
            const ZVCoord ox = co::OffsetEnd(toPlane(x), tx, signedDistance);
            const ZVCoord centre = toPlane(arc->GetWorldCenter());
            const double radius = co::OffsetArcRadius(centre, ps, os);
            if (radius < co::kTiny) continue;  // the offset reached or crossed the centre
            ZVMatrix m;
            arc->GetNetMatrix(m);
            m.RemoveTranslation();
            ZVCoord ax(1, 0, 0), ay(0, 1, 0);
            m.VectorMultiply(ax);
            m.VectorMultiply(ay);
            const ZVCoord cw = toWorld(centre);
            ZVMatrix frame;
            if (ZVMath::MatrixThreePoints(cw, cw + ax, cw + ay, frame) != 0) continue;
            if (arc->Closed()) {
                gap = true;  // a whole circle has no corners
                arcs.push_back(store.create<ZVArc>(nullptr, ZVEntityAttrib(), frame, radius, 0.0, 2 * ZVMath::PI));
                continue;
            }
            // The offset arc runs like its source: counter-clockwise about its frame's normal.
            ZVCoord normal = ax.Cross(ay);
            r.VectorDivide(normal);
            Piece p;
            p.arc = true;
            p.centre = centre;
            p.radius = radius;
            p.back = back;
            p.ccw = (normal.z() > 0) != back;
            p.frame = frame;
            p.entry = back ? toPlane(x) : ps;
            p.exit = back ? ps : toPlane(x);
            p.offset = back ? co::Segment{ox, os} : co::Segment{os, ox};
            p.afterGap = gap;
            gap = false;
            pieces.push_back(p);
            continue;
        }
        if (const int n = SamplePieces(*e); n > 0) {
            const co::CurveEval curve = [e, &r](double t) {
                co::CurvePoint c;
                (void)e->Evaluate(true, true, 1, t, nullptr, &c.point, &c.first, &c.second);
                r.Divide(c.point);
                r.VectorDivide(c.first);
                r.VectorDivide(c.second);
                c.second = ZVCoord(c.second.x(), c.second.y(), 0);
                return c;
            };
            const bool closed = e->Closed();
            std::vector<ZVCoord> samples =
                co::SampleOffset(curve, signedDistance, n, options.chordTolerance, closed);
            if (options.representation < 0 || options.representation > 2) continue;
            if (!closed && samples.size() >= 2) {
                // An open curve's offset meets its neighbours at its corners, as a line does.
                if (options.representation == 2 && !FitsSpline(samples, toWorld)) {
                    (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, kSplineFailed);
                    continue;
                }
                if (back) std::reverse(samples.begin(), samples.end());
                Piece p;
                p.sampled = true;
                p.back = back;
                p.entry = back ? ends[i].second : ends[i].first;
                p.exit = back ? ends[i].first : ends[i].second;
                p.offset = co::Segment{samples.front(), samples.back()};
                p.samples = std::move(samples);
                p.afterGap = gap;
                gap = false;
                pieces.push_back(std::move(p));
                continue;
            }
            gap = true;  // a closed curve has no corners
            if (options.representation == 0) {
                for (const ZVCoord& q : samples) sampled.push_back(store.create<ZVPoint>(nullptr, ZVEntityAttrib(), toWorld(q)));
            } else if (options.representation == 1) {
                for (const co::Segment& l : co::SampleLines(samples, closed))
                    sampled.push_back(store.create<ZVLine>(nullptr, ZVEntityAttrib(), toWorld(l.from), toWorld(l.to)));
            } else if (options.representation == 2) {
                g_array<ZVCoord> nodes;
                for (const ZVCoord& q : samples) nodes.push_back(toWorld(q));
                g_array<double> coeffs;
                if (nodes.size() < 2 ||
                    ZVSpline::NodesToCoeffs(nodes, closed, true, false, false, ZVCoord(), ZVCoord(), coeffs) != 0) {
                    (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, kSplineFailed);
                    continue;
                }
                sampled.push_back(store.create<ZVSpline>(nullptr, ZVEntityAttrib(), true, closed, coeffs));
            }
            continue;
        }
        if (dynamic_cast<ZVLine*>(e)) {
            spans.push_back(ends[i]);
        } else if (dynamic_cast<ZVPolyline*>(e)) {
            const int n = e->SegmentCount();
            for (int k = 1; k <= n; ++k) {
                ZVCoord a, b;
                if (e->Evaluate(false, false, k, 0.0, nullptr, &a, nullptr, nullptr) != 0 ||
                    e->Evaluate(false, false, k, 1.0, nullptr, &b, nullptr, nullptr) != 0)
                    continue;
                spans.emplace_back(toPlane(a), toPlane(b));
            }
            if (back) std::reverse(spans.begin(), spans.end());
        }
        for (const auto& [s, x] : spans) {
            const ZVCoord t = x - s;
            const ZVCoord os = co::OffsetEnd(s, t, signedDistance), ox = co::OffsetEnd(x, t, signedDistance);
            if ((ox - os).Magnitude() < co::kTiny) continue;  // collapsed
            Piece p;
            p.entry = back ? x : s;
            p.exit = back ? s : x;
            p.offset = back ? co::Segment{ox, os} : co::Segment{os, ox};
            p.afterGap = gap;
            gap = false;
            pieces.push_back(p);
        }
    }
    ZVEntityAttrib none;
    auto add = [&](ZVEntity* e) {
        controller.AddNewEntity(e, true, false, -1, "", nullptr);
        made.push_back(e);
    };
    for (ZVEntity* a : arcs) add(a);
    for (ZVEntity* x : sampled) add(x);
    if (pieces.empty()) return made;

    // The corners, then the closing one when the chain returns to its start.
    struct Extra {
        bool arc;
        co::LineCorner corner;
    };
    std::vector<Extra> extras;
    auto shape = [](const Piece& p) {
        co::CornerShape out;
        out.ends = p.offset;
        out.arc = p.arc;
        out.centre = p.centre;
        out.radius = p.radius;
        out.ccw = p.ccw;
        return out;
    };
    auto join = [&](Piece& previous, Piece& next) {
        if (!previous.sampled && !next.sampled) {
            const co::LineCorner c =
                co::JoinCorner(shape(previous), shape(next), next.entry, options.cornering);
            if (c.trimmed) {
                previous.offset.to = c.point;
                next.offset.from = c.point;
            } else if (c.arc || c.chamfer) {
                extras.push_back({c.arc, c});
            }
            return;
        }
        // A sampled offset meets its neighbour with its chords: the first crossing within both,
        // from the corner inwards, cuts both there; without one, the end chords meet as the
        // cornering says (a trim extends them to where their lines cross).
        const std::vector<Chord> before = CornerChords(previous, true, shape);
        const std::vector<Chord> after = CornerChords(next, false, shape);
        for (const Chord& a : before)
            for (const Chord& b : after) {
                const co::LineCorner c = co::JoinCorner(a.shape, b.shape, next.entry, co::CornerArc);
                if (!c.trimmed) continue;
                CutAt(previous, a.index, true, c.point);
                CutAt(next, b.index, false, c.point);
                return;
            }
        const co::LineCorner c =
            co::JoinCorner(before.front().shape, after.front().shape, next.entry, options.cornering);
        if (c.trimmed) {
            CutAt(previous, before.front().index, true, c.point);
            CutAt(next, after.front().index, false, c.point);
        } else if (c.arc || c.chamfer) {
            extras.push_back({c.arc, c});
        }
    };
    for (std::size_t i = 1; i < pieces.size(); ++i)
        if (!pieces[i].afterGap) join(pieces[i - 1], pieces[i]);
    const bool closed =
        pieces.size() > 1 && (pieces.front().entry - pieces.back().exit).Magnitude() < co::kTiny;
    if (closed) join(pieces.back(), pieces.front());

    for (const Piece& p : pieces) {
        if (p.sampled) {
            // In the curve's own direction again, as the representation asks.
            std::vector<ZVCoord> samples = p.samples;
            if (p.back) std::reverse(samples.begin(), samples.end());
            if (options.representation == 0) {
                for (const ZVCoord& q : samples) add(store.create<ZVPoint>(nullptr, none, toWorld(q)));
            } else if (options.representation == 1) {
                for (const co::Segment& l : co::SampleLines(samples, false))
                    add(store.create<ZVLine>(nullptr, none, toWorld(l.from), toWorld(l.to)));
            } else {
                g_array<ZVCoord> nodes;
                for (const ZVCoord& q : samples) nodes.push_back(toWorld(q));
                g_array<double> coeffs;
                if (nodes.size() < 2 || ZVSpline::NodesToCoeffs(nodes, false, true, false, false, ZVCoord(),
                                                                ZVCoord(), coeffs) != 0) {
                    (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, kSplineFailed);
                    continue;
                }
                add(store.create<ZVSpline>(nullptr, none, true, false, coeffs));
            }
            continue;
        }
        if (!p.arc) {
            add(store.create<ZVLine>(nullptr, none, toWorld(p.offset.from), toWorld(p.offset.to)));
            continue;
        }
        // The arc from its own start to its own end, counter-clockwise in its frame.
        ZVCoord a = toWorld(p.back ? p.offset.to : p.offset.from), b = toWorld(p.back ? p.offset.from : p.offset.to);
        p.frame.Divide(a);
        p.frame.Divide(b);
        const double start = std::atan2(a.y(), a.x());
        double sweep = std::atan2(b.y(), b.x()) - start;
        if (sweep <= 0) sweep += 2 * ZVMath::PI;
        add(store.create<ZVArc>(nullptr, none, p.frame, p.radius, start, sweep));
    }
    for (const Extra& x : extras) {
        const co::LineCorner& c = x.corner;
        if (!x.arc) {
            add(store.create<ZVLine>(nullptr, none, toWorld(c.chamferFrom), toWorld(c.chamferTo)));
            continue;
        }
        ZVMatrix frame;
        if (ZVMath::MatrixThreePoints(toWorld(c.centre), toWorld(c.centre + c.xAxis),
                                      toWorld(c.centre + c.yAxis), frame) != 0)
            continue;
        add(store.create<ZVArc>(nullptr, none, frame, c.radius, 0.0, c.sweep));
    }
    if (options.join) {
        std::vector<co::ElementEnds> elements;
        for (const Piece& p : pieces)
            elements.push_back({p.entry, p.exit, p.offset.from, p.offset.to, false});
        for (const co::Segment& s : co::JoinLines(elements, closed)) {
            ZVCoord from = s.from;
            r.Multiply(from);
            add(store.create<ZVLine>(nullptr, none, from, toWorld(s.to)));
        }
    }
    return made;
}

bool ZVChainOffsetCommand::OnChainOffset(ZVDBController& controller, unsigned id) {
    return controller.Run(id, ZVDBController::Form::Full, ZVDBController::Changes::Model, [&controller, id] {
        ZVPartDoc* doc = controller.GetPartDoc();
        if (!doc) return;
        ZVMainFrameCore& frame = *ZVMainFrameCore::Get();
        const std::string sidePrompt = ZVWinApp::LoadString(kSidePrompt);
        // The options are remembered across runs: read as the command starts, written back as it ends.
        Options options;
        const ZVDefaultInt keepMethod("ChainOffMethod", options.method);
        const ZVDefaultDouble keepDistance("ChainOffDistance", options.distance);
        const ZVDefaultDouble keepAngle("ChainOffAngle", options.angle);
        const ZVDefaultDouble keepDepth("ChainOffDepth", options.depth);
        const ZVDefaultBool keepJoin("ChainOffJoin", options.join);
        const ZVDefaultInt keepCornering("ChainOffCornering", options.cornering);
        const ZVDefaultInt keepRepresentation("ChainOffRep", options.representation);
        const ZVDefaultDouble keepChordTolerance("ChainOffChordTol", options.chordTolerance);
        ZVSelectionSet selected(true, false, 66);
        int step = 1;
        for (;;) {
            if (step == 1) {
                if (!RunDialog(options)) return;
                step = 2;
                continue;
            }
            if (step == 2) {
                ZVSystemMask mask;
                (void)mask.SetEntitiesQuietly(kChainKinds);
                zv_ptr_set<ZVEntity> set;
                const Events e = doc->GenSelMethod(nullptr, kChainMethod, set, kChainFlags);
                if (e == EvBackup) {
                    step = 1;
                    continue;
                }
                if (ZVCommandChain::Ends(e)) return ZVCommandChain::Leave(frame, id, e);
                if (e != EvNone) continue;
                // The selection leaves the chain highlighted: the set takes that highlight over.
                selected.SelectHighlighted(set);
                step = 3;
                continue;
            }
            std::vector<ZVEntity*> chain;
            for (ZVEntity* x = selected.GetNext(nullptr); x; x = selected.GetNext(x))
                if (!x->is_ghost()) chain.push_back(x);
            if (chain.empty()) {
                step = 2;
                continue;
            }
            ZVCoord p, t;
            if (chain.front()->Evaluate(true, true, 1, 0.5, nullptr, &p, &t, nullptr) != 0) {
                selected.DeSelectAll(true);
                step = 2;
                continue;
            }
            ZVCoord z(0, 0, 1);
            doc->VectorCPlaneToWorld(z);
            bool side = true;
            const Events e = doc->SelectSide(sidePrompt.c_str(), p, p - z.Cross(t), side);
            if (e == EvBackup) {
                selected.DeSelectAll(true);
                step = 2;
                continue;
            }
            if (ZVCommandChain::Ends(e)) return ZVCommandChain::Leave(frame, id, e);
            if (e != EvNone) continue;
            selected.DeSelectAll(true);
            const std::vector<ZVEntity*> made =
                Build(controller, chain, side ? options.distance : -options.distance, options);
            // The offset has no statement of its own: each new entity's export statement builds it
            // again on replay.
            if (controller.Recording())
                for (ZVEntity* e : made) (void)ZVWinApp::MacroWrite(ZVMLExportStatement::Of(*e) + "\n");
            controller.NoteState();
            step = 1;
        }
    });
}
