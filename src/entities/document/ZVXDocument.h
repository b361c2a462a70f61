#pragma once
// The per-part object of an extension module: a module registers a factory with the part document
// class, and every part document made afterwards holds one object of it and tells it about its
// life and offers it the commands that reach the part after its controllers. Hooks are called in
// registration order; the defaults do nothing.
#include "entities/document/ZVCmdUI.h"

class ZVLayout;
class ZVPartDoc;
class ZVPartFrameLink;
class ZVStore;

class ZVXDocument {
public:
    virtual ~ZVXDocument() = default;

    ZVPartDoc* GetPartDoc() const { return partDoc_; }
    void SetPartDoc(ZVPartDoc* doc) { partDoc_ = doc; }

    virtual bool NewDocument() { return true; }
    virtual bool OpenDocument() { return true; }
    virtual bool SaveDocument() { return true; }
    virtual void CloseDocument() {}
    virtual void NoteState() {}
    virtual void Undo(int) {}
    virtual void Redo(int) {}
    virtual void PurgeUndo() {}
    virtual void PreStreamOut(ZVStore&) {}
    virtual void PostStreamIn(ZVStore&) {}
    virtual void ImportFromTemplate(ZVPartDoc*) {}
    // The part starts or stops showing a referenced part edited in context.
    virtual void BeginInContextEdit() {}
    virtual void EndInContextEdit() {}
    // The part's window switches between the model (null) and a layout: told before with the
    // space shown so far, and after with the space shown now.
    virtual void PreLayoutChange(ZVLayout*) {}
    virtual void PostLayoutChange(ZVLayout*) {}
    // The part's model or layout window was made (or went: null).
    virtual void OnSetModelFrame(ZVPartFrameLink*) {}
    virtual void OnSetLayoutFrame(ZVPartFrameLink*) {}
    // A command (or its update request) that no controller of the part handled: true when this
    // object handled it, which ends the search.
    virtual bool OnCmdMsg(unsigned /*id*/, ZVCmdCode /*code*/, ZVCmdUI* /*ui*/) { return false; }

private:
    ZVPartDoc* partDoc_ = nullptr;
};
