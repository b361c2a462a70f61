// Runs a ZVML macro without a window: starts the program headless, makes a new design file with one
// part, runs the macro in that part through the interpreter module, saves the design file and
// draws the part into a PNG (top view, fitted). When the macro stops with an error (a budget spent
// among them), the error is printed as "<file>:<line>: <reason>", what the completed statements
// built is still saved and drawn, and the exit status is 1. When the macro or answers file cannot
// be read nothing runs and nothing is saved: an existing part file stays as it was.
//   zolven-macro run FILE.zml [--answers ANSWERS.txt] --save PART.zvd [--part NAME] --picture PART.png
//                [--max-entities N] [--max-variable-bytes N] [--max-seconds S]
// The budgets' defaults come from the settings (section "Macro": MaxEntities, MaxVariableBytes,
// MaxSeconds), else the interpreter's own.
#include "app/ZVApplication.h"
#include "app/ZVDesignFileDoc.h"
#include "app/ZVMacroModule.h"
#include "display/ZVDisplayDB.h"
#include "entities/document/ZVDatabase.h"
#include "entities/document/ZVDatabaseIterator.h"
#include "entities/document/ZVPartDoc.h"
#include "macro/ZVMLModuleHost.h"
#include "platform/graphics/ZVGOpenSegment.h"
#include "platform/graphics/picture/ZVGPictureWriter.h"
#include "services/ZVHeadlessMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <QGuiApplication>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Arguments {
    std::string macro;
    std::string answers;
    std::string save;
    std::string part;
    std::string picture;
    std::optional<double> maxEntities;
    std::optional<double> maxVariableBytes;
    std::optional<double> maxSeconds;
};

// Prints the usage on `out`; 2 (wrong arguments) unless it was asked for.
int Usage(std::FILE* out = stderr) {
    std::fprintf(
        out,
        "usage: zolven-macro run FILE.zml [--answers ANSWERS.txt] --save PART.zvd [--part NAME] "
        "--picture PART.png\n"
        "                  [--max-entities N] [--max-variable-bytes N] [--max-seconds S]\n"
        "  Runs the macro in a new part, saves the design file and draws the part.\n"
        "  Answers: one per line, used in order by the macro's input statements.\n"
        "  Budgets: entities the macro may make, bytes its variables may hold, seconds it may run.\n");
    return out == stdout ? 0 : 2;
}

// A wrong argument is named before the usage, so the user sees what to mend.
bool Wrong(const std::string& what) {
    std::fprintf(stderr, "zolven-macro: %s\n", what.c_str());
    return false;
}

bool Parse(int argc, char** argv, Arguments& a) {
    if (argc < 2) return false;
    if (std::string(argv[1]) != "run") return Wrong("unknown command \"" + std::string(argv[1]) + "\"");
    if (argc < 3) return Wrong("run needs a macro file");
    a.macro = argv[2];
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc) return Wrong("option " + option + " needs a value");
        const std::string value = argv[++i];
        if (option == "--answers") {
            a.answers = value;
        } else if (option == "--save") {
            a.save = value;
        } else if (option == "--part") {
            a.part = value;
        } else if (option == "--picture") {
            a.picture = value;
        } else if (option == "--max-entities" || option == "--max-variable-bytes" ||
                   option == "--max-seconds") {
            const bool whole = option != "--max-seconds";
            char* end = nullptr;
            const double v = std::strtod(value.c_str(), &end);
            if (value.empty() || *end != '\0' || !(v > 0) || !std::isfinite(v) ||
                (whole && v != std::floor(v)))
                return Wrong("option " + option + " needs " + (whole ? "a whole number" : "a number") +
                             " above 0, not \"" + value + "\"");
            (option == "--max-entities" ? a.maxEntities : whole ? a.maxVariableBytes : a.maxSeconds) = v;
        } else {
            return Wrong("unknown option " + option);
        }
    }
    if (a.save.empty()) return Wrong("--save is required");
    if (a.picture.empty()) return Wrong("--picture is required");
    return true;
}

std::string Absolute(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::absolute(path, ec);
    return ec ? path : p.lexically_normal().string();
}

void MakeParentFolder(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
}

// The part seen from above, fitted with a margin, in the part's own palette on white.
bool DrawPart(ZVPartDoc& part, const std::string& path) {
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
        const double w = std::max(box->max[0] - box->min[0], 1e-6), h = std::max(box->max[1] - box->min[1], 1e-6);
        camera.target = {cx, cy, 0};
        camera.position = {cx, cy, static_cast<float>(std::max(w, h) * 4 + std::abs(box->max[2]) + 1)};
        camera.up = {0, 1, 0};
        camera.fieldWidth = static_cast<float>(w * 1.1);
        camera.fieldHeight = static_cast<float>(h * 1.1);
        gdb.SetMarkerSize(0.8f);
    }
    const bool written = ZVGPictureWriter::WritePng(gdb, root, camera, 1000, 750, QString::fromStdString(path));
    part.GetDatabase()->RemoveFromHDB(false);
    gdb.DeleteSegment("/zolven-macro picture");
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) return Usage(stdout);
    Arguments args;
    if (!Parse(argc, argv, args)) return Usage();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication qt(qtArgc, argv);

    ZVStartupOptions options;
    auto boxes = std::make_unique<ZVHeadlessMessageBoxes>();
    boxes->SetEcho(true);
    options.messageBoxes = std::move(boxes);
    ZVApplication app(std::move(options));
    if (!app.InitInstance()) {
        std::fprintf(stderr, "zolven-macro: start-up stopped\n");
        return 1;
    }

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

    std::size_t entities = 0;
    for (ZVDatabaseIterator it(part.GetDatabase()); it.valid(); ++it) ++entities;
    const std::string save = Absolute(args.save);
    MakeParentFolder(save);
    if (ZVStatus saved = file->SaveAs(save); !saved) {
        std::fprintf(stderr, "zolven-macro: %s\n", saved.error().message.c_str());
        return 1;
    }
    std::printf("saved part %s (%zu entities) in %s\n", partName.c_str(), entities, save.c_str());
    const std::string picture = Absolute(args.picture);
    MakeParentFolder(picture);
    if (!DrawPart(part, picture)) {
        std::fprintf(stderr, "zolven-macro: the picture %s could not be written\n", picture.c_str());
        return 1;
    }
    std::printf("drew the part into %s\n", picture.c_str());
    ZVMacroModule::Get().Free();
    return failed ? 1 : 0;
}
