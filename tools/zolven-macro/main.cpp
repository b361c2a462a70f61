// Runs a ZVML macro without a window, or plays an input script at a part as a user would.
//
// run: starts the program headless, makes a new design file with one part, runs the macro in that
// part through the interpreter module, saves the design file and draws the part into a PNG (top
// view, fitted). The macro's input statements wait in the program's prompts, which the answers
// file answers: an input script (ZVInputScript.h), of which the lines of older answers files (one
// answer per line) are a part. When the macro stops with an error (a budget spent or the answers
// used up among them), the error is printed as "<file>:<line>: <reason>", what the completed
// statements built is still saved and drawn, and the exit status is 1. When the macro or answers
// file cannot be read nothing runs and nothing is saved: an existing part file stays as it was.
// --show prints the named variables after the run ("name = value").
//   zolven-macro run FILE.zml [--answers ANSWERS.txt] --save PART.zvd [--part NAME] --picture PART.png
//                [--max-entities N] [--max-variable-bytes N] [--max-seconds S] [--show NAME,NAME...]
//                [--view top|iso] [--render N] [--print OUT.pdf [--print-config NAME] [--paper NAME]]
// --print prints the part after the run through the print path into a one-page PDF, with the
// stored configuration NAME (or a ".zpc" file; the default configuration without) on the paper NAME
// (A4 without). The script command takes the same three options.
// --view iso draws the part seen from the front right above instead of from above; --render N draws it
// as a view in render mode N (1-9: wireframe, hidden lines, shaded ...) would.
// The budgets' defaults come from the settings (section "Macro": MaxEntities, MaxVariableBytes,
// MaxSeconds), else the interpreter's own.
//
// script: loads a part (a part of a design file, or a new part), records a macro while the input
// script's steps are played in a main frame without a window, with the part shown in one view
// without a window (seen from above, fitted to the part as loaded; from the front right above with
// --view iso; a note says when the --macro file drew outside it) in which the script's clicks pick entities, and writes the recorded macro and a picture of the part (and, with --save, the
// design file). The command 43643 runs the --macro file, in place of the macro menus; the part's
// commands are routed to it, and the reports of the measuring commands are printed. A script that
// cannot be read runs nothing (status 2 for the reading, with the line named); a step that cannot
// be carried out or a script that runs out while a prompt waits is named with its line, the prompt
// is escaped, the outputs are still written and the exit status is 1. A file a command asks for
// (the part that a part reference shows) is the next answer step's path, from the current folder.
// A new part with --save is saved there before the script plays, so that it has its path. A
// command that shows a drawing sheet (the layouts dialog's OK) puts a view of the sheet in place of
// the model's, in which the clicks then land; a script that ends on a sheet draws the sheet.
//   zolven-macro script SCRIPT.txt --record OUT.zml --picture OUT.png [--open FILE.zvd] [--part NAME]
//                [--macro FILE.zml] [--input-recording] [--save OUT.zvd] [--view top|iso] [--render N]
//
// select: draws a new part with the --macro file, shows it in a view without a window (seen from
// above, fitted), and runs the part's general selection while the input script's steps are played
// in that view, as a user clicks and picks. The recorded GENSEL statement (written into --record)
// and the number of entities selected are printed. The recorded macro is then replayed in the part
// with the same script, and the count it leaves in its variable is printed; a replay that selects
// other entities is an error (status 1).
//   zolven-macro select SCRIPT.txt --macro FILE.zml --record OUT.zml --picture OUT.png
//                [--prompt TEXT]
#include "base/ZVBeforeExit.h"
#include "app/startup/ZVApplication.h"
#include "app/documents/ZVDFDocTemplate.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "app/commands/ZVHeadlessDataDisplay.h"
#include "app/frame/ZVHeadlessFrame.h"
#include "app/commands/ZVInputScript.h"
#include "app/commands/ZVMainController.h"
#include "app/extensions/ZVMacroModule.h"
#include "app/views/ZVPartPrint.h"
#include "app/views/ZVLayoutViewCore.h"
#include "app/views/ZVPartViewCore.h"
#include "base/ZVNumText.h"
#include "display/HBaseModel.h"
#include "display/HBaseView.h"
#include "display/ZVOpenSegment.h"
#include "display/ZVDisplayDB.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/database/ZVDatabaseIterator.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVHiddenLineService.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/drawing/ZVPartFrameLink.h"
#include "entities/object/ZVEntity.h"
#include "entities/variables/ZVMLVars.h"
#include "extension/ZVXRegistry.h"
#include "macro/ZVMLModuleHost.h"
#include "platform/graphics/ZVGOpenSegment.h"
#include "platform/graphics/picture/ZVGPictureWriter.h"
#include "select/ZVSelectInput.h"
#include "select/ZVSelectMacroInput.h"
#include "services/ZVHeadlessMessageBoxes.h"
#include "services/ZVMacroText.h"
#include "services/ZVMacroRecorder.h"
#include "services/ZVSettingsStore.h"
#include "services/ZVWinApp.h"
#include "tools/common/ZVToolCommandLine.h"
#include "tools/common/ZVToolFolder.h"
#include "create/geometry/ZVCreateCommands.h"
#include "dialog/detailing/common/ZVDetailingRunners.h"
#include "dialog/dialogs/ZVPartRefDlgs.h"
#include "dialog/detailing/symbols/ZVNoteEditorSheet.h"
#include "dialog/dialogs/ZVGenericEditSheet.h"
#include "dialog/modify/ZVModCurvePages.h"
#include "dialog/modify/ZVModPointListPages.h"
#include "dialog/options/ZVExtractHLSheet.h"
#include "dialog/options/ZVInstSheet.h"
#include "dialog/options/ZVLayoutControlDlg.h"
#include "modify/ZVModifyCommands.h"
#include "doccmd/ZVDocCommands.h"
#include "verify/ZVVerifyCommands.h"
#include "solids/ZVExtractHLCommand.h"
#include "solids/ZVLocalOps.h"
#include "xform/ZVXFormCommands.h"

#include <QApplication>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Arguments {
    bool script = false;  // the script command, else run
    bool select = false;  // the select command (with script set)
    std::string prompt = "Select the entities";
    std::string macro;
    std::string answers;
    std::string save;
    std::string part;
    std::string picture;
    std::string print;  // --print: a PDF of the part through the print path
    std::string printConfig;
    std::string paper = "A4";
    bool iso = false;  // --view iso: seen from the front right above; else from above
    int render = 0;    // --render N: the render mode of a view; 0: the plain picture
    std::vector<std::string> show;
    std::optional<double> maxEntities;
    std::optional<double> maxVariableBytes;
    std::optional<double> maxSeconds;
    // script
    std::string input;
    std::string record;
    std::string open;
    bool inputRecording = false;
};

constexpr const char* kUsage =
    "usage: zolven-macro run FILE.zml [--answers ANSWERS.txt] --save PART.zvd [--part NAME] "
    "--picture PART.png\n"
    "                  [--max-entities N] [--max-variable-bytes N] [--max-seconds S] [--show NAME,...]\n"
    "                  [--view top|iso] [--render N] [--print OUT.pdf [--print-config NAME] [--paper NAME]]\n"
    "       zolven-macro script SCRIPT.txt --record OUT.zml --picture OUT.png [--open FILE.zvd] [--part "
    "NAME]\n"
    "                  [--macro FILE.zml] [--input-recording] [--save OUT.zvd] [--view top|iso] [--render N]\n"
    "                  [--print OUT.pdf ...]\n"
    "       zolven-macro select SCRIPT.txt --macro FILE.zml --record OUT.zml --picture OUT.png [--prompt "
    "TEXT]\n"
    "  run: runs the macro in a new part, saves the design file and draws the part.\n"
    "    Answers: an input script, or one answer per line, for the macro's input statements.\n"
    "    Budgets: entities the macro may make, bytes its variables may hold, seconds it may run.\n"
    "    --show: prints these variables after the run.\n"
    "    --view, --render: the picture seen from above or from the front right above, in render mode 1-9;\n"
    "    in script, --view iso also turns the view the clicks pick in.\n"
    "    --print: also prints the part into a PDF, with a stored print configuration or a .zpc file.\n"
    "  script: plays the input script at the part (of FILE.zvd, else a new one) while recording a macro;\n"
    "    writes the recording and a picture (of the sheet shown, when it ends on one). Command 43643\n"
    "    runs the --macro file. --input-recording records the prompts as input statements.\n"
    "  select: draws the part with the --macro file and runs its general selection in a view while the\n"
    "    script picks; prints the recorded GENSEL statement and the count, then replays the recording.\n"
    "  Every command takes --setting SECTION/KEY=VALUE, repeatable: the run reads a scratch copy of\n"
    "    the user's settings with these values; the user's own settings are neither read back nor written.\n";

// One --setting: a value for the run's scratch settings. A section may name nested groups with
// backslashes ("Defaults\\Inches"); the key is what follows the last slash before '='.
struct Setting {
    std::string section;
    std::string key;
    std::string value;
};

// Takes every "--setting SECTION/KEY=VALUE" out of the command line (before a "--"), so that the
// remaining options are read as usual; what is wrong with one, else nothing.
std::optional<std::string> TakeSettings(int& argc, char** argv, std::vector<Setting>& out) {
    int kept = 1;
    bool words = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (words || arg != "--setting") {
            words = words || arg == "--";
            argv[kept++] = argv[i];
            continue;
        }
        if (i + 1 >= argc) return "option --setting needs SECTION/KEY=VALUE";
        const std::string text = argv[++i];
        const std::size_t eq = text.find('=');
        const std::size_t slash = eq == std::string::npos ? std::string::npos : text.rfind('/', eq);
        if (slash == std::string::npos || slash == 0 || slash + 1 == eq)
            return "option --setting needs SECTION/KEY=VALUE, not \"" + text + "\"";
        out.push_back({text.substr(0, slash), text.substr(slash + 1, eq - slash - 1), text.substr(eq + 1)});
    }
    argv[kept] = nullptr;
    argc = kept;
    return std::nullopt;
}

// The run's scratch settings: a copy of the user's settings file in a folder of its own, with the
// --setting values written over it; removed when the run ends.
class ScratchSettings {
public:
    ~ScratchSettings() {
        std::error_code ec;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
    }
    // The scratch file, or the reason it could not be made.
    std::optional<std::string> Make(const std::vector<Setting>& settings, std::string& file) {
        std::string pattern =
            (qEnvironmentVariableIsEmpty("TMPDIR") ? std::string("/tmp")
                                                   : qEnvironmentVariable("TMPDIR").toStdString()) +
            "/zolven-macro-XXXXXX";
        if (!mkdtemp(pattern.data())) return "cannot make a scratch folder for the settings";
        folder_ = pattern;
        file = folder_ + "/settings.ini";
        std::error_code ec;
        const std::string user = ZVApplication::DefaultUserSettingsFile();
        if (std::filesystem::is_regular_file(user, ec) &&
            !std::filesystem::copy_file(user, file, std::filesystem::copy_options::overwrite_existing, ec))
            return "cannot copy the settings " + user + ": " + ec.message();
        ZVSettingsStore store(file, ZVApplication::DefaultMachineSettingsFile());
        for (const Setting& s : settings) {
            // A default that differs from the value, so that it is always written (unless the
            // machine-wide copy already gives it).
            if (!store.PutString(s.section, s.key, s.value, s.value + '\x7f', false))
                return "cannot write the setting " + s.section + "/" + s.key;
        }
        return std::nullopt;
    }

private:
    std::string folder_;
};

// Reads the command line into `a`; the exit status when the run should not go on (help asked for,
// or a mistake named with the usage).
std::optional<int> Parse(int argc, char** argv, Arguments& a) {
    ZVToolCommandLine line("zolven-macro", kUsage);
    if (!line.Parse(argc, argv, 1,
                    {{"--answers", 1},
                     {"--save", 1},
                     {"--part", 1},
                     {"--picture", 1},
                     {"--max-entities", 1},
                     {"--max-variable-bytes", 1},
                     {"--max-seconds", 1},
                     {"--show", 1},
                     {"--record", 1},
                     {"--open", 1},
                     {"--macro", 1},
                     {"--input-recording", 0},
                     {"--prompt", 1},
                     {"--view", 1},
                     {"--render", 1},
                     {"--print", 1},
                     {"--print-config", 1},
                     {"--paper", 1}}))
        return line.Finish();
    const std::vector<std::string>& words = line.Words();
    if (words.empty()) return line.Wrong("a command is needed");
    if (words[0] != "run" && words[0] != "script" && words[0] != "select")
        return line.Wrong("unknown command \"" + words[0] + "\"");
    a.select = words[0] == "select";
    a.script = words[0] == "script" || a.select;
    if (words.size() < 2)
        return line.Wrong(words[0] + (a.script ? " needs an input script" : " needs a macro file"));
    if (words.size() > 2)
        return line.Wrong(words[0] + " takes one " + (a.script ? "input script" : "macro file") +
                          ", not also \"" + words[2] + "\"");
    const std::vector<const char*> only =
        a.select ? std::vector<const char*>{"--answers",         "--max-entities", "--max-variable-bytes",
                                            "--max-seconds",     "--show",         "--open",
                                            "--input-recording", "--save",         "--part",
                                            "--print",           "--print-config", "--paper"}
        : a.script
            ? std::vector<const char*>{"--answers",     "--max-entities", "--max-variable-bytes",
                                       "--max-seconds", "--show",         "--prompt"}
            : std::vector<const char*>{"--record", "--open", "--macro", "--input-recording", "--prompt"};
    if (a.select)
        for (const char* option : {"--view", "--render"})
            if (line.Has(option))
                return line.Wrong("option " + std::string(option) + " does not belong to " + words[0]);
    for (const char* option : only)
        if (line.Has(option))
            return line.Wrong("option " + std::string(option) + " does not belong to " + words[0]);
    (a.script ? a.input : a.macro) = words[1];
    a.answers = line.Value("--answers");
    a.save = line.Value("--save");
    a.part = line.Value("--part");
    a.picture = line.Value("--picture");
    a.record = line.Value("--record");
    a.open = line.Value("--open");
    if (a.script) a.macro = line.Value("--macro");
    a.inputRecording = line.Has("--input-recording");
    if (line.Has("--show")) {
        std::string names = line.Value("--show");
        std::size_t from = 0;
        while (from <= names.size()) {
            const std::size_t comma = names.find(',', from);
            const std::string name =
                names.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
            if (name.empty()) return line.Wrong("option --show needs variable names separated by commas");
            a.show.push_back(name);
            if (comma == std::string::npos) break;
            from = comma + 1;
        }
    }
    for (const char* option : {"--max-entities", "--max-variable-bytes", "--max-seconds"}) {
        if (!line.Has(option)) continue;
        const std::string value = line.Value(option);
        const bool whole = std::string(option) != "--max-seconds";
        char* end = nullptr;
        const double v = std::strtod(value.c_str(), &end);
        if (value.empty() || *end != '\0' || !(v > 0) || !std::isfinite(v) || (whole && v != std::floor(v)))
            return line.Wrong("option " + std::string(option) + " needs " +
                              (whole ? "a whole number" : "a number") + " above 0, not \"" + value + "\"");
        (option == std::string("--max-entities") ? a.maxEntities
         : whole                                 ? a.maxVariableBytes
                                                 : a.maxSeconds) = v;
    }
    if (line.Has("--prompt")) a.prompt = line.Value("--prompt");
    if (line.Has("--view")) {
        const std::string view = line.Value("--view");
        if (view != "top" && view != "iso")
            return line.Wrong("option --view takes top or iso, not \"" + view + "\"");
        a.iso = view == "iso";
    }
    if (line.Has("--render")) {
        const std::string mode = line.Value("--render");
        char* end = nullptr;
        const long v = std::strtol(mode.c_str(), &end, 10);
        if (mode.empty() || *end != '\0' || v < 1 || v > 9)
            return line.Wrong("option --render takes a render mode from 1 to 9, not \"" + mode + "\"");
        a.render = static_cast<int>(v);
    }
    a.print = line.Value("--print");
    a.printConfig = line.Value("--print-config");
    if (line.Has("--paper")) a.paper = line.Value("--paper");
    if (a.print.empty() && (line.Has("--print-config") || line.Has("--paper")))
        return line.Wrong("--print-config and --paper belong to --print");
    if (!ZVPartPrint::Paper(a.paper)) return line.Wrong("unknown paper \"" + a.paper + "\"");
    if (a.select && a.macro.empty()) return line.Wrong("--macro is required");
    if (a.script && a.record.empty()) return line.Wrong("--record is required");
    if (!a.script && a.save.empty()) return line.Wrong("--save is required");
    if (a.picture.empty()) return line.Wrong("--picture is required");
    return std::nullopt;
}

std::string Absolute(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::absolute(path, ec);
    return ec ? path : p.lexically_normal().string();
}

// Makes the folder a file is written into; false, with the reason told, when it cannot be made.
bool MakeParentFolder(const std::string& path) {
    const std::string parent = std::filesystem::path(path).parent_path().string();
    if (parent.empty()) return true;
    if (const auto problem = zv_tool::MakeFolder(parent)) {
        std::fprintf(stderr, "zolven-macro: %s\n", problem->c_str());
        return false;
    }
    return true;
}

// The part in a view without a window, in render mode `mode`, seen from above or from the front right
// above, fitted; its colours on white and the faces grey where the part gives them none.
bool DrawPartInView(ZVPartDoc& part, const std::string& path, bool iso, int mode) {
    (void)ZVHiddenLineService::Get().WaitWithProgress(&part.GetGDoc());  // drawing views' lines as they end
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    HBaseModel model;
    part.SetDisplayModel(&model);
    {
        ZVOpenSegment open(model.GetModelKey());
        part.GetDatabase()->AddToHDB(false);
    }
    bool written = false;
    {
        HBaseView view(&model, 0);
        view.Init(false, false);
        {
            ZVGOpenSegment open(db, view.GetViewKey());
            db.SetColor(
                "window = white, lines = black, edges = black, markers = black, faces = R=0.75 G=0.75 B=0.8");
            std::vector<ZVGRgb> map(75, ZVGRgb{0, 0, 0});
            for (std::size_t i = 0; i < part.Record().palette.size() && i < map.size(); ++i) {
                const uint32_t c = part.Record().palette[i];
                map[i] = ZVGRgb{(c & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, ((c >> 16) & 0xFF) / 255.0f};
            }
            db.SetColorMap(map);
            db.SetMarkerSymbol("x");
        }
        {
            ZVGOpenSegment open(db, view.GetSceneKey());
            ZVGCamera camera;
            camera.target = {0, 0, 0};
            camera.position = iso ? ZVGPoint{5.5f, -7.7f, 8.8f} : ZVGPoint{0, 0, 10};
            camera.up = iso ? ZVGPoint{0, 0, 1} : ZVGPoint{0, 1, 0};
            db.SetCamera(camera);
        }
        view.SetRenderMode(mode);
        view.FitWorld();
        view.Update(true, true);
        const std::optional<ZVGCamera> camera = db.NetCamera(view.GetSceneKey());
        written = camera && ZVGPictureWriter::WritePng(db, view.GetViewKey(), *camera, 1000, 750,
                                                       QString::fromStdString(path));
    }
    part.GetDatabase()->RemoveFromHDB(false);
    part.SetDisplayModel(nullptr);
    return written;
}

// The part seen from above, fitted with a margin, in the part's own palette on white.
bool DrawPart(ZVPartDoc& part, const std::string& path) {
    (void)ZVHiddenLineService::Get().WaitWithProgress(&part.GetGDoc());  // drawing views' lines as they end
    ZVGraphicsDB& gdb = ZVDisplayDB::Get();
    std::vector<ZVGRgb> map(75, ZVGRgb{0, 0, 0});
    for (std::size_t i = 0; i < part.Record().palette.size(); ++i) {
        const uint32_t c = part.Record().palette[i];
        map[i] = ZVGRgb{(c & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, ((c >> 16) & 0xFF) / 255.0f};
    }
    ZVGKey root = 0;
    {
        ZVGOpenSegment open(gdb, "/zolven-macro picture");
        root = open.Key();
        gdb.SetColorMap(map);
        gdb.SetColor("window = white, lines = black, markers = black");
        gdb.SetMarkerSymbol("x");
        part.GetDatabase()->AddToHDB(false);
    }
    const auto box = gdb.Extents(root);
    ZVGCamera camera;
    if (box && !box->Empty()) {
        const float cx = static_cast<float>((box->min[0] + box->max[0]) / 2);
        const float cy = static_cast<float>((box->min[1] + box->max[1]) / 2);
        const double w = std::max(box->max[0] - box->min[0], 1e-6),
                     h = std::max(box->max[1] - box->min[1], 1e-6);
        camera.target = {cx, cy, 0};
        camera.position = {cx, cy, static_cast<float>(std::max(w, h) * 4 + std::abs(box->max[2]) + 1)};
        camera.up = {0, 1, 0};
        camera.fieldWidth = static_cast<float>(w * 1.1);
        camera.fieldHeight = static_cast<float>(h * 1.1);
        gdb.SetMarkerSize(0.8f);
    }
    const bool written =
        ZVGPictureWriter::WritePng(gdb, root, camera, 1000, 750, QString::fromStdString(path));
    part.GetDatabase()->RemoveFromHDB(false);
    gdb.DeleteSegment("/zolven-macro picture");
    return written;
}

// Prints each named variable after a run: "name = value", numbers in their shortest form.
void ShowVariables(ZVPartDoc& part, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        double number = 0;
        std::string text;
        if (ZVMLVars::GetValue(name, number, &part, nullptr) == 0)
            std::printf("%s = %s\n", name.c_str(), zv::FormatShortest(number).c_str());
        else if (ZVMLVars::GetValue(name, text, &part, nullptr) == 0)
            std::printf("%s = \"%s\"\n", name.c_str(), EscapeMacroString(text).c_str());
        else
            std::printf("%s is not defined\n", name.c_str());
    }
}

// Prints the part into the --print PDF; false after telling why not.
bool PrintPart(ZVPartDoc& part, const std::string& partName, const Arguments& args) {
    const ZVResult<ZVPrintConfig> config = ZVPartPrint::Config(args.printConfig);
    if (!config) {
        std::fprintf(stderr, "zolven-macro: %s\n", config.error().message.c_str());
        return false;
    }
    const std::string pdf = Absolute(args.print);
    if (!MakeParentFolder(pdf)) return false;
    const std::string saved = args.save.empty() ? std::string() : Absolute(args.save);
    const ZVStatus printed = ZVPartPrint::ToPdf(part, pdf, *config, *ZVPartPrint::Paper(args.paper),
                                                ZVPartPrint::Inserts(saved, partName));
    if (!printed) {
        std::fprintf(stderr, "zolven-macro: the print %s could not be written: %s\n", pdf.c_str(),
                     printed.error().message.c_str());
        return false;
    }
    std::printf("printed the part into %s\n", pdf.c_str());
    return true;
}

// Saves the design file (when asked) and draws the part; false after telling why not.
bool WriteOutputs(ZVDesignFileDoc& file, ZVPartDoc& part, const std::string& partName,
                  const Arguments& args, bool sheetDrawn = false) {
    if (!args.save.empty()) {
        std::size_t entities = 0;
        for (ZVDatabaseIterator it(part.GetDatabase()); it.valid(); ++it) ++entities;
        const std::string save = Absolute(args.save);
        if (!MakeParentFolder(save)) return false;
        if (ZVStatus saved = file.SaveAs(save); !saved) {
            std::fprintf(stderr, "zolven-macro: %s\n", saved.error().message.c_str());
            return false;
        }
        std::printf("saved part %s (%zu entities) in %s\n", partName.c_str(), entities, save.c_str());
    }
    if (sheetDrawn) {
        std::printf("drew the sheet into %s\n", Absolute(args.picture).c_str());
        return args.print.empty() || PrintPart(part, partName, args);
    }
    const std::string picture = Absolute(args.picture);
    if (!MakeParentFolder(picture)) return false;
    const bool drawn = args.iso || args.render != 0
                           ? DrawPartInView(part, picture, args.iso, std::max(args.render, 1))
                           : DrawPart(part, picture);
    if (!drawn) {
        std::fprintf(stderr, "zolven-macro: the picture %s could not be written\n", picture.c_str());
        return false;
    }
    std::printf("drew the part into %s\n", picture.c_str());
    return args.print.empty() || PrintPart(part, partName, args);
}

// A view of the part without a window, seen from above and fitted to the part, in which input
// scripts pick; the part's display goes with it.
class PickView {
public:
    static constexpr int kPixels = 800;

    // From above, or with `iso` from the front right above (as --view iso draws), so that a click
    // can reach faces a view from above sees edge on (the wall of a hole).
    PickView(ZVPartDoc& part, ZVMainFrameCore& frame, bool iso = false) : part_(part), iso_(iso) {
        part_.SetDisplayModel(&model_);
        {
            ZVOpenSegment open(model_.GetModelKey());
            part_.GetDatabase()->AddToHDB(false);
        }
        hview_ = std::make_unique<HBaseView>(&model_, 0);
        hview_->Init(false, false);
        view_ = std::make_unique<ZVPartViewCore>(ZVPartView::Kind::Model, &part_, &frame);
        view_->SetHView(hview_.get());
        view_->SetPixelSize(kPixels, kPixels);
        view_->InitSegment();
        Fit();
        part_.AddView(view_.get());
        part_.SetActiveView(view_.get());
    }
    // Whether everything the part shows lies inside the view (what a macro drew may not).
    bool ShowsAll() const {
        const auto box = ZVDisplayDB::Get().Extents(model_.GetModelKey());
        if (!box || box->Empty()) return true;
        for (int i = 0; i < 8; ++i) {
            ZVCoord c((i & 1) ? box->max[0] : box->min[0], (i & 2) ? box->max[1] : box->min[1],
                      (i & 4) ? box->max[2] : box->min[2]);
            if (!view_->Convert(ZVPartView::Space::World, ZVPartView::Space::Pixels, c)) return false;
            if (c.x() < 0 || c.y() < 0 || c.x() > kPixels || c.y() > kPixels) return false;
        }
        return true;
    }
    // Fits the view to the part as it is now.
    void Fit() {
        const bool iso = iso_;
        HPoint target(0, 0, 0), position(0, 0, 10), field(10, 10, 0);
        const HPoint up = iso ? HPoint(0, 0, 1) : HPoint(0, 1, 0);
        // The direction from the target to the eye, of unit length.
        const double dl = std::sqrt(5.5 * 5.5 + 7.7 * 7.7 + 8.8 * 8.8);
        const double eye[3] = {iso ? 5.5 / dl : 0.0, iso ? -7.7 / dl : 0.0, iso ? 8.8 / dl : 1.0};
        double distance = 10;
        if (const auto box = ZVDisplayDB::Get().Extents(model_.GetModelKey()); box && !box->Empty()) {
            const double size = std::max({box->max[0] - box->min[0], box->max[1] - box->min[1],
                                          iso ? box->max[2] - box->min[2] : 0.0, 1e-6}) *
                                1.2;
            target = HPoint::FromDoubles((box->min[0] + box->max[0]) / 2, (box->min[1] + box->max[1]) / 2,
                                         iso ? (box->min[2] + box->max[2]) / 2 : 0.0);
            distance = iso ? size * 4 : size * 4 + std::abs(box->max[2]) + 1;
            field = HPoint::FromDoubles(size, size, 0.0);
        }
        position = HPoint::FromDoubles(target.x + eye[0] * distance, target.y + eye[1] * distance,
                                       target.z + eye[2] * distance);
        view_->SetCamera(&target, &position, &field, &up);
        view_->Update();
    }
    ~PickView() {
        part_.SetActiveView(nullptr);
        part_.RemoveView(view_.get());
        view_.reset();
        hview_.reset();
        part_.GetDatabase()->RemoveFromHDB(false);
        part_.SetDisplayModel(nullptr);
    }
    PickView(const PickView&) = delete;
    PickView& operator=(const PickView&) = delete;

    HBaseModel& Model() { return model_; }
    ZVPartViewCore* View() const { return view_.get(); }

private:
    ZVPartDoc& part_;
    bool iso_;
    HBaseModel model_;
    std::unique_ptr<HBaseView> hview_;
    std::unique_ptr<ZVPartViewCore> view_;
};

// The sheet a command shows in the script's part (the layouts command's OK, the switch to a
// layout): a view without a window on the paper, in which input scripts pick while it shows, and
// of which the picture is drawn when the script ends on it.
class SheetPickView {
public:
    static constexpr int kPixels = 800;

    SheetPickView(ZVPartDoc& part, ZVMainFrameCore& frame, HBaseModel& model, ZVLayout& sheet) : part_(part) {
        hview_ = std::make_unique<HBaseView>(&model, 0);
        hview_->Init(false, false);
        view_ = std::make_unique<ZVLayoutViewCore>(&part_, &frame);
        view_->SetHView(hview_.get());
        view_->SetPixelSize(kPixels, kPixels);
        view_->SetLayout(&sheet);
        view_->InitialUpdate();
        // The paper, from its lower left corner at the origin, with a margin.
        const double w = sheet.GetPaperXSize(), h = sheet.GetPaperYSize();
        const double size = std::max({w, h, 1e-6}) * 1.1;
        const HPoint target = HPoint::FromDoubles(w / 2, h / 2, 0.0);
        const HPoint position = HPoint::FromDoubles(w / 2, h / 2, 10.0);
        const HPoint field = HPoint::FromDoubles(size, size, 0.0);
        const HPoint up(0, 1, 0);
        view_->SetCamera(&target, &position, &field, &up);
        view_->Update();
        part_.AddView(view_.get());
        part_.SetActiveView(view_.get());
    }
    ~SheetPickView() {
        part_.RemoveView(view_.get());
        view_.reset();
        hview_.reset();
    }
    SheetPickView(const SheetPickView&) = delete;
    SheetPickView& operator=(const SheetPickView&) = delete;

    // The sheet as the view shows it, its colours on white, the paper fitted.
    bool Draw(const std::string& path) {
        (void)ZVHiddenLineService::Get().WaitWithProgress(&part_.GetGDoc());
        ZVGraphicsDB& db = ZVDisplayDB::Get();
        {
            ZVGOpenSegment open(db, view_->GetViewKey());
            db.SetColor("window = white, lines = black, edges = black, markers = black");
            std::vector<ZVGRgb> map(75, ZVGRgb{0, 0, 0});
            for (std::size_t i = 0; i < part_.Record().palette.size() && i < map.size(); ++i) {
                const uint32_t c = part_.Record().palette[i];
                map[i] = ZVGRgb{(c & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, ((c >> 16) & 0xFF) / 255.0f};
            }
            db.SetColorMap(map);
        }
        view_->Update();
        const std::optional<ZVGCamera> camera = db.NetCamera(view_->GetSceneKey());
        return camera && ZVGPictureWriter::WritePng(db, view_->GetViewKey(), *camera, 1000, 750,
                                                    QString::fromStdString(path));
    }

private:
    ZVPartDoc& part_;
    std::unique_ptr<HBaseView> hview_;
    std::unique_ptr<ZVLayoutViewCore> view_;
};

// The layout window of the script's part: showing a sheet puts a sheet view in place of the model's
// pick view; hiding it brings the model's back.
class ScriptSheetFrame : public ZVPartFrameLink, public ZVDocFrameMaker {
public:
    ScriptSheetFrame(ZVPartDoc& part, ZVMainFrameCore& frame, PickView& model)
        : part_(part), frame_(frame), model_(model) {}
    ~ScriptSheetFrame() override { sheet_.reset(); }

    bool IsLayoutFrame() const override { return true; }
    void SerializeFrame(ZVArchive&) override {}
    void SetFrameTitle(const std::string&) override {}
    void SetLayout(ZVLayout* layout) override {
        sheet_.reset();
        if (layout) sheet_ = std::make_unique<SheetPickView>(part_, frame_, model_.Model(), *layout);
        else part_.SetActiveView(model_.View());
    }
    void HideFrame() override { SetLayout(nullptr); }

    void OpenPartFrame(ZVPartDoc&) override {}
    ZVPartFrameLink* CreateLayoutFrame(ZVPartDoc& part) override { return &part == &part_ ? this : nullptr; }

    SheetPickView* Sheet() const { return sheet_.get(); }

private:
    ZVPartDoc& part_;
    ZVMainFrameCore& frame_;
    PickView& model_;
    std::unique_ptr<SheetPickView> sheet_;
};

// The script command: plays the input script at the part in a main frame without a window while
// the recorder records.
int RunScript(const Arguments& args) {
    ZVResult<ZVInputScript> script = ZVInputScript::Load(Absolute(args.input));
    if (!script) {
        std::fprintf(stderr, "zolven-macro: %s\n", script.error().message.c_str());
        std::printf("the script did not run; nothing was written\n");
        return 2;
    }
    // Opens, without windows, the design files that the part's references show; it outlives the
    // part.
    ZVDFDocTemplate shownFiles;
    std::unique_ptr<ZVDesignFileDoc> file;
    std::string partName = args.part;
    ZVDesignFileDoc::Create create = ZVDesignFileDoc::OpenOrCreate;
    if (!args.open.empty()) {
        auto opened = ZVDesignFileDoc::OnOpenDocument(Absolute(args.open), false);
        if (!opened) {
            std::fprintf(stderr, "zolven-macro: %s\n", opened.error().message.c_str());
            return 1;
        }
        file = std::move(opened).value();
        create = ZVDesignFileDoc::MustExist;
        if (partName.empty()) {
            if (file->GetPartsList().empty()) {
                std::fprintf(stderr, "zolven-macro: %s holds no part\n", args.open.c_str());
                return 1;
            }
            partName = file->GetPartsList().front();
        }
    } else {
        file = ZVDesignFileDoc::OnNewDocument();
        if (partName.empty()) partName = file->NextPartName();
    }
    file->SetDocTemplate(&shownFiles);  // the files it shows are asked for their parts there
    auto opened = file->OnOpenPart(partName, create);
    if (!opened) {
        std::fprintf(stderr, "zolven-macro: %s\n", opened.error().message.c_str());
        return 1;
    }
    ZVPartDoc& part = **opened;
    // A new file to be saved has its path while the script plays, as a file saved before the work
    // began: paths relative to it can be made (part references).
    if (args.open.empty() && !args.save.empty()) {
        const std::string save = Absolute(args.save);
        if (!MakeParentFolder(save)) return 1;
        if (ZVStatus saved = file->SaveAs(save); !saved) {
            std::fprintf(stderr, "zolven-macro: %s\n", saved.error().message.c_str());
            return 1;
        }
    }

    ZVInputScriptPlayer player(std::move(script).value());
    ZVHeadlessFrame frame(&player);
    frame.SetActivePartDoc(&part);
    // Entity picks land in this view, fitted to the part as it was opened (the clicks of a script
    // are written for it, also after the --macro file drew more); the picture is drawn after it is
    // gone.
    auto view = std::make_unique<PickView>(part, frame.Core(), args.iso);
    // A sheet shown meanwhile gets a view of its own; the picture is then the sheet's.
    auto sheets = std::make_unique<ScriptSheetFrame>(part, frame.Core(), *view);
    ZVPartDoc::SetFrameMaker(sheets.get());
    ZVMLModuleHost::SetTarget(&part);
    ZVMLModuleHost::SetTellFailures(false);  // said below
    // The macro menus come later: this command runs the --macro file in their place.
    constexpr unsigned kRunMacro = 43643;
    const std::string macro = args.macro.empty() ? std::string() : Absolute(args.macro);
    bool ranMacro = false;
    bool macroOutside = false;  // the --macro file drew outside the pick view
    frame.SetRouter([&](unsigned id, ZVCmdCode code, ZVCmdUI* ui) {
        // Run Function: the script's choose step picks the module function from the list, which
        // is never shown here.
        if (id == ZVMainController::RunFunction) {
            if (code == ZVCmdCode::UpdateUI) {
                if (ui) ui->handled = true;
                return true;
            }
            frame.Core().RunHandler(id, ZVPreamble::LockedLight, [] {
                ZVMainController::Window noWindow;
                ZVMainController::RunChosenFunction(noWindow);
            });
            return true;
        }
        // The part's own commands (the measuring commands among them), as the window routes them
        // to the active part.
        if (id != kRunMacro) return part.OnCmdMsg(id, code, ui);
        if (macro.empty()) return false;
        if (code == ZVCmdCode::UpdateUI) {
            if (ui) ui->handled = true;
            return true;
        }
        frame.Core().RunHandler(
            id, ZVPreamble::LockedLight,
            [&] {
                ranMacro = ZVMacroModule::Get().RunMacroFile(macro) == 0;
                macroOutside = macroOutside || !view->ShowsAll();
            },
            ZVCommandFrame::Light);
        return true;
    });

    ZVMacroRecorder* recorder = ZVWinApp::Recorder();
    const std::string record = Absolute(args.record);
    if (!recorder || !MakeParentFolder(record)) return 1;
    if (ZVStatus started = recorder->Start(record); !started) {
        std::fprintf(stderr, "zolven-macro: %s\n", started.error().message.c_str());
        return 1;
    }
    if (args.inputRecording) recorder->TogglePause();
    player.Play(frame.Core());
    recorder->Stop();
    bool sheetDrawn = false;
    if (sheets->Sheet() && part.InLayoutMode()) {
        const std::string picture = Absolute(args.picture);
        sheetDrawn = MakeParentFolder(picture) && sheets->Sheet()->Draw(picture);
        if (!sheetDrawn) std::fprintf(stderr, "zolven-macro: the picture %s could not be written\n", picture.c_str());
    }
    // The part keeps its active sheet for the file; its windows go.
    const bool showingSheet = part.InLayoutMode();
    if (showingSheet) part.SetLayoutFrame(nullptr);
    ZVPartDoc::SetFrameMaker(nullptr);
    sheets.reset();
    view.reset();
    ZVMLModuleHost::SetTarget(nullptr);

    bool failed = false;
    std::printf("played %s: %zu steps\n", args.input.c_str(), player.StepsRun());
    if (macroOutside)
        std::printf("note: the --macro file drew outside the view the clicks land in, which stays fitted to "
                    "the part as loaded\n");
    if (!player.Error().empty()) {
        failed = true;
        std::fprintf(stderr, "zolven-macro: %s\n", player.Error().c_str());
    }
    if (ranMacro && !ZVMLModuleHost::LastError().ok()) {
        failed = true;
        std::fprintf(stderr, "zolven-macro: %s\n", ZVMLModuleHost::LastError().error().message.c_str());
    }
    std::printf("recorded the macro into %s\n", record.c_str());
    const bool written = WriteOutputs(*file, part, partName, args, showingSheet);
    ZVMacroModule::Get().Free();
    return failed || !written || (showingSheet && !sheetDrawn) ? 1 : 0;
}

// The waits of the frame's loops, played by whichever script plays now.
struct PlayerWait final : ZVWaitSource {
    ZVInputScriptPlayer* player = nullptr;
    Woken WaitForInput(ZVMainFrameCore& frame) override { return player->WaitForInput(frame); }
    void Wake() override {}
    int QuitCode() const override { return 1; }
};

std::set<ZVEntity*> Members(const zv_ptr_set<ZVEntity>& set) {
    std::set<ZVEntity*> out;
    for (auto it = set.begin(); it.valid(); ++it) out.insert(zv_ptr_set<ZVEntity>::element(it));
    return out;
}

// The select command: the part's general selection played by the script, recorded, printed and
// replayed.
int RunSelect(const Arguments& args) {
    ZVResult<ZVInputScript> script = ZVInputScript::Load(Absolute(args.input));
    if (!script) {
        std::fprintf(stderr, "zolven-macro: %s\n", script.error().message.c_str());
        std::printf("the script did not run; nothing was written\n");
        return 2;
    }
    auto file = ZVDesignFileDoc::OnNewDocument();
    auto opened = file->OnOpenPart(file->NextPartName(), ZVDesignFileDoc::OpenOrCreate);
    if (!opened) {
        std::fprintf(stderr, "zolven-macro: %s\n", opened.error().message.c_str());
        return 1;
    }
    ZVPartDoc& part = **opened;

    // The part, drawn by the macro.
    ZVMLModuleHost::SetTellFailures(false);
    ZVMLModuleHost::SetTarget(&part);
    const bool drawn =
        ZVMacroModule::Get().RunMacroFile(Absolute(args.macro)) == 0 && ZVMLModuleHost::LastError().ok();
    if (!drawn) {
        const ZVStatus& run = ZVMLModuleHost::LastError();
        std::fprintf(stderr, "zolven-macro: %s\n",
                     run.ok() ? "the macro did not run" : run.error().message.c_str());
        ZVMLModuleHost::SetTarget(nullptr);
        ZVMacroModule::Get().Free();
        return 1;
    }

    const ZVInputScript steps = std::move(script).value();
    ZVInputScriptPlayer selecting(&steps);
    PlayerWait wait;
    wait.player = &selecting;
    ZVHeadlessFrame frame(&wait);
    frame.SetActivePartDoc(&part);
    bool failed = false;
    {
        PickView view(part, frame.Core());

        ZVMacroRecorder* recorder = ZVWinApp::Recorder();
        const std::string record = Absolute(args.record);
        if (!recorder || !MakeParentFolder(record)) return 1;
        if (ZVStatus started = recorder->Start(record); !started) {
            std::fprintf(stderr, "zolven-macro: %s\n", started.error().message.c_str());
            return 1;
        }
        zv_ptr_set<ZVEntity> selected;
        constexpr unsigned long kOutermostOwner = 0x0010;
        const Events ended = part.GenSel(args.prompt.c_str(), selected, kOutermostOwner, 0, nullptr);
        recorder->Stop();
        std::printf("played %s: %zu steps\n", args.input.c_str(), selecting.StepsRun());
        if (!selecting.Error().empty()) {
            failed = true;
            std::fprintf(stderr, "zolven-macro: %s\n", selecting.Error().c_str());
        }
        if (ended != EvNone) {
            std::fprintf(stderr, "zolven-macro: the selection ended without a selection (event %d)\n",
                         static_cast<int>(ended));
            failed = true;
        }
        std::printf("selected %u entities\n", static_cast<unsigned>(selected.size()));
        std::ifstream in(record, std::ios::binary);
        std::stringstream recorded;
        recorded << in.rdbuf();
        std::printf("recorded into %s:\n%s", record.c_str(), recorded.str().c_str());

        // The recording replayed with the same steps.
        if (!failed) {
            ZVInputScriptPlayer replaying(&steps);
            wait.player = &replaying;
            ZVMLModuleHost::SetTarget(&part);
            const bool ran =
                ZVMacroModule::Get().RunMacroFile(record) == 0 && ZVMLModuleHost::LastError().ok();
            wait.player = &selecting;
            if (!ran) {
                failed = true;
                const ZVStatus& run = ZVMLModuleHost::LastError();
                std::fprintf(stderr, "zolven-macro: %s\n",
                             run.ok() ? "the recording did not run" : run.error().message.c_str());
            } else {
                std::printf("replayed %s: ", record.c_str());
                ShowVariables(part, {"nNumSel"});
                if (Members(part.GetLastSelection()) != Members(selected)) {
                    failed = true;
                    std::fprintf(stderr, "zolven-macro: the replay selected other entities\n");
                }
            }
        }
    }
    ZVMLModuleHost::SetTarget(nullptr);
    const std::string picture = Absolute(args.picture);
    const bool written = MakeParentFolder(picture) && DrawPart(part, picture);
    if (written) std::printf("drew the part into %s\n", picture.c_str());
    ZVMacroModule::Get().Free();
    return failed || !written ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const ZVBeforeExit::Guard stopWorkers;  // the hidden-line workers stop before the exit
    Arguments args;
    std::vector<Setting> settings;
    if (const auto wrong = TakeSettings(argc, argv, settings))
        return ZVToolCommandLine("zolven-macro", kUsage).Wrong(*wrong);
    if (const std::optional<int> status = Parse(argc, argv, args)) return *status;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication qt(qtArgc, argv);  // the detailing sheets are widgets, filled by sheet steps

    ZVStartupOptions options;
    ScratchSettings scratch;
    if (!settings.empty()) {
        if (const auto problem = scratch.Make(settings, options.userSettingsFile)) {
            std::fprintf(stderr, "zolven-macro: %s\n", problem->c_str());
            return 1;
        }
    }
    auto boxes = std::make_unique<ZVHeadlessMessageBoxes>();
    boxes->SetEcho(true);
    options.messageBoxes = std::move(boxes);
    ZVApplication app(std::move(options));
    // The extension modules: "<Module>function" in a macro finds a module in the program's module
    // folders (the registered "ZVX" folder, then the support folder).
    ZVExtensionStartup::AddSteps(app);
    ZVSelectMacroInput::Install(app);  // the macro's input statements wait in the program's prompts
    ZVSelectInput::Install();          // positions, entities and picks of the parts
    // The measuring commands of the parts.
    // The geometry creation commands of the parts.
    ZVCreateCommands::Install();
    // The annotation commands' sheets: never shown here, an input script's sheet steps fill them.
    ZVDetailingRunners::Register();
    ZVNoteEditorSheet::Install();
    // The entities' edit sheet with the curves' modify pages, filled by sheet steps.
    ZVGenericEditSheet::Register();
    ZVModCurvePages::Register();
    ZVModPointListPages::Register();
    ZVCreateRefSheet::Install();  // the part reference options, filled by sheet steps
    ZVXFormCommands::Install();  // the transforms and their replay
    ZVLocalOps::Install();  // the local-operation functions and their replay
    ZVExtractHLCommand::Install();  // the hidden-line extraction commands and their replay
    ZVExtractHLSheet::Register();   // their sheet, filled by an input script's sheet steps
    ZVLayoutControlDlg::Register();  // the layouts dialog and the drawing-view sheet, filled likewise
    ZVInstSheet::Register();
    ZVModifyCommands::Install();  // the level commands, and the replay of their LEVELS
    ZVVerifyCommands::Install();
    // The parts' document commands: undo and redo.
    ZVDocCommands::Install();
    // Without a window the data display prints its reports and closes.
    ZVHeadlessDataDisplay reports(ZVDataDisplay::kCancel, true);
    if (!app.InitInstance()) {
        std::fprintf(stderr, "zolven-macro: start-up stopped\n");
        return 1;
    }
    if (args.select) return RunSelect(args);
    // A file a command asks for is the script's next answer step: its text the path (from the
    // current folder), the escape step no file.
    app.Host().SetFileChooser([](const std::string&) -> std::optional<std::string> {
        ZVInputScriptPlayer* player = ZVInputScriptPlayer::Current();
        if (!player) return std::nullopt;
        const ZVInputStep* step = player->TakeAnswer();
        if (!step) {
            player->SheetFailed(nullptr, "a file to read was asked for, and the next step is no answer");
            return std::nullopt;
        }
        if (step->kind != ZVInputStep::Kind::Answer || step->text.empty()) return std::nullopt;
        return Absolute(step->text);
    });
    if (args.script) return RunScript(args);

    auto file = ZVDesignFileDoc::OnNewDocument();
    const std::string partName = args.part.empty() ? file->NextPartName() : args.part;
    auto opened = file->OnOpenPart(partName, ZVDesignFileDoc::OpenOrCreate);
    if (!opened) {
        std::fprintf(stderr, "zolven-macro: %s\n", opened.error().message.c_str());
        return 1;
    }
    ZVPartDoc& part = **opened;

    ZVMLInterpreterOptions runOptions;
    if (!args.answers.empty()) runOptions.answersFile = Absolute(args.answers);
    runOptions.maxEntities = static_cast<std::size_t>(args.maxEntities.value_or(
        ZVWinApp::GetSetting("Macro", "MaxEntities", static_cast<double>(runOptions.maxEntities))));
    runOptions.maxVariableBytes = static_cast<std::size_t>(args.maxVariableBytes.value_or(
        ZVWinApp::GetSetting("Macro", "MaxVariableBytes", static_cast<double>(runOptions.maxVariableBytes))));
    runOptions.maxSeconds =
        args.maxSeconds.value_or(ZVWinApp::GetSetting("Macro", "MaxSeconds", runOptions.maxSeconds));
    ZVMLModuleHost::SetOptions(runOptions);
    // The answers' clicks land in a view of the part without a window, as in a script.
    ZVSelectMacroInput::SetViewMaker([](ZVPartDoc& doc, ZVMainFrameCore& frame) -> std::shared_ptr<void> {
        return std::make_shared<PickView>(doc, frame);
    });
    ZVMLModuleHost::SetTellFailures(false);  // said below, with what was kept
    ZVMLModuleHost::SetTarget(&part);
    const std::string macro = Absolute(args.macro);
    const bool reached = ZVMacroModule::Get().RunMacroFile(macro) == 0;
    ZVMLModuleHost::SetTarget(nullptr);

    // Nothing ran: the macro never reached the interpreter, or its file or the answers file could
    // not be read. Saving now would put an empty part over the --save file.
    if (!reached || (!ZVMLModuleHost::LastError().ok() && ZVMLModuleHost::LastErrorLine() == 0)) {
        const ZVStatus& run = ZVMLModuleHost::LastError();
        std::fprintf(stderr, "zolven-macro: %s\n",
                     run.ok() ? "the macro did not run" : ZVMLModuleHost::LastErrorReason().c_str());
        std::printf("the macro did not run; nothing was saved\n");
        ZVMacroModule::Get().Free();
        return 1;
    }
    bool failed = false;
    for (const std::string& notice : ZVMLModuleHost::LastNotices())
        std::fprintf(stderr, "zolven-macro: %s\n", notice.c_str());
    const ZVStatus& run = ZVMLModuleHost::LastError();
    const std::size_t statements = ZVMLModuleHost::LastStatementsRun();
    if (run.ok()) {
        std::printf("ran %s: %zu statements\n", args.macro.c_str(), statements);
    } else {
        failed = true;
        std::fprintf(stderr, "zolven-macro: %s\n", run.error().message.c_str());
        const char* option = nullptr;
        switch (ZVMLModuleHost::LastSpentBudget()) {
            case ZVMLBudget::Entities:
                option = "--max-entities";
                break;
            case ZVMLBudget::VariableMemory:
                option = "--max-variable-bytes";
                break;
            case ZVMLBudget::Time:
                option = "--max-seconds";
                break;
            default:
                break;
        }
        if (option) std::fprintf(stderr, "zolven-macro: a larger budget: %s\n", option);
        std::printf("the macro stopped; keeping what its %zu completed statements built\n", statements);
    }

    ShowVariables(part, args.show);
    if (!WriteOutputs(*file, part, partName, args)) return 1;
    ZVMacroModule::Get().Free();
    return failed ? 1 : 0;
}
