#pragma once
// The entity that shows an embedded object in the model: a rectangle of a width and a height in
// the XY plane of its matrix, placed by its anchors about the origin, optionally spanned between
// two locations and optionally bound to one display view. Its face shows the picture of the
// object's item (ZVOleClientItem), found in the part's item map under the entity's ID; the item
// owns the object and its picture, the entity only the placement.
#include "entities/locations/ZVLocation.h"
#include "entities/object/ZVEntity.h"
#include "entities/planes/ZVDispView.h"

#include <cstdint>

class ZVOleEntity : public zv_stored<ZVOleEntity, ZVEntity> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVOleEntity", "OLE", 1};

    ZVOleEntity();  // for the reader
    // Takes both locations (either may be null); width and height as absolute values; a display
    // view numbered 1 to 8 is kept by its number. Fits the rectangle to the locations when both exist.
    ZVOleEntity(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, ZVDispView* view, ZVLocation* first,
                ZVLocation* second, double width, double height, unsigned char horzAnchor, unsigned char vertAnchor);
    // Centred on the origin, without locations, under the ID given.
    ZVOleEntity(const ZVEntityAttrib& attrib, std::uint32_t id, const ZVMatrix& m, ZVDispView* view, double width,
                double height);
    ZVOleEntity(const ZVOleEntity& other) = default;

    void GetAnchorFlags(unsigned char& horz, unsigned char& vert) const;
    void SetAnchorFlags(unsigned char horz, unsigned char vert);  // stored unchecked
    double GetWidth() const { return width_; }
    double GetHeight() const { return height_; }
    void SetWidth(double width);  // absolute value
    void SetHeight(double height);
    ZVLocation* GetFirstLocation() const { return first_.get(); }
    ZVLocation* GetSecondLocation() const { return second_.get(); }
    ZVCoord GetCoord() const;  // the origin in world coordinates
    ZVCoord GetWorldCoord() const { return GetCoord(); }
    unsigned long GetDispViewNumber() const;
    ZVDispView* GetDispView() const;
    void SetDispView(unsigned long number);  // 9 and above store 0
    void SetDispView(ZVDispView* view);
    // The four corners of the rectangle in local coordinates, in mesh order (lower row first).
    void GetCorners(ZVCoord corners[4]) const;
    long GetMeshKey() const { return meshKey_; }  // 0 while not in the display tree
    // A copy of `copy`'s item (this entity's item cloned into `target`) entered under the copy's
    // ID once the copy joined the target's database: 0, or 29 when the item cannot be copied
    // (no new item is left behind).
    int CopyToNewPart(ZVOleEntity* copy, ZVPartDoc* target);

    // ---- entity operations
    void stream(g_stream& s) override;
    void initialize() override;
    int AddToHDB(bool ref) override;
    // A changed rectangle replaces the four points of its mesh in place: the mesh keeps its key
    // and the picture on it.
    void OnUpdate() override;
    void Update(const ZVBase* changed) override;
    int OnVerifyEntity(std::string& text, int& line) override;
    std::string GetTypeString() const override;
    int Export(ZVStdioFile*, unsigned char, int) override { return -1; }
    int Import(ZVStdioFile*, unsigned char, int) override { return -1; }
    bool OnAddToDocument(ZVDocumentContext* doc) override;
    int AddToTree(ZVDoctorNode* node, int item) const override;
    // Type 0 moves the matrix; any other type refits the centred rectangle through the
    // transformed corners and answers 29, as the base does for such types.
    int XForm(const ZVMatrix& world, ZVS::XFormType type, std::vector<ZVCoord>* points,
              std::vector<ZVCoord>* points2) override;
    // The copy gets its own item, a copy of this entity's item, under the copy's ID.
    int XFormCopyEntity(const ZVMatrix& world, ZVS::XFormType type, ZVEntity*& copy, std::vector<ZVCoord>* points,
                        std::vector<ZVCoord>* points2) override;
    ZVMaskTypes GetMaskType() const override { return static_cast<ZVMaskTypes>(37); }
    bool IsDetailEnt() const override { return true; }

private:
    g_ptr<ZVLocation> first_{7};
    g_ptr<ZVLocation> second_{7};
    std::uint8_t horzAnchor_ = 0;
    std::uint8_t vertAnchor_ = 0;
    double width_ = 0.0;
    double height_ = 0.0;
    g_ptr<ZVDispView> dispView_{kPtrStandard};
    std::uint32_t dispViewNumber_ = 0;
    long meshKey_ = 0;  // not stored
};
