/*
 * Builds polylines through two interactive commands, one fed by position prompts and one by mouse
 * movement while the button is held. Install registers Dispatch for both ids, and Dispatch passes
 * each id to its handler, which does its work inside zv_create::Run. The prompted command is a
 * three-step chain (first vertex, further vertices, close question) that returns to step 1 after
 * each polyline, while the sketch command runs its own message loop. Both show the growing vertex
 * list as markers and a temporary polyline and create the ZVPolyline only at the end. The prompted
 * command also writes macro text in step with its vertex list, so a change to how vertices are
 * added or removed needs the matching text.
 */
#include "create/geometry/ZVPolylineCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVTempDisplay.h"
#include "app/frame/ZVMainFrameCore.h"
#include "core/ZVMath.h"
#include "create/detail/ZVCreateFrame.h"
#include "entities/curves/ZVPolyline.h"
#include "select/ZVPrompts.h"
#include "services/ZVMacroText.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <cmath>
#include <string>
#include <vector>

// Number for the next recorded label, giving PolylineString1, then PolylineString2. The labels are
// GOTO targets in the recorded text, so two vertices must not share one.
int ZVPolylineCommands::s_label = 1;

namespace {

using zv_create::Command;
using zv_create::PositionAnswer;

constexpr int kMarker = 1, kRubberLine = 2;
// The temporary polyline: solid, colour 67, width 1.
constexpr unsigned char kSolid = 1, kThin = 1;
constexpr int kTempColour = 67;
// The next-vertex prompt: the position methods, done (menu 11) and accept, back up and escape.
constexpr unsigned long kNextButtons = 0x31FF;

void Dispatch(ZVDBController& controller, unsigned id) {
    if (id == ZVPolylineCommands::kPolyline)
        (void)ZVPolylineCommands::OnPolyline(controller, id);
    else if (id == ZVPolylineCommands::kSketch)
        (void)ZVPolylineCommands::OnSketch(controller, id);
}

// Positions no farther apart than the kZero tolerance count as one, so rounding differences do not
// let a segment of no length through.
bool SamePoint(const ZVCoord& a, const ZVCoord& b) {
    return ZVMath::CompareToZero((a - b).Magnitude(), zv_create::kZero) == 0;
}

}  // namespace

// Install and Uninstall must name the same ids, and Dispatch must know each of them, because it
// silently ignores an id it does not recognise.
void ZVPolylineCommands::Install() {
    zv_create::Provide({kPolyline, kSketch}, &Dispatch);
}

void ZVPolylineCommands::Uninstall() {
    zv_create::Withdraw({kPolyline, kSketch});
}

bool ZVPolylineCommands::OnPolyline(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        int method = 0;  // method 1 at every start, whatever the frame's rule
        const std::string first = Command::Text(kFirstPrompt), next = Command::Text(kNextPrompt);
        const std::string closePrompt = Command::Text(kClosePrompt),
                          buildPrompt = Command::Text(kBuildPrompt);
        const std::string menu = Command::Text(kMenu);
        std::vector<ZVCoord> vertices, anchor;
        ZVCoord reference;
        bool closed = false;
        ZVTempMarkerArray markers(&cmd.doc);
        ZVTempPolyline temp(&cmd.doc);
        // With fewer than two vertices this only erases, which is how the last segment disappears
        // after a back-up to a single vertex.
        const auto redraw = [&] {
            temp.ErasePolyline(false);
            if (vertices.size() >= 2) temp.DrawPolyline(&cmd.doc, vertices, kSolid, kTempColour, kThin);
        };
        ZVCommandChain chain;
        while (chain.Running()) {
            const int step = chain.Step();
            // Step 1 is entered at the start, after a finished polyline and after a back-up past
            // the first vertex, so it resets the vertex list and the display itself.
            if (step == 1) {
                vertices.clear();
                anchor.clear();
                markers.Clear();
                temp.ErasePolyline(true);
                ZVCoord p;
                // Only a given position leads to step 2. After any other answer the chain has
                // already taken its course and p must not be used.
                if (chain.Take(PositionAnswer(cmd.doc.GetPos(first.c_str(), method, p, "1"))) != 2) continue;
                reference = p;
                markers.Push(p, kMarker);
                vertices = {p};
                anchor = {p};
                // nLen counts coordinates, not vertices: 3 after the first vertex, 6 after the
                // second.
                cmd.Write(
                    "CLEAR adPoints, nLen, dDist\nINT nLen = 3\nDOUBLE adPoints[0], dDist\n"
                    "ARRAY adPoints[nLen] = { x1, y1, z1 }\n");
                continue;
            }
            if (step == 2) {
                ZVCoord p;
                const Events result = PositionAnswer(cmd.doc.GetPos(
                    next.c_str(), method, p, "P", nullptr, kRubberLine, &anchor, 0, nullptr, kNextButtons));
                if (result == EvAccept || result == EvMenu11) {
                    chain.GoTo(3);
                    continue;
                }
                // This must come before the general test for ending events, which would drop the
                // vertices without asking. With one vertex there is nothing worth keeping and that
                // test applies.
                if ((result == EvEscape || result == EvCancel) && vertices.size() >= 2) {
                    int choice = 1;
                    const Events answer =
                        ZVPrompts::GetInput(buildPrompt.c_str(), menu.c_str(), choice, nullptr, 0x1FFF);
                    // The second menu button goes on to the close question. Any other answer is
                    // dropped and the original escape or cancel goes to the chain.
                    if (answer == EvMenu2) {
                        chain.GoTo(3);
                        continue;
                    }
                    (void)chain.Take(result);
                    continue;
                }
                if (result == EvBackup) {
                    // Vertex, marker, rubber-line anchor and recorded array shrink together: with
                    // three vertices nLen falls from 9 to 6. The first vertex is not popped here;
                    // backing up over it returns to step 1, which clears the list.
                    if (vertices.size() >= 2) {
                        vertices.pop_back();
                        anchor = {vertices.back()};
                        (void)markers.Pop();
                        redraw();
                        cmd.Write("nLen = nLen - 3\nARRAY adPoints[nLen]\n");
                    } else {
                        markers.Clear();
                        chain.GoTo(1);
                    }
                    continue;
                }
                if (ZVCommandChain::Ends(result)) {
                    (void)chain.Take(result);
                    continue;
                }
                // Answer 10 adds no vertex; the prompt is simply shown again.
                if (result == 10) continue;
                if (SamePoint(p, reference)) {
                    Command::Message(kRepeated, ZVMB::IconError);
                    continue;
                }
                // The check keeps the label counter from advancing when nothing is recorded.
                if (cmd.Recording()) {
                    const std::string label = "PolylineString" + std::to_string(s_label++);
                    // The replayed text tests the distance again, since its positions may differ
                    // from the ones given now; a repeated one jumps to the label without growing
                    // the array. For a third vertex nLen goes from 6 to 9 and the elements 6, 7
                    // and 8 are filled.
                    cmd.Write("DISTANCE dDist, xP, yP, zP, x1, y1, z1\nIF(0 == dDist)\n    GOTO " + label +
                              "\nnLen = nLen + 3\nARRAY adPoints[nLen]\nadPoints[nLen - 3] = xP\n"
                              "adPoints[nLen - 2] = yP\nadPoints[nLen - 1] = zP\n\n:" +
                              label + "\nx1 = xP\ny1 = yP\nz1 = zP\n");
                }
                markers.Push(p, kMarker);
                vertices.push_back(p);
                anchor = {p};
                redraw();
                reference = p;
                continue;
            }
            // The answer given for the previous polyline of this run is offered again.
            int choice = closed ? 1 : 0;
            const Events answer =
                ZVPrompts::GetInput(closePrompt.c_str(), menu.c_str(), choice, nullptr, 0x1FFF);
            if (answer == EvBackup) {
                chain.GoTo(2);
                continue;
            }
            if (ZVCommandChain::Ends(answer)) {
                (void)chain.Take(answer);
                continue;
            }
            closed = answer == EvMenu2;
            ZVLevel* level = cmd.Level();
            // Without a level the chain stays at step 3, so the vertices are kept and the close
            // question is asked again.
            if (!level) continue;
            cmd.Write("// Close the polygon created?\nCLEAR nStyle\nINT nStyle = 2\nGETMENU \"" +
                      EscapeMacroString(closePrompt) + "\", \"" + EscapeMacroString(menu) +
                      "\", 1\n\nIF(@key == 1)\n    nStyle = 1\n\n");
            (void)zv_create::Build<ZVPolyline>(cmd.doc, *level, vertices, closed, false);
            // Turns the coordinate count back into a vertex count: nLen 9 gives nPts 3.
            cmd.Write("CLEAR nPts\nINT nPts\nnPts = nLen / 3\nPOLYLINE nPts, adPoints, nStyle\n\n");
            cmd.NoteState();
            temp.ErasePolyline(true);
            markers.Clear();
            chain.GoTo(1);
        }
        chain.Leave(cmd.frame, cmd.id);
    });
}

// Follows button and mouse events until a back-up or an ending event. If that arrives while the
// button is held, the loop is left without building the stroke.
bool ZVPolylineCommands::OnSketch(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        const std::string idle = Command::Text(kSketchPrompt), drawingPrompt = Command::Text(kDrawingPrompt);
        double increment = ZVWinApp::GetSetting("Misc", "SketchIncrement", 0.1);
        // An unusable setting falls back to 0.1. Zero is accepted and keeps a vertex at each move
        // of any length.
        if (!std::isfinite(increment) || increment < 0) increment = 0.1;
        cmd.frame.SetMenuText("", 0x1000);
        std::vector<ZVCoord> points;
        ZVCoord last;
        bool drawing = false;
        ZVTempMarkerArray markers(&cmd.doc);
        ZVTempPolyline temp(&cmd.doc);
        const auto cursor = [&] {
            ZVCoord p;
            (void)cmd.frame.GetLastWorldCoord(p);
            cmd.doc.Handle2D(p, true);
            return p;
        };
        Events ending = EvNone;
        while (ending == EvNone) {
            cmd.frame.SetPrompt(drawing ? drawingPrompt : idle);
            const Events e = cmd.frame.MessageLoop(true, false, false, 0, false);
            if (e == EvBackup || ZVCommandChain::Ends(e)) {
                ending = e;
            } else if (e == EvButtonDown) {
                last = cursor();
                points = {last};
                markers.Push(last, kMarker);
                drawing = true;
            } else if (e == EvMouseMove && drawing) {
                const ZVCoord p = cursor();
                // The distance is measured from the last kept vertex, not the last mouse position,
                // so slow movement adds up. With an increment of 0.1, positions at 0.06 and 0.12
                // along a line give one new vertex, at 0.12.
                if (std::fabs((p - last).Magnitude()) > increment) {
                    last = p;
                    points.push_back(p);
                    temp.ErasePolyline(false);
                    temp.DrawPolyline(&cmd.doc, points, kSolid, kTempColour, kThin);
                }
            } else if (e == EvButtonUp && drawing) {
                // A button-up without its button-down in this command builds nothing.
                drawing = false;
                temp.ErasePolyline(true);
                // The release position is not sampled, so the polyline ends at the last kept
                // vertex. Without a level the stroke is discarded.
                ZVLevel* level = cmd.Level();
                if (level && !points.empty()) {
                    (void)zv_create::Build<ZVPolyline>(cmd.doc, *level, points, false, false);
                    cmd.NoteState();
                }
                points.clear();
                markers.Clear();
            }
        }
        ZVCommandChain::Leave(cmd.frame, cmd.id, ending);
    });
}
