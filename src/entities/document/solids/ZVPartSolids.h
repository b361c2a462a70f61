#pragma once
// The solid-modeller side of a part document: its modeller part, the five tolerances, and the
// states that every solids operation runs in. An operation begins a state, works on the bodies and
// ends it; the outermost end notes the bodies under a new name and records that name in the part
// database, whose undoable data thus carries it, so undo and redo bring the bodies back by
// rolling to the recorded name (SyncToDatabase). An operation that cannot finish aborts: the
// bodies go back to the last recorded state. Begin and end nest; only the outermost pair talks to
// the modeller part. The part holds the bodies of the solid entities: read from the part file
// (below), made by operations, rolled back and forth with undo.
#include "modeller/ZVModellerPart.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class ZVPartDoc;
class ZVSolid;

class ZVPartSolids {
public:
    struct Tolerances {
        double spline = 0.001;      // SPAresfit
        double coincident = 1e-6;   // SPAresabs
        double surfaceDev = 0.01;
        double normalDev = 15.0;    // degrees
        double maxEdgeLength = 0.0;
    };

    // `doc` is kept: its database records the state names and its NoteState closes undo steps.
    explicit ZVPartSolids(ZVPartDoc& doc);
    ~ZVPartSolids();
    ZVPartSolids(const ZVPartSolids&) = delete;
    ZVPartSolids& operator=(const ZVPartSolids&) = delete;

    Tolerances& GetTolerances() { return tolerances_; }
    const Tolerances& GetTolerances() const { return tolerances_; }
    // Makes the coincident distance and spline tolerance the modeller's (process-wide) ones.
    void SetAcisTolerances() const;

    // The part, made by CreatePart or by the first state that finds none; null before.
    ZVModellerPart* GetPart() const { return part_.get(); }
    // Makes the part and records its first state ("Init" and a number): 0.
    int CreatePart();
    // Drops the part and its history and closes any open state: 0, or -1 when there is none.
    int DestroyPart();

    // All answer 0 done or -1 failed; an unbalanced end or abort shows message 4374 and resets the
    // depth to 0.
    int BeginState();
    // The outermost end names the state `name` followed by a number, notes the bodies under it,
    // drops states ahead of it, records the name and, with `noteState`, closes the document's
    // undo step. `redraw` asks the host to draw the document's bodies again (ZVHost::RedrawPart).
    // A state that lasted longer than "Solids"\"nBeepSeconds" (unless "bBeep" is off) ends with a
    // warning beep, an aborted one with a plain beep.
    int EndState(const std::string& name, bool noteState, bool redraw);
    // The outermost abort notes what the bodies became as "Abort " and a number (so the modeller
    // history keeps the failed attempt until a later state drops it) and rolls back to the
    // recorded state.
    int AbortState();
    // Shows each solid whose body became non-manifold (or manifold again) with a message, then clears
    // the mark; nothing while reports are being collected. Run at the end of every state.
    void ShowManifoldChanges();
    // Rolls to the state `name`; while a state is open, message 4373 and the roll still happens.
    // With `update`, the name is recorded and the document redrawn when the roll changed anything.
    int RollToState(const std::string& name, bool update);
    // After an undo or redo of the object store: rolls the bodies to the state the database now
    // records, when no state is open and the part sits elsewhere. True when it rolled.
    bool SyncToDatabase();
    // Starts a new history after the document's undo steps were purged: records a fresh state
    // ("SolidsPurgeUndo" and a number).
    void PurgeUndo();
    // A command ended by an exception: the whole nesting is aborted at once.
    void OnCaughtException();
    // The command frame's check after every command: a state the command left open is aborted,
    // with message 11102 when `showMessage` (a command that ended normally but forgot its end).
    void AbortOpenState(bool showMessage);

    const std::string& GetAcisStateName() const;  // the state name the database records

    // ---- storage (ZVPartSolidsStorage.cpp): the solid streams of the part file ("Sol" and the solid's
    // ID), kept as the file held them, so that bodies load when first needed and streams that cannot be
    // read are saved again unchanged.
    void SetStoredStreams(std::map<std::uint32_t, std::string> streams);
    const std::string* StoredStream(std::uint32_t id) const;
    const std::map<std::uint32_t, std::string>& StoredStreams() const { return stored_; }
    // Reads the solid's body from its stored stream into the modeller part (not an undo step): true when
    // the solid has a body, now or before. Another modeller's data is passed over quietly; damaged data
    // is reported ("api_restore_entity_list_file") and the solid stays without a body, its stream kept as
    // it was. Reading writes nothing anywhere.
    bool Restore(ZVSolid& solid);
    // Restores every solid of the part; the number that failed, told in one message ("1 out of 3 solids
    // failed to restore.").
    int LoadAllSolids();
    // The streams to save: every loaded body in our stored form with one "ZVS" per face and edge entity
    // (the entity's ID), every unloaded one as it was read. By stream name.
    std::map<std::string, std::string> SaveAllSolids();
    // Copies of damaged streams go next to this path (the part file being saved): the path, "_", the
    // stream's name and ".sab" ("-1" and on before ".sab" when that file exists).
    void SetDumpPrefix(std::string prefix) { dumpPrefix_ = std::move(prefix); }
    // Writes a copy of each stream that could not be read since the last copy of it, for the user to
    // examine; run when the part is saved. The paths written.
    std::vector<std::string> DumpDamagedStreams();
    // Where the last copy went; empty when none was written.
    const std::string& LastDump() const { return lastDump_; }
    int GetDepth() const { return depth_; }

private:
    void RecordName(const std::string& name);
    void ReportFailure(const ZVModellerOutcome& outcome) const;
    bool StateLastedTooLong() const;

    ZVPartDoc& doc_;
    std::unique_ptr<ZVModellerPart> part_;
    Tolerances tolerances_;
    int depth_ = 0;
    std::chrono::steady_clock::time_point started_{};
    std::map<std::uint32_t, std::string> stored_;
    std::set<std::uint32_t> damaged_;  // streams that failed to read and have no copy yet
    std::string lastDump_;
    std::string dumpPrefix_;
};
