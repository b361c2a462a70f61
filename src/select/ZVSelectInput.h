/*
 * Declares the class that answers a part's requests for input, from single picks to typed values.
 * Callers work through the ZVPartDocInput interface: once Install has registered the instance,
 * virtual calls on it land in the overrides below. An override returns a status, and what the user
 * picked or typed comes back through reference and pointer parameters. The class adds no data
 * members, so it carries nothing from one request to the next.
 */
#pragma once
// The selection layer's implementation of a part's interactive input (ZVPartDocInput): positions,
// entities, areas and picks, carried out by ZVPosInput, ZVEntInput and the pick services.
#include "entities/document/ZVPartDocInput.h"

// Each method but Install is an override, so a signature changed in ZVPartDocInput stops the build
// here instead of leaving an unrelated method behind. No default arguments are declared, so a call
// made on this type rather than on the interface has to give every argument.
class ZVSelectInput final : public ZVPartDocInput {
public:
    // Registers the program's one instance (idempotent); the smart cursor reads its settings, and
    // the frame's snap buttons switch its snaps.
    static void Install();

    // method is a reference and can come back changed, and loc can be made to point at another
    // location.
    Events GetPos(ZVPartDoc& doc, const char* prompt, int& method, g_ptr<ZVLocation>& loc, const char* name,
                  ZVAnim* anim, int rbType, const std::vector<ZVCoord>* rbPoints, int rbValue, ZVPartView** view,
                  unsigned long mask, const char* menu, bool smart) override;
    Events GetPos(ZVPartDoc& doc, const char* prompt, int& method, ZVCoord& point, const char* name, ZVAnim* anim,
                  int rbType, const std::vector<ZVCoord>* rbPoints, int rbValue, ZVPartView** view,
                  unsigned long mask, const char* menu, bool smart) override;
    // method is taken by value here: the caller fixes it, and its own variable stays as it was.
    Events GetPosMethod(ZVPartDoc& doc, const char* prompt, int method, g_ptr<ZVLocation>& loc, ZVPartView** view,
                        bool smart, ZVAnim* anim) override;
    Events GetPosMethod(ZVPartDoc& doc, const char* prompt, int method, ZVCoord& point, ZVPartView** view,
                        bool smart, ZVAnim* anim) override;
    Events GetPosDetail(ZVPartDoc& doc, const char* prompt, int& method, g_ptr<ZVLocation>& loc, const char* name,
                        const char* refName, ZVAnim* anim) override;
    // Has no method parameter, so the caller neither chooses a method nor learns of one through
    // the arguments.
    Events GetPosAssociated(ZVPartDoc& doc, const char* prompt, g_ptr<ZVLocation>& loc, bool more,
                            const char* name, ZVAnim* anim) override;
    // entity and inst are references and must be supplied. The pointer parameters are passed on
    // without a null test.
    Events GetOneEntity(ZVPartDoc& doc, const char* prompt, zv_ptr<ZVEntity>& entity, ZVDrawInst*& inst,
                        unsigned long flags, int* segment, double* parameter, ZVPartView** view, ZVCoord* pickPoint,
                        const char* name, ZVAnim* anim, std::string* editValue, zv_ptr_set<ZVEntity>* taken,
                        const char* menu, unsigned long mask) override;
    // Each entity has its own segment and parameter, but flags, view and pickPoint exist once for
    // the whole request.
    Events GetTwoEntities(ZVPartDoc& doc, bool oneClick, const char* prompt, const char* prompt1, const char* prompt2,
                          zv_ptr<ZVEntity>& entity1, ZVDrawInst*& inst1, zv_ptr<ZVEntity>& entity2,
                          ZVDrawInst*& inst2, unsigned long flags, int* segment1, double* parameter1, int* segment2,
                          double* parameter2, ZVPartView** view, ZVCoord* pickPoint, const char* name1,
                          const char* name2, ZVAnim* anim) override;
    Events GetPolygon(ZVPartDoc& doc, const char* prompt, std::vector<ZVCoord>& points, ZVPartView** view) override;
    Events GetWindow(ZVPartDoc& doc, const char* prompt1, const char* prompt2, const char* menu, unsigned long mask,
                     int highlighted, std::vector<ZVCoord>& corners, ZVPartView** view) override;
    Events HatchSelection(ZVPartDoc& doc, zv_ptr_set<ZVEntity>& border) override;
    // Asks nothing of the user through a prompt text: view and point come from the caller, and the
    // result is a plain int instead of Events.
    int FindEnt(ZVPartDoc& doc, ZVPartView* view, const ZVCoord& point, zv_ptr<ZVEntity>& entity, ZVDrawInst*& inst,
                unsigned long flags, int* segment, double* parameter, zv_ptr_set<ZVEntity>* exclude) override;

    // ---- general selection and the questions (ZVGenSel, ZVSolidPicks)
    Events GenSel(ZVPartDoc& doc, const char* prompt, zv_ptr_set<ZVEntity>& result, unsigned long flags,
                  unsigned long buttons, weak_ptr_set<ZVLevel>* drawInstLevels) override;
    Events GenSelMethod(ZVPartDoc& doc, const char* prompt, int method, zv_ptr_set<ZVEntity>& result,
                        unsigned long flags, weak_ptr_set<ZVLevel>* drawInstLevels) override;
    // Like FindEnt it takes no prompt and returns an int; the view and the points are the
    // caller's.
    int SelMethod(ZVPartDoc& doc, int method, int mode, ZVPartView* view, zv_ptr_set<ZVEntity>& result,
                  const std::vector<ZVCoord>* points, unsigned long flags, weak_ptr_set<ZVLevel>* levels) override;
    // start is a const reference, so the caller's pointer is not replaced; the entities found go
    // to result.
    Events QuickChain(ZVPartDoc& doc, const zv_ptr<ZVEntity>& start, bool fromEnd, zv_ptr_set<ZVEntity>& result,
                      unsigned long flags) override;
    Events SelLevels(ZVPartDoc& doc, const char* prompt, smart_ptr_set<ZVLevel>& levels, bool create, bool single,
                     const char* menu) override;
    // view is a reference to a pointer, unlike the ZVPartView** of the position and entity
    // requests, so the variable itself is passed and not its address.
    Events SelPartView(const ZVPartDoc& doc, const char* prompt, ZVPartView*& view, bool useActive, bool allowAll,
                       int* index) override;
    Events SelectSide(ZVPartDoc& doc, const char* prompt, const ZVMatrix& plane, bool& positive,
                      bool showPlane) override;
    Events SelectSide(ZVPartDoc& doc, const char* prompt, const ZVCoord& origin, const ZVCoord& toward,
                      bool& positive, bool showPlane) override;
    // Takes lists in place of single points and has no showPlane, yet still gives one bool for the
    // whole question.
    Events SelectSide(ZVPartDoc& doc, const char* prompt, const std::vector<ZVCoord>& origins,
                      const std::vector<ZVCoord>& towards, bool& answer) override;
    // Both candidates share one origin, so a bool is enough to tell which end was chosen.
    Events SelectVector(ZVPartDoc& doc, const char* prompt, const ZVCoord& origin, const ZVCoord& end1,
                        const ZVCoord& end2, bool& first) override;
    // With any number of candidates the answer is an int instead of the bool of SelectVector.
    Events SelectVectors(ZVPartDoc& doc, const char* prompt, const std::vector<ZVCoord>& origins,
                         const std::vector<ZVCoord>& ends, int& index) override;
    Events SelectPlanarSolidFaceAndGetMatrix(ZVPartDoc& doc, ZVMatrix& matrix) override;

    // ---- plane and direction input (ZVPlaneInput)
    Events DefinePlane(ZVPartDoc& doc, g_ptr<ZVPlane>& plane, const char* prompt, const char* menu,
                       unsigned long buttons, std::string* text) override;
    // direction is written in place; normalise is passed on, and no scaling is done in this class.
    Events DefineDirection(ZVPartDoc& doc, ZVCoord& direction, bool normalise, const char* prompt) override;
    // ---- typed values (ZVPrompts)
    Events GetDouble(ZVPartDoc& doc, const char* prompt, double& value, const char* name,
                     unsigned long mask) override;
};
