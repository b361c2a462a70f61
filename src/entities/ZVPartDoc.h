#pragma once
// The document of one part: its object store with the part database, the record its "Contents"
// stream keeps, its extension objects and the document services the model layer calls. It lives
// here, below the application layer, so that entities reach their document without depending on
// files or windows; its storage, its design file and their template are in src/app
// (ZVPartStorage, ZVDesignFileDoc, ZVDFDocTemplate). No views or windows.
#include "base/ZVResult.h"
#include "entities/ZVPartRecord.h"
#include "entities/ZVPartSolids.h"
#include "entities/ZVPartVariables.h"
#include "entities/ZVXDocument.h"
#include "platform/objstore/ZVStore.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ZVCPlane;
class ZVDatabase;
class ZVLayout;
class ZVLevel;
class ZVPartRef;
class ZVDesignFileDoc;

class ZVPartDoc {
public:
    ZVPartDoc();  // an empty part: its store with one database, undo on
    // A part of a design file; `referenceOnly` when it is open only because another part shows it.
    ZVPartDoc(ZVDesignFileDoc* designFile, bool referenceOnly);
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
    // The solids follow: they roll to the state the database records afterwards.
    bool Undo();  // false when there is nothing to undo
    bool Redo();
    bool CanUndoRedo(bool undo) const;
    void PurgeUndo(bool);

    // Stand-in until the layout issue: whether the document shows a layout rather than the model.
    bool InLayoutMode() const { return layoutMode_; }
    void SetLayoutMode(bool on) { layoutMode_ = on; }
    bool InContextEditing() const { return false; }
    ZVLayout* GetActiveLayout() const { return activeLayout_; }
    void SetActiveLayout(ZVLayout* layout) { activeLayout_ = layout; }
    // Stand-in until the part-reference issue: the part references elsewhere that show this part,
    // registered by whoever places them.
    void RegisterPartRef(ZVPartRef* ref) { partRefs_.push_back(ref); }
    const std::vector<ZVPartRef*>& GetRegisteredPartRefs() const { return partRefs_; }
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

    // ---- the document and its design file
    ZVDesignFileDoc* GetParentDoc() const { return designFile_; }
    const std::string& GetPartName() const { return partName_; }
    void SetPartName(std::string name) { partName_ = std::move(name); }
    bool IsReferenceOnly() const { return referenceOnly_; }
    bool IsModified() const { return modified_; }
    void SetModifiedFlag(bool modified = true) { modified_ = modified; }
    ZVPartRecord& Record() { return record_; }
    const ZVPartRecord& Record() const { return record_; }
    // Makes `store` (which holds `database`) the part's store, as a new part or one just read.
    void AdoptStore(std::unique_ptr<ZVStore> store, ZVDatabase* database);

    // ---- macro variables ("%" names), kept in the part's "ZVMLVars" stream. The store that
    // macros reach: with `inContext`, that of the part being edited in context (this part until
    // in-context editing comes).
    ZVPartVariables& GetVariables(bool inContext = true) { return (void)inContext, variables_; }
    const ZVPartVariables& GetVariables() const { return variables_; }
    // Adds the stream's variables (replacing those of the same name); a damaged stream is refused
    // with a message naming the part and changes nothing.
    [[nodiscard]] ZVStatus ReadVariables(std::string_view bytes);
    // The stream's bytes; `has` is true: every part writes its variables, none or many.
    // Variables that refer to model objects have no stored form: `leftOut` receives their number.
    [[nodiscard]] ZVResult<std::string> WriteVariables(bool* has, std::size_t* leftOut = nullptr) const;

    // ---- the solid-modeller part and the states solids operations run in (with `inContext`,
    // those of the part being edited in context: this part until in-context editing comes).
    ZVPartSolids& GetSolids(bool inContext = true) { return (void)inContext, solids_; }

    // ---- extension document objects
    using DocClass = std::function<std::unique_ptr<ZVXDocument>()>;
    // Registers a class by its factory under `name`; parts made afterwards hold one object of it.
    static void AddDocClass(const std::string& name, DocClass factory);
    static void RemoveDocClass(const std::string& name);  // its first registration, if any
    const std::vector<std::unique_ptr<ZVXDocument>>& GetExtDocs() const { return extDocs_; }
    template <class F>
    void ForEachExtDoc(F&& f) const {
        for (const auto& x : extDocs_) f(*x);
    }

private:
    void Init();
    void TellUndoRedo(bool undo, int count);
    std::unique_ptr<ZVStore> store_;
    ZVDatabase* database_ = nullptr;
    ZVCPlane* activeCPlane_ = nullptr;
    double surfaceDev_ = 0.01;
    double setting117_ = 0.0;
    double setting151_ = 0.0;
    int cplaneUpdates_ = 0;
    int viewUpdates_ = 0;
    bool destroying_ = false;
    ZVDesignFileDoc* designFile_ = nullptr;
    bool referenceOnly_ = false;
    bool modified_ = false;
    bool layoutMode_ = false;
    ZVLayout* activeLayout_ = nullptr;
    std::vector<ZVPartRef*> partRefs_;
    std::string partName_;
    ZVPartRecord record_;
    ZVPartVariables variables_;
    ZVPartSolids solids_{*this};
    std::vector<std::unique_ptr<ZVXDocument>> extDocs_;
};
