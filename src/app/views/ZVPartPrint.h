#pragma once
// Printing a part without a window, as the shell and the headless tools print it: the part seen
// from above and fitted, on white, in its own palette, through the display layer's print driver
// into a one-page PDF. The same configuration, mapping and stamp as a print from a part view.
#include "base/ZVResult.h"
#include "display/ZVPrintConfig.h"
#include "display/ZVPrintMapping.h"

#include "platform/graphics/ZVGCamera.h"
#include "platform/graphics/ZVGKey.h"

#include <QPageSize>

#include <array>
#include <functional>
#include <optional>
#include <string>

class ZVGraphicsDB;
class ZVPartDoc;

class ZVPartPrint {
public:
    // A paper by its name ("A4", "Letter", "a3"; without regard to case); nothing for a name Qt
    // does not know.
    static std::optional<QPageSize> Paper(const std::string& name);
    // A configuration: a ".zpc" file when `nameOrFile` ends so, else the stored configuration of
    // that name; an empty name gives the default one (or the built-in defaults when none is stored).
    static ZVResult<ZVPrintConfig> Config(const std::string& nameOrFile);
    // The stamp's inserts for a part of the design file at `filePath` (empty: not saved yet).
    static ZVPrintMapping::StampInserts Inserts(const std::string& filePath, const std::string& partName,
                                                const std::string& layoutName = {});
    // The stamp's inserts of a part: its design file's path, its name and the name of the sheet it
    // shows (empty while it shows the model); without a part, the sample ones a stamp is tried with.
    static ZVPrintMapping::StampInserts InsertsOf(const ZVPartDoc* part);
    static ZVPrintMapping::StampInserts SampleInserts();
    // Prints the part into `pdfPath`, written whole. The stamp prints when the configuration and the
    // program's stamp switch both say so.
    static ZVStatus ToPdf(ZVPartDoc& part, const std::string& pdfPath, const ZVPrintConfig& config,
                          const QPageSize& paper, const ZVPrintMapping::StampInserts& inserts);
    // The same scene, camera and stamp handed to `print` (which draws them on a device of its own),
    // with the part's document units of an inch for a keyed-in scale.
    using Printer = std::function<ZVStatus(ZVGraphicsDB& db, ZVGKey scene, const ZVGCamera& camera,
                                           const std::array<std::string, 6>* stamp, double unitsPerInch)>;
    static ZVStatus Print(ZVPartDoc& part, const ZVPrintConfig& config,
                          const ZVPrintMapping::StampInserts& inserts, const Printer& print);
};
