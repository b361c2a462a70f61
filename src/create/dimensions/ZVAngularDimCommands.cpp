/*
 * Makes angular dimensions from two picked lines or from a vertex and two points, one after
 * another until the user leaves. Both ways end in the same four locations, a start and an end for
 * each side of the angle, so the later steps are shared. PickAngularDimQuadrant finds where the
 * sides meet and orders their ends by the sector the user points at; the last step builds the
 * dimension from copies and drags it to its text position. Alongside, the command writes a macro
 * whose variable names run through all these steps, so a name changed in one place must be changed
 * in the others.
 */
#include "create/dimensions/ZVAngularDimCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVDimAnim.h"
#include "app/commands/ZVMask.h"
#include "app/commands/ZVTempDisplay.h"
#include "app/startup/ZVAppQueries.h"
#include "core/ZVMath.h"
#include "create/detail/ZVCreateFrame.h"
#include "create/detail/ZVStepMarkers.h"
#include "entities/curves/ZVLine.h"
#include "entities/dimensions/ZVAngularDim.h"
#include "entities/dimensions/ZVAngularSector.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/drawing/ZVPartView.h"
#include "entities/locations/ZVEndEntLoc.h"
#include "entities/locations/ZVLocation.h"
#include "entities/locations/ZVUnusedLocations.h"
#include "entities/object/zv_experiment.h"
#include "entities/settings/ZVDimAttrib.h"
#include "entities/text/ZVText.h"
#include "platform/objstore/ZVStore.h"
#include "select/ZVPrompts.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <string>
#include <utility>
#include <vector>

// The method of the location prompts and that of the text prompt are kept apart, so that choosing
// one does not change the other; both are reset as a command starts.
int ZVAngularDimCommands::s_locationMethod = 0;
int ZVAngularDimCommands::s_textMethod = 0;
// Not reset as a command starts: the last answer is offered again, in the next run too. Step 7
// asks only whether it is 1.
int ZVAngularDimCommands::s_inner = 1;

namespace {

using zv_create::Command;
using A = ZVAngularDimCommands;

// The tolerance of the point tests (2^-51).
constexpr double kTol = 4.440892098500626e-16;

// Drops the result, so that the command can be handed to Provide as a plain function.
void Dispatch(ZVDBController& controller, unsigned id) {
    (void)ZVAngularDimCommands::OnAngularDimension(controller, id);
}

// Null when the location is null, has no molecule or yields no location as its copy, so callers
// must reckon with null.
ZVLocation* CopyOf(ZVLocation* loc) {
    if (!loc || !loc->molecule()) return nullptr;
    const std::vector<GAtom*> copies = g_partial_deep_copy({loc}, {});
    return copies.empty() ? nullptr : dynamic_cast<ZVLocation*>(copies.front());
}

// True only when the setting could be read, is 1 and the part is not in layout mode; a failed read
// counts as flat.
bool ThreeD(const ZVPartDoc& doc) {
    int value = 0;
    return doc.Get(0, value, true) == 0 && value == 1 && !doc.InLayoutMode();
}

// The ends of a picked line into x/y/zLine<n>S and x/y/zLine<n>E, read from the line itself.
std::string LineEnds(const char* line, int n) {
    // For n = 1 the names are xLine1S to zLine1E, which the macro text in PickAngularDimQuadrant
    // reads. `line` must be the name its pick was recorded under, as ENDPOINTS refers to it.
    const std::string s = "Line" + std::to_string(n) + "S", e = "Line" + std::to_string(n) + "E";
    const std::string names = "x" + s + ", y" + s + ", z" + s + ", x" + e + ", y" + e + ", z" + e;
    const std::string a = "adEnds" + std::to_string(n);
    return "// Get the ends of line " + std::to_string(n) + "\nCLEAR " + names + ", " + a + "S, " + a +
           "E\nDOUBLE " + names + "\nDOUBLE " + a + "S[0], " + a + "E[0]\nARRAY " + a + "S[3]\nARRAY " + a +
           "E[3]\nENDPOINTS " + line + ", " + line + "i, " + a + "S, " + a + "E\nx" + s + " = " + a +
           "S[0]\ny" + s + " = " + a + "S[1]\nz" + s + " = " + a + "S[2]\nx" + e + " = " + a + "E[0]\ny" + e +
           " = " + a + "E[1]\nz" + e + " = " + a + "E[2]\n\n";
}

}  // namespace

// The two ids here and in Uninstall must stay the same, or a command would remain provided after
// Uninstall.
void ZVAngularDimCommands::Install() {
    zv_create::Provide({kTwoLines, kVertex}, &Dispatch);
}

void ZVAngularDimCommands::Uninstall() {
    zv_create::Withdraw({kTwoLines, kVertex});
}

// On EvNone `vertex` is set and each pair of ends is in the order the sector asks for; on any
// other answer the locations are left as they were. Missing locations and lines that do not meet
// answer as a back-up, so the caller returns to its picks. With `text` its own plane is used, else
// the active one.
Events ZVAngularDimCommands::PickAngularDimQuadrant(ZVPartDoc& doc, g_ptr<ZVLocation>& start1,
                                                    g_ptr<ZVLocation>& end1, g_ptr<ZVLocation>& start2,
                                                    g_ptr<ZVLocation>& end2, ZVCoord& vertex, ZVText* text,
                                                    bool recording) {
    const bool threeD = ThreeD(doc);
    ZVCoord p[4];
    g_ptr<ZVLocation>* locs[4] = {&start1, &end1, &start2, &end2};
    for (int i = 0; i < 4; ++i) {
        if (!locs[i]->get()) return EvBackup;
        (void)(*locs[i])->GetCoord(p[i]);
        doc.WorldToCPlane(p[i]);
    }
    // All four points get one depth, so that the lines lie in one plane and can meet. With depths
    // 5, 5, 8 and 8 it is 5 in 3D, the first point's, and 0 otherwise.
    const double depth = threeD ? p[0].z() : 0.0;
    for (ZVCoord& q : p) {
        q.z(depth);
        doc.CPlaneToWorld(q);
    }
    ZVMatrix plane;
    if (text) {
        text->GetNetMatrix(plane);
    } else if (doc.GetActiveCPlaneMatrix(plane) != 0) {
        plane = ZVMatrix();
    }
    // Anything but 0 means no intersection, and without a vertex there is no angle to dimension.
    if (ZVMath::Intersect(p[0], p[1], p[2], p[3], vertex, nullptr, nullptr, &plane) != 0) {
        Command::Message(kParallel, ZVMB::IconError);
        return EvBackup;
    }
    // Needs the xLine1S to zLine2E variables, which the caller has written before. It leaves
    // adVertex, which the text step's macro reads.
    if (recording)
        (void)ZVWinApp::MacroWrite(
            "// Put the lines into the CPlane and make an array\nWORLDTOCPLANE xLine1S, yLine1S, zLine1S\n"
            "WORLDTOCPLANE xLine1E, yLine1E, zLine1E\nWORLDTOCPLANE xLine2S, yLine2S, zLine2S\n"
            "WORLDTOCPLANE xLine2E, yLine2E, zLine2E\nCLEAR adLine1, adLine2\n DOUBLE adLine1[0], "
            "adLine2[0]\n"
            "ARRAY adLine1[6]\nadLine1[0] = xLine1S\nadLine1[1] = yLine1S\nadLine1[2] = zLine1S\n"
            "adLine1[3] = xLine1E\nadLine1[4] = yLine1E\nadLine1[5] = zLine1E\n\nARRAY adLine2[6]\n"
            "adLine2[0] = xLine2S\nadLine2[1] = yLine2S\nadLine2[2] = zLine2S\nadLine2[3] = xLine2E\n"
            "adLine2[4] = yLine2E\nadLine2[5] = zLine2E\n\n// get their intersection\nCLEAR adVertex\n"
            "DOUBLE adVertex[0]\nARRAY adVertex[3]\nINTERSECT adVertex, adLine1, adLine2\n");
    // The two lines across the view while the sector is picked.
    ZVCoord a0 = p[0], a1 = p[1], b0 = p[2], b1 = p[3];
    // Only these copies are stretched; `p` keeps the picked ends, which the sector is worked out
    // from below.
    zv_create::ExtendToActiveView(a0, a1);
    zv_create::ExtendToActiveView(b0, b1);
    ZVTempLine first(&doc, a0, a1, false, 68, 2, 1, true, 3);
    ZVTempLine second(&doc, b0, b1, false, 68, 2, 1, true, 3);
    double savedDepth = 0.0;
    (void)doc.Get(26, savedDepth, true);
    ZVCoord atVertex = vertex;
    doc.WorldToCPlane(atVertex);
    // In 3D the vertex's depth is put in force for the prompt, so that the pick falls into the
    // plane of the angle. The old value is kept for afterwards.
    if (threeD) (void)doc.Set(26, atVertex.z(), true);
    double x = vertex.x(), y = vertex.y(), z = vertex.z();
    const Events r = ZVPrompts::GetInput(Command::Text(kSectorPrompt).c_str(), x, y, z, nullptr, 0, false, 0,
                                         0.0, 0, "AngPick", 0x1000);
    // Put back before any answer is looked at, so that none of the returns below leaves the part
    // with the changed value.
    if (threeD) (void)doc.Set(26, savedDepth, true);
    // Back-up and the ending answers go to the caller as they are; any other answer but 0 becomes
    // a back-up.
    if (r >= EvBackup && r <= EvDeactivate) return r;
    if (r != 0) return EvBackup;
    // The order is that of Pick's arguments: both lines' ends, the user's point, the vertex. All
    // six go into the same frame, the text's or the construction plane's, as Pick compares them
    // with each other.
    ZVCoord q[6] = {p[0], p[1], p[2], p[3], ZVCoord(x, y, z), vertex};
    for (ZVCoord& c : q) {
        if (text)
            text->FromWorld(c);
        else
            doc.WorldToCPlane(c);
    }
    const ZVAngularSector sector = ZVAngularSector::Pick(q[0], q[1], q[2], q[3], q[4], q[5]);
    // The chosen sector is kept solely in the order of the ends: exchanging start and end turns
    // that side round, and nothing else has to be handed on to the building step.
    if (sector.reverseFirst) {
        ZVLocation* s = start1.get();
        start1 = end1.get();
        end1 = s;
    }
    if (sector.reverseSecond) {
        ZVLocation* s = start2.get();
        start2 = end2.get();
        end2 = s;
    }
    return EvNone;
}

// One loop over numbered steps: two lines go 1, 2, 5, 6, 7, a vertex with two points 1, 3, 4, 5,
// 6, 7. A back-up returns to the step before, at step 1 it ends the command, and a placed
// dimension starts again at 1. A `continue` with `step` unchanged asks the same step again.
bool ZVAngularDimCommands::OnAngularDimension(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [id](Command& cmd) {
        if (id != kTwoLines && id != kVertex) return;
        zv_create::ResetPositionMethod(s_locationMethod);
        zv_create::ResetPositionMethod(s_textMethod);
        ZVPartDoc& doc = cmd.doc;
        const bool lines = id == kTwoLines;
        // Filled only by the vertex command's steps; the two-line command shows no markers.
        zv_create::StepMarkers markers(&doc);
        // In the vertex command l0 is the vertex, l1 the first point, l3 the second, and l2 a copy
        // of the vertex.
        g_ptr<ZVLocation> l0, l1, l2, l3;  // the first line's start and end, the second's
        // The picks and their copies: those no dimension took in go with the step that placed it.
        ZVUnusedLocations unused;
        const auto note = [&unused](ZVLocation* loc) { (void)unused.Note(loc); };
        zv_ptr<ZVEntity> line1, line2;
        ZVDrawInst* inst1 = nullptr;
        ZVDrawInst* inst2 = nullptr;
        ZVCoord vertexPoint, firstPoint, vertex;
        // The drawing instance the picks lie in, found by InstanceDetailingOK. When set it takes
        // the finished dimension, else the active level does. It is nulled before each check so
        // that no earlier find remains.
        const ZVDrawInst* instance = nullptr;
        const auto leave = [&](Events r) {
            if (ZVCommandChain::Ends(r)) ZVCommandChain::Leave(cmd.frame, id, r);
        };
        // Lets go of the references only; the locations are still noted in `unused`, which
        // disposes of them later.
        const auto restart = [&] {
            l0.set_null();
            l1.set_null();
            l2.set_null();
            l3.set_null();
            markers.Clear();
        };
        // Reads the location afresh at each call and answers false when it no longer gives a valid
        // point. Unless in 3D, the point is dropped onto the construction plane: (2, 3, 7) in
        // plane coordinates becomes (2, 3, 0).
        const auto point = [&](const g_ptr<ZVLocation>& loc, ZVCoord& p) {
            if (!loc.get() || loc->GetCoord(p) != ZVLocation::Valid) return false;
            if (!ThreeD(doc)) {
                doc.WorldToCPlane(p);
                p.z(0.0);
                doc.CPlaneToWorld(p);
            }
            return true;
        };
        // The ends are locations on the line itself, not fixed points; true makes the start and
        // false the end.
        const auto endsOf = [&](const zv_ptr<ZVEntity>& line, ZVDrawInst* inst, g_ptr<ZVLocation>& s,
                                g_ptr<ZVLocation>& e) {
            s = doc.GetGDoc().create<ZVEndEntLoc>(line, true, 1, inst, nullptr);
            e = doc.GetGDoc().create<ZVEndEntLoc>(line, false, 1, inst, nullptr);
            note(s.get());
            note(e.get());
        };
        int step = 1;
        for (;;) {
            if (step == 1) {
                restart();
                Events r;
                if (lines) {
                    {
                        // Lets the prompt take lines only. The block ends the mask as soon as the
                        // prompt has answered.
                        ZVSystemMask mask;
                        (void)mask.AddEntity(ZVMask_Line);
                        r = doc.GetOneEntity(Command::Text(kFirstLinePrompt).c_str(), line1, inst1, 2,
                                             nullptr, nullptr, nullptr, nullptr, "LineOne");
                    }
                    if (r == EvBackup) return;
                    if (ZVCommandChain::Ends(r)) return leave(r);
                    if (r != 0 || !dynamic_cast<ZVLine*>(line1.get())) continue;
                    endsOf(line1, inst1, l0, l1);
                    cmd.Write(LineEnds("LineOne", 1));
                    step = 2;
                    continue;
                }
                r = zv_create::PositionAnswer(
                    doc.GetPos(Command::Text(kVertexPrompt).c_str(), s_locationMethod, l0, "VertLoc"));
                note(l0.get());
                // A back-up from the first prompt has no step to return to, so the command just
                // ends; Leave is for the ending answers.
                if (r == EvBackup) return;
                if (ZVCommandChain::Ends(r)) return leave(r);
                // Ending answers are above 9 too, so they must have been dealt with before this
                // line.
                if (r > 9) continue;
                if (ZVAppQueries::IsBadLocation(l0.get())) {
                    Command::Message(kUnusable, ZVMB::IconError);
                    continue;
                }
                if (!point(l0, vertexPoint)) continue;
                markers.Push(vertexPoint, 1);
                step = 3;
                continue;
            }
            if (step == 2) {
                if (!lines) {
                    step = 1;
                    continue;
                }
                Events r;
                {
                    ZVSystemMask mask;
                    (void)mask.AddEntity(ZVMask_Line);
                    r = doc.GetOneEntity(Command::Text(kSecondLinePrompt).c_str(), line2, inst2, 2, nullptr,
                                         nullptr, nullptr, nullptr, "LineTwo");
                }
                if (r == EvBackup) {
                    step = 1;
                    continue;
                }
                if (ZVCommandChain::Ends(r)) return leave(r);
                // The same line picked twice has no angle with itself, so the second line is asked
                // for again.
                if (r != 0 || !dynamic_cast<ZVLine*>(line2.get()) || line2.get() == line1.get()) continue;
                endsOf(line2, inst2, l2, l3);
                cmd.Write(LineEnds("LineTwo", 2));
                instance = nullptr;
                // One location of each line is enough, as both ends of a line were made with the
                // same instance.
                if (!ZVDimension::InstanceDetailingOK(l0.get(), l2.get(), instance)) {
                    Command::Message(kOtherInstance, ZVMB::IconError);
                    step = 1;
                    continue;
                }
                step = 5;
                continue;
            }
            if (step == 3 || step == 4) {
                // Both point steps share this code: step 3 fills l1 and step 4 fills l3.
                g_ptr<ZVLocation>& loc = step == 3 ? l1 : l3;
                loc.set_null();
                // The step may be entered again by back-up. With markers of steps 1, 3 and 4
                // shown, coming back to 4 hides the last, and coming back to 3 hides both points
                // and leaves the vertex.
                markers.PopFrom(step);
                const Events r = zv_create::PositionAnswer(
                    doc.GetPos(Command::Text(step == 3 ? kFirstPrompt : kSecondPrompt).c_str(),
                               s_locationMethod, loc, step == 3 ? "FirstLoc" : "SecondLoc"));
                note(loc.get());
                if (r == EvBackup) {
                    if (step == 3) markers.PopFrom(1);
                    step = step == 3 ? 1 : 3;
                    continue;
                }
                if (ZVCommandChain::Ends(r)) return leave(r);
                if (r > 9) continue;
                if (ZVAppQueries::IsBadLocation(loc.get())) {
                    Command::Message(kUnusable, ZVMB::IconError);
                    continue;
                }
                // The vertex was picked in an earlier step and what it lies on may have changed
                // since, so it is read again before the new point is compared with it; the first
                // point likewise at step 4.
                if (!point(l0, vertexPoint)) {
                    Command::Message(kVertexLost, ZVMB::IconError);
                    step = 1;
                    continue;
                }
                if (step == 4 && !point(l1, firstPoint)) {
                    Command::Message(kFirstLost, ZVMB::IconError);
                    step = 3;
                    continue;
                }
                ZVCoord p;
                if (!point(loc, p)) continue;
                instance = nullptr;
                if (!ZVDimension::InstanceDetailingOK(l0.get(), loc.get(), instance)) {
                    Command::Message(kOtherInstance, ZVMB::IconError);
                    // At step 3 the vertex is picked anew as well; at step 4 the earlier two stand
                    // and only the second point is asked for again.
                    if (step == 3) step = 1;
                    continue;
                }
                // A point on the vertex gives its side no direction, and two equal points give no
                // angle. With the vertex at (0, 0) and the first point at (3, 0), a second at (3,
                // 0) is refused.
                if (ZVMath::Distance(p, vertexPoint, nullptr) <= kTol ||
                    (step == 4 && ZVMath::Distance(p, firstPoint, nullptr) <= kTol)) {
                    Command::Message(kCoincide, ZVMB::IconError);
                    continue;
                }
                markers.Push(p, step);
                if (step == 3) {
                    firstPoint = p;
                    step = 4;
                } else {
                    // The vertex stands at the start of both lines.
                    l2 = CopyOf(l0.get());
                    note(l2.get());
                    step = 5;
                }
                continue;
            }
            // Checked before each of the steps 5 to 7, because a location that was good when
            // picked may have gone bad during a later prompt; the picks then start over.
            const auto usable = [&] {
                for (const g_ptr<ZVLocation>* loc : {&l0, &l1, &l2, &l3})
                    if (ZVAppQueries::IsBadLocation(loc->get())) return false;
                return true;
            };
            if (!usable()) {
                markers.Clear();
                step = 1;
                continue;
            }
            if (step == 5) {
                // Fills the same variables that LineEnds fills for picked lines, so that the macro
                // text that follows serves both commands. CLEAR comes first because a back-up can
                // bring this step round again.
                if (!lines)
                    cmd.Write(
                        "CLEAR xLine1S, yLine1S, zLine1S, xLine1E, yLine1E, zLine1E\n"
                        "CLEAR xLine2S, yLine2S, zLine2S, xLine2E, yLine2E, zLine2E\n"
                        "DOUBLE xLine1S, yLine1S, zLine1S, xLine1E, yLine1E, zLine1E\n"
                        "DOUBLE xLine2S, yLine2S, zLine2S, xLine2E, yLine2E, zLine2E\n"
                        "LOCATIONCOORD VertLoc, xLine1S, yLine1S, zLine1S\nLOCATIONCOORD FirstLoc, xLine1E, "
                        "yLine1E, "
                        "zLine1E\nLOCATIONCOORD VertLoc, xLine2S, yLine2S, zLine2S\nLOCATIONCOORD SecondLoc, "
                        "xLine2E, "
                        "yLine2E, zLine2E\n\n");
                // May exchange the ends within l0 and l1 and within l2 and l3. Coming here again
                // after a back-up works on that new order, which the next pick corrects as needed.
                const Events r =
                    PickAngularDimQuadrant(doc, l0, l1, l2, l3, vertex, nullptr, cmd.Recording());
                if (r == EvBackup) {
                    step = lines ? 2 : 4;
                    continue;
                }
                if (ZVCommandChain::Ends(r)) return leave(r);
                step = 6;
                continue;
            }
            if (step == 6) {
                // A copy, so that a back-up or an ending answer leaves the kept choice alone.
                int choice = s_inner;
                const Events r =
                    ZVPrompts::GetInput(Command::Text(kInnerPrompt).c_str(),
                                        Command::Text(kInnerMenu).c_str(), choice, "nInner", 0x1FFF);
                if (r == EvBackup) {
                    step = 5;
                    continue;
                }
                if (ZVCommandChain::Ends(r)) return leave(r);
                // A menu answer is itself the number of the choice; after any other answer
                // `choice` stays as the prompt left it.
                if (r >= EvMenu1 && r <= EvMenu11) choice = r;
                s_inner = choice;
                step = 7;
                continue;
            }

            // 7. Build and place.
            ZVDimAttrib attrib;
            // Read at each pass of this step, so a setting changed since the last dimension is
            // taken up by the next.
            doc.HandleDimAttrib(attrib, nullptr, false, true);
            std::string prefix, suffix;
            (void)doc.Get(36, prefix, true);
            (void)doc.Get(37, suffix, true);
            ZVMatrix m;
            if (doc.GetActiveCPlaneMatrix(m) != 0) m = ZVMatrix();
            ZVPartView* view = ZVDBController::GetActiveChildView();
            // Each pass builds a new dimension, and only one that was placed reaches note_state
            // below.
            zv_experiment change(&doc);
            // The dimension gets copies, so the picked locations remain for another pass after a
            // back-up. Note hands its argument on, so each copy is noted and passed in one go.
            auto* dim = doc.GetGDoc().create<ZVAngularDim>(
                nullptr, attrib, m, prefix.c_str(), suffix.c_str(), nullptr, unused.Note(CopyOf(l0.get())),
                unused.Note(CopyOf(l1.get())), unused.Note(CopyOf(l2.get())), unused.Note(CopyOf(l3.get())),
                s_inner == 1, view ? view->GetDispView() : nullptr);
            // Tells after the prompt whether the dimension still exists; the plain pointer `dim`
            // could not.
            const zv_ptr<ZVEntity> held(zv_ptr_base(dim, 6));
            // Only the z of this copy is used, as the drag's height in the construction plane;
            // `vertex` itself stays in world coordinates for the anchor and the final move.
            ZVCoord depth = vertex;
            doc.WorldToCPlane(depth);
            ZVDimAnim anim(dim, ZVDimAnim::kRotate);
            anim.SetAnchor(vertex, depth.z());
            g_ptr<ZVLocation> text;
            Events r;
            if (lines) {
                cmd.Write(
                    "// Save the current depth\nCLEAR dCPlaneDepth\nDOUBLE dCPlaneDepth\ndCPlaneDepth = "
                    "@depth\n\n"
                    "// Set new depth at the vertex\nCLEAR dZ\nDOUBLE dZ\ndZ = adVertex[2] + dCPlaneDepth\n"
                    "SET DEPTH, dZ\n\n");
                r = doc.GetPos(Command::Text(kTextPrompt).c_str(), s_textMethod, text, "TextLoc", &anim);
                // Written before the answer is looked at, so that the macro restores the depth
                // after a back-up or a cancel too.
                cmd.Write("// Restore original depth\nSET DEPTH, dCPlaneDepth\n\n");
            } else {
                r = doc.GetPosDetail(Command::Text(kTextPrompt).c_str(), s_textMethod, text, "TextLoc",
                                     "VertLoc", &anim);
            }
            r = zv_create::PositionAnswer(r);
            // The animation must let go of the dimension here, before any of the ways out below.
            anim.SetData(nullptr);
            if (r == EvBackup) {
                step = 6;
                continue;
            }
            if (ZVCommandChain::Ends(r)) return leave(r);
            if (r > 9 || !text.get()) continue;
            // Has to come before `dim` is used again: the dimension may have gone during the
            // prompt.
            if (!held.get()) {
                markers.Clear();
                step = 1;
                continue;
            }
            // A missing level matters only without an instance, since an instance takes the
            // dimension itself.
            ZVLevel* level = doc.GetActiveLevel(true, true);
            if (!level && !instance) {
                Command::Message(ZVDBController::kNoLevelMessage, ZVMB::IconError);
                continue;
            }
            // The dimension turns about the vertex as it was dragged.
            m.TranslateTo(vertex);
            (void)dim->SetNetMatrix(m, true);
            (void)dim->SetBaseLoc(text.get());
            if (instance)
                const_cast<ZVDrawInst*>(instance)->Tag(dim);
            else
                level->add_entity(dim);
            change.note_state();
            // Units 6, 7 and 8 are written as 0, 1 and 2, all others as 0: units 7 gives 1, units
            // 3 gives 0.
            const int units = attrib.units >= 6 && attrib.units <= 8 ? attrib.units - 6 : 0;
            // Gathers the sector pick, recorded under the name AngPick, into the array that ANGDIM
            // takes below.
            cmd.Write(
                "CLEAR AnglePos\ndouble AnglePos[0]\nARRAY AnglePos[3]\nAnglePos[0] = xAngPick\n"
                "AnglePos[1] = yAngPick\nAnglePos[2] = zAngPick\n\n");
            // The first number tells the two forms apart: 0 is followed by the two line names, 1
            // by the vertex and the two points. nInner and TextLoc are the names their prompts
            // were given.
            cmd.Write(std::string(lines ? "ANGDIM 0, nInner, , TextLoc, , , ,LineOne, LineTwo, , , AnglePos, "
                                        : "ANGDIM 1, nInner, , TextLoc, , , ,VertLoc, FirstLoc, SecondLoc, , "
                                          "AnglePos, ") +
                      std::to_string(units) + ", , , 9\n\n");
            // Before NoteState, so that removing the leftover picks and copies belongs to the same
            // step as the placement.
            unused.Forget();
            cmd.NoteState();
            markers.Clear();
            step = 1;
        }
    });
}
