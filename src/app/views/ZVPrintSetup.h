#pragma once
// What the print setup decides before a print or preview, without a window: the printer measured,
// its orientation kept in step with the configuration, the paper region, the offsets and the plot
// scale. It works on the printing configuration it is given and never stores configurations; the
// dialog (ZVPrintSetupDlg) shows these values and calls these rules. The printer is reached through
// a small measuring interface, so that the rules run against a fake printer in tests.
#include "display/ZVPrintConfig.h"

#include <string>

// The measures of a printer's page and the orientation of its settings.
class ZVPrinterMeasure {
public:
    struct Metrics {
        int horzRes = 0, vertRes = 0;               // printable area in device pixels
        double horzSizeMm = 0.0, vertSizeMm = 0.0;  // the same in millimetres
        int logPixelsX = 0, logPixelsY = 0;         // dots per inch
    };
    enum Orientation { kUnknown = 0, kPortrait = 1, kLandscape = 2 };

    virtual ~ZVPrinterMeasure() = default;
    virtual Metrics Measure() const = 0;
    virtual int GetOrientation() const = 0;
    // kUnknown clears the printer's own choice.
    virtual void SetOrientation(int orientation) = 0;
};

class ZVPrintSetup {
public:
    static constexpr double kMinScale = 0.00005, kMaxScale = 10000.0;
    static constexpr double kMinRegion = 0.00005;  // inches

    // Chooses the stored default configuration (else the first, else text 252), measures the
    // printer, loads the configuration into `config` and turns the printer as it asks.
    ZVPrintSetup(ZVPrintConfig& config, ZVPrinterMeasure& printer);

    // Why nothing can be printed on this printer (a page or resolution of zero); empty when it can.
    std::string Problem() const;

    // Loads another stored configuration and applies it.
    void Choose(const std::string& name);
    // The size of what is to be printed, in inches.
    void SetGeometry(double widthInches, double heightInches);

    void SetRegion(int region);    // 0 the printable area, 1 the user's size
    void SetScaleMode(int scale);  // 0 fitted, 1 keyed in
    // A keyed-in scale: refused (false, nothing changed) outside kMinScale .. kMaxScale.
    bool SetPlotScale(double scale);
    void SetOrientation(int orientation);
    void SetAnchor(int anchor);
    // The region's width or height left in inches or millimetres: refused (false) at or below
    // kMinRegion; stored in the configuration with Region 1.
    bool SetRegionInches(bool height, double inches);
    bool SetRegionMillimetres(bool height, double millimetres);
    void SetOffsetInches(bool y, double inches);
    void SetOffsetMillimetres(bool y, double millimetres);
    // Cancel: the printer goes back to the orientation it had at the start.
    void Cancel();

    // ---- what the dialog shows and the caller reads
    const std::string& Name() const { return name_; }
    double RegionWidth() const { return regionW_; }  // inches
    double RegionHeight() const { return regionH_; }
    double OffsetMillimetres(bool y) const { return y ? offsetMmY_ : offsetMmX_; }
    double PlotScale() const { return scale_; }
    double PrintableWidth() const { return printableW_; }  // inches
    double PrintableHeight() const { return printableH_; }
    int HorzRes() const { return horzRes_; }
    int VertRes() const { return vertRes_; }
    double CalibrationX() const { return calX_; }
    double CalibrationY() const { return calY_; }
    double AverageDpi() const { return avgDpi_; }
    bool RegionReadOnly() const { return config_.Region == 0; }
    bool ScaleReadOnly() const { return config_.Scale == 0; }
    int OrientationAtOpen() const { return orientationAtOpen_; }
    ZVPrintConfig& Config() { return config_; }

private:
    void MeasurePrinter();
    void Load();
    void RegionFields();
    void ComputeScale();
    void ApplyOrientation();

    ZVPrintConfig& config_;
    ZVPrinterMeasure& printer_;
    std::string name_;
    int orientationAtOpen_ = 0;
    double regionW_ = 0, regionH_ = 0;
    double offsetMmX_ = 0, offsetMmY_ = 0;
    double scale_ = 1.0;
    double printableW_ = 0, printableH_ = 0;
    int horzRes_ = 0, vertRes_ = 0;
    double calX_ = 1.0, calY_ = 1.0;
    double avgDpi_ = 0;
    double geomW_ = 0, geomH_ = 0;
};
