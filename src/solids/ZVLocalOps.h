#pragma once
// The local-operation functions of the built-in module, run by name: "HoleDemo" gives a hole a new
// radius by offsetting its faces, "PatternDemo" hands over to command 43797, "ShellDemo" gives a
// hollowed solid new walls, "ReBlendDemo" gives a blend a new radius and "PruneDemo" cuts a feature
// out as a new solid. Each asks for faces with
// English prompts, then for a value, and changes the body in one solids state that undoes in one
// step; a run that changed the part records LOCALOP "name", value, face IDs, which the interpreter
// replays through the same work without prompts.
#include <string>
#include <vector>

class ZVEntity;
class ZVSolidFace;

class ZVLocalOps {
public:
    static constexpr unsigned kPatternCommand = 43797;

    // Hands the handlers to the built-in module and the replay to the interpreter; Uninstall takes
    // them back.
    static void Install();
    static void Uninstall();

    // ---- the functions as the user runs them: 0 when the operation ran, otherwise the event that
    // ended it (13 to 17 at the face prompt; 14 to 17 at the value prompt, where 13 asks for the face
    // again; 29 without an active part).
    static int HoleDemo();
    static int PatternDemo();
    static int ShellDemo();
    static int ReBlendDemo();
    static int PruneDemo();

    // ---- the work without prompts
    // The radius a hole's face offers: its radius at the middle of its surface, or 1 where it is flat.
    static double HoleRadius(const ZVSolidFace& face);
    // The face and every connected face of its radius offset by the change to `newRadius`, in one
    // solids state "Chain Select". 0 when done; otherwise nothing changed and `reason` says why.
    static int Hole(ZVSolidFace& face, double newRadius, std::string& reason);
    // The feature the faces (of one shell of one solid) bound, as a new solid beside it, in one solids
    // state "Prune"; the solid stays as it was. 0 with the new solid in `made` when given; otherwise
    // nothing changed and `reason` says why.
    static int Prune(const std::vector<ZVSolidFace*>& faces, std::string& reason, ZVEntity** made = nullptr);
    // A hollowed solid given walls `thickness` thick: the inner wall found from the open faces (one
    // with two loops), the hollow filled and the solid hollowed again through the open faces, in one
    // solids state "ReShell". 0 when done; otherwise nothing changed and `reason` says why.
    static int Shell(const std::vector<ZVSolidFace*>& openFaces, double thickness, std::string& reason);
    // The chain of blends of the first face (with the other faces given) takes a new radius, in one
    // solids state "ReBlend"; 0 or less only removes them. One blend face between two faces with no
    // smaller blend running into it is made again in its place, and its face entity goes on as the new
    // blend; otherwise the chain and the smaller blends running into it are removed, the chain blended
    // again with the new radius and each smaller blend with its own. 0 when done; otherwise nothing
    // changed and `reason` says why (a face of no radius, faces of two solids).
    static int ReBlend(const std::vector<ZVSolidFace*>& faces, double radius, std::string& reason);
    // The line that records a run.
    static std::string Statement(const std::string& name, double value,
                                 const std::vector<const ZVEntity*>& faces);
};
