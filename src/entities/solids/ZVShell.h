#pragma once
// A polygon mesh entity: points, optional point normals and a face list (per polygon its point count,
// then its point indices), drawn as one graphics shell; without a face list its points show. A stored
// shell is saved with the part; a session shell (results remade every session) is shown only in the
// part's own views, never through a part reference.
//
// A face list that names a point the shell does not have, or whose counts run past its end, is drawn
// without those polygons, and the verify report names the first fault.
#include <string>
#include <vector>

#include "entities/object/ZVEntity.h"
#include "platform/objstore/g_array.h"

class ZVShell : public zv_stored<ZVShell, ZVEntity> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVShell", "SH", 1};
    struct Session {};  // the tag of the session constructor

    ZVShell() = default;
    ZVShell(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, const g_array<ZVCoord>& points,
            const g_array<int>& faces);
    // With normals (one per point, or none); with `optimize`, coincident points are welded (Optimize).
    ZVShell(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, const g_array<ZVCoord>& points,
            const g_array<int>& faces, const g_array<ZVCoord>& normals, bool optimize);
    ZVShell(Session, ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, const g_array<ZVCoord>& points,
            const g_array<int>& faces, const g_array<ZVCoord>* normals, bool optimize);
    ZVShell(const ZVShell& other);

    void stream(g_stream& s) override;

    const g_array<ZVCoord>& GetPoints() const { return points_; }
    const g_array<ZVCoord>& GetNormals() const { return normals_; }
    g_array<int> GetFaces() const { return faces_; }
    bool IsSesShell() const { return session_; }
    unsigned long GetNumPoints() const { return static_cast<unsigned long>(points_.size()); }
    unsigned long GetNumFaceValues() const { return static_cast<unsigned long>(faces_.size()); }
    // -1 for an index that is not below the number of points.
    int GetPoint(unsigned long index, ZVCoord& point) const;

    // Setters answer 0, or -1 with nothing changed: a point or normal that is not finite, an index
    // above the number of points (SetPoint with the number appends), or normals neither one per
    // point nor none.
    int SetPoint(unsigned long index, const ZVCoord& point);
    int SetPoints(const g_array<ZVCoord>& points);
    int SetNormals(const g_array<ZVCoord>& normals);
    int SetFaces(const g_array<int>& faces);

    // Welds points within half the shortest edge whose faces turn by at most 20 degrees; the faces
    // become triangles, and a shell with normals gets one normal per new point.
    void Optimize();

    // The polygons that can be drawn, in face-list form; `fault` (when given) receives the first
    // fault of the list, empty when it has none.
    std::vector<int> UsableFaces(std::string* fault = nullptr) const;

    int AddToHDB(bool ref) override;
    long AddToHDB() const override;  // the shell, or a marker at every point without faces
    void RemovedFromHDB(bool ref) override;
    // The world points (through `extra` and into `view` when given); the empty box (1e10 .. -1e10)
    // without points.
    int BBox(ZVCoord& min, ZVCoord& max, const ZVMatrix* view, const ZVMatrix* extra) const override;
    ZVMaskTypes GetMaskType() const override;
    std::string GetTypeString() const override;
    int OnVerifyEntity(std::string& text, int& line) override;
    int Export(ZVStdioFile* file, unsigned char flag, int option) override;  // -1: no macro form
    bool DisplayThroughPartRef() override { return !session_; }
    long ShellKey() const { return shellKey_; }

private:
    static bool Finite(const ZVCoord& p);
    void Redraw();

    g_array<ZVCoord> points_;
    g_array<ZVCoord> normals_;
    g_array<int> faces_;
    bool session_ = false;  // not stored
    mutable long shellKey_ = 0;  // not stored
};
