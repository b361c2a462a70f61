// zvdtool: design files without windows. Makes a design file with two parts from a template,
// lists a file's storages and streams, dumps a part's record, variables, model and the file's
// property sets, compares the parts of two files, and saves with backups and auto-save versions.
#include "app/ZVDesignFileDoc.h"
#include "app/ZVHeadlessHost.h"
#include "app/ZVPartDump.h"
#include "base/ZVNumText.h"
#include "entities/document/ZVDatabase.h"
#include "entities/object/ZVEntityAttrib.h"
#include "entities/structure/ZVLevel.h"
#include "entities/curves/ZVLine.h"
#include "entities/variables/ZVMLVar.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/ZVRegisterEntityTypes.h"
#include "entities/variables/ZVPartVariables.h"
#include "platform/storage/ZVDocProperties.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVSettingsStore.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// Prints the usage on `out`; 2 (wrong arguments) unless it was asked for.
int Usage(std::ostream& out = std::cerr) {
    out << "usage:\n"
                 "  zvdtool demo FOLDER               template, design file of two parts, reopen and compare\n"
                 "  zvdtool list FILE                 storages and streams\n"
                 "  zvdtool dump FILE PART            a part's record, variables and model; the file's properties\n"
                 "  zvdtool compare FILE1 FILE2       the parts of two files, model by model\n"
                 "  zvdtool save FILE [--backups N] [--autosaves N] [--folder DIR]\n"
                 "                                    save over the file (with backups), then write an auto-save version\n";
    return &out == &std::cout ? 0 : 2;
}

// Names what was wrong with the command line, then gives the usage.
int WrongArguments(const std::string& what) {
    std::cerr << "zvdtool: " << what << "\n";
    return Usage();
}

// A whole non-negative count, or nothing.
std::optional<int> Count(const char* text) {
    int value = 0;
    const char* end = text + std::strlen(text);
    const auto [p, ec] = std::from_chars(text, end, value);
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

int Demo(const std::string& folder) {
    std::filesystem::create_directories(folder);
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
    std::cout << "saved " << filePath << " (" << std::filesystem::file_size(filePath) << " bytes)\n";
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
    auto file = ZVDesignFileDoc::OnOpenDocument(path, false);
    if (!file.ok()) return Fail(file.error().message);
    auto part = (*file)->OnOpenPart(partName);
    if (!part.ok()) return Fail(part.error().message);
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

int Save(ZVHeadlessHost& host, const std::string& path, int argc, char** argv) {
    const std::string settingsFile = (std::filesystem::temp_directory_path() / "zvdtool-settings.conf").string();
    std::filesystem::remove(settingsFile);
    auto settings = std::make_unique<ZVSettingsStore>(settingsFile, "");
    for (int i = 0; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--backups" || option == "--autosaves") {
            const std::optional<int> n = Count(argv[i + 1]);
            if (!n) return WrongArguments(option + " needs a whole number of 0 or more, not \"" + argv[i + 1] + "\"");
            (void)settings->PutInt("Saving", option == "--backups" ? "BackupVersions" : "AutoSaveVersions", *n, 0);
        } else if (option == "--folder") {
            (void)settings->PutString("Saving", "BackupDirectory", argv[i + 1], "", false);
            (void)settings->PutString("Saving", "AutoSaveDirectory", argv[i + 1], "", false);
        } else {
            return WrongArguments("unknown option " + option);
        }
    }
    if (argc % 2 != 0) return WrongArguments(std::string("option ") + argv[argc - 1] + " needs a value");
    host.SetSettings(std::move(settings));
    auto file = ZVDesignFileDoc::OnOpenDocument(path);
    if (!file.ok()) return Fail(file.error().message);
    if (auto s = (*file)->Save(); !s.ok()) return Fail(s.error().message);
    PrintWarnings(**file);
    std::cout << "saved " << path << "\n";
    (*file)->SetModifiedFlag(true);
    auto written = (*file)->AutoSave();
    if (!written.ok()) return Fail(written.error().message);
    if (!written->empty()) std::cout << "auto-saved " << *written << "\n";
    std::filesystem::remove(settingsFile);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) return Usage(std::cout);
    ZVRegisterEntityTypes();  // every kind of entity a part may hold, named here or not
    ZVHeadlessHost host;
    // The English texts beside the program name new parts and levels; without them the
    // built-in names serve.
    auto texts = std::make_unique<ZVLanguageCatalog>();
    const auto catalog = std::filesystem::canonical("/proc/self/exe").parent_path() / "support" / "Lang" / "English" /
                         ZVLanguageCatalog::kFileName;
    if (std::filesystem::exists(catalog) && texts->Load(catalog.string()).ok())
        host.SetLanguageTexts(std::move(texts));
    const std::string command = argv[1];
    int result = 2;
    if (command == "demo" && argc == 3) result = Demo(argv[2]);
    else if (command == "list" && argc == 3) result = List(argv[2]);
    else if (command == "dump" && argc == 4) result = Dump(argv[2], argv[3]);
    else if (command == "compare" && argc == 4) result = Compare(argv[2], argv[3]);
    else if (command == "save" && argc >= 3) result = Save(host, argv[2], argc - 3, argv + 3);
    else if (command == "demo" || command == "list" || command == "dump" || command == "compare" || command == "save")
        result = WrongArguments(command + ": wrong number of arguments");
    else result = WrongArguments("unknown command \"" + command + "\"");
    return result;
}
