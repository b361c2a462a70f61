/*
 * Translates chosen files from one format to another by way of a part document. Run looks up both
 * converters, builds a request and hands it to BatchProcessFiles, which calls ProcessFile for each
 * path. A design file is opened and its parts are translated one by one; another source is
 * imported into the single part of a new document. Both ways meet in TranslatePart, which picks an
 * unused output name, exports and closes the part. Reasons for failure go through the shared
 * message collection, which FailureText empties into the log, so a reason has to be collected
 * before that call.
 */
#include "app/batch/ZVBatchTranslation.h"

#include "app/extensions/ZVBuiltinModule.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "app/extensions/ZVSharedLibrary.h"
#include "entities/document/ZVPartDoc.h"
#include "services/ZVSolidsSettings.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVRes.h"
#include "services/ZVSuppressErrors.h"
#include "services/ZVWinApp.h"

#include <QImage>

#include <filesystem>
#include <vector>

namespace {

using Source = ZVBatchTranslation::Source;
using Destination = ZVBatchTranslation::Destination;

// By source type: the program's own design files (0) and older part files (1), then the foreign
// formats.
constexpr Source kSources[ZVBatchTranslation::kSourceCount] = {
    {nullptr, "noop", "DesignFiles", "zvd", 10446},
    {nullptr, "noop", "DesignFiles", "prt", 134},
    {nullptr, "sat", "SAT", "sat", 143},
    {nullptr, "srf", "SAT", "srf", 10447},
    {"dwgdxf", "dxf", "DXF", "dxf", 10448},
    {"dwgdxf", "dwg", "DWG", "dwg", 10449},
    {"iges", "iges", "IGES", "igs", 10450},
    {"ZVStep", "step", "STEP", "stp", 10451},
    {"ZVParasolid", "parasolid", "Parasolid", "x_t", 10452},
    {nullptr, "stl", "STL", "stl", 10453},
    {"ZVCatiaV4", "catia", "CATIA", "model", 6201},
    {"ZVProE", "proe", "ProE", "prt", 6301},
    {"ZVUnigraphics", "ug", "UG", "prt", 6401},
};
// Indexed by destination type, whose numbers differ from the source types: 3 is srf as a source
// but dwg as a destination. An entry can't be moved without changing what a stored or passed type
// means.
constexpr Destination kDestinations[ZVBatchTranslation::kDestinationCount] = {
    {nullptr, "noop", "zvd"},
    {nullptr, "sat", "sat"},
    {"dwgdxf", "dxf", "dxf"},
    {"dwgdxf", "dwg", "dwg"},
    {"iges", "iges", "igs"},
    {"ZVStep", "step", "stp"},
    {"ZVParasolid", "parasolid", "x_t"},
    {nullptr, "stl", "stl"},
    {"ZVCatiaV4", "catia", "model"},
};

// Reasons of the log's own.
constexpr unsigned kImportAnswered = 61940, kExportAnswered = 61941, kNoOutputName = 61942, kNoPart = 61943;

// A reason of our own joins the messages the run collects for the log.
void Collect(const std::string& text) {
    ZVSuppressErrors::AddErrorMessage(text, 0);
}

// A line of its own, except right after the ";" between the parts of a file.
void AppendLine(std::string& log, const std::string& text) {
    if (!log.empty() && log.back() != ';') log += '\n';
    log += text;
}

// Indents the continuation lines of a message by four spaces, so that they stand apart from the
// log's own lines: "a\nb" becomes "a", then "    b".
std::string Indented(const std::string& message) {
    std::string out;
    for (char c : message) {
        out += c;
        if (c == '\n') out += "    ";
    }
    return out;
}

// The messages collected so far, each on a line of its own; the collection is emptied.
void AppendMessages(std::string& log) {
    for (const std::string& message : ZVSuppressErrors::TakeMessages()) AppendLine(log, Indented(message));
}

// Neither the slot nor the pointer in it is tested here; ImportInto and Export do that before they
// call. The pointer is cast to ZVConverterProc, so a module's function must have exactly that
// signature.
int CallConverter(const ZVTranslatorFunction& converter, ZVPartDoc& part, const std::string& path) {
    // The module's texts are current while its converter runs, as for its commands.
    ZVRes texts;
    if (converter.texts) ZVRes::SetCurrent(converter.texts);
    const auto function = reinterpret_cast<ZVConverterProc>(reinterpret_cast<void (*)()>(*converter.slot));
    return function(&part, path.c_str());
}

struct Mirelle {
    std::string path;  // empty: the support folder's
    ZVSharedLibrary library;
    using ExportToPart = int (*)(const char* path, ZVPartDoc* part);
    // Points into the loaded library, so it must be cleared whenever the library is freed.
    ExportToPart entry = nullptr;
};
// One converter for the whole process, made at first use, so the library stays loaded from file to
// file.
Mirelle& OlderFormatConverter() {
    static Mirelle mirelle;
    return mirelle;
}

}  // namespace

// Null for a type outside the table, which callers use as their range check.
const ZVBatchTranslation::Source* ZVBatchTranslation::SourceOf(int type) {
    return type >= 0 && type < kSourceCount ? &kSources[type] : nullptr;
}

const ZVBatchTranslation::Destination* ZVBatchTranslation::DestinationOf(int type) {
    return type >= 0 && type < kDestinationCount ? &kDestinations[type] : nullptr;
}

// Turns a part name into text that stays within one path component: control characters and both
// slashes become "_", then each ".." does too. "a/../b" first becomes "a_.._b" and then "a___b".
// An empty name gives "_".
std::string ZVBatchTranslation::FileNameComponent(const std::string& partName) {
    std::string out;
    out.reserve(partName.size());
    for (const char c : partName) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control
        // characters; as unsigned they are kept, so UTF-8 names survive.
        const auto u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u == 0x7f || c == '/' || c == '\\') ? '_' : c;
    }
    // Searching again from the start also catches pairs left in longer runs of dots. Each
    // replacement shortens the text by one and adds no dot, so the loop ends.
    for (std::size_t at = out.find(".."); at != std::string::npos; at = out.find(".."))
        out.replace(at, 2, "_");
    return out.empty() ? std::string("_") : out;
}

// Builds the output path beside the source file and numbers it until the name is free. For
// "/d/box.sat", part "lid" and extension "stp" it tries "/d/box_lid.stp", then "/d/box_lid_1.stp",
// "/d/box_lid_2.stp" and so on.
std::optional<std::string> ZVBatchTranslation::OutputName(const std::string& sourcePath,
                                                          const std::string& partName,
                                                          const std::string& extension) {
    namespace fs = std::filesystem;
    const fs::path source(sourcePath);
    std::string base = source.stem().string();
    if (!partName.empty()) base += "_" + FileNameComponent(partName);
    const auto make = [&](const std::string& name) {
        return (source.parent_path() / (name + "." + extension)).string();
    };
    std::string candidate = make(base);
    for (int n = 1;; ++n) {
        // Higher numbers never make the path shorter, so once one is too long there is no use in
        // trying further.
        if (candidate.size() > kMaxOutputPath) return std::nullopt;
        std::error_code ec;
        // A dangling link is a name taken too: writing through it would land elsewhere.
        if (!fs::exists(fs::symlink_status(candidate, ec))) return candidate;
        candidate = make(base + "_" + std::to_string(n));
    }
}

// Taking the messages empties the collection, so a second call for the same failure would give the
// bare failure text.
std::string ZVBatchTranslation::FailureText() {
    std::string text = ZVWinApp::LoadString(kFailed);
    AppendMessages(text);
    return text;
}

// Loads the library and looks up its entry at the first call and keeps both. While either is
// missing, each call tries again. The entry's answer 0 means success.
bool ZVBatchTranslation::CallMirelleExportToPart(const std::string& path, ZVPartDoc& part) {
    Mirelle& m = OlderFormatConverter();
    if (!m.entry) {
        if (!m.library.IsLoaded()) {
            const std::string at = m.path.empty() ? ZVWinApp::GetSupportPath() + "/Mirelle.so" : m.path;
            (void)m.library.Load(at);
        }
        if (m.library.IsLoaded())
            m.entry = reinterpret_cast<Mirelle::ExportToPart>(m.library.Symbol("ExportToPart"));
    }
    if (!m.entry) {
        (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, kConverterMissing, {"Mirelle"});
        return false;
    }
    return m.entry(path.c_str(), &part) == 0;
}

// The entry goes before the library it points into. Nothing is loaded here: the next import loads
// from the new path, or from the support folder when the path is empty.
void ZVBatchTranslation::SetMirellePath(const std::string& path) {
    Mirelle& m = OlderFormatConverter();
    m.entry = nullptr;
    m.library.Free();
    m.path = path;
}

ZVBatchTranslation::ZVBatchTranslation(int sourceType, int destinationType, bool autoPreview)
    : sourceType_(sourceType), destinationType_(destinationType), autoPreview_(autoPreview) {}

// Converter names are the table's prefix with a fixed ending: source type 7 needs
// "stepbcvt_import" from module "ZVStep". The "noop" entries are looked up too, so those functions
// must be registered even though design files are opened and saved without them.
bool ZVBatchTranslation::FindConverters() {
    const Source* source = SourceOf(sourceType_);
    const Destination* destination = DestinationOf(destinationType_);
    if (!source || !destination) return false;
    const auto find = [](const char* module, const std::string& name, ZVTranslatorFunction& found) {
        found = ZVExtensionRegistry::Get().FindTranslator(module ? module : "", name);
        if (found.found == ZVTranslatorFunction::Found::NoModule) {
            (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, kModuleMissing, {module});
            return false;
        }
        if (found.found == ZVTranslatorFunction::Found::NoFunction) {
            (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, kFunctionMissing, {name});
            return false;
        }
        return true;
    };
    // The export side is looked up only after the import side was found, so the user gets one
    // message at a time.
    return find(source->module, std::string(source->prefix) + "bcvt_import", import_) &&
           find(destination->module, std::string(destination->prefix) + "bcvt_export", export_);
}

// False means that the run never began, and then *result is left alone. True means only that
// BatchProcessFiles was called; whether the user cancelled or stopped it is in *result.
bool ZVBatchTranslation::Run(ZVBatchScreen& screen, int* result) {
    const Source* source = SourceOf(sourceType_);
    if (!source || !DestinationOf(destinationType_) || !FindConverters()) return false;

    ZVBatchRequest request;
    request.caption = ZVWinApp::LoadString(kCaption);
    request.extension = source->extension;
    request.fileType = ZVWinApp::LoadString(source->fileType);
    // Only the program's own design files get a preview; one whose bitmap can't be loaded shows an
    // empty image.
    if (sourceType_ == 0) {
        request.preview = [](const std::string& path) {
            ZVResult<QImage> image = ZVDesignFileDoc::LoadBitmapFromDesignFile(path);
            return image.ok() ? *image : QImage();
        };
    }
    request.step = [this](const std::string& path, std::string& log, bool& succeeded) {
        return ProcessFile(path, log, succeeded);
    };
    (void)ZVWinApp::GetPath(source->folder, request.startFolder);
    // Translated solids need neither facets nor flowlines: both go off for the run, in the settings
    // record only, and come back however the run ends.
    const ZVSolidsSettingsOverride noFacets(&ZVSolidsCfgVars::bAlwaysFacet, 0);
    const ZVSolidsSettingsOverride noFlowlines(&ZVSolidsCfgVars::DrawFlowlines, 0);
    const int answer = BatchProcessFiles(request, screen);
    if (result) *result = answer;
    return true;
}

// Type 1 goes to the older-format library and never touches import_. For the rest a converter
// answers 0 on success, and another answer is collected as the reason for the log.
bool ZVBatchTranslation::ImportInto(ZVPartDoc& part, const std::string& path) {
    if (sourceType_ == 1) return CallMirelleExportToPart(path, part);
    if (!import_.slot || !*import_.slot) return false;
    const int answer = CallConverter(import_, part, path);
    if (answer != 0) Collect(ZVWinApp::FormatString(kImportAnswered, {answer}));
    return answer == 0;
}

bool ZVBatchTranslation::Export(ZVDesignFileDoc& file, ZVPartDoc& part, const std::string& path) {
    if (destinationType_ == 0) {
        // With the preview the file takes the output as its own path (the save draws the preview
        // of the part into it); without, a copy is written.
        const ZVStatus saved = autoPreview_ ? file.SaveAs(path) : file.SaveCopy(path);
        if (!saved.ok()) Collect(saved.error().message);
        return saved.ok();
    }
    if (!export_.slot || !*export_.slot) return false;
    const int answer = CallConverter(export_, part, path);
    if (answer != 0) Collect(ZVWinApp::FormatString(kExportAnswered, {answer}));
    return answer == 0;
}

bool ZVBatchTranslation::TranslatePart(ZVDesignFileDoc& file, ZVPartDoc& part, const std::string& sourcePath,
                                       const std::string& partName, std::string& log) {
    // Used without a null test, which relies on Run having refused destination types outside the
    // table.
    const Destination* destination = DestinationOf(destinationType_);
    const std::optional<std::string> output = OutputName(sourcePath, partName, destination->extension);
    if (!output) {
        Collect(ZVWinApp::FormatString(kNoOutputName, {static_cast<unsigned>(kMaxOutputPath), sourcePath}));
        AppendLine(log, FailureText());
        return false;
    }
    // The path is logged before the export, so a failure reads as belonging to that output.
    AppendLine(log, *output);
    // Messages left from opening or importing are written now, so those that a failed export adds
    // below come from the export itself.
    AppendMessages(log);
    if (!Export(file, part, *output)) {
        AppendLine(log, FailureText());
        return false;
    }
    // The part has been written out, so its changes are dropped from the record before it is
    // closed.
    part.SetModifiedFlag(false);
    (void)file.OnClosePart(part.GetPartName(), true);
    return true;
}

// Each return gives true, so a bad file never stops the run; the outcome travels in succeeded,
// which turns true only after the last part is done. The first part that fails ends its file,
// while outputs already written for earlier parts stay.
bool ZVBatchTranslation::ProcessFile(const std::string& path, std::string& log, bool& succeeded) {
    succeeded = false;
    // A fault of ours while one file is processed fails that file only.
    try {
        if (sourceType_ == 0) {
            ZVResult<std::unique_ptr<ZVDesignFileDoc>> opened = ZVDesignFileDoc::OnOpenDocument(path, false);
            if (!opened.ok()) {
                Collect(opened.error().message);
                AppendLine(log, FailureText());
                return true;
            }
            const std::unique_ptr<ZVDesignFileDoc> file = std::move(opened).value();
            // The names are copied before the loop because TranslatePart closes parts while it
            // runs.
            const std::vector<std::string> parts = file->GetPartsList();
            if (parts.empty()) {
                Collect(ZVWinApp::FormatString(kNoPart, {path}));
                AppendLine(log, FailureText());
                return true;
            }
            for (std::size_t i = 0; i < parts.size(); ++i) {
                // Separates the parts on one log line: two parts without messages give
                // "/d/box_A.stp;/d/box_B.stp".
                if (i > 0) log += ';';
                ZVResult<ZVPartDoc*> part = file->OnOpenPart(parts[i]);
                if (!part.ok()) {
                    Collect(part.error().message);
                    AppendLine(log, FailureText());
                    return true;
                }
                // A lone part adds no name, so "box.zvd" becomes "box.stp"; with several, the
                // names keep their outputs apart.
                if (!TranslatePart(*file, **part, path, parts.size() == 1 ? std::string() : parts[i], log))
                    return true;
            }
            file->SetModifiedFlag(false);
        } else {
            // The imported geometry needs a part to live in, so each file gets a new document,
            // released when this block ends.
            const std::unique_ptr<ZVDesignFileDoc> file = ZVDesignFileDoc::OnNewDocument();
            ZVResult<ZVPartDoc*> part = file->OnNewPart(true);
            if (!part.ok()) {
                Collect(part.error().message);
                AppendLine(log, FailureText());
                return true;
            }
            if (!ImportInto(**part, path)) {
                AppendLine(log, FailureText());
                return true;
            }
            if (!TranslatePart(*file, **part, path, {}, log)) return true;
            file->SetModifiedFlag(false);
        }
        succeeded = true;
    } catch (const std::exception& e) {
        Collect(e.what());
        AppendLine(log, FailureText());
    } catch (...) {
        // Such an exception carries no text, so the log gets the failure text and whatever was
        // collected before it.
        AppendLine(log, FailureText());
    }
    return true;
}
