#pragma once
// What the interpreter's EXTRACTHL statement asks of the program: extract the hidden lines of the
// run's current selection (the last GENSEL) along the active construction plane's normal, with the
// options and the groups' levels and attributes the command was given. The solids commands register
// their implementation at start-up; without one the statement stops the run.
#include <array>
#include <string>
#include <vector>

class ZVEntity;
class ZVPartDoc;

struct ZVMLExtractHLRequest {
    bool hidden = false, tangent = false, flatten = true, precise = false;
    int curveResolution = 24;
    // Per group (visible, extension, visible tangent, hidden, hidden tangent): the level's number
    // text, empty for the active level; and colour, style, width and pen, 255 for unset.
    std::array<std::string, 5> levels;
    std::array<std::array<int, 4>, 5> attribs{};
};

class ZVMLExtractHL {
public:
    virtual ~ZVMLExtractHL() = default;

    // The registered implementation; null when there is none. Set does not take ownership.
    static ZVMLExtractHL* Get() { return Slot(); }
    static void Set(ZVMLExtractHL* extract) { Slot() = extract; }

    // Extracts `selection` as one undo step. 0 when done; otherwise nothing changed and `reason`
    // says why.
    virtual int Run(ZVPartDoc& doc, const std::vector<ZVEntity*>& selection,
                    const ZVMLExtractHLRequest& request, std::string& reason) = 0;

private:
    static ZVMLExtractHL*& Slot() {
        static ZVMLExtractHL* extract = nullptr;
        return extract;
    }
};
