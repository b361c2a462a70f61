#pragma once
// Pictures of a part written to files: the whole model as a scene file, a stream file, an HTML page
// with its stream file, an HP-GL or HP-GL/2 plot or a CGM file, each through the part's display
// model (HBaseModel::WriteHOOPS) with the camera of a view. The file is asked with the program's
// file dialog; a picture that could not be written is reported, and an earlier file of that name
// stays as it was.
class ZVPartController;

class ZVPictureCommands {
public:
    static constexpr unsigned kSceneFile = 43751, kStreamFile = 43752, kHtmlPage = 43753, kPlot = 43756,
                              kCgm = 43795;
    // Filter texts of the file dialog, by output.
    static constexpr unsigned kSceneFilter = 135, kStreamFilter = 144, kHtmlFilter = 145, kPlotFilter = 148,
                              kCgmFilter = 155;
    // "The picture %1 could not be written." with the reason.
    static constexpr unsigned kNotWritten = 10277;

    static void Install();
    static void Uninstall();

    static void OnModelPicture(ZVPartController& controller, unsigned id);
};
