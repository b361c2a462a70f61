#pragma once
// Stand-in for the part document until the storage issue builds the real one (which replaces this
// file): one object store, the part database in it, the document's real settings and surface
// deviation, and the few document services the model layer calls. No files, views or windows.
#include "base/ZVResult.h"
#include "platform/objstore/ZVStore.h"

#include <cstdint>
#include <string>
#include <string_view>

class ZVCPlane;
class ZVDatabase;
class ZVLayout;
class ZVLevel;

class ZVPartDoc {
public:
    ZVPartDoc();  // an empty part: its store with one database, undo on
    // The part as an object stream, and a part read from one: the stream must hold exactly one
    // database; the entities join the part again (the ID table is rebuilt). A refused stream
    // leaves the document empty as it was.
    std::string Save(g_encoding encoding) const;
    [[nodiscard]] ZVStatus Open(std::string_view bytes);
    ~ZVPartDoc();
    ZVPartDoc(const ZVPartDoc&) = delete;
    ZVPartDoc& operator=(const ZVPartDoc&) = delete;

    // The store that commands act on (the in-context flag matters only to the real document).
    ZVStore& GetGDoc(bool inContext = true) const;
    ZVDatabase* GetDatabase() const { return database_; }
    // True while the destructor runs: ghosts made then leave their display segments alone.
    bool IsDestroying() const { return destroying_; }

    // Closes an undo step: the database's state number advances, then the store's step closes.
    void NoteState(bool record = true);
    bool Undo();  // false when there is nothing to undo
    bool Redo();
    bool CanUndoRedo(bool undo) const;
    void PurgeUndo(bool);

    bool InLayoutMode() const { return false; }
    bool InContextEditing() const { return false; }
    ZVLayout* GetActiveLayout() const { return nullptr; }
    bool AreAnyViewportsRendered() const { return false; }

    // Real-valued settings by id: 149 the database's unit scale, 117 and 151 two settings of the
    // active settings. 55 for an unknown id, 0 on success.
    int Get(int id, double& value, bool = false) const;
    int Set(int id, double value, bool = false);
    double GetSurfaceDev() const { return surfaceDev_; }
    void SetSurfaceDev(double dev) { surfaceDev_ = dev; }
    double ConvertInchToCurrentUnit(double inches) const;

    // The active level; with `create` and none, a new level named by text 221 becomes active.
    ZVLevel* GetActiveLevel(bool create, bool = true);
    const char* LookupCopiousName(unsigned short code, bool = false) const;

    ZVCPlane* GetActiveCPlane() const { return activeCPlane_; }
    void SetActiveCPlane(ZVCPlane* plane) { activeCPlane_ = plane; }
    // Redisplays grid and axes after the active construction plane changed; here it only counts.
    void UpdateToCPlane() { ++cplaneUpdates_; }
    int CPlaneUpdateCount() const { return cplaneUpdates_; }
    // Redraws every view of the part (after a rejected transaction); here it only counts.
    void UpdateAllViews() { ++viewUpdates_; }
    int ViewUpdateCount() const { return viewUpdates_; }

private:
    std::unique_ptr<ZVStore> store_;
    ZVDatabase* database_ = nullptr;
    ZVCPlane* activeCPlane_ = nullptr;
    double surfaceDev_ = 0.01;
    double setting117_ = 0.0;
    double setting151_ = 0.0;
    int cplaneUpdates_ = 0;
    int viewUpdates_ = 0;
    bool destroying_ = false;
};
