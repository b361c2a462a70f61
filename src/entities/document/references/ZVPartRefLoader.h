#pragma once
// What loading a part reference needs of the application: the design files and their parts, the
// question asked when a part cannot be found, and warnings. The application registers one; without
// it references stay unloaded.
#include <string>
#include <vector>

class ZVPartDoc;

class ZVPartRefLoader {
public:
    virtual ~ZVPartRefLoader() = default;

    // The part `part` of the design file at `file` (absolute; empty: the design file that holds
    // `from`), opened without windows when it is not open yet. Null, with the reason in `why`,
    // when it cannot be had.
    virtual ZVPartDoc* OpenPart(const std::string& file, const std::string& part, ZVPartDoc& from,
                                std::string& why) = 0;
    // The question for a part that could not be loaded, with its path in user form: 1 with a new
    // path (and relative flag) to try, 3 abort (only when offered), 5 ignore. Hosts that ask
    // nothing answer 0 and get a warning instead.
    virtual int AskLoadFailed(const std::string& userPath, bool offerAbort, std::string& newPath,
                              bool& relative) {
        (void)userPath, (void)offerAbort, (void)newPath, (void)relative;
        return 0;
    }
    virtual void Warn(const std::string& text) = 0;
    // A reference that would show the part holding it (through any chain) was left unloaded: the
    // user is told once, with the reference's name, and asked nothing.
    virtual void TellCycle(const std::string& name) = 0;
    // Reads again, by path, the design files shown through references whose file changed on
    // disk since it was read; those with unsaved changes are kept and their paths added to
    // `kept`. How many were read again.
    virtual int RereadChanged(std::vector<std::string>* kept) {
        (void)kept;
        return 0;
    }

    static void Set(ZVPartRefLoader* loader);
    static ZVPartRefLoader* Get();
};
