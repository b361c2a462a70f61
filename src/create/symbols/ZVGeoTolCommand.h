#pragma once
// The feature control frame command (41394), a symbol placing command: the GD&T sheet sets up a
// template tolerance (its rows, datums, options and leader type); each placement then asks what
// the leader type needs (a leader point; two points for type 6; an arc for type 7; a text to
// stack on for type 3) and the symbol's position, and for type 4 any number of further leader
// points until accept or back-up. Each symbol, and each further leader, is one undo step.
//
// While the recorder was on as the command started, a placed tolerance is recorded as GEOTOL,
// SETGEOTOL, SETGEOTOLFRAME(DATUM), SETGEOTOLLEADERS and ADDGEOTOLLDR statements over the
// prompts' own "loc", "loc1", "loc2", "ent" and "sym" names, so that a replay builds it again; a
// stacked one (type 3), which those statements cannot place, records its export text instead.
#include "app/frame/ZVInputEvent.h"
#include "create/symbols/ZVSymbolSheetPort.h"

#include <functional>
#include <memory>
#include <string>

class ZVDBController;
class ZVGeoTol;
class ZVPartDoc;

using ZVGeoTolSheetPort = ZVSymbolSheetPort;

class ZVGeoTolCommand {
public:
    static constexpr unsigned kId = 41394;
    static constexpr unsigned kFirstPrompt = 10034, kSecondPrompt = 10035, kLeaderPrompt = 10365,
                              kArcPrompt = 10548, kStackPrompt = 10537, kPositionPrompt = 10538,
                              kMorePrompt = 10366;

    // The sheet, registered by the dialog layer (tests set their own). It gets the template, which
    // its pages change directly. Without one the command leaves as after Cancel.
    using SheetFactory = std::function<std::unique_ptr<ZVGeoTolSheetPort>(ZVPartDoc&, ZVGeoTol&)>;
    static void SetSheetFactory(SheetFactory factory);
    static bool HasSheetFactory();

    static void Install();
    static void Uninstall();

    static bool OnGeoTol(ZVDBController& controller);

    // The statements that build `tolerance` again at the location named "sym", with its leaders
    // from the locations (or the entity) its leader type asks for, as the command records them.
    static std::string Statements(const ZVGeoTol& tolerance);

    static int s_method;  // the position method of the prompts
};
