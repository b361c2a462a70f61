#pragma once
// Selection masks: which entities a pick or a selection may take.
//
// ZVMask is the AND of six filters: colours (0-63), line styles (1-4), line widths (1-15 odd),
// pens (1-8), levels (a level passes its sub-levels) and entity kinds (ZVMaskTypes); an empty
// filter lets everything pass. Every change except to the levels is written as a MASK line of the
// macro being recorded, so that a replayed macro rebuilds the same mask.
//
// ZVSystemMask is the mask of one running command or prompt: it lives on the stack of the code
// that owns it and sits on a static stack of masks in force for its lifetime; the top of that
// stack (or an empty default mask) is the system mask. ZVUserMask is a scope that counts the
// commands using the user's own mask; when the last one ends the user mask is cleared unless it
// is maintained. ZVUserMask::Allows and Filter apply the system mask in force and the user mask.
//
// User-interface thread only: the stack, the count and the flags are plain statics, and the stack
// relies on commands nesting strictly.
#include "core/zv_ptr_set.h"
#include "entities/object/ZVS.h"
#include "platform/objstore/ptr_set_base.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ZVEntity;
class ZVLevel;

class ZVMask {
public:
    // All filters empty. Saves the edge-selection switch (g_bSelectingEdges), which the
    // destructor puts back: AddEntity(42) turns it on for the mask's lifetime.
    ZVMask();
    virtual ~ZVMask();
    ZVMask(const ZVMask&) = delete;
    ZVMask& operator=(const ZVMask&) = delete;

    // Results of the element operations that answer int: 0 done; -1 nothing changed (already
    // in, or not in, the filter; SetStyle: bits above 15); -2 element out of range. Only 0
    // records a line.

    // Colours: bit c % 32 of word c / 32 stands for colour index c (shown as c + 1).
    void SetColor(unsigned long first, unsigned long second);
    void GetColor(unsigned long& first, unsigned long& second) const;
    int AddColor(int index);  // 0-63
    int RemoveColor(int index);

    // Line styles: bit i stands for style i + 1.
    int SetStyle(unsigned char bits);
    unsigned char GetStyle() const { return style_; }
    int AddStyle(int index);  // 0-3
    int RemoveStyle(int index);

    // Line widths: bit i stands for width 2i + 1.
    void SetWidth(unsigned char bits);
    unsigned char GetWidth() const { return width_; }
    int AddWidth(int index);  // 0-7
    int RemoveWidth(int index);

    // Pens: bit i stands for pen i + 1.
    void SetPen(unsigned char bits);
    unsigned char GetPen() const { return pen_; }
    int AddPen(int index);  // 0-7
    int RemovePen(int index);

    // Entity kinds. SetEntities lists every non-zero element (and records them in the order
    // given); AddEntity(0) empties the filter. 42 (solid edges) also turns the edge-selection
    // switch on (AddEntity) or off (RemoveEntity). These always answer 0.
    int SetEntities(const std::vector<ZVMaskTypes>& types);
    // The same without a recorded line: the kinds of a prompt's own command mask, which the prompt
    // sets again when a replayed macro asks it, so a line would only change the user's mask.
    int SetEntitiesQuietly(const std::vector<ZVMaskTypes>& types);
    int GetEntities(std::vector<ZVMaskTypes>& types) const;  // ascending
    // Points, lines, arcs, polylines, conics, splines, NURBS curves, vectors. Without `record` no
    // MASKENTITY line is written: a command's own filter is no choice of the user's.
    int AddGeometry(bool record = true);
    int AddEntity(ZVMaskTypes type);
    int RemoveEntity(ZVMaskTypes type);
    // True when the filter is empty or lists the kind (without the wider reading of 38 and 40).
    bool ContainEntity(ZVMaskTypes type) const;

    // Levels: an entity passes when its level or one of that level's parents is in the set.
    // Recorded by no line. A level deleted elsewhere leaves the set by itself.
    int SetLevels(const smart_ptr_set<ZVLevel>& levels);
    int GetLevels(smart_ptr_set<ZVLevel>& levels) const;
    int AddLevel(ZVLevel* level);
    int RemoveLevel(ZVLevel* level);

    // Empties all six filters and records "MASKCLEAR"; the edge-selection switch stays as it is.
    void Clear();
    // True when no filter holds anything: every entity passes.
    bool IsEmpty() const;
    // The same without asking the level set, which a deleted level may have emptied: false may
    // still be an empty mask. For the per-entity questions, which must be cheap.
    bool SurelyEmpty() const {
        return (colour_[0] | colour_[1] | style_ | width_ | pen_) == 0 && kinds_ == 0 &&
               otherKinds_.empty() && !levelsUsed_;
    }

    // Keeps in the set only the entities that pass, in their order.
    void Filter(zv_ptr_set<ZVEntity>& entities) const;
    // Colour, style, width, pen, level, kind, in this order; the first filter that fails decides.
    virtual bool evaluate(const ZVEntity* entity) const;
    bool operator()(const ZVEntity* entity) const { return evaluate(entity); }

private:
    friend class ZVUserMask;
    bool PassesAttributes(const ZVEntity* entity) const;
    bool PassesLevel(const ZVEntity* entity) const;
    bool PassesKind(const ZVEntity* entity) const;
    bool Lists(int type) const;
    int ChangeBit(unsigned char& field, int index, int last, bool on, const char* keyword, int shown);

    std::uint32_t colour_[2] = {0, 0};
    unsigned char style_ = 0;
    unsigned char width_ = 0;
    unsigned char pen_ = 0;
    // Kinds 0-63 as bits; any other value a caller lists goes into the vector.
    std::uint64_t kinds_ = 0;
    std::vector<int> otherKinds_;
    smart_ptr_set<ZVLevel> levels_;
    // False while the level set is surely empty: asking the set costs a store look-up, and
    // evaluate runs for every entity of a selection. A level deleted elsewhere may empty the set
    // behind this flag's back, so true only means "ask the set".
    bool levelsUsed_ = false;
    bool savedEdges_;
};

// The mask of one running command or prompt, on the static stack of masks in force while it
// lives. Only a local or member object: it cannot be made with new, so the stack keeps step with
// the nesting of commands.
class ZVSystemMask : public ZVMask {
public:
    ZVSystemMask();
    // Takes the top of the stack, which must be this mask (strict nesting).
    ~ZVSystemMask() override;

    // The mask in force: the newest live system mask, or the empty default mask.
    static ZVMask* GetSystemMask() { return s_top ? s_top : Initialize(); }
    // Live system masks, the default one not counted.
    static std::size_t Depth();

    static void* operator new(std::size_t) = delete;
    static void* operator new[](std::size_t) = delete;

private:
    // Puts the default mask at the bottom of the stack on first use; the top.
    static ZVMask* Initialize();
    static ZVMask* s_top;  // the top of the stack, null until first use
};

// A scope that counts one user of the user's mask (the mask dialog edits it). When the last
// scope ends the user mask is cleared, and "MASKCLEAR" recorded, unless s_bMaintain is set.
class ZVUserMask {
public:
    ZVUserMask();
    ~ZVUserMask();
    ZVUserMask(const ZVUserMask&) = delete;
    ZVUserMask& operator=(const ZVUserMask&) = delete;

    // The system mask in force, then the user mask.
    static void Filter(zv_ptr_set<ZVEntity>& entities);
    // True while s_bDisableMask is set; else both masks must let the entity pass.
    static bool Allows(const ZVEntity* entity);
    static unsigned long GetRefCount() { return s_ulRefCount; }

    // The mask dialog: kind 0 edits the user mask, 1 fills `mask` with what the user checks, 2
    // with the complement. 0 when OK wrote the mask, 13 when the dialog was cancelled, 29 for
    // kind 1 or 2 without a mask. The dialog lives above this layer: the program registers it at
    // start-up; without one the dialog answers 13 (nothing was written).
    enum MaskDialogType { kUserMask = 0, kInclusive = 1, kExclusive = 2 };
    using MaskDialogRunner = Events (*)(MaskDialogType kind, ZVMask* mask);
    static Events DisplayMaskDialog(MaskDialogType kind, ZVMask* mask);
    static void SetMaskDialogRunner(MaskDialogRunner runner) { s_runner = runner; }
    static bool HasMaskDialogRunner() { return s_runner != nullptr; }
    // The command named when the dialog is missing (Tools > Selection Mask).
    static constexpr unsigned kMaskDialogCommand = 43692;

    static ZVMask s_user_mask;
    static bool s_bMaintain;     // keep the user mask when the last user ends
    static bool s_bDisableMask;  // let everything pass (the dialog sets it while the user picks a sample)

private:
    static unsigned long s_ulRefCount;
    static inline MaskDialogRunner s_runner = nullptr;
};
