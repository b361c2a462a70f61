#pragma once
// The active construction plane of a part: chosen through a menu of ways (43553: a plane defined
// from geometry, key-in rotations, a typed number, no plane, saving the plane under a name) or
// from a popup of the planes (43554). The plane of a view and the list of named planes are ways too. A plane that no number names is recorded as its 16 values and SETCPLANE, which the
// interpreter replays; a numbered plane as SET CPLANE.
#include <string>
#include <vector>

class ZVPartController;
class ZVPartDoc;

class ZVCPlaneCommands {
public:
    static constexpr unsigned kSetPlane = 43553, kPopup = 43554;
    // Texts: the menu of ways and its prompt, the key-in prompt and menu, the popup's item.
    static constexpr unsigned kMenu = 15001, kPrompt = 10011, kKeyInPrompt = 10825, kKeyInMenu = 15043,
                              kPopupItem = 346, kSavePrompt = 10013, kViewPrompt = 10043;
    // The list of named planes answers through the runner of this id: the chosen plane's number,
    // or kNewPlaneAnswer for a new plane.
    static constexpr unsigned kPlaneList = kSetPlane;
    static constexpr int kNewPlaneAnswer = -1140;

    static void Install();
    static void Uninstall();

    static void OnSetPlane(ZVPartController& controller, unsigned id);
    static void OnPopup(ZVPartController& controller, unsigned id);

    // The popup's items: the eight standard planes, then the part's saved planes in order.
    struct Item {
        long number;
        std::string text;
        bool checked;
    };
    static std::vector<Item> PopupItems(ZVPartDoc& doc);
};
