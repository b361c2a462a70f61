#pragma once
// The display model of one part: its model segment, into which the part's entities draw, and the
// segments that hang the axis triads, the construction-plane axes, the grid and the snap markers
// into every view of the part. All of them are nameless segments under "?Include Library"; the
// views include the model segment into their scenes.
//
// Copies share the segments; they go when the last copy of a model object is destroyed.
#include <memory>
#include <string>

class HBaseView;

class HBaseModel {
public:
    HBaseModel();
    virtual ~HBaseModel();
    HBaseModel(const HBaseModel&) = default;
    HBaseModel& operator=(const HBaseModel&) = default;

    long GetRefModelKey() const { return m_refModel; }
    long GetModelKey() const { return m_model; }
    long GetCPlaneModelKey() const { return m_cplaneModel; }
    long GetCPlaneCornerKey() const { return m_cplaneCorner; }
    long GetModelAxisKey() const { return m_modelAxis; }
    long GetCPlaneKey() const { return m_cplane; }
    long GetGridKey() const { return m_grid; }
    long GetSnapKey() const { return m_snap; }
    long GetWorldAxesInModelKey() const { return m_worldAxesInModel; }
    long GetCPlaneAxesInModelKey() const { return m_cplaneAxesInModel; }
    long GetCPlaneAxesKey() const { return m_cplaneAxes; }

    // Empties the part's drawing: the entity segments and the model segment's own geometry go;
    // its own attributes, the model axes and the construction plane (grid and snap) stay.
    void Flush();
    // Removes every include below the model axes (so that a written picture carries no triads),
    // and puts them back.
    void FlushAxes();
    void IncludeAxes();

    // ---- picture files (HBaseModelOutput.cpp)
    // Output types of WriteHOOPS.
    enum OutputType {
        kSceneFile = 0,   // our scene file of the model segment (ZVGraphicsDB::SaveScene)
        kStreamFile = 1,  // the scene file after the view's camera record (kStreamMagic below)
        kHtmlPage = 2,    // a page showing an SVG picture of the view, the stream file beside it
        kTiffImage = 3,   // the image geometry `image` as TIFF (HUtilityImage)
        kBmpImage = 4,    // ... as BMP
        kHpgl = 5,        // plots of the view drawn by the vector back end
        kHpgl2 = 6,
        kCgm = 7,
    };
    // Writes a picture of what the view shows (its model segment; the part's model segment when
    // view is null) to `path`. The axis triads in the model are never written. A view that shows
    // a layout is written with the document's style segment (SetDocumentStyleKey) and the
    // model's text font, both taken off again afterwards. Every file is replaced whole: after a
    // failure an earlier file at the path is as it was. Types 1, 2 and 5-7 need a view; 3 and 4
    // an RGB image. False when nothing (or not everything) was written, with the reason in
    // LastError(); an unknown type writes nothing.
    bool WriteHOOPS(const char* path, int type, HBaseView* view, long image);
    // Draws the view through a plot driver named "?driver/hpgl/", "?driver/hpgl2/" or
    // "?driver/cgm/" followed by the output file's path in single quotes: a temporary driver
    // segment takes the view's render mode and camera and includes its scene, marked as printing
    // output (user index 33 = 1) with the view's display view (user index 0), and the vector
    // back end writes the file. False (with LastError) for another driver, a missing view or a
    // failed write.
    bool Write(const char* driver, HBaseView* view);
    const std::string& LastError() const { return m_lastError; }

    // The segment holding the part document's colour map, which a layout's picture is styled by
    // (0: none).
    void SetDocumentStyleKey(long key) { m_documentStyle = key; }
    long GetDocumentStyleKey() const { return m_documentStyle; }

    // The stream file: kStreamMagic, a 32-bit version (kStreamVersion), the camera record
    // (position, target and up vector as three 32-bit floats each, field width and height as
    // floats, a projection byte: 1 perspective, 0 orthographic; the camera's name as a 32-bit
    // length and its bytes: "default"), then the scene file's length (64 bits) and its bytes.
    // Numbers little-endian.
    static constexpr char kStreamMagic[8] = {'Z', 'V', 'S', 'T', 'R', 'E', 'A', 'M'};
    static constexpr unsigned kStreamVersion = 1;
    // The size of the plots and of the page's picture: 960 pixels (10 inches at 96 an inch) along
    // the longer side of the camera's field.
    static constexpr int kPictureSize = 960;

private:
    struct Owner;  // deletes the top segments when the last copy goes

    long m_refModel = 0;
    long m_model = 0;
    long m_cplaneModel = 0;
    long m_cplaneCorner = 0;
    long m_modelAxis = 0;
    long m_worldAxesInModel = 0;
    long m_cplaneAxesInModel = 0;
    long m_cplaneAxes = 0;
    long m_cplane = 0;
    long m_grid = 0;
    long m_snap = 0;
    long m_documentStyle = 0;
    std::string m_lastError;
    std::shared_ptr<Owner> owner_;
};
