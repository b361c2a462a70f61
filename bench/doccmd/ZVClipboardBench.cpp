// Copy and paste through the clipboard part file, side by side in one run with Open CASCADE doing
// the same to the same segments as edges of one compound. Copy: 100,000 lines on 100 levels
// written with a base point into the clipboard file (written whole), against BinTools::Write of
// the compound to a file. Paste: the clipboard file read and its lines placed once (one undo
// state), against BinTools::Read of that file and a BRepBuilderAPI_Transform with copy by the same
// translation. Both sides are checked once: 100,000 lines or edges, and the sampled segment's end
// where the translation puts it.
// Counters: copy_ratio (copy over write; the target is at most 1.5), paste_ratio (paste over read
// and transform; at most 2), and the four times in milliseconds.
#include "app/documents/ZVPartFiles.h"
#include "core/ZVCoord.h"
#include "core/ZVMatrix.h"
#include "entities/curves/ZVLine.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/ZVPartTransfer.h"
#include "entities/object/ZVEntityAttrib.h"
#include "entities/structure/ZVComposite.h"
#include "entities/structure/ZVLevel.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <BinTools.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>
#include <gp_Vec.hxx>

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kLines = 100'000, kLevels = 100, kSample = 12'345;
// Copying moves kBase to the origin and pasting moves the origin to kPasteAt, so a line ends up
// shifted by their difference, (95, 43, 0).
const ZVCoord kBase(5, 7, 0), kPasteAt(100, 50, 0);

// The ends depend on the index alone, so the check can compute the sampled segment again instead
// of storing it. Index 12345 gives a = (12.345, 3.81, 0) and b = (14.345, 4.31, 0.25). The x
// extent is at least 1, so no segment has zero length, which the edge builder would refuse.
void Ends(int i, ZVCoord& a, ZVCoord& b) {
    a = ZVCoord(i * 0.001, (i % 997) * 0.01, (i % 5) * 0.5);
    b = ZVCoord(a.x() + 1.0 + (i % 13) * 0.125, a.y() - 0.5 + (i % 7) * 0.25, a.z() + 0.25);
}

double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The tolerance is absolute and leaves room for the rounding of moving to the clipboard's origin
// and out again.
bool Near(const ZVCoord& a, const ZVCoord& b) {
    return (a - b).Magnitude() < 1e-9;
}

void BM_ClipboardAgainstBinTools(benchmark::State& state) {
    // The clipboard goes into a folder of this run, not the user's.
    char folder[] = "/tmp/zv-clipboard-bench-XXXXXX";
    // mkdtemp writes the real name over the X's in place, so from here on the array holds the
    // folder's path.
    if (!::mkdtemp(folder)) {
        state.SkipWithError("no scratch folder");
        return;
    }
    ::setenv("XDG_RUNTIME_DIR", folder, 1);
    const std::string brep = std::string(folder) + "/edges.bin";

    ZVPartDoc doc;
    std::vector<ZVEntity*> lines;
    lines.reserve(kLines);
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    for (int l = 0; l < kLevels; ++l) {
        auto* level = doc.GetGDoc().create<ZVLevel>(nullptr, "Level", l + 1, true, true, true);
        (void)doc.GetDatabase()->AddLevel(level);
        // Each level takes 1,000 consecutive indices: level number 13 holds 12000 to 12999, the
        // sample among them.
        for (int i = l * (kLines / kLevels); i < (l + 1) * (kLines / kLevels); ++i) {
            ZVCoord a, b;
            Ends(i, a, b);
            auto* line = doc.GetGDoc().create<ZVLine>(nullptr, ZVEntityAttrib(), a, b);
            level->add_entity(line);
            lines.push_back(line);
            // Edges are added in index order, the same order as the lines. The check further down
            // finds the sampled edge by its position and relies on this.
            builder.Add(compound,
                        BRepBuilderAPI_MakeEdge(gp_Pnt(a.x(), a.y(), a.z()), gp_Pnt(b.x(), b.y(), b.z())));
        }
    }
    doc.PurgeUndo(true);
    ZVMatrix toClipboard;
    toClipboard.TranslateTo(kBase);
    // Inverting the translation to kBase turns it into the one that takes (5, 7, 0) to the origin.
    toClipboard.Invert();
    ZVMatrix fromClipboard;
    fromClipboard.TranslateTo(kPasteAt);
    const ZVCoord shift = kPasteAt - kBase;
    gp_Trsf move;
    move.SetTranslation(gp_Vec(shift.x(), shift.y(), shift.z()));

    double copyMs = 0, writeMs = 0, pasteMs = 0, readMs = 0;
    bool checked = false;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        const ZVStatus copied = ZVPartFiles::WriteClipboard(doc, lines, {}, toClipboard, ZVPartFiles::Copy);
        auto t1 = std::chrono::steady_clock::now();
        // A failed step leaves the loop before its time is added, so the sums hold completed steps
        // only.
        if (!copied) {
            state.SkipWithError(copied.error().message.c_str());
            break;
        }
        copyMs += Ms(t1 - t0);

        t0 = std::chrono::steady_clock::now();
        const bool written = BinTools::Write(compound, brep.c_str());
        t1 = std::chrono::steady_clock::now();
        if (!written) {
            state.SkipWithError("BinTools::Write failed");
            break;
        }
        writeMs += Ms(t1 - t0);

        // Every pass pastes into a new document, so the count below is that of one paste. It is
        // constructed before the clock starts and destroyed after the paste's time is taken.
        ZVPartDoc target;
        t0 = std::chrono::steady_clock::now();
        auto path = ZVPartFiles::ClipboardPath(false);
        auto opened = ZVPartFiles::OpenPart(path.ok() ? *path : std::string());
        ZVComposite* composite = nullptr;
        // Zero is success. The -1 stands for a file that did not open, so the single test after
        // the timing covers both failures and then picks the matching message.
        const int placed =
            opened.ok() ? ZVPartTransfer::ImportPart(target, opened->part, fromClipboard, composite, 1,
                                                     nullptr, ZVPartTransfer::OnLevel, 0, nullptr, true)
                        : -1;
        // Recording the undo state is timed as part of the paste; the check later asks that the
        // target can undo.
        target.NoteState(false);
        t1 = std::chrono::steady_clock::now();
        if (placed != 0) {
            state.SkipWithError(opened.ok() ? "the paste failed" : opened.error().message.c_str());
            break;
        }
        pasteMs += Ms(t1 - t0);

        TopoDS_Shape read;
        t0 = std::chrono::steady_clock::now();
        const bool gotBack = BinTools::Read(read, brep.c_str());
        // The last argument asks for copied geometry. Without it the transform could merely put a
        // new location on the shared shape, which is far less work than placing new lines.
        BRepBuilderAPI_Transform transform(read, move, true);
        const TopoDS_Shape moved = transform.Shape();
        t1 = std::chrono::steady_clock::now();
        if (!gotBack) {
            state.SkipWithError("BinTools::Read failed");
            break;
        }
        readMs += Ms(t1 - t0);

        if (!checked) {
            // The check walks both results, so it is kept out of the benchmark's own time. The
            // four sums are closed by now and are not affected.
            state.PauseTiming();
            ZVCoord a, b;
            Ends(kSample, a, b);
            const ZVCoord want = b + shift;
            std::size_t count = 0;
            bool found = false;
            for (ZVLevel* level : target.GetDatabase()->query_level(nullptr))
                for (ZVEntity* e : level->entities()) {
                    ++count;
                    auto* line = dynamic_cast<ZVLine*>(e);
                    found = found || (line && Near(line->GetWorldStart(), a + shift) &&
                                      Near(line->GetWorldEnd(), want));
                }
            std::size_t edges = 0;
            bool occFound = false;
            for (TopExp_Explorer x(moved, TopAbs_EDGE); x.More(); x.Next()) {
                ++edges;
                // The counter has already been raised for this edge, so index 12345 is met when it
                // reads 12346. Each edge was built separately and is visited once, in the order
                // added. Its last vertex is the second point given to the edge builder, expected
                // at (109.345, 47.31, 0.25).
                if (edges == static_cast<std::size_t>(kSample) + 1) {
                    const gp_Pnt p = BRep_Tool::Pnt(TopExp::LastVertex(TopoDS::Edge(x.Current())));
                    occFound = Near(ZVCoord(p.X(), p.Y(), p.Z()), want);
                }
            }
            if (count != static_cast<std::size_t>(kLines) || !found || !target.CanUndoRedo(true)) {
                state.SkipWithError("the pasted lines are not the copied ones");
                break;
            }
            if (edges != static_cast<std::size_t>(kLines) || !occFound) {
                state.SkipWithError("the read edges are not the written ones");
                break;
            }
            // Set only once both sides have passed, so later passes skip the walk.
            checked = true;
            state.ResumeTiming();
        }
    }
    const double n = static_cast<double>(state.iterations());
    // A run that stopped early can leave a sum at zero. The counters are then left out rather than
    // divided by it.
    if (n > 0 && writeMs > 0 && readMs > 0) {
        state.counters["copy_ratio"] = copyMs / writeMs;
        state.counters["paste_ratio"] = pasteMs / readMs;
        state.counters["copy_ms"] = copyMs / n;
        state.counters["write_ms"] = writeMs / n;
        state.counters["paste_ms"] = pasteMs / n;
        state.counters["read_transform_ms"] = readMs / n;
    }
    // Every break in the loop also arrives here, so the folder is removed after a failure too. The
    // error code form keeps a failed removal from throwing.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

}  // namespace

// A pass runs both sides and sets up a document, so the benchmark's own time is no measure of
// either side; the counters are.
BENCHMARK(BM_ClipboardAgainstBinTools)->Unit(benchmark::kMillisecond)->Iterations(3);
