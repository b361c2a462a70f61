#pragma once
// An embedded object of a part: the item that keeps the object's storage ("Embedding " + its
// number, byte for byte), loads the object while somebody uses it (nested loads counted) and
// makes the picture that its entity (ZVOleEntity) shows, defined in the graphics tree as
// "OLE%08x" of the item's identity. No program of another vendor runs here: an object made
// elsewhere is shown by its stored bitmap presentation, or by a framed placeholder that names
// its type; files embedded here are packages in the public package form, pictures of images
// that Qt reads and placeholders naming the file otherwise.
#include "app/ole/ZVOleObjectData.h"
#include "base/ZVResult.h"
#include "entities/document/references/ZVOleClientItem.h"
#include "entities/document/database/ZVPartRecord.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZVDispView;
class ZVLevel;
class ZVLocation;
class ZVMatrix;
class ZVOleEditSession;
class ZVOleEntity;
class ZVPartDoc;
class ZVStorage;
struct ZVEntityAttrib;

class ZVCntrItem final : public ZVOleClientItem {
public:
    enum class Kind { None, Package, Picture, Link, Foreign };
    static constexpr int kNewSize = 200;       // pixels, both ways, of a new item
    static constexpr int kMaxPictureSide = 4096;  // a picture is scaled down to fit
    static constexpr std::uint32_t kContentAspect = 1;
    // A linked file larger than this is not read for its picture (the item shows a placeholder).
    static constexpr std::uint64_t kMaxLinkedFileBytes = 256ull * 1024 * 1024;

    // A new empty item of `doc`, with a new item number and a storage of its own that joins the
    // part's storage when the item is placed (CreateOleEntity).
    explicit ZVCntrItem(ZVPartDoc& doc);
    ~ZVCntrItem() override;  // deletes the picture; the storage and the record stay the part's
    ZVCntrItem(const ZVCntrItem&) = delete;
    ZVCntrItem& operator=(const ZVCntrItem&) = delete;

    // After a part was read: an item for every entry of its record, entered in the part's map
    // under its entity's ID, with its picture made. Entries keep their stored bytes. A linked file
    // that cannot be read (gone, a FIFO, a device, too large) leaves its item a placeholder and
    // adds a line to `warnings` naming the part, the file and the reason.
    static void AttachStoredItems(ZVPartDoc& doc, std::vector<std::string>* warnings = nullptr);

    // ---- making the object (a new item only)
    // Embeds a copy of the file as a package; its size is the image's for images Qt reads.
    [[nodiscard]] ZVStatus CreateFromFile(const std::string& path);
    // Embeds a picture (pasted image data) as a PNG package named `name`.
    [[nodiscard]] ZVStatus CreateFromImage(const QImage& image, const std::string& name);
    // Links to a file by its absolute path: the picture follows the file at each load.
    [[nodiscard]] ZVStatus CreateLinkToFile(const std::string& path);

    // ---- ZVOleClientItem
    std::uint32_t Identity() const override { return identity_; }
    int UpdateImage() override;
    std::uint32_t& EntityIdRef(std::uint32_t id) override;
    void UnloadItem() override;
    std::unique_ptr<ZVOleClientItem> CopyTo(ZVPartDoc& target) override;

    // ---- loading: the loaded "object" is the item's decoded content
    // Counts one load; the first decodes the storage. False (and nothing counted) when the item
    // has no storage; `finish` asks nothing more here (there is no server to finish).
    bool LoadItem(bool writable = false, bool finish = false);
    // With the object still loaded: load count 1 and false; else 0, released, true.
    bool ReleaseForAbort();
    int LoadCount() const { return loadCount_; }
    void SetLoadCount(int count);
    bool IsLoaded() const { return content_ != nullptr; }
    int DecodeCount() const { return decodes_; }  // how often the storage was decoded

    // The extent the object asks for, in pixels: 1 when it differs from width and height (they
    // take it), else 0.
    int UpdateSize();
    // Makes the entity showing this item, with the ID given (the database may give another,
    // which the item and the map then follow), adds it to the part and to `level`, and makes the
    // picture. Null when it cannot be made (the map keeps no entry then).
    ZVOleEntity* CreateOleEntity(double width, double height, ZVLocation* first, ZVLocation* second,
                                 unsigned char horz, unsigned char vert, ZVDispView* view, const ZVEntityAttrib& attrib,
                                 const ZVMatrix& m, ZVLevel* level, std::uint32_t id);
    // An abandoned new item: its record entry and storage are removed from the part.
    void Discard();

    // Opens the object for editing with the desktop's program (ZVOleEditSession): an embedded
    // file as a private copy whose changes come back, a linked file as itself. Objects made
    // elsewhere, programs and desktop entries are refused with the reason. `verb` is kept for
    // callers of the framework's form; every verb opens.
    [[nodiscard]] ZVStatus DoVerb(int verb = 0);
    ZVOleEditSession* EditSession() const { return edit_.get(); }
    // The object changed (an edited copy came back): the picture is rebuilt, the part modified.
    void OnChange();
    // Replaces an embedded package's file bytes with the file's (an edited copy).
    [[nodiscard]] ZVStatus ReplacePackageData(const std::string& path);

    // Nothing is ever active in place (no other program's window is embedded): activation,
    // deactivation and the in-place rectangles have nothing to do.
    void OnActivate() {}
    void OnDeactivateUI() {}
    void UpdateItemRects() {}

    // ---- what the item holds
    int Width() const { return width_; }
    int Height() const { return height_; }
    std::uint32_t ItemNumber() const { return itemNumber_; }
    std::uint32_t EntityId() const { return entityId_; }
    bool IsLinked() const { return linked_; }
    std::string StorageName() const { return "Embedding " + std::to_string(itemNumber_); }
    const std::shared_ptr<ZVStorage>& Storage() const { return storage_; }
    ZVPartDoc& Document() const { return *doc_; }
    long ImageKey() const { return imageKey_; }
    const QImage& LastPicture() const { return lastPicture_; }  // of the last UpdateImage
    // Valid while loaded: the kind of object, the name it shows, the package in its stream.
    Kind ContentKind() const;
    std::string ContentName() const;
    std::optional<ZVOleObjectData::Package> ContentPackage() const;
    // The object's own drawing at its size (a placeholder when it has none); loads for the call.
    QImage DrawObject();
    // Why the last decoding could not show the object as it is (a linked file that cannot be
    // read), naming the file; empty when nothing was wrong.
    const std::string& Problem() const { return problem_; }

private:
    struct Content;
    static std::uint32_t NewItemNumber(ZVPartDoc& doc);
    std::shared_ptr<ZVStorage> PartStorage(bool create) const;
    void StoreFields();  // the item's archive fields into the part's record
    std::unique_ptr<Content> Decode() const;

    ZVPartDoc* doc_;
    std::uint32_t identity_;
    std::uint32_t itemNumber_ = 0;
    std::uint32_t entityId_ = 0;
    int width_ = kNewSize;
    int height_ = kNewSize;
    bool linked_ = false;
    std::uint32_t aspect_ = kContentAspect;
    std::shared_ptr<ZVStorage> storage_;
    bool inPart_ = false;  // the storage is the part's "Embedding" element
    int loadCount_ = 0;
    int decodes_ = 0;
    std::unique_ptr<Content> content_;
    mutable std::string problem_;  // set by Decode
    long imageKey_ = 0;
    QImage lastPicture_;
    std::unique_ptr<ZVOleEditSession> edit_;
};
