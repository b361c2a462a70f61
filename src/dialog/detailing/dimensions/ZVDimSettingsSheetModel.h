#pragma once
// The detail settings sheet without its window. It edits either the part's active detail settings
// or a set of existing dimensions and texts (selection mode), through one working copy of the
// settings that every page loads from, compares with when it records, and updates when it
// applies. Which pages a selection gets follows the entities' mask types. Save and Load exchange
// the working copy with a `.dim` file, Restore goes back to the copy the sheet opened with and
// Defaults to the built-in values. OK applies the modified pages in order (the attribute page
// last) and brings the entities up to date; Apply does the same and closes one undo step, so that
// a later Cancel keeps it.
//
// The pages are ZVDetailPageModel: each records a comment with its title and one SET line per value
// that differs from the working copy (values left at a not-set or mixed marker are not recorded),
// then stores the values in the part's active settings or applies them to the entities they
// concern. The Qt sheet shows the models and forwards the user's changes.
#include "entities/settings/ZVDetailSettings.h"

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

class ZVDimension;
class ZVEntity;
class ZVPartDoc;
class g_experiment;
class zv_experiment;
class ZVDimSettingsSheetModel;

class ZVDetailPageModel {
public:
    explicit ZVDetailPageModel(ZVDimSettingsSheetModel& sheet) : sheet_(sheet) {}
    virtual ~ZVDetailPageModel() = default;
    ZVDetailPageModel(const ZVDetailPageModel&) = delete;
    ZVDetailPageModel& operator=(const ZVDetailPageModel&) = delete;

    // The comment the page records before its lines.
    virtual const char* Title() const = 0;
    // Takes the values from the sheet's working copy (and the part), clears the modified mark.
    virtual void Load() = 0;
    // Whether the control with this id is enabled for the current values.
    virtual bool IsEnabled(int /*controlId*/) const { return true; }

    bool IsModified() const { return modified_; }
    void SetModified(bool modified = true) { modified_ = modified; }

    // Nothing when not modified; else records (when `recording`) against the working copy, stores
    // the values (active settings) or applies them to the entities they concern (selection), and
    // clears the modified mark.
    void OnApply(bool recording);

    // The lines the page would record now (without the comment), against the working copy.
    std::string RecordLines() const;

    ZVPartDoc* Document() const;

protected:
    ZVDimSettingsSheetModel& Sheet() const { return sheet_; }
    virtual void WriteLines(std::string& out) const = 0;
    // Active-settings mode: into the working copy and the part's active settings.
    virtual void StoreActive() = 0;
    // Selection mode: into the entities they concern, then into the working copy.
    virtual void ApplyToEntities() = 0;

    // Helpers for the SET lines: "SET NAME, value\n".
    static void Line(std::string& out, const char* keyword, int value);
    static void Line(std::string& out, const char* keyword, double value);  // FormatMacroNumber
    static void QuotedLine(std::string& out, const char* keyword, const std::string& text);

private:
    ZVDimSettingsSheetModel& sheet_;
    bool modified_ = false;
};

class ZVDimSettingsSheetModel {
public:
    // The detail pages in the order the sheet shows them.
    enum Page : int { kRepresent = 0, kDual, kGeneral, kLeadWit, kText, kPageCount };
    static constexpr unsigned Bit(Page page) { return 1u << page; }
    static constexpr unsigned kDimensionPages = (1u << kPageCount) - 1;  // all five
    // The pages an entity of this mask type brings to a selection (0: none).
    static unsigned PagesForMaskType(int maskType);

    // `entities` null (or the active-settings flag set): the part's active settings.
    ZVDimSettingsSheetModel(ZVPartDoc* doc, bool activeSettings, const std::vector<ZVEntity*>* entities);

    bool IsActiveSettings() const { return active_; }
    ZVPartDoc* Document() const { return doc_; }
    const std::vector<ZVEntity*>& Entities() const { return entities_; }
    bool HasPage(Page page) const { return (pages_ & Bit(page)) != 0; }
    unsigned Pages() const { return pages_; }
    bool HasAttributePage() const { return !active_; }

    // The copy Restore goes back to (built-in defaults unless the caller sets it), and the working
    // copy. Selection mode merges the set into both when it opens.
    ZVDetailSettings& Initial() { return initial_; }
    ZVDetailSettings& Working() { return working_; }
    const ZVDetailSettings& Working() const { return working_; }

    // The caller's transaction, which Apply closes as one undo step and opens again.
    void SetTransaction(zv_experiment* transaction) { transaction_ = transaction; }
    // A plain transaction on the part's store (the Detail Settings command's): Apply keeps what it
    // holds, notes one undo state of the part and opens it again.
    void SetTransaction(g_experiment* transaction) { plain_ = transaction; }
    // The sheet's pages (not owned), in any order; the sheet applies them in page order.
    void SetPage(Page page, ZVDetailPageModel* model);
    ZVDetailPageModel* GetPage(Page page) const { return models_[page]; }
    // The attribute page's apply, run last; false keeps the sheet open.
    void SetAttributeApply(std::function<bool()> apply) { attributeApply_ = std::move(apply); }

    // Every page from the working copy again, each marked modified (Load, Restore, Defaults).
    void ReloadPages();
    // Save: the modified pages apply, the part notes an undo state, the working copy goes to the
    // file. "SaveDimFile" with the path is recorded when the file was written. 0, or 29 (told).
    int Save(const std::string& path);
    // Load: the file into the working copy; only when it was read whole are the pages reloaded
    // and marked modified and "LoadDimFile" recorded. 0, or 29 (told; nothing changed).
    int Load(const std::string& path);
    void Restore();
    void Defaults();
    // OK: the modified pages apply, the attribute page last, and the entities are brought up to
    // date. False when the attribute page refused (the sheet stays open).
    bool Ok(int activePage);
    // Apply: OK's work, then one undo step of the part (the transaction closed and opened again).
    bool Apply(int activePage);
    int ActivePage() const { return activePage_; }
    // A page changed this dimension's settings: it is laid out and redrawn once, after every page
    // has applied (the sheet's entities are then brought up to date).
    void Touch(ZVDimension* dim);

private:
    void ApplyPages(bool recording, bool updateEntities);

    ZVPartDoc* doc_;
    bool active_;
    std::vector<ZVEntity*> entities_;
    unsigned pages_ = 0;
    ZVDetailSettings initial_;
    ZVDetailSettings working_;
    zv_experiment* transaction_ = nullptr;
    g_experiment* plain_ = nullptr;
    ZVDetailPageModel* models_[kPageCount] = {};
    std::function<bool()> attributeApply_;
    int activePage_ = 0;
    std::vector<ZVDimension*> touched_;
    std::unordered_set<ZVDimension*> touchedSet_;
};
