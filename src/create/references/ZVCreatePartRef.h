#pragma once
// Placing part references. CreatePartReference places references to one part of a design file
// into a part, one after another: the options are chosen once (a sheet shown through the runner
// the dialog layer registers), then each reference goes onto a picked plane or the construction
// plane, at a position and a rotation (given by the cursor or by value), until an ending answer.
// The command 41837 asks for the design file and its part and calls it. Each placed reference is
// one undo step; the prompts record nothing but the plane mask before each plane pick and the
// notes of the steps.
#include "app/frame/ZVInputEvent.h"
#include "entities/object/ZVEntityAttrib.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class ZVDBController;
class ZVLevel;
class ZVPartDoc;

// The placement options, as the reference options sheet keeps them in "CreatePartRef".
struct ZVPartRefPlacement {
    bool assocOrient = true, assocPlacement = true, assocRotation = true;
    bool selectPlane = true, animatePlacement = true, selectRotation = true, animateRotation = true;
    bool relativePath = true;
    double rotation = 0.0;          // degrees about the plane normal, used without selectRotation
    ZVEntityAttrib attrib;          // what every placed reference starts with
    ZVLevel* level = nullptr;       // where they go; null: the active level
    // The user properties every placed reference shows (unset: the part's own); only those that
    // differ from the part's are stored with the reference.
    std::optional<std::map<std::string, std::string>> userProperties;
    // The nine standard texts every placed reference shows (unset: the part's own); only the slots
    // that differ from the part's are stored with the reference.
    std::optional<std::vector<std::string>> standardProperties;
};

class ZVCreatePartRef {
public:
    static constexpr unsigned kPlace = 41837;
    static constexpr unsigned kFileTitle = 296, kPlaneName = 330, kPickThe = 10012, kPositionPrompt = 10512,
                              kRotationPrompt = 10513, kShowsItself = 10868, kCannotOpen = 10869;

    // The sheet: `shown` the referenced part, `full` and `relative` the two forms of its path
    // (relative empty when there is none), `name` the name the references get. False: cancelled.
    using SheetRunner = std::function<bool(ZVPartDoc& shown, const std::string& full, const std::string& relative,
                                           std::string& name, ZVPartRefPlacement& options)>;
    static void SetSheetRunner(SheetRunner runner);
    static bool HasSheetRunner();

    static void Install();
    static void Uninstall();

    // 13 when the part cannot be opened (message 10869) or the options are cancelled; otherwise
    // the ending answer of a prompt (14 to 17). Never 0.
    static Events CreatePartReference(ZVPartDoc& doc, const std::string& fullPartName);
    static bool OnPlace(ZVDBController& controller);
    // The part of the design file at `file` the user means (the file's only part without asking);
    // empty when none.
    static std::string AskPartName(ZVPartDoc& doc, const std::string& file);

    static int s_method;  // the remembered position method
};
