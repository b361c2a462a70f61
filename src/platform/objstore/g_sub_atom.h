#pragma once
// A value embedded in an atom that streams with it (coordinates, matrices, pointer containers).
// It knows its holding atom so that it can back it up before a change.
class GAtom;
class g_stream;

class g_sub_atom {
public:
    GAtom* owner() const { return owner_; }
    void owner(GAtom* atom) { owner_ = atom; }

protected:
    g_sub_atom() = default;
    g_sub_atom(const g_sub_atom&) {}  // the holder of a copy is whoever embeds the copy
    g_sub_atom& operator=(const g_sub_atom&) { return *this; }
    ~g_sub_atom() = default;

private:
    GAtom* owner_ = nullptr;
};
