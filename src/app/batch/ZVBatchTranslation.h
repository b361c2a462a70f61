#pragma once
// The batch translation (command 43642) once the user has chosen the two formats: the translator
// modules loaded and their converters found, then BatchProcessFiles over the chosen files with the
// per-file step: each file read into a design file that no document manager keeps (a design file
// as it is, any other format through its import converter into a new part) and each part written
// through the export converter (for design files: the whole file saved under the output name).
// One file's failure never stops the run; the failure and the messages collected while it was
// processed go into the log.
#include "app/batch/ZVBatchProcessFiles.h"
#include "app/extensions/ZVExtensionRegistry.h"

#include <optional>
#include <string>

class ZVDesignFileDoc;
class ZVPartDoc;

class ZVBatchTranslation {
public:
    static constexpr unsigned kCaption = 10445, kFailed = 200, kModuleMissing = 10595,
                              kFunctionMissing = 10596, kConverterMissing = 202;
    static constexpr int kSourceCount = 13, kDestinationCount = 9;
    // The longest output path that may be made (bytes of folder, name and extension together).
    static constexpr std::size_t kMaxOutputPath = 256;

    struct Source {
        const char* module;  // translator module, null: the program's own converters
        const char* prefix;  // converter prefix: "<prefix>bcvt_import"
        const char* folder;  // named folder the chooser starts in
        const char* extension;
        unsigned fileType;  // catalog text naming the files
    };
    struct Destination {
        const char* module;
        const char* prefix;  // "<prefix>bcvt_export"
        const char* extension;
    };
    // Null for a type out of range.
    static const Source* SourceOf(int type);
    static const Destination* DestinationOf(int type);

    // A part name as one component of a file name: path separators, control characters and ".."
    // cannot pass (each becomes "_"), so that a name read from a file never reaches another folder.
    static std::string FileNameComponent(const std::string& partName);
    // The output path for the source file and one of its parts (empty: the part is not named): the
    // source's folder, its base name with "_" and the part's name, the extension; when that file
    // exists, "_1", "_2", ... after the name until one is free. Nothing when the path would be
    // longer than kMaxOutputPath.
    static std::optional<std::string> OutputName(const std::string& sourcePath, const std::string& partName,
                                                 const std::string& extension);
    // Text of catalog string 200 with the messages collected while errors were suppressed, one per
    // line (a message's own line breaks indented by four blanks); the collection is emptied.
    static std::string FailureText();

    // Older part files (source type 1) through the older-format converter module of the support
    // folder: false (message 202 shown) when it or its entry is missing, or when it failed.
    static bool CallMirelleExportToPart(const std::string& path, ZVPartDoc& part);
    // Where the older-format converter is looked for (empty, the default: the support folder's).
    static void SetMirellePath(const std::string& path);

    // `autoPreview` stands for the setting "Saving"\"AutoPreview" (Run reads it).
    ZVBatchTranslation(int sourceType, int destinationType, bool autoPreview = true);

    // The command after its dialog: the converters found (a module that does not load shows
    // message 10595, a converter that is missing 10596, and the command ends: false), the solids
    // display settings off for the run, then BatchProcessFiles. `result` (when given) receives
    // BatchProcessFiles's answer.
    bool Run(ZVBatchScreen& screen, int* result = nullptr);
    // Finds the two converters; false after the message that says which is missing.
    bool FindConverters();
    // The per-file step of the run (always true: a failing file never stops it).
    bool ProcessFile(const std::string& path, std::string& log, bool& succeeded);

private:
    bool ImportInto(ZVPartDoc& part, const std::string& path);
    bool Export(ZVDesignFileDoc& file, ZVPartDoc& part, const std::string& path);
    // One part: the output name made, logged, the part written and closed. False after the
    // failure text went into the log.
    bool TranslatePart(ZVDesignFileDoc& file, ZVPartDoc& part, const std::string& sourcePath,
                       const std::string& partName, std::string& log);

    int sourceType_;
    int destinationType_;
    bool autoPreview_;
    ZVTranslatorFunction import_;
    ZVTranslatorFunction export_;
};
