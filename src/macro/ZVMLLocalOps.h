#pragma once
// What the interpreter's LOCALOP statement asks of the program: run one of the local-operation
// functions ("HoleDemo", "ShellDemo", "ReBlendDemo", "PruneDemo") without prompts, on faces named by
// their entity IDs, with the value the user gave (a radius or a thickness; 0 for a prune). The solids
// commands register their implementation at start-up; without one the statement stops the run.
#include <string>
#include <vector>

class ZVEntity;
class ZVPartDoc;

class ZVMLLocalOps {
public:
    virtual ~ZVMLLocalOps() = default;

    // The registered implementation; null when there is none. Set does not take ownership.
    static ZVMLLocalOps* Get() { return Slot(); }
    static void Set(ZVMLLocalOps* ops) { Slot() = ops; }

    // Whether `name` is a function this implementation runs.
    virtual bool Knows(const std::string& name) const = 0;
    // Runs the function on `faces` (face entities of one solid). 0 when done; otherwise nothing
    // changed and `reason` says why.
    virtual int Run(ZVPartDoc& doc, const std::string& name, double value,
                    const std::vector<ZVEntity*>& faces, std::string& reason) = 0;

private:
    static ZVMLLocalOps*& Slot() {
        static ZVMLLocalOps* ops = nullptr;
        return ops;
    }
};
