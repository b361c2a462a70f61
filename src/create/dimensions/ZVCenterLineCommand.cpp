/*
 * Runs the centre line command as a small state machine inside one command frame: step 1 asks the
 * sheet, step 2 takes arcs for centre marks, step 3 takes the start of a linear centre line and
 * step 4 its end. The type chosen in the sheet selects the branch, and the loop goes on making
 * entities until the sheet is declined or a prompt ends the chain. Extension() turns the sheet's
 * value into the one used by the rubber band, the entity and the macro, so the three agree. A
 * sheet runner has to be set first, or the command only reports the missing dialog.
 */
#include "create/dimensions/ZVCenterLineCommand.h"

#include "app/commands/ZVAnim.h"
#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVMask.h"
#include "app/commands/ZVMissingDialog.h"
#include "app/commands/ZVTempDisplay.h"
#include "core/ZVMath.h"
#include "create/detail/ZVCreateFrame.h"
#include "entities/curves/ZVArc.h"
#include "entities/dimensions/ZVCenterLine.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/locations/ZVCenterLoc.h"
#include "entities/locations/ZVLocation.h"
#include "entities/object/zv_experiment.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVDefaultDouble.h"
#include "services/ZVDefaultInt.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <cmath>
#include <string>
#include <utility>

int ZVCenterLineCommand::s_method = 0;
int ZVCenterLineCommand::s_label = 1;

namespace {

using zv_create::Command;
using CL = ZVCenterLineCommand;

// A function-local static is built on first use, so a runner can be set during another file's
// static initialisation. It stays empty until SetSheetRunner fills it.
CL::SheetRunner& Runner() {
    static CL::SheetRunner runner;
    return runner;
}

void Dispatch(ZVDBController& controller, unsigned id) {
    (void)ZVCenterLineCommand::OnCenterLine(controller, id);
}

// The rubber band of a linear centre line: the line from the start to the cursor, held
// horizontal or vertical by the type, drawn with its extensions beyond both ends.
class CenterLineAnim final : public ZVAnim {
public:
    CenterLineAnim(const ZVPartDoc& doc, const ZVCoord& start, int type, double value, int valueType)
        : ZVAnim(nullptr, true, false),
          doc_(doc),
          start_(start),
          type_(type),
          value_(value),
          valueType_(valueType) {}

    // The same vector v is taken off the start and added to the cursor end, so both extensions are
    // equal. With start (0,0), cursor (10,4), type 0 and 5 percent, the cursor drops to (10,0), v
    // becomes (0.5,0) and the line runs from (-0.5,0) to (10.5,0).
    void OnEvent(int event) override {
        if (event != EvMouseMove && event != EvToggle) return;
        ZVCoord s = start_, c = GetBasePt();
        if (type_ == 0) c.y(s.y());
        if (type_ == 1) c.x(s.x());
        ZVCoord v = c - s;
        double extension = 0.0;
        bool absolute = false;
        CL::Extension(doc_, value_, valueType_, extension, absolute);
        if (absolute) {
            const double length = v.Magnitude();
            // With the cursor still on the start the length is 0. The test avoids dividing by it
            // and leaves v as the zero vector.
            v = length > 0 ? v * (extension / length) : v;
        } else {
            v = v * extension;
        }
        DrawLine(s - v, c + v, 255, 3, 255, 255);
    }

private:
    const ZVPartDoc& doc_;
    ZVCoord start_;
    int type_;
    // The value as the sheet gave it, not yet converted; OnEvent passes it through Extension()
    // itself.
    double value_;
    int valueType_;
};

// Tells whether two points, given in the centre line's own plane, leave it without a direction.
// Type 0 needs a difference in x and type 1 one in y, so (2,1) and (2,5) are refused for type 0
// but pass for type 1. Other types are refused only when both x and y agree; z takes no part.
bool Rejected(int type, const ZVCoord& a, const ZVCoord& b) {
    const auto same = [](double x, double y) { return ZVMath::CompareDoubles(x, y) == 0; };
    if (type == 0) return same(a.x(), b.x());
    if (type == 1) return same(a.y(), b.y());
    return same(a.x(), b.x()) && same(a.y(), b.y());
}

std::string ExtensionLines(double extension, bool absolute, bool mark) {
    std::string out =
        "CLEAR dExtension\nDOUBLE dExtension\ndExtension = " + zv_create::Short(extension) + "\n";
    // Only the loop for marks reads nAbsolute as a variable; the linear statement carries the flag
    // as a literal 1 or 0.
    if (mark)
        out += "CLEAR nAbsolute\nINT nAbsolute\nnAbsolute = " + std::string(absolute ? "1" : "0") + "\n";
    return out;
}

}  // namespace

// Replaces the earlier runner; an empty function takes it away. What a runner returns is not
// range-checked afterwards, so it must keep type within 0 to 7 and valueType within 0 to 2.
void ZVCenterLineCommand::SetSheetRunner(SheetRunner runner) {
    Runner() = std::move(runner);
}

bool ZVCenterLineCommand::HasSheetRunner() {
    return static_cast<bool>(Runner());
}

void ZVCenterLineCommand::Install() {
    zv_create::Provide({kId}, &Dispatch);
}

void ZVCenterLineCommand::Uninstall() {
    zv_create::Withdraw({kId});
}

// A percentage becomes a fraction, so 5 with kind 0 gives 0.05 and absolute false. Kinds 1 and 2
// are lengths and go through the document's unit conversion, with code 0 for inches and 1 for
// millimetres.
void ZVCenterLineCommand::Extension(const ZVPartDoc& doc, double value, int valueType, double& extension,
                                    bool& absolute) {
    absolute = valueType == 1 || valueType == 2;
    extension = valueType == 0 ? value * 0.01 : value;
    if (absolute)
        doc.UnitConversion(extension, static_cast<unsigned char>(valueType == 1 ? 0 : 1), 1.0, true);
}

bool ZVCenterLineCommand::OnCenterLine(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [id](Command& cmd) {
        zv_create::ResetPositionMethod(s_method);
        ZVCenterLineChoice choice;
        const ZVDefaultInt type("CenterLineStyle", choice.type);
        const ZVDefaultDouble axial("CenterLineAxial", choice.axial);
        const ZVDefaultDouble radial("CenterLineRadial", choice.radial);
        const ZVDefaultInt valueType("CenterLineValueType", choice.valueType);
        // Damaged defaults read as the defaults.
        if (choice.type < 0 || choice.type > 7) choice.type = 3;
        // A NaN or an infinity would spread into every coordinate worked out from the extension.
        if (!std::isfinite(choice.axial)) choice.axial = 5.0;
        if (!std::isfinite(choice.radial)) choice.radial = 5.0;
        if (choice.valueType < 0 || choice.valueType > 2) choice.valueType = 0;
        ZVPartDoc& doc = cmd.doc;
        // Hands an event that ends the chain on to the command chain; any other result just lets
        // the command return.
        const auto leave = [&](Events r) {
            if (ZVCommandChain::Ends(r)) ZVCommandChain::Leave(cmd.frame, id, r);
        };
        int step = 1;
        g_ptr<ZVLocation> start;
        for (;;) {
            if (step == 1) {
                // Tested before the call because calling an empty std::function throws.
                if (!Runner()) return ZVMissingDialog::Tell(id);
                if (!Runner()(doc, choice)) return;
                // Types 3 to 7 go to the arc selection, 0 to 2 to the start prompt.
                step = choice.type > 2 ? 2 : 3;
                continue;
            }
            // Attributes and active level are fetched anew on each pass, before its prompt, and
            // not kept from the previous entity.
            ZVEntityAttrib attrib;
            attrib.basic.style = ZVCenterLine::StyleOf(static_cast<unsigned char>(choice.type));
            doc.HandleAttrib(attrib, &attrib, true);
            ZVLevel* level = doc.GetActiveLevel(true, true);
            if (step == 2) {
                zv_ptr_set<ZVEntity> arcs;
                Events r;
                {
                    // The inner braces end the mask's life with this selection, so it does not
                    // reach the prompts of later passes.
                    ZVSystemMask mask;
                    (void)mask.AddEntity(ZVMask_Arc);
                    r = doc.GenSel(Command::Text(kArcsPrompt).c_str(), arcs);
                }
                if (r == EvBackup) {
                    step = 1;
                    continue;
                }
                if (ZVCommandChain::Ends(r)) return leave(r);
                // An unusable selection or the lack of an active level brings the same prompt back
                // with nothing created.
                if (r != 0 || !level) continue;
                double extension = 0.0;
                bool absolute = false;
                Extension(doc, choice.radial, choice.valueType, extension, absolute);
                // Opened only once the selection is accepted and before the first mark, so one
                // step covers all the marks of the loop.
                zv_experiment change(&doc);
                int made = 0;
                for (auto it = arcs.begin(); it.valid(); ++it) {
                    auto* arc = dynamic_cast<ZVArc*>(zv_ptr_set<ZVEntity>::element(it));
                    if (!arc) continue;
                    // The mark's centre is a location built on the arc itself, not a point copied
                    // from it. A mark has no second location, hence the null at the end of the
                    // creation below.
                    auto* centre =
                        doc.GetGDoc().create<ZVCenterLoc>(zv_ptr<ZVArc>(arc, kPtrStandard), nullptr, nullptr);
                    level->add_entity(doc.GetGDoc().create<ZVCenterLine>(
                        nullptr, attrib, ZVMatrix(), static_cast<ZVS::CenterlineType>(choice.type), absolute,
                        extension, centre, nullptr));
                    ++made;
                }
                change.note_state();
                // The first label heads the recorded loop and the second is its exit: with s_label
                // at 1 they are Centerline1 and Centerline2, and the next selection gets 3 and 4.
                // Moving on by two keeps labels distinct when several loops are recorded in one
                // run of the program.
                const std::string a = "Centerline" + std::to_string(s_label);
                const std::string b = "Centerline" + std::to_string(s_label + 1);
                s_label += 2;
                // The recorded loop jumps to the exit label when GETNEXT sets @Error, and back to
                // its head for an entity whose nType is not 3, so such entities are passed over.
                cmd.Write(ExtensionLines(extension, absolute, true) + ":" + a +
                          "\nCLEAR hArc, nType\nHENTITY hArc\nINT nType\n\nGETNEXT nType, hArc\n\n"
                          "if (@Error != 0)\n    GOTO " +
                          b + "\n\nif (nType != 3)\n    GOTO " + a +
                          "\n\nCLEAR hCntrLoc\nHLOCATION hCntrLoc\nLOCATION hCntrLoc, 4, , , , "
                          "hArc\n\nCENTERLINE " +
                          std::to_string(choice.type) + ", dExtension, nAbsolute, hCntrLoc\n\nGOTO " + a +
                          "\n\n:" + b + "\n\n");
                if (made > 0) cmd.NoteState();
                continue;
            }
            if (step == 3) {
                // Cleared so that the previous line's start cannot pass the null test below when
                // the prompt gives no location.
                start.set_null();
                const Events r = zv_create::PositionAnswer(
                    doc.GetPos(Command::Text(kStartPrompt).c_str(), s_method, start, "locStart"));
                if (r == EvBackup) {
                    step = 1;
                    continue;
                }
                if (ZVCommandChain::Ends(r)) return leave(r);
                if (r > 9 || !start.get()) continue;
                step = 4;
                continue;
            }
            ZVCoord from;
            // Step 4 begins here. The start is evaluated again on each pass, and one that no
            // longer gives a valid coordinate sends the user back to the start prompt.
            if (!start.get() || start->GetCoord(from) != ZVLocation::Valid) {
                step = 3;
                continue;
            }
            ZVTempMarker marker(&doc, from, 1);
            ZVMatrix cplane;
            if (doc.GetActiveCPlaneMatrix(cplane) != 0) cplane = ZVMatrix();
            CenterLineAnim band(doc, from, choice.type, choice.axial, choice.valueType);
            band.SetProjectionMatrix(cplane);
            g_ptr<ZVLocation> end;
            const Events r = zv_create::PositionAnswer(
                doc.GetPos(Command::Text(kEndPrompt).c_str(), s_method, end, "locEnd", &band));
            if (r == EvBackup) {
                step = 3;
                continue;
            }
            if (ZVCommandChain::Ends(r)) return leave(r);
            ZVCoord to;
            // The step is still 4, so an unusable end asks for the end again and keeps the start.
            if (r > 9 || !end.get() || end->GetCoord(to) != ZVLocation::Valid) continue;
            int value = 0;
            ZVMatrix m = cplane;
            // When setting 0 reads as 1, the centre line's plane is moved to the start point;
            // otherwise it stays the construction plane.
            if (doc.Get(0, value, true) == 0 && value == 1) m.TranslateTo(from);
            // Divide changes its argument, so copies are taken into the plane's coordinates for
            // the test.
            ZVCoord a = from, b = to;
            m.Divide(a);
            m.Divide(b);
            // Set before the checks, so a refused pair, a missing level and a finished line all go
            // on to a new start prompt.
            step = 3;
            if (Rejected(choice.type, a, b)) {
                Command::Message(kNoDirection, ZVMB::IconError);
                // No centre line will take this end location, so it is dropped, but only when it
                // has no parent.
                if (ZVLocation* l = end.get(); l && !l->Parent()) g_forget(l);
                continue;
            }
            double extension = 0.0;
            bool absolute = false;
            Extension(doc, choice.axial, choice.valueType, extension, absolute);
            if (!level) continue;
            zv_experiment change(&doc);
            level->add_entity(doc.GetGDoc().create<ZVCenterLine>(
                nullptr, attrib, m, static_cast<ZVS::CenterlineType>(choice.type), absolute, extension,
                start.get(), end.get()));
            change.note_state();
            // locStart and locEnd are the names given to the two position prompts, so the
            // statement replays on the positions recorded there.
            cmd.Write(ExtensionLines(extension, absolute, false) + "CENTERLINE " +
                      std::to_string(choice.type) + ", dExtension, " + (absolute ? "1" : "0") +
                      ", locStart, locEnd\n\n");
            cmd.NoteState();
        }
    });
}
