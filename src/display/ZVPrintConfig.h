#pragma once
// One named print configuration: paper region and offsets, fitted or keyed-in scale, anchor, the
// dash lengths of the three broken line types, how pens and colours map to printed colours, widths
// and dash scales, the plot stamp, two printing options and the printer calibration. A plain value:
// the settings store (section "Printers\<name>") and ".zpc" files are its only homes, and printing
// reads the one process-wide copy the print setup fills.
//
// ".zpc" files are the body of one archive exchange (ZVArchive), little-endian, led by a version
// word (5 now). Files older than version 2 have no version word and begin with Region instead, so
// a first word below 2 is taken as Region. A file is read into a scratch configuration and copied
// over the target only when it read cleanly and every value is sound; otherwise the target stays as
// it was and the reason is given. Files are written whole under a temporary name.
#include "base/ZVResult.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class ZVArchive;

class ZVPrintConfig {
public:
    static constexpr int kPens = 8;
    static constexpr int kColors = 64;
    static constexpr std::int32_t kFileVersion = 5;
    // Section of the configuration list ("Configs", "Default") and prefix of each configuration's own.
    static constexpr const char* kListSection = "PrintConfig";
    static constexpr const char* kSectionPrefix = "Printers\\";

    ZVPrintConfig();

    std::int32_t Region = 0;              // 0 the printable area, 1 SizeX by SizeY
    double SizeX = 0.0, SizeY = 0.0;      // inches; 0 not set
    double OffsetX = 0.0, OffsetY = 0.0;  // inches
    std::int32_t Scale = 0;               // 0 fitted, 1 Keyin
    double Keyin = 1.0;
    std::int32_t Anchor = 4;        // row * 3 + column of the paper window, 0 top-left .. 8 bottom-right
    std::int32_t SpacingUnits = 0;  // of the dash lengths: 0 inch, 1 millimetre
    double DashLarge = 0.0625, DashSpace = 0.0625;
    double CenterLarge = 0.375, CenterSmall = 0.0625, CenterSpace = 0.0625;
    double PhantomLarge = 0.375, PhantomSmall = 0.0625, PhantomSpace = 0.0625;
    std::int32_t Orientation = 1;                   // 0 portrait, 1 landscape, 2 as the printer was
    std::int32_t ColorOption = 0;                   // 0 black, 1 entity colours, 2 by pen, 3 by colour index
    std::array<std::uint32_t, kPens> PenNumbers{};  // 0x00BBGGRR
    std::array<std::uint32_t, kColors> ColorNumbers{};  // 0x00BBGGRR
    std::int32_t WidthOption = 0;                       // 0 none, 1 by pen, 2 by colour
    std::array<double, kPens> PenWidths{};              // millimetres per width unit; 0 no override
    std::array<double, kColors> ColorWidths{};
    std::int32_t DashOption = 0;            // 0 none, 1 by pen, 2 by colour
    std::array<double, kPens> PenDashes{};  // factor; 0 counts as 1
    std::array<double, kColors> ColorDashes{};
    bool StampEnabled = false;
    std::string StampFont = "Arial";
    std::int32_t StampSize = 12;  // points
    std::int32_t StampFlags = 0;  // kept and exchanged, never edited
    std::uint32_t StampColor = 0;
    double StampLROffset = 0.0, StampTBOffset = 0.0;  // percent of the paper width and height
    std::vector<std::string> StampFormats;            // the first six print: TL, TC, TR, BL, BC, BR
    bool ExtractHLR = false;
    bool FastPrint = true;
    double GeometryX = 1.0, GeometryY = 1.0;
    double PrintedPX = 1.0, PrintedPY = 1.0;
    double PrintedLX = 1.0, PrintedLY = 1.0;

    bool operator==(const ZVPrintConfig&) const = default;

    void ResetPenNumbers();
    void ResetColorNumbers();

    // The settings section "Printers\<name>". An empty name does nothing. Reading replaces every
    // scalar, text and list; a pen or colour table that is absent or of the wrong size becomes the
    // default table, a width or dash table that is keeps what this object held. A value out of its
    // range (a Region of 7, a negative or non-finite size) reads as that value's default.
    void LoadFromRegistry(const std::string& name);
    // Stores only what differs from what a read would give; the six tables are always stored.
    void SaveToRegistry(const std::string& name) const;

    // The archive exchange of a ".zpc" body, in the archive's direction. Loading stops at the
    // archive's first fault (Failed()); fields the file's version does not hold are left alone, and
    // nothing is checked: Read does that.
    void Serialize(ZVArchive& ar);
    // Reads a ".zpc" body into this configuration: all of it when sound, else nothing and the reason.
    ZVStatus Read(const std::vector<std::uint8_t>& bytes);
    std::vector<std::uint8_t> Write() const;
    // Files: the error has the path and the reason. Load leaves this object as it was on failure.
    ZVStatus Load(const std::string& path);
    ZVStatus Save(const std::string& path) const;
    // As Load and Save, telling the user what went wrong; false for an empty path or a failure.
    bool LoadFromFile(const std::string& path);
    bool SaveToFile(const std::string& path) const;

    // What is wrong with the values ("Region is 7"), empty when every value is sound.
    std::string Problem() const;

    // ---- the list of configurations in the settings
    // "Configs" of "PrintConfig", in list order.
    static std::vector<std::string> Names();
    // The stored "Default" when the list holds it, else the list's first name, else text 252.
    static std::string DefaultName();
};
