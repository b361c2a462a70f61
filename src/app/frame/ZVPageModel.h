#pragma once
// An option or property page without its controls: it loads its values, says which of its
// controls are enabled, checks and applies what the user chose, and gives the macro lines that
// replay it. A thin Qt page binds one to its controls; the interpreter applies the statements a
// page recorded through the same model, so that a replay does what the page did.
//
// Settings go through the keys below, each read and written with one default: a value equal to
// what a read would give without it is not stored, and a stored value of the wrong type or out of
// the key's range reads as the default. Values derived from the options are written on every
// apply with the default 0 or "", so that 0 or an empty value removes them.
#include <climits>
#include <string>
#include <vector>

namespace ZVOptionKeys {

struct Int {
    const char* section;
    const char* name;
    int def;
    int min = INT_MIN;
    int max = INT_MAX;
};
struct Bool {
    const char* section;
    const char* name;
    bool def;
};
struct Double {
    const char* section;
    const char* name;
    double def;
    double min;
    double max;
};
struct String {
    const char* section;
    const char* name;
    const char* def;
    bool noCase = false;  // a value that differs from the default only in case is not stored
};

int Read(const Int& key);
bool Read(const Bool& key);
double Read(const Double& key);
std::string Read(const String& key);
// 1 when stored (or nothing needed storing), 0 when the store failed.
int Write(const Int& key, int value);
int Write(const Bool& key, bool value);
int Write(const Double& key, double value);
int Write(const String& key, const std::string& value);
int WriteDerived(const char* section, const char* name, int value);
int WriteDerived(const char* section, const char* name, const std::string& value);

}  // namespace ZVOptionKeys

class ZVPageModel {
public:
    virtual ~ZVPageModel() = default;

    // Reads the values the page starts from.
    virtual void Load() = 0;
    // Whether the control with this id is enabled for the current values (all are by default).
    virtual bool IsEnabled(int /*controlId*/) const { return true; }
    // Checks and keeps the values: false when one is refused (the user was told, nothing is kept
    // and the page stays open).
    virtual bool Apply() = 0;
    // The macro lines that replay the last Apply; none for pages that record nothing.
    virtual std::vector<std::string> Record() const { return {}; }

    // Any command of the page marks it modified.
    bool IsModified() const { return modified_; }
    void SetModified(bool modified = true) { modified_ = modified; }

    // Apply, then the recorded lines to the macro recorder while it records.
    bool ApplyAndRecord();

private:
    bool modified_ = false;
};
