#pragma once
// Part files: export selected (43743) writes each selection, relative to a base point on the
// active construction plane, into the part the user names of a design file the user names, and
// then asks for the next selection; import (43733) places a part of a design file into this part
// at each picked base point, turned and scaled by the "Import" settings or by further picks (the
// part following the cursor), on the parent level and with the levels, composite and group the
// settings ask for. An import records the export statements of what each placement built; an
// export that removes what it wrote records DELENT. The file names come from the file prompt of
// the part's document manager, the export's part name from the file's part question (or text
// runners of ZVDocDialogs under the command's id and kPartNameTitle, as tests register them).
#include "entities/object/ZVS.h"

#include <string>

class ZVCoord;
class ZVMatrix;
class ZVPartController;
class ZVPartDoc;

class ZVPartFileCommands {
public:
    static constexpr unsigned kImport = 43733, kExport = 43743;
    // Prompts, titles and messages.
    static constexpr unsigned kSelectPrompt = 10078, kBasePrompt = 10014, kRotationPrompt = 10015,
                              kScalePrompt = 10016, kImportTitle = 204, kExportTitle = 209,
                              kPartNameTitle = 206, kNothingSelected = 3583, kNotImported = 10480,
                              kNotWritten = 10484;

    static void Install();
    static void Uninstall();

    static void Export(ZVPartController& controller, unsigned id);
    static void Import(ZVPartController& controller, unsigned id);
    // The placement loop of the import: 13 when the user backs out of it (another file is asked),
    // 29 after a failed placement, else the event that ended it.
    static Events PlaceImportedPart(ZVPartController& controller, ZVPartDoc& source, const std::string& path);

    // The settings of the import as the placement reads them, each damaged value taken as its
    // default: a rotation text without a leading number is 0, a scale outside [1e-8, 1e10] is 1,
    // an unknown parent-level or group option is 0.
    struct ImportSettings {
        int parentLevelOpt = 0;
        std::string parentLevel;
        int levelMode = 2;  // as ZVPartTransfer::Placement
        int levelOffset = 0;
        bool rotateTyped = true;
        double angle = 0;  // radians
        bool scaleTyped = true;
        double scale = 1;
        int group = 0;
        std::string groupName;
    };
    static ImportSettings ReadImportSettings();
    // Where the source's origin and axes go: scaled, turned about Z by `angle`, with its XY plane on
    // the construction plane `plane` and its origin at the world point `base`.
    static ZVMatrix Placement(const ZVMatrix& plane, const ZVCoord& base, double angle, double scale);

    // The position methods last used at the export's base point and the import's three points.
    static int s_exportMethod, s_baseMethod, s_rotationMethod, s_scaleMethod;
    // The file names last chosen, for the run.
    static std::string s_importFile, s_exportFile;
};
