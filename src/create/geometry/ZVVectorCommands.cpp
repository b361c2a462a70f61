/*
 * Builds vector entities from user input in three prompt loops that end alike: a matrix goes to
 * Add, which puts the vector on the active level and notes the state. Install ties each command id
 * to a small dispatch function, which calls the handler. Inside a handler the command chain holds
 * the step number: Take moves it by the answer, GoTo sets where the next pass starts, and Leave
 * runs once the loop is over. The position methods and the typed components are static and so
 * outlast a command.
 */
#include "create/geometry/ZVVectorCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVMask.h"
#include "app/commands/ZVTempDisplay.h"
#include "app/frame/ZVMainFrameCore.h"
#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "create/detail/ZVCreateFrame.h"
#include "entities/locations/ZVLocation.h"
#include "entities/planes/ZVVector.h"
#include "select/ZVPrompts.h"
#include "services/ZVDefaultDouble.h"
#include "services/ZVMessageBoxes.h"

#include <cmath>
#include <memory>
#include <string>

int ZVVectorCommands::s_twoPositionsMethod = 0;
int ZVVectorCommands::s_componentsMethod = 0;
double ZVVectorCommands::s_components[3] = {0, 0, 1};

namespace {

using zv_create::Command;
using zv_create::PositionAnswer;
using V = ZVVectorCommands;

constexpr unsigned long kValueMask = 0x1FFF;
constexpr int kMarker = 1;

void TwoDispatch(ZVDBController& controller, unsigned id) {
    (void)V::OnVectorTwoPositions(controller, id);
}
void ComponentsDispatch(ZVDBController& controller, unsigned id) {
    (void)V::OnVectorComponents(controller, id);
}
void TurnedDispatch(ZVDBController& controller, unsigned id) {
    (void)V::OnVectorTurned(controller, id);
}

// Falls back to 1.0 when setting 151 cannot be read or is infinite or NaN, so that a vector is
// never created with a size that is not finite.
double DisplaySize(const ZVPartDoc& doc) {
    double size = 1.0;
    if (doc.Get(151, size, true) != 0 || !std::isfinite(size)) size = 1.0;
    return size;
}

// The vector of the matrix on the active level; false when no level could be had.
bool Add(Command& cmd, const ZVMatrix& m) {
    ZVLevel* level = cmd.Level();
    if (!level) return false;
    ZVEntityAttrib attrib;
    cmd.doc.HandleAttrib(attrib, nullptr, true);
    level->add_entity(cmd.doc.GetGDoc().create<ZVVector>(nullptr, attrib, m, DisplaySize(cmd.doc)));
    cmd.NoteState();
    return true;
}

}  // namespace

void ZVVectorCommands::Install() {
    zv_create::Provide({kTwoPositions}, &TwoDispatch);
    zv_create::Provide({kComponents}, &ComponentsDispatch);
    zv_create::Provide({kTurned}, &TurnedDispatch);
}

void ZVVectorCommands::Uninstall() {
    zv_create::Withdraw({kTwoPositions, kComponents, kTurned});
}

bool ZVVectorCommands::OnVectorTwoPositions(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        int& method = s_twoPositionsMethod;
        zv_create::ResetPositionMethod(method);
        ZVCoord first, second;
        ZVCommandChain chain;
        while (chain.Running()) {
            const int step = chain.Step();
            g_ptr<ZVLocation> loc;
            Events r;
            {
                // The marker shows the base only while the second position is asked; the block
                // removes it before any message or new vector.
                std::unique_ptr<ZVTempMarker> marker;
                if (step == 2) marker = std::make_unique<ZVTempMarker>(&cmd.doc, first, kMarker);
                const std::string prompt = Command::Text(step == 1 ? kBasePrompt : kSecondPrompt);
                r = PositionAnswer(cmd.doc.GetPos(prompt.c_str(), method, loc));
            }
            ZVCoord at = step == 1 ? first : second;
            if (ZVLocation* l = loc.get()) {
                (void)l->GetCoord(at);
                if (!l->Parent()) g_forget(l);
            }
            // Step 1 must lead to 2 and step 2 to 3. After any other result, such as back-up, the
            // point just read is dropped and the chain's own step decides what is asked.
            if (chain.Take(r) != step + 1) continue;
            (step == 1 ? first : second) = at;
            if (step == 1) continue;
            // Set before the checks, so that a refused second point or a missing level asks for
            // the second position again with the base kept; only an added vector returns to step
            // 1.
            chain.GoTo(2);
            const double d = ZVMath::Distance(first, second, nullptr);
            ZVMatrix m;
            // The comparison is negated so that a NaN distance is refused too; a plain less-than
            // test would let it pass.
            if (!(d >= zv_create::kMinLength) || ZVVector::GenerateVector(first, second, m) != 0) {
                Command::Message(kNoDirection, ZVMB::OK);
                continue;
            }
            if (Add(cmd, m)) chain.GoTo(1);
        }
        chain.Leave(cmd.frame, cmd.id);
    });
}

bool ZVVectorCommands::OnVectorComponents(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        int& method = s_componentsMethod;
        zv_create::ResetPositionMethod(method);
        ZVCoord base;
        ZVCommandChain chain;
        while (chain.Running()) {
            if (chain.Step() == 1) {
                chain.Take(PositionAnswer(cmd.doc.GetPos(Command::Text(kBasePrompt).c_str(), method, base)));
                continue;
            }
            // Rebuilt on each pass from the last accepted components, so values that were refused
            // or backed out of are not offered again.
            ZVCoord v(s_components[0], s_components[1], s_components[2]);
            Events r;
            {
                const ZVTempMarker marker(&cmd.doc, base, kMarker);
                r = ZVPrompts::GetInput(Command::Text(kComponentsPrompt).c_str(), Command::Text(kX).c_str(),
                                        Command::Text(kY).c_str(), Command::Text(kZ).c_str(), v, nullptr,
                                        kValueMask, nullptr, 1);
            }
            if (chain.Take(r) != 3) continue;
            // The base stays: after one vector the next pass asks for another set of components
            // from the same point.
            chain.GoTo(2);
            ZVMatrix m;
            if (!(v.Magnitude() >= zv_create::kMinLength) ||
                ZVVector::GenerateVector(base, base + v, m) != 0) {
                Command::Message(kNoDirection, ZVMB::OK);
                continue;
            }
            // Stored only once they gave a direction, so a vector that is too short never becomes
            // the next default.
            s_components[0] = v.x(), s_components[1] = v.y(), s_components[2] = v.z();
            (void)Add(cmd, m);
        }
        chain.Leave(cmd.frame, cmd.id);
    });
}

bool ZVVectorCommands::OnVectorTurned(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        double angle = 45.0;
        const ZVDefaultDouble angleDefault("VectorRotAngle", angle);
        if (!std::isfinite(angle)) angle = 45.0;
        zv_ptr<ZVEntity> picked[2];
        ZVCommandChain chain;
        while (chain.Running()) {
            const int step = chain.Step();
            if (step <= 2) {
                ZVSystemMask vectors;
                (void)vectors.AddEntity(ZVMask_Vector);
                ZVDrawInst* inst = nullptr;
                chain.Take(
                    cmd.doc.GetOneEntity(Command::Text(step == 1 ? kFirstVector : kSecondVector).c_str(),
                                         picked[step - 1], inst, 2));
                continue;
            }
            double typed = angle;
            if (chain.Take(ZVPrompts::GetInput(Command::Text(kAnglePrompt).c_str(), typed, nullptr,
                                               kValueMask, nullptr, 1)) != 4)
                continue;
            // Taken over only when the answer completes the step. The value is in degrees and is
            // turned to radians below: 90 becomes about 1.571.
            angle = typed;
            chain.GoTo(1);
            const zv_ptr<ZVVector> a(picked[0]), b(picked[1]);
            ZVMatrix m;
            // An empty handle casts to null and is refused; the casts stand first, so
            // GenerateVector runs only with two real vectors.
            if (!dynamic_cast<ZVVector*>(picked[0].get()) || !dynamic_cast<ZVVector*>(picked[1].get()) ||
                ZVVector::GenerateVector(a, b, ZVMath::Normalize(angle * ZVMath::DegToRad), m) != 0) {
                Command::Message(kNoDirection, ZVMB::OK);
                continue;
            }
            // With no level to take the vector, only the angle is asked again and both picks are
            // kept. In the other cases the next pass starts with a new first vector.
            if (!Add(cmd, m)) chain.GoTo(3);
        }
        chain.Leave(cmd.frame, cmd.id);
    });
}
