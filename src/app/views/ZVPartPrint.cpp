/*
 * Draws a part into a temporary display segment, frames it from above and hands the scene to a
 * callback that puts it on paper; the PDF output is one such callback. A caller first picks the
 * paper, the configuration and the stamp texts, and these pass through to the shared print
 * routine. The scene exists only from the drawing step to the clean-up after the callback, so a
 * callback must finish with the scene key before it returns. Configuration and output failures
 * come back as error results, while an unknown paper name gives an empty optional.
 */
#include "app/views/ZVPartPrint.h"

#include "core/ZVMath.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVPrintDriver.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVLayout.h"
#include "platform/graphics/ZVGOpenSegment.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>

namespace {

// Only the last four characters count and their case does not, so "Plot.ZPC" is taken as a file.
// The unsigned char parameter keeps tolower defined for bytes above 127.
bool EndsWithZpc(const std::string& s) {
    if (s.size() < 4) return false;
    std::string tail = s.substr(s.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
    return tail == ".zpc";
}

}  // namespace

// Tries the wanted name against both Qt's short key and its display name; the first id that
// matches wins. Blanks around the name are dropped first, so a name of blanks alone finds nothing.
std::optional<QPageSize> ZVPartPrint::Paper(const std::string& name) {
    const QString wanted = QString::fromStdString(name).trimmed();
    if (wanted.isEmpty()) return std::nullopt;
    for (int id = 0; id <= QPageSize::LastPageSize; ++id) {
        const auto size = static_cast<QPageSize::PageSizeId>(id);
        // Custom stands for no fixed dimensions, so matching it would give an invalid page size.
        if (size == QPageSize::Custom) continue;
        if (QPageSize::key(size).compare(wanted, Qt::CaseInsensitive) == 0 ||
            QPageSize::name(size).compare(wanted, Qt::CaseInsensitive) == 0)
            return QPageSize(size);
    }
    return std::nullopt;
}

ZVResult<ZVPrintConfig> ZVPartPrint::Config(const std::string& nameOrFile) {
    ZVPrintConfig config;
    if (EndsWithZpc(nameOrFile)) {
        if (ZVStatus read = config.Load(nameOrFile); !read) return read.error();
        return config;
    }
    const std::vector<std::string> names = ZVPrintConfig::Names();
    if (nameOrFile.empty()) {
        // With nothing stored, the default-constructed configuration is returned as it is.
        if (!names.empty()) config.LoadFromRegistry(ZVPrintConfig::DefaultName());
        return config;
    }
    // An unknown name is an error and does not fall back to the default, so a mistyped name cannot
    // print with other settings unnoticed.
    if (std::find(names.begin(), names.end(), nameOrFile) == names.end())
        return ZVError{kZVInvalid, "there is no print configuration named \"" + nameOrFile + "\""};
    config.LoadFromRegistry(nameOrFile);
    return config;
}

ZVPrintMapping::StampInserts ZVPartPrint::Inserts(const std::string& filePath, const std::string& partName,
                                                  const std::string& layoutName) {
    // "/work/Gear.zvd" gives "Gear.zvd"; an unsaved part keeps both the path and the file name
    // empty.
    const std::string file =
        filePath.empty() ? std::string() : std::filesystem::path(filePath).filename().string();
    return {filePath, file, partName, layoutName};
}

ZVPrintMapping::StampInserts ZVPartPrint::SampleInserts() {
    return Inserts("/ZOLVEN/ZVD/Filename.zvd", "Part1", "Layout1");
}

ZVPrintMapping::StampInserts ZVPartPrint::InsertsOf(const ZVPartDoc* part) {
    if (!part) return SampleInserts();
    const ZVLayout* sheet = part->GetActiveLayout();
    return Inserts(part->GetDesignFilePath(), part->GetPartName(), sheet ? sheet->GetName() : std::string());
}

ZVStatus ZVPartPrint::ToPdf(ZVPartDoc& part, const std::string& pdfPath, const ZVPrintConfig& config,
                            const QPageSize& paper, const ZVPrintMapping::StampInserts& inserts) {
    // The lambda holds references to this call's arguments, which is enough because Print runs it
    // before returning.
    return Print(part, config, inserts,
                 [&](ZVGraphicsDB& db, ZVGKey scene, const ZVGCamera& camera,
                     const std::array<std::string, 6>* stamp, double unitsPerInch) {
                     return ZVPrintDriver::PrintPdf(pdfPath, paper, config, db, scene, camera, stamp, 200,
                                                    unitsPerInch);
                 });
}

ZVStatus ZVPartPrint::Print(ZVPartDoc& part, const ZVPrintConfig& config,
                            const ZVPrintMapping::StampInserts& inserts, const Printer& print) {
    ZVGraphicsDB& gdb = ZVDisplayDB::Get();
    // Entries the part's palette does not reach stay black, and palette entries past the 75th are
    // ignored.
    std::vector<ZVGRgb> map(75, ZVGRgb{0, 0, 0});
    for (std::size_t i = 0; i < part.Record().palette.size() && i < map.size(); ++i) {
        const uint32_t c = part.Record().palette[i];
        // The lowest byte is the first colour component: 0xFF8000 gives 0.0, about 0.5 and 1.0.
        map[i] = ZVGRgb{(c & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, ((c >> 16) & 0xFF) / 255.0f};
    }
    const char* const kRoot = "/zolven part print";
    ZVGKey root = kZVGNoKey;
    {
        // This scope closes the segment before its extents are measured.
        ZVGOpenSegment open(gdb, kRoot);
        root = open.Key();
        gdb.SetColorMap(map);
        gdb.SetColor("window = white, lines = black, markers = black, text = black");
        gdb.SetMarkerSymbol("x");
        part.GetDatabase()->AddToHDB(false);
    }
    // Seen from above; with nothing drawn the whole default field prints (an empty page).
    ZVGCamera camera;
    const auto box = gdb.Extents(root);
    if (box && !box->Empty()) {
        // The lower bound keeps the field above zero for a flat drawing, such as a single
        // horizontal line with no height.
        const double w = std::max(box->max[0] - box->min[0], 1e-6),
                     h = std::max(box->max[1] - box->min[1], 1e-6);
        const float cx = static_cast<float>((box->min[0] + box->max[0]) / 2);
        const float cy = static_cast<float>((box->min[1] + box->max[1]) / 2);
        camera.target = {cx, cy, 0};
        // The eye stays above the top of the box. A box of 100 by 50 whose top is at z 10 puts it
        // at 100 * 4 + 10 + 1 = 411, with a field of 105 by 52.5, a margin of 5 percent.
        camera.position = {cx, cy, static_cast<float>(std::max(w, h) * 4 + std::abs(box->max[2]) + 1)};
        camera.up = {0, 1, 0};
        camera.fieldWidth = static_cast<float>(w * 1.05);
        camera.fieldHeight = static_cast<float>(h * 1.05);
    }
    std::optional<ZVPrintDriver::StampLines> stamp;
    if (config.StampEnabled && ZVWinApp::s_bTimeStampEnabled) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        stamp = ZVPrintMapping::StampLines(config.StampFormats, local, inserts);
    }
    double unitsPerInch = 1.0;
    part.UnitConversion(unitsPerInch, ZVMath::kInch, 1.0, false);
    // The negated comparison also catches NaN; a factor that cannot be used becomes 1.0.
    if (!(unitsPerInch > 0) || !std::isfinite(unitsPerInch)) unitsPerInch = 1.0;
    // The status is kept until the part has left the display database and the segment is deleted,
    // so a print that returns an error is cleaned up as well.
    ZVStatus printed = print(gdb, root, camera, stamp ? &*stamp : nullptr, unitsPerInch);
    part.GetDatabase()->RemoveFromHDB(false);
    gdb.DeleteSegment(kRoot);
    return printed;
}
