#pragma once
// A note: a text entity showing a drafting symbol string, placed by its matrix and anchored by its
// horizontal and vertical alignments. A file note's own text is instead the path of a text file,
// and the note shows the file's content, read again whenever the note joins a document or its
// text or file flag changes (the content is never stored in the part file). A note that would
// show nothing is drawn as a dashed box one character in size, so that it stays visible and can
// be picked.
#include "entities/settings/zv_string.h"
#include "entities/text/ZVText.h"

#include <string>

class ZVNote : public zv_stored<ZVNote, ZVText> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVNote", "NT", 1};

    ZVNote();  // for the reader
    // A note outside any document: the file of a file note is read when it joins one.
    ZVNote(const ZVNoteAttrib& attrib, std::uint32_t id, const ZVMatrix& m, const char* text, ZVDispView* view);
    // A note under `parent`; the file of a file note is read at once, with errors silenced.
    ZVNote(ZVBase* parent, const ZVNoteAttrib& attrib, const ZVMatrix& m, const zv_string& text, ZVLocation* base,
           ZVDispView* view);
    ZVNote(const ZVNote& other) = default;
    ZVNote& operator=(const ZVNote& other) = default;

    // After the text: file flag, empty-box flag, the text; the shown file content only in undo
    // images.
    void stream(g_stream& s) override;
    // False, and the note forgotten, when a file note's file cannot be read and the user lets it go.
    bool OnAddToDocument(ZVDocumentContext* doc) override;
    // The text, then the shown string at the origin; the dashed box when that drew nothing.
    int AddToHDB(bool ref) override;
    int BBox(ZVCoord& min, ZVCoord& max, const ZVMatrix* view, const ZVMatrix* extra) const override;
    int OnVerifyEntity(std::string& text, int& line) override;
    int AddToTree(ZVDoctorNode* node, int item) const override;
    std::string GetTypeString() const override;
    ZVMaskTypes GetMaskType() const override { return static_cast<ZVMaskTypes>(9); }
    // The note editor (ZVTextEdit); 13 after OK too, as after cancel: the note stays picked.
    Events Edit(const ZVCoord& pick) override;
    // The text's arrays, then "STRING $NoteText", its value and the NOTE statement; always -1.
    int Export(ZVStdioFile* file, unsigned char flag, int option) override;

    using ZVText::GetAttrib;
    using ZVText::SetAttrib;
    void SetAttrib(const ZVNoteAttrib& attrib);
    void GetAttrib(ZVNoteAttrib& attrib) const;
    void GetAnchorFlags(unsigned char& horizontal, unsigned char& vertical) const;
    void SetAnchorFlags(unsigned char horizontal, unsigned char vertical);

    bool IsFileNote() const { return fileNote_; }
    const zv_string& GetText() const { return text_; }
    // What the note shows: the file's content for a file note, else its text.
    const zv_string& GetShownText() const { return fileNote_ ? fileText_ : text_; }
    // Nothing when the text form is the same; else the text, and a file note reads its file.
    virtual void SetText(const char* text);
    virtual void SetText(const zv_string& text);
    void SetFileNote(bool fileNote);
    // A file note becomes a plain note holding the file's content; what it shows stays.
    void BurstFileNote();
    // Turns the empty box on (the argument is not used); true.
    virtual bool SetDrawEmptyBox(bool draw);
    // Whether the last display drew the empty box.
    bool IsEmpty() const;
    ZVCoord GetWorldCoord() const;

    // Where the file of a file note is looked for: a relative path against the folder of the
    // design file that holds the note's part.
    std::string ResolvedFilePath() const;

protected:
    void UpdateTextBox() override;
    // For the derived kinds that never draw the empty box; not recorded for undo.
    void StoreDrawEmptyBox(bool draw) { drawEmptyBox_ = draw; }
    // Reads the file of a file note into the shown content. False only when the user chose to let
    // the note go; a failure while errors are silenced (or once reported) keeps the content.
    bool ReadTextFromFile();

private:
    bool fileNote_ = false;
    bool drawEmptyBox_ = true;
    zv_string text_;
    zv_string fileText_;
};
