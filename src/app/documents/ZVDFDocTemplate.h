#pragma once
// Keeps the open design files: opens a file (or hands back the one already open on that path,
// since a file is locked by its one open), makes new untitled ones from a template, and saves or
// closes them all. It is also the document manager the file commands use: the file prompt with
// its filter of the program's file kinds, and the part windows, which the window layer opens
// through a registered opener (headless, without one, parts open without windows).
#include "base/ZVResult.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ZVDesignFileDoc;
class ZVPartDoc;
class ZVPartRefLoader;

// What a file prompt shows: a dialog for opening or saving, its title, the filter ("name|pattern|"
// pairs ending in "|"), the default extension, the folder it starts in, the file name it proposes
// and the help id (the command that asks, e.g. 57603 for a save that needs a name).
struct ZVFilePromptRequest {
    bool open = true;
    std::string title;
    std::string filter;
    std::string defaultExtension;
    std::string folder;
    std::string fileName;
    unsigned helpId = 0;
};

class ZVDFDocTemplate {
public:
    // Language texts of the file kinds the prompts list, each "\nname\nnew name\nfilter name\n
    // extension\ntype id\ntype name": the design file first, then the part templates.
    static constexpr unsigned kDesignFileStrings = 128;
    static constexpr unsigned kPartTemplateStrings[] = {138, 130, 137};

    ZVDFDocTemplate();
    ~ZVDFDocTemplate();
    ZVDFDocTemplate(const ZVDFDocTemplate&) = delete;
    ZVDFDocTemplate& operator=(const ZVDFDocTemplate&) = delete;

    // With a path: the open file of that path, else the file opened. With `defaultPart` the file's
    // default part opens shown (the one part of a file of one, else the part the part chooser
    // names); a file without parts is then refused (message 10723's text), and so is a file whose
    // part choice was cancelled (code 13) or whose part window could not be made: nothing of it
    // stays open. Without a path: a new untitled file with a first part made from `templatePath`
    // (empty: the default template), shown. Without `writable` a file opened here is opened
    // read-only (the files part references show: other programs may still read them); with it, a
    // file open read-only only for part references, none of its parts changed or shown, is opened
    // again for writing (the references move to it), else it stays as it is.
    [[nodiscard]] ZVResult<ZVDesignFileDoc*> OpenDesignFile(const std::string& path,
                                                            const std::string& templatePath = {},
                                                            bool defaultPart = true, bool writable = true);
    // Opening by path as the user does it (File Open, the recent files, the command line): a failure
    // is told in the design file's message (none for a cancelled part choice); null then.
    ZVDesignFileDoc* OpenDocumentFile(const std::string& path);
    // The open design file whose path names the same file as `path`, or null.
    ZVDesignFileDoc* MatchDocType(const std::string& path) const;
    const std::vector<std::unique_ptr<ZVDesignFileDoc>>& GetDesignFiles() const { return files_; }
    // Asks each modified file whether to save it (ZVDesignFileDoc::SaveModified); the first refusal
    // or failure stops and is returned.
    [[nodiscard]] ZVStatus SaveAllModified();
    // Closes the files one after the other, each as its close would (its parts asked, its changes
    // offered for saving). A file that stays open (a part referenced elsewhere, a Cancel) ends it:
    // true when every file closed.
    bool CloseAllDocuments();
    void RemoveDesignFile(ZVDesignFileDoc* doc);
    // Keeps a design file made elsewhere (a new untitled one); null for null.
    ZVDesignFileDoc* AddNewDesignFile(std::unique_ptr<ZVDesignFileDoc> doc);

    // ---- part windows
    // Shows a part: opens its windows, or activates them when it has them. True when the part is on
    // screen. The window layer registers it; null: parts open without windows.
    using PartFrameOpener = std::function<bool(ZVPartDoc& part)>;
    void SetPartFrameOpener(PartFrameOpener opener) { frameOpener_ = std::move(opener); }
    bool HasPartFrameOpener() const { return bool(frameOpener_); }
    // Shows the part through the opener; the part's modified state stays as it was. True without an
    // opener; false when the opener made no window.
    bool OpenPartFrame(ZVPartDoc* part);

    // ---- file prompts
    // Asks for a file name; true with `chosen` set on OK. The window layer registers the dialog;
    // without one nothing is chosen.
    using FilePrompt = std::function<bool(const ZVFilePromptRequest& request, std::string& chosen)>;
    void SetFilePrompt(FilePrompt prompt) { prompt_ = std::move(prompt); }
    // Shows the registered prompt as `request` describes it; true with `chosen` set on OK.
    bool PromptFile(const ZVFilePromptRequest& request, std::string& chosen) const {
        return prompt_ && prompt_(request, chosen) && !chosen.empty();
    }
    // The program's file prompt: `fileName` in and out, the title from language text `titleId`.
    // `designFiles`: the filter of design files and part templates; otherwise, for opening, every
    // kind of file the program opens. The help id is `helpId`, else the pending one (cleared
    // either way). It starts in the folder of `fileName`, or for a bare name in the last design-file
    // folder, which a chosen path then updates. True on OK.
    bool DoPromptFileName(std::string& fileName, unsigned titleId, bool open, bool designFiles,
                          unsigned helpId = 0);
    // The help id of the next prompt: the command in progress (a save that asks for a name).
    void SetPendingHelpId(unsigned id) { pendingHelpId_ = id; }
    // The filter the prompt shows.
    static std::string BuildFilter(bool open, bool designFiles, std::string* defaultExtension = nullptr);

    // ---- part references (ZVPartRefOpening.cpp): the template opens the design files and parts
    // they show, each file once. The warnings of references that could not be loaded, in order.
    const std::vector<std::string>& PartRefWarnings() const { return partRefWarnings_; }
    void ClearPartRefWarnings() { partRefWarnings_.clear(); }
    // Rereads the design files opened for part references whose size or modification time
    // changed since they were read (a save elsewhere replaces a file): the references showing
    // their parts load them again. A file one of whose parts has unsaved changes or windows is
    // kept and named in `kept`. The number of files reread.
    int UpdatePartRefs(std::vector<std::string>* kept = nullptr);
    // The question asked when a referenced part cannot be loaded (the window layer registers the
    // load-failed dialog): 1 with a new path and relative flag, 3 abort (only when offered), 5
    // ignore. Without one nothing is asked and a warning is kept instead.
    using LoadFailedPrompt = std::function<int(const std::string& userPath, bool offerAbort,
                                               std::string& newPath, bool& relative)>;
    void SetLoadFailedPrompt(LoadFailedPrompt prompt) { loadFailedPrompt_ = std::move(prompt); }

private:
    friend class ZVTemplatePartRefLoader;
    static std::unique_ptr<ZVPartRefLoader> MakePartRefLoader(ZVDFDocTemplate& owner);
    std::vector<std::unique_ptr<ZVDesignFileDoc>> files_;
    std::unique_ptr<ZVPartRefLoader> partRefLoader_;
    std::vector<std::string> partRefWarnings_;
    LoadFailedPrompt loadFailedPrompt_;
    // The design files opened for part references, with their size and modification time then.
    std::map<const ZVDesignFileDoc*, std::pair<std::uintmax_t, std::int64_t>> partRefFiles_;
    PartFrameOpener frameOpener_;
    FilePrompt prompt_;
    unsigned pendingHelpId_ = 0;
};
