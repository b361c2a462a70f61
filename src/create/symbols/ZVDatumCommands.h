#pragma once
// The datum feature symbol command (41397) and the datum target command (41399), symbol placing
// commands without statements of their own (neither symbol has a macro form, so a replay places
// none; the prompts record their positions).
//
// Datum: the datum sheet sets up a template datum and the leader type: 0 a leader point (the
// symbol dragged at its height), 1 a point in line with the feature, 2 a picked curve (an arc at
// its centre, any other curve at its distance along it from its start, so that the symbol follows
// the feature); then the symbol's position. With the repeat option off the sheet is shown once.
//
// Datum target: the target point when the leader style asks for one, then the symbol's position.
// Its Edit and Move pick a placed datum target themselves and come back to the sheet after one.
#include "app/frame/ZVInputEvent.h"
#include "create/symbols/ZVSymbolSheetPort.h"

#include <functional>
#include <memory>

class ZVDatum;
class ZVDatumTarget;
class ZVDBController;
class ZVPartDoc;

class ZVDatumSheetPort : public ZVSymbolSheetPort {
public:
    // How the leader attaches: 0 leader point, 1 in line, 2 on a curve.
    virtual int LeaderType() const = 0;
};

using ZVDatumTargetSheetPort = ZVSymbolSheetPort;

class ZVDatumCommands {
public:
    static constexpr unsigned kDatumId = 41397, kTargetId = 41399;
    static constexpr unsigned kLeaderPrompt = 10536, kInLinePrompt = 10542, kCurvePrompt = 10105,
                              kPositionPrompt = 10538, kTargetPrompt = 10365, kTargetEditPrompt = 10647,
                              kTargetMovePrompt = 10648;

    using DatumSheetFactory = std::function<std::unique_ptr<ZVDatumSheetPort>(ZVPartDoc&, ZVDatum&)>;
    using TargetSheetFactory = std::function<std::unique_ptr<ZVDatumTargetSheetPort>(ZVPartDoc&, ZVDatumTarget&)>;
    static void SetDatumSheetFactory(DatumSheetFactory factory);
    static void SetTargetSheetFactory(TargetSheetFactory factory);
    static bool HasDatumSheetFactory();
    static bool HasTargetSheetFactory();

    static void Install();
    static void Uninstall();

    static bool OnDatum(ZVDBController& controller);
    static bool OnDatumTarget(ZVDBController& controller);

    static int s_method;
};
