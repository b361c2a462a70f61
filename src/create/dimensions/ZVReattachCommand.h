#pragma once
// Attaching dimensions again (41424): the user selects dimensions whose geometry was replaced or
// lost, and for each in turn gives what it is to measure now, while a marker shows the point it
// uses: a baseline or coordinate dimension a position on an entity, a radius or diameter dimension
// an arc, a chamfer dimension a line, a linear dimension its two positions (or, measured on an arc,
// the arc and the angle at which it is measured), an angular dimension two lines or a vertex and
// two positions and then the sector it measures. Other dimensions are passed over. Back-up goes to
// the previous dimension of the selection (from the first, to a new selection); each change is one
// undo step.
//
// Each change records, after its prompt's own lines, DIMREATTACH id, index, handle: the dimension
// by its ID, which of its locations, and the location or entity it was given. An angular
// dimension records its whole change at once, after the sector was picked:
// DIMREATTACH id, 4, r1, r2, line1, line2 (two lines) or DIMREATTACH id, 5, r1, r2, vertex, first,
// second (a vertex and two positions), a handle left empty where nothing was given; r1 and r2 are
// 1 where the sector runs a line from its end to its start.
#include "app/frame/ZVInputEvent.h"

class ZVAngularDim;
class ZVDBController;
class ZVLinearDim;
class ZVPartDoc;

class ZVReattachCommand {
public:
    static constexpr unsigned kReattach = 41424;
    // Prompts, menus and messages (catalog ids).
    static constexpr unsigned kSelectPrompt = 846, kPositionPrompt = 847, kArcPrompt = 10215,
                              kChamferPrompt = 10223, kMethodPrompt = 981, kMethodMenu = 982,
                              kFirstLinePrompt = 10225, kSecondLinePrompt = 10226, kVertexPrompt = 10229,
                              kFirstSidePrompt = 10230, kSecondSidePrompt = 10231, kAnglePrompt = 10047,
                              kAngleMenu = 15007, kAxisFirstPrompt = 10049, kAxisSecondPrompt = 10050,
                              kEntityMenu = 619;
    static constexpr unsigned kWrongKind = 869;

    static void Install();
    static void Uninstall();

    static bool OnReattachDimensions(ZVDBController& controller);

    // The procedures of one dimension: 0 done with it, 11 left unchanged, 13 back up, 14-17 the
    // ending events.
    static Events ReattachAngularDim(ZVDBController& controller, ZVAngularDim& dim);
    static Events ReattachLinearDim(ZVDBController& controller, bool backingUp, ZVLinearDim& dim);

    // The position method of the axis points (kept between runs).
    static int s_axisMethod;
};
