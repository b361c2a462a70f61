#pragma once
// Parts that part references find by their paths in the model tests, where there are no design
// files: a loader that answers a file path with a part of the test, installed while it lives (the
// one before comes back after). References load through it as they do in the program: from their
// stored path, on a lookup, a display or LoadRefPart.
#include "entities/document/ZVPartDoc.h"
#include "entities/document/references/ZVPartRef.h"
#include "entities/document/references/ZVPartRefLoader.h"

#include <map>
#include <string>
#include <vector>

class ZVPartLibrary : public ZVPartRefLoader {
public:
    ZVPartLibrary() : previous_(ZVPartRefLoader::Get()) { ZVPartRefLoader::Set(this); }
    ~ZVPartLibrary() override {
        if (ZVPartRefLoader::Get() == this) ZVPartRefLoader::Set(previous_);
    }
    ZVPartLibrary(const ZVPartLibrary&) = delete;
    ZVPartLibrary& operator=(const ZVPartLibrary&) = delete;

    // `part` is what the file `file` holds (as a reference's path names it, before the "#"),
    // under any part name.
    void Put(const std::string& file, ZVPartDoc& part) { parts_[file] = &part; }
    // The file is gone: references that load from now on do not find it.
    void Remove(const std::string& file) { parts_.erase(file); }
    // The reference names `file` ("#P" added) and loads the part it holds; true when it did.
    static bool Show(ZVPartRef& ref, const std::string& file) {
        ref.SetReferencedPart(file + "#P", true);
        return ref.LoadRefPart(false) == 0 && ref.GetPartRefDoc() != nullptr;
    }
    // `part` under the file "/lib/<n>.zvd", a new n each time, shown by `ref`.
    bool Show(ZVPartRef& ref, ZVPartDoc& part) {
        const std::string file = "/lib/" + std::to_string(++count_) + ".zvd";
        Put(file, part);
        return Show(ref, file);
    }

    ZVPartDoc* OpenPart(const std::string& file, const std::string&, ZVPartDoc&, std::string& why) override {
        ++opens;
        const auto it = parts_.find(file);
        if (it != parts_.end()) return it->second;
        why = "no part is kept at \"" + file + "\"";
        return nullptr;
    }
    void Warn(const std::string& text) override { warnings.push_back(text); }
    void TellCycle(const std::string& name) override { cycles.push_back(name); }

    int opens = 0;
    std::vector<std::string> warnings, cycles;

private:
    ZVPartRefLoader* previous_;
    std::map<std::string, ZVPartDoc*> parts_;
    int count_ = 0;
};
