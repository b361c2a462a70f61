// zvdtool: design files without windows. Makes a design file with two parts from a template,
// lists a file's storages and streams, dumps a part's record, variables, model (its references
// loaded from where the file is) and the file's property sets, compares the parts of two files,
// saves with backups and auto-save versions, and makes the default template that new parts start from.
#include "base/ZVBeforeExit.h"
#include "app/documents/ZVDFDocTemplate.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "app/startup/ZVHeadlessHost.h"
#include "app/documents/ZVPartDump.h"
#include "base/ZVNumText.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/object/ZVEntityAttrib.h"
#include "entities/structure/ZVLevel.h"
#include "entities/curves/ZVLine.h"
#include "entities/variables/ZVMLVar.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/references/ZVPartRef.h"
#include "entities/document/database/ZVRegisterEntityTypes.h"
#include "entities/variables/ZVPartVariables.h"
#include "platform/storage/ZVArchive.h"
#include "platform/storage/ZVDocProperties.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVSettingsStore.h"
#include "services/ZVWinApp.h"
#include "tools/common/ZVToolCommandLine.h"
#include "tools/common/ZVToolFolder.h"

#include <unistd.h>

#include <bit>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage:\n"
    "  zvdtool demo FOLDER               template, design file of two parts, reopen and compare\n"
    "  zvdtool list FILE                 storages and streams\n"
    "  zvdtool dump FILE PART            a part's record, variables and model; the file's properties\n"
    "  zvdtool compare FILE1 FILE2       the parts of two files, model by model\n"
    "  zvdtool save FILE [--backups N] [--autosaves N] [--folder DIR]\n"
    "                                    save over the file (with backups), then write an auto-save version;\n"
    "                                    DIR holds both and is made when missing\n"
    "  zvdtool template FILE             the default template: an empty part whose window shows a sheet\n";

// A whole non-negative count, or nothing.
std::optional<int> Count(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || p != end || value < 0) return std::nullopt;
    return value;
}

int Fail(const std::string& what) {
    std::cerr << "zvdtool: " << what << "\n";
    return 1;
}

void PrintWarnings(const ZVDesignFileDoc& file) {
    for (const std::string& w : file.Warnings()) std::cerr << "zvdtool: warning: " << w << "\n";
}

// Lines on levels 1..levels of the part, `count` of them, placed from `x`.
void AddGeometry(ZVPartDoc& part, int count, int levels, double x) {
    ZVStore& store = part.GetGDoc(false);
    ZVDatabase* db = part.GetDatabase();
    std::map<int, ZVLevel*> byNumber;
    for (ZVLevel* l : db->query_level(nullptr)) byNumber[l->GetLevelNumber()] = l;
    for (int n = 1; n <= levels; ++n)
        if (!byNumber[n]) {
            byNumber[n] = store.create<ZVLevel>(nullptr, ("Level " + std::to_string(n)).c_str(), n, true, true, true);
            db->AddLevel(byNumber[n]);
        }
    for (int i = 0; i < count; ++i) {
        ZVEntityAttrib attrib;
        attrib.basic.colour = static_cast<unsigned char>(i % 16);
        attrib.basic.width = static_cast<unsigned char>(1 + 2 * (i % 3));
        byNumber[1 + i % levels]->add_entity(
            store.create<ZVLine>(nullptr, attrib, ZVCoord(x + i, 0, 0), ZVCoord(x + i, 10.0 + i, 0.5 * i)));
    }
    part.NoteState();
    part.SetModifiedFlag(true);
}

std::string Variables(const ZVPartDoc& part) {
    std::string out;
    part.GetVariables().ForEach([&](const std::string& name, const ZVMLVar& var) {
        auto& v = const_cast<ZVMLVar&>(var);
        std::string text;
        double number = 0;
        out += name + " (" + var.GetRuntimeClass() + ") = ";
        if (v.GetStringValue(text, nullptr) == 0) out += "\"" + text + "\"";
        else if (v.GetNumericValue(number, nullptr) == 0) out += zv::FormatShortest(number);
        out += "\n";
    });
    return out;
}

// The default template: an empty part (the program's own settings, inch units) whose window opens
// on the Top view of an 11 x 8.5 sheet with a margin round it, the origin near its lower left, so
// that a part of a usual size is seen as it is drawn. The window record is the model frame's: one
// viewport (layout 0, the tab pane left as it is), view number 1 (Top) and its camera.
int MakeTemplate(const std::string& path) {
    constexpr float kSheetWidth = 11.0f, kSheetHeight = 8.5f, kMargin = 0.5f;
    const float cx = kSheetWidth / 2, cy = kSheetHeight / 2;
    const float width = kSheetWidth + 2 * kMargin, height = kSheetHeight + 2 * kMargin;
    ZVArchive ar;
    ar.WriteInt(0);   // viewport layout
    ar.WriteInt(-1);  // tab pane width: left alone
    for (std::uint8_t present : {1, 0, 0, 0}) ar.WriteByte(present);
    ar.WriteInt(1);  // Top
    // Eye 2.5 fields above the target, as a view fitted to its content has it.
    for (float v : {cx, cy, 2.5f * width, cx, cy, 0.0f, 0.0f, 1.0f, 0.0f, width, height})
        ar.WriteDWord(std::bit_cast<std::uint32_t>(v));

    std::error_code ec;
    std::filesystem::remove(path, ec);
    auto file = ZVDesignFileDoc::OnNewDocument();
    auto part = file->OnOpenPart("Default", ZVDesignFileDoc::OpenOrCreate);
    if (!part.ok()) return Fail(part.error().message);
    (*part)->Record().frameLayout = ar.Bytes();
    if (auto s = file->SaveAs(path); !s.ok()) return Fail(s.error().message);
    return 0;
}

int Demo(const std::string& folder) {
    if (auto why = zv_tool::MakeFolder(folder)) return Fail(*why);
    const std::string templatePath = (std::filesystem::path(folder) / "Template.zvt").string();
    const std::string filePath = (std::filesystem::path(folder) / "demo.zvd").string();
    {
        auto templ = ZVDesignFileDoc::OnNewDocument();
        auto part = templ->OnOpenPart("Template", ZVDesignFileDoc::OpenOrCreate);
        if (!part.ok()) return Fail(part.error().message);
        AddGeometry(**part, 6, 3, -100.0);
        (*part)->Record().palette[20] = 0x336699;
        if (auto s = templ->SaveAs(templatePath); !s.ok()) return Fail(s.error().message);
    }
    std::vector<std::string> models;
    {
        auto file = ZVDesignFileDoc::OnNewDocument();
        for (int n = 0; n < 2; ++n) {
            auto part = file->OnNewTemplate(templatePath);
            if (!part.ok()) return Fail(part.error().message);
            AddGeometry(**part, 10 + 5 * n, 4, 100.0 * n);
            ZVMLVar* var = nullptr;
            (*part)->GetVariables().AddVariable("%thickness", 2.5 + n, var);
            (*part)->GetVariables().AddVariable("%material", n == 0 ? "steel" : "brass", var);
            std::cout << "made part " << (*part)->GetPartName() << "\n";
        }
        if (auto s = file->SaveAs(filePath); !s.ok()) return Fail(s.error().message);
        PrintWarnings(*file);
        for (ZVPartDoc* part : file->GetOpenParts())
            models.push_back(ZVPartDump::Model(*part) + Variables(*part) + ZVPartDump::Record(part->Record()));
    }
    std::error_code ec;
    std::cout << "saved " << filePath << " (" << std::filesystem::file_size(filePath, ec) << " bytes)\n";
    auto again = ZVDesignFileDoc::OnOpenDocument(filePath, false);
    if (!again.ok()) return Fail(again.error().message);
    size_t i = 0;
    for (const std::string& name : (*again)->GetPartsList()) {
        auto part = (*again)->OnOpenPart(name);
        if (!part.ok()) return Fail(part.error().message);
        const std::string model = ZVPartDump::Model(**part) + Variables(**part) + ZVPartDump::Record((*part)->Record());
        const bool same = i < models.size() && model == models[i];
        std::cout << "reopened part " << name << ": " << (same ? "same model, variables and record" : "DIFFERENT")
                  << "\n";
        if (!same) return 1;
        ++i;
    }
    return 0;
}

int List(const std::string& path) {
    auto file = ZVDesignFileDoc::OnOpenDocument(path, false);
    if (!file.ok()) return Fail(file.error().message);
    std::cout << ZVPartDump::Tree((*file)->File().Root());
    return 0;
}

int Dump(const std::string& path, const std::string& partName) {
    // Opens the files that the part's references show, so that their lines say whether each one
    // loads from where the part is now. It outlives the part.
    ZVDFDocTemplate shownFiles;
    auto file = ZVDesignFileDoc::OnOpenDocument(path, false);
    if (!file.ok()) return Fail(file.error().message);
    (*file)->SetDocTemplate(&shownFiles);
    auto part = (*file)->OnOpenPart(partName);
    if (!part.ok()) return Fail(part.error().message);
    (void)ZVPartRef::LoadPartRefs(**part, false);
    PrintWarnings(**file);
    std::cout << "[record]\n" << ZVPartDump::Record((*part)->Record());
    std::cout << "[variables]\n" << Variables(**part);
    std::cout << "[model]\n" << ZVPartDump::Model(**part);
    std::vector<std::string> standard;
    std::string created, saved;
    if (ZVDocProperties::ReadStandard(&(*file)->File().Root(), standard, created, saved).ok()) {
        std::cout << "[summary]\ncreated " << created << "\nsaved " << saved << "\n";
        for (size_t i = 0; i < standard.size(); ++i)
            if (!standard[i].empty()) std::cout << "property " << ZVDocProperties::kStandardIds[i] << " " << standard[i] << "\n";
    }
    std::map<std::string, std::string> user;
    if (ZVDocProperties::ReadUser(&(*file)->File().Root(), user).ok() && !user.empty()) {
        std::cout << "[user properties]\n";
        for (const auto& [k, v] : user) std::cout << k << " = " << v << "\n";
    }
    return 0;
}

int Compare(const std::string& a, const std::string& b) {
    auto fa = ZVDesignFileDoc::OnOpenDocument(a, false);
    if (!fa.ok()) return Fail(fa.error().message);
    auto fb = ZVDesignFileDoc::OnOpenDocument(b, false);
    if (!fb.ok()) return Fail(fb.error().message);
    if ((*fa)->GetPartsList() != (*fb)->GetPartsList()) {
        std::cout << "the part lists differ\n";
        return 1;
    }
    int differ = 0;
    for (const std::string& name : (*fa)->GetPartsList()) {
        auto pa = (*fa)->OnOpenPart(name);
        auto pb = (*fb)->OnOpenPart(name);
        if (!pa.ok() || !pb.ok()) return Fail(pa.ok() ? pb.error().message : pa.error().message);
        const bool same = ZVPartDump::Model(**pa) == ZVPartDump::Model(**pb) &&
                          Variables(**pa) == Variables(**pb) && ZVPartDump::SameStore(**pa, **pb);
        std::cout << name << ": " << (same ? "same" : "different") << "\n";
        differ += same ? 0 : 1;
    }
    return differ == 0 ? 0 : 1;
}

// The settings live in a file of this run's own, so that runs side by side do not share one.
int Save(ZVHeadlessHost& host, const std::string& path, const ZVToolCommandLine& line) {
    std::optional<int> counts[2];
    const char* countOptions[2] = {"--backups", "--autosaves"};
    for (int i = 0; i < 2; ++i) {
        if (!line.Has(countOptions[i])) continue;
        counts[i] = Count(line.Value(countOptions[i]));
        if (!counts[i])
            return line.Wrong(std::string(countOptions[i]) + " needs a whole number of 0 or more, not \"" +
                              line.Value(countOptions[i]) + "\"");
    }
    const std::string folder = line.Value("--folder");
    if (!folder.empty()) {
        if (auto why = zv_tool::MakeFolder(folder)) return Fail(*why);
    }
    const std::string settingsFile =
        (std::filesystem::temp_directory_path() / ("zvdtool-settings-" + std::to_string(::getpid()) + ".conf")).string();
    std::error_code ec;
    std::filesystem::remove(settingsFile, ec);
    auto settings = std::make_unique<ZVSettingsStore>(settingsFile, "");
    if (counts[0]) (void)settings->PutInt("Saving", "BackupVersions", *counts[0], 0);
    if (counts[1]) (void)settings->PutInt("Saving", "AutoSaveVersions", *counts[1], 0);
    if (!folder.empty()) {
        (void)settings->PutString("Saving", "BackupDirectory", folder, "", false);
        (void)settings->PutString("Saving", "AutoSaveDirectory", folder, "", false);
    }
    host.SetSettings(std::move(settings));
    const int result = [&] {
        auto file = ZVDesignFileDoc::OnOpenDocument(path);
        if (!file.ok()) return Fail(file.error().message);
        if (auto s = (*file)->Save(); !s.ok()) return Fail(s.error().message);
        PrintWarnings(**file);
        std::cout << "saved " << path << "\n";
        (*file)->SetModifiedFlag(true);
        auto written = (*file)->AutoSave();
        if (!written.ok()) return Fail(written.error().message);
        if (!written->empty()) std::cout << "auto-saved " << *written << "\n";
        return 0;
    }();
    std::filesystem::remove(settingsFile, ec);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    const ZVBeforeExit::Guard stopWorkers;  // the hidden-line workers stop before the exit
    ZVToolCommandLine line("zvdtool", kUsage);
    // The command comes first; only save takes options.
    const bool hasCommand = argc >= 2 && argv[1][0] != '-';
    const std::string command = hasCommand ? argv[1] : "";
    bool parsed = false;
    if (command == "save")
        parsed = line.Parse(argc, argv, 2, {{"--backups", 1}, {"--autosaves", 1}, {"--folder", 1}});
    else
        parsed = line.Parse(argc, argv, hasCommand ? 2 : 1, {});
    if (!parsed) return line.Finish();
    if (!hasCommand) return line.Wrong("a command is needed");
    const std::vector<std::string>& words = line.Words();
    const std::map<std::string, std::size_t> wordsOf = {{"demo", 1}, {"list", 1}, {"dump", 2}, {"compare", 2}, {"save", 1},
                                                        {"template", 1}};
    const auto known = wordsOf.find(command);
    if (known == wordsOf.end()) return line.Wrong("unknown command \"" + command + "\"");
    if (words.size() != known->second) return line.Wrong(command + ": wrong number of arguments");

    ZVRegisterEntityTypes();  // every kind of entity a part may hold, named here or not
    ZVHeadlessHost host;
    // The English texts beside the program name new parts and levels; without them the
    // built-in names serve.
    auto texts = std::make_unique<ZVLanguageCatalog>();
    std::error_code ec;
    const auto program = std::filesystem::canonical("/proc/self/exe", ec);
    const auto catalog = program.parent_path() / "support" / "Lang" / "English" / ZVLanguageCatalog::kFileName;
    if (!ec && std::filesystem::exists(catalog, ec) && texts->Load(catalog.string()).ok())
        host.SetLanguageTexts(std::move(texts));
    // A tool that shows a file shows all of it: the parts load in the widest dimension
    // associativity mode, in which no dimension of any mode's making is left out (the user's own
    // mode, which the window would take, is nothing this tool reads), and whatever the loading
    // still leaves out or wants to say is printed rather than answered silently.
    ZVWinApp::SetDimAssociativity(2, false, false);
    host.Boxes().SetEcho(true);
    if (command == "demo") return Demo(words[0]);
    if (command == "list") return List(words[0]);
    if (command == "dump") return Dump(words[0], words[1]);
    if (command == "compare") return Compare(words[0], words[1]);
    if (command == "template") return MakeTemplate(words[0]);
    return Save(host, words[0], line);
}
