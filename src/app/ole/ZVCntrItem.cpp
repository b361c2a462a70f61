#include "app/ole/ZVCntrItem.h"

#include "app/documents/ZVDesignFileDoc.h"
#include "app/ole/ZVOleEditSession.h"
#include "base/ZVResultCode.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVOpenSegment.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/references/ZVOleEntity.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/locations/ZVLocation.h"
#include "entities/structure/ZVLevel.h"
#include "platform/storage/ZVStorage.h"
#include "services/ZVRegularFile.h"

#include <QBuffer>
#include <QUrl>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

constexpr const char* kLibrary = "?Include Library/OLE";
constexpr std::uint32_t kItemSchema = 1;
constexpr std::uint32_t kCompoundMarker = 256;
constexpr const char* kPackageType = "Package";
// The package object's class, so that other programs know the storage.
constexpr ZVStorage::ClassId kPackageClass = {0x0C, 0x00, 0x03, 0x00, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
constexpr double kHimetricPerPixel = 2540.0 / 96.0;

std::uint32_t NextIdentity() {
    static std::atomic<std::uint32_t> next{1};
    return next++;
}

// A deep copy of a storage: streams copied byte for byte, storages recursively, class ids kept.
std::shared_ptr<ZVStorage> CopyStorage(const ZVStorage& from) {
    auto to = std::make_shared<ZVStorage>();
    to->SetClassId(from.GetClassId());
    for (const ZVStorage::Entry& e : from.Children()) {
        if (e.isStorage) {
            (void)to->AddStorage(e.name, CopyStorage(*from.FindStorage(e.name)));
        } else {
            auto stream = std::make_shared<ZVStream>();
            stream->bytes = from.FindStream(e.name)->bytes;
            (void)to->AddStream(e.name, stream);
        }
    }
    return to;
}

// A framed placeholder of the size given naming the object: text needs the fonts of a GUI
// application, so without one only the frame is drawn.
QImage Placeholder(int width, int height, const std::string& name) {
    QImage image(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    image.fill(QColor(0xF0, 0xF0, 0xF0));
    QPainter p(&image);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 2));
    p.drawRect(QRectF(1, 1, image.width() - 2, image.height() - 2));
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && !name.empty()) {
        p.setPen(Qt::black);
        p.drawText(image.rect().adjusted(6, 6, -6, -6), Qt::AlignCenter | Qt::TextWrapAnywhere,
                   QString::fromStdString(name));
    }
    return image;
}

// The picture of a linked file as the file is now; a null image for a file that holds none, and
// the reason when the file cannot be read. The path comes from the part: it goes through the check
// every data file gets, so a FIFO or a device standing there now neither blocks nor floods the
// reader. Read, not mapped: a file cut short while mapped would kill the program.
QImage ReadImageFile(const std::string& path, std::string* why = nullptr) {
    auto bytes = ZVRegularFile::Read(path, ZVCntrItem::kMaxLinkedFileBytes);
    if (!bytes.ok()) {
        if (why) *why = bytes.error().message;
        return {};
    }
    return ZVOleObjectData::DecodeImage(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
}

std::string BaseName(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).fileName().toStdString();
}

// A package item's storage: the package stream and the object's type record.
std::shared_ptr<ZVStorage> PackageStorage(const std::shared_ptr<ZVStream>& package) {
    auto fresh = std::make_shared<ZVStorage>();
    fresh->SetClassId(kPackageClass);
    (void)fresh->AddStream(ZVOleObjectData::kNativeStream, package);
    auto compObj = std::make_shared<ZVStream>();
    compObj->bytes = ZVOleObjectData::CompObj(kPackageType, kPackageType);
    (void)fresh->AddStream(ZVOleObjectData::kCompObjStream, compObj);
    return fresh;
}

}  // namespace

struct ZVCntrItem::Content {
    Kind kind = Kind::None;
    std::string name;  // the file's or the object type's name
    QImage picture;    // null: the object has none (a placeholder shows it)
    std::optional<ZVOleObjectData::Package> package;
};

ZVCntrItem::ZVCntrItem(ZVPartDoc& doc)
    : doc_(&doc), identity_(NextIdentity()), itemNumber_(NewItemNumber(doc)), storage_(std::make_shared<ZVStorage>()) {}

ZVCntrItem::~ZVCntrItem() {
    edit_.reset();
    if (imageKey_ != 0) {
        ZVGraphicsDB& db = ZVDisplayDB::Get();
        if (db.KindOf(imageKey_) == ZVGKeyKind::Geometry) db.DeleteByKey(imageKey_);
    }
}

std::uint32_t ZVCntrItem::NewItemNumber(ZVPartDoc& doc) {
    std::uint32_t last = 0;
    for (const ZVPartRecord::StoredOleItem& e : doc.Record().oleItems) last = std::max(last, e.itemNumber);
    for (const auto& [id, item] : doc.OleItems())
        if (auto* c = dynamic_cast<const ZVCntrItem*>(item.get())) last = std::max(last, c->itemNumber_);
    return last + 1;
}

std::shared_ptr<ZVStorage> ZVCntrItem::PartStorage(bool create) const {
    ZVDesignFileDoc* file = doc_->GetParentDoc();
    if (!file) return nullptr;
    auto part = file->File().Root().OpenStorage(doc_->GetPartName(), create);
    return part.ok() ? *part : nullptr;
}

void ZVCntrItem::AttachStoredItems(ZVPartDoc& doc, std::vector<std::string>* warnings) {
    ZVDesignFileDoc* file = doc.GetParentDoc();
    std::shared_ptr<ZVStorage> part = file ? file->File().Root().FindStorage(doc.GetPartName()) : nullptr;
    for (const ZVPartRecord::StoredOleItem& e : doc.Record().oleItems) {
        if (doc.OleItems().count(e.entityId) != 0) continue;  // two entries for one entity: the first shows
        auto item = std::make_unique<ZVCntrItem>(doc);
        item->itemNumber_ = e.itemNumber;
        item->entityId_ = e.entityId;
        item->width_ = e.width;
        item->height_ = e.height;
        if (e.fields.size() >= 30) {
            item->linked_ = (e.fields[24] | (e.fields[25] << 8)) != 0;
            item->aspect_ = e.fields[26] | (e.fields[27] << 8) | (e.fields[28] << 16) | (std::uint32_t{e.fields[29]} << 24);
        }
        item->storage_ = part ? part->FindStorage(item->StorageName()) : nullptr;
        item->inPart_ = item->storage_ != nullptr;
        ZVCntrItem* placed = item.get();
        doc.OleItems()[e.entityId] = std::move(item);
        (void)placed->UpdateImage();
        if (warnings && !placed->Problem().empty())
            warnings->push_back("part \"" + doc.GetPartName() + "\": " + placed->Problem());
    }
}

void ZVCntrItem::StoreFields() {
    std::vector<std::uint8_t> f;
    auto put = [&](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) f.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    put(entityId_, 4);
    put(static_cast<std::uint32_t>(width_), 4);
    put(static_cast<std::uint32_t>(height_), 4);
    put(kCompoundMarker, 4);
    put(itemNumber_, 4);
    put(0, 4);
    put(linked_ ? 1 : 0, 2);
    put(aspect_, 4);
    auto& items = doc_->Record().oleItems;
    auto it = std::find_if(items.begin(), items.end(), [&](const auto& e) { return e.itemNumber == itemNumber_; });
    if (it == items.end()) {
        ZVPartRecord::StoredOleItem entry;
        entry.schema = items.empty() ? static_cast<std::uint16_t>(kItemSchema) : items.front().schema;
        entry.itemNumber = itemNumber_;
        items.push_back(entry);
        it = items.end() - 1;
    }
    // Unchanged values give the same bytes: an item made elsewhere is written back as it came.
    it->entityId = entityId_;
    it->width = width_;
    it->height = height_;
    it->fields = std::move(f);
}

ZVStatus ZVCntrItem::CreateFromFile(const std::string& path) {
    auto stream = std::make_shared<ZVStream>();
    if (ZVStatus s = ZVOleObjectData::WritePackage(*stream, path, BaseName(path)); !s.ok()) return s;
    auto fresh = PackageStorage(stream);
    storage_ = std::move(fresh);
    linked_ = false;
    content_.reset();
    // The size of the picture the object shows: an image's own, else the placeholder's.
    const std::optional<ZVOleObjectData::Package> package = ZVOleObjectData::ReadPackage(stream->bytes);
    const QImage image = package ? ZVOleObjectData::DecodeImage(stream->bytes.data() + package->dataOffset, package->dataSize)
                                 : QImage();
    width_ = image.isNull() ? kNewSize : image.width();
    height_ = image.isNull() ? kNewSize : image.height();
    // Other programs draw the object by its presentation.
    auto presentation = std::make_shared<ZVStream>();
    const QImage shown = image.isNull() ? Placeholder(width_, height_, BaseName(path)) : image;
    if (static_cast<std::uint64_t>(shown.width()) * static_cast<std::uint64_t>(shown.height()) <= 4096ull * 4096ull) {
        presentation->bytes = ZVOleObjectData::Presentation(shown, static_cast<int>(width_ * kHimetricPerPixel),
                                                            static_cast<int>(height_ * kHimetricPerPixel));
        (void)storage_->AddStream(ZVOleObjectData::kPresentationStream, presentation);
    }
    return {};
}

ZVStatus ZVCntrItem::CreateFromImage(const QImage& image, const std::string& name) {
    if (image.isNull()) return ZVError{kZVInvalid, "the data holds no picture"};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return ZVError{kZVInvalid, "the picture cannot be stored"};
    auto stream = std::make_shared<ZVStream>();
    ZVOleObjectData::WritePackage(*stream, std::vector<std::uint8_t>(png.begin(), png.end()), name);
    auto fresh = PackageStorage(stream);
    auto presentation = std::make_shared<ZVStream>();
    presentation->bytes = ZVOleObjectData::Presentation(image, static_cast<int>(image.width() * kHimetricPerPixel),
                                                        static_cast<int>(image.height() * kHimetricPerPixel));
    (void)fresh->AddStream(ZVOleObjectData::kPresentationStream, presentation);
    storage_ = std::move(fresh);
    linked_ = false;
    content_.reset();
    width_ = image.width();
    height_ = image.height();
    return {};
}

ZVStatus ZVCntrItem::CreateLinkToFile(const std::string& path) {
    const QFileInfo info(QString::fromStdString(path));
    if (!info.isFile()) return ZVError{kZVInvalid, "\"" + path + "\" is no file"};
    auto fresh = std::make_shared<ZVStorage>();
    auto ole = std::make_shared<ZVStream>();
    ole->bytes = ZVOleObjectData::LinkStream(info.absoluteFilePath().toStdString());
    (void)fresh->AddStream(ZVOleObjectData::kOleStream, ole);
    storage_ = std::move(fresh);
    linked_ = true;
    content_.reset();
    const QImage image = ReadImageFile(path);
    width_ = image.isNull() ? kNewSize : image.width();
    height_ = image.isNull() ? kNewSize : image.height();
    return {};
}

std::unique_ptr<ZVCntrItem::Content> ZVCntrItem::Decode() const {
    auto c = std::make_unique<Content>();
    problem_.clear();
    const ZVStorage& s = *storage_;
    if (auto ole = s.FindStream(ZVOleObjectData::kOleStream)) {
        if (std::optional<std::string> path = ZVOleObjectData::ReadLinkPath(ole->bytes)) {
            c->kind = Kind::Link;
            c->name = BaseName(*path);
            std::string why;
            c->picture = ReadImageFile(*path, &why);  // the file as it is now
            if (!why.empty()) problem_ = "the linked file \"" + *path + "\" is not shown: " + why;
            return c;
        }
    }
    if (auto native = s.FindStream(ZVOleObjectData::kNativeStream)) {
        c->kind = Kind::Package;
        c->name = kPackageType;
        if ((c->package = ZVOleObjectData::ReadPackage(native->bytes))) {
            c->name = c->package->label.empty() ? BaseName(c->package->sourcePath) : c->package->label;
            c->picture = ZVOleObjectData::DecodeImage(native->bytes.data() + c->package->dataOffset, c->package->dataSize);
            if (!c->picture.isNull()) c->kind = Kind::Picture;
        }
        return c;
    }
    c->kind = Kind::Foreign;
    if (auto compObj = s.FindStream(ZVOleObjectData::kCompObjStream))
        c->name = ZVOleObjectData::ReadUserType(compObj->bytes).value_or("");
    for (const ZVStorage::Entry& e : s.Children()) {
        if (e.isStorage || e.name.rfind("\002OlePres", 0) != 0) continue;  // "\002OlePres000" to "999"
        c->picture = ZVOleObjectData::ReadPresentation(s.FindStream(e.name)->bytes);
        if (!c->picture.isNull()) break;
    }
    return c;
}

bool ZVCntrItem::LoadItem(bool, bool) {
    if (loadCount_ > 0) {
        ++loadCount_;
        return true;
    }
    if (!storage_) return false;
    content_ = Decode();
    ++decodes_;
    ++loadCount_;
    return true;
}

void ZVCntrItem::UnloadItem() {
    if (loadCount_ <= 0) return;
    if (--loadCount_ == 0) content_.reset();
}

bool ZVCntrItem::ReleaseForAbort() {
    if (content_ && loadCount_ > 0) {
        loadCount_ = 1;
        return false;
    }
    loadCount_ = 0;
    content_.reset();
    return true;
}

void ZVCntrItem::SetLoadCount(int count) {
    if (count > 0 && !content_ && storage_) {
        content_ = Decode();
        ++decodes_;
    }
    loadCount_ = std::max(0, count);
    if (loadCount_ == 0) content_.reset();
}

ZVCntrItem::Kind ZVCntrItem::ContentKind() const { return content_ ? content_->kind : Kind::None; }
std::string ZVCntrItem::ContentName() const { return content_ ? content_->name : std::string(); }
std::optional<ZVOleObjectData::Package> ZVCntrItem::ContentPackage() const {
    return content_ ? content_->package : std::nullopt;
}

int ZVCntrItem::UpdateSize() {
    // The extent is the picture's own in pixels: an image's size, or the stored size.
    if (!LoadItem()) return 0;
    int w = width_, h = height_;
    if (content_->kind == Kind::Picture || content_->kind == Kind::Link) {
        if (!content_->picture.isNull()) {
            w = content_->picture.width();
            h = content_->picture.height();
        }
    }
    UnloadItem();
    if (w == width_ && h == height_) return 0;
    width_ = w;
    height_ = h;
    if (entityId_ != 0) StoreFields();
    return 1;
}

QImage ZVCntrItem::DrawObject() {
    const int w = std::clamp(width_, 1, kMaxPictureSide), h = std::clamp(height_, 1, kMaxPictureSide);
    if (!LoadItem()) return Placeholder(w, h, "?");
    QImage picture = content_->picture.isNull() ? Placeholder(w, h, content_->name) : content_->picture;
    UnloadItem();
    return picture;
}

std::uint32_t& ZVCntrItem::EntityIdRef(std::uint32_t id) {
    if (entityId_ == 0) entityId_ = id;
    return entityId_;
}

int ZVCntrItem::UpdateImage() {
    ZVDatabase* database = doc_->GetDatabase();
    auto* entity = database ? dynamic_cast<ZVOleEntity*>(database->entity_lookup(entityId_)) : nullptr;
    if (!entity) return 29;
    // The item widened to the entity's proportions, centred.
    const int w = std::max(1, width_), h = std::max(1, height_);
    const double a = entity->GetHeight() > 0 && entity->GetWidth() > 0 ? entity->GetWidth() / entity->GetHeight()
                                                                        : static_cast<double>(w) / h;
    double pw, ph, x, y;
    if (a >= static_cast<double>(w) / h) {
        pw = std::trunc(h * a);
        ph = h;
        x = (pw - w) / 2;
        y = 0;
    } else {
        pw = w;
        ph = std::trunc(w / a);
        x = 0;
        y = (ph - h) / 2;
    }
    // Stored sizes come from files: a picture never takes more than a bounded bitmap.
    const double scale = std::min(1.0, kMaxPictureSide / std::max(pw, ph));
    QImage picture(std::max(1, static_cast<int>(pw * scale)), std::max(1, static_cast<int>(ph * scale)),
                   QImage::Format_RGB888);
    picture.fill(Qt::white);  // the window colour
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(x * scale, y * scale, w * scale, h * scale), DrawObject());
    }
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(picture.width()) * picture.height() * 3);
    for (int row = 0; row < picture.height(); ++row)
        std::copy_n(picture.constScanLine(row), picture.width() * 3, rgb.data() + static_cast<std::size_t>(row) * picture.width() * 3);

    ZVGraphicsDB& db = ZVDisplayDB::Get();
    const std::string name = ZVOleImageName(identity_);
    {
        ZVOpenSegment library(kLibrary);
        if (imageKey_ != 0 && db.KindOf(imageKey_) == ZVGKeyKind::Geometry) db.DeleteByKey(imageKey_);
        imageKey_ = db.InsertImage(ZVGPoint(0, 0, 0), picture.width(), picture.height(), rgb, "RGB, name=" + name);
        if (imageKey_ == kZVGFailed) imageKey_ = 0;
    }
    if (const long segment = entity->GetSegmentKey(false); segment != 0 && db.KindOf(segment) == ZVGKeyKind::Segment) {
        ZVOpenSegment open(segment);
        db.SetColor(name);
    }
    lastPicture_ = std::move(picture);
    return 1;
}

ZVOleEntity* ZVCntrItem::CreateOleEntity(double width, double height, ZVLocation* first, ZVLocation* second,
                                         unsigned char horz, unsigned char vert, ZVDispView* view,
                                         const ZVEntityAttrib& attrib, const ZVMatrix& m, ZVLevel* level,
                                         std::uint32_t id) {
    ZVDatabase* database = doc_->GetDatabase();
    if (!database || !level) return nullptr;
    ZVStore& store = doc_->GetGDoc(false);
    ZVOleEntity* entity = store.create<ZVOleEntity>(nullptr, attrib, m, view, first, second, width, height, horz, vert);
    for (ZVLocation* loc : {first, second})
        if (loc) (void)loc->Reparent(entity);
    if (id != 0) entity->SetID(id);
    level->add_entity(entity);  // joins the database; a taken ID gives it another
    const std::uint32_t placedId = entity->GetID();
    auto& map = doc_->OleItems();
    std::unique_ptr<ZVOleClientItem> self;
    if (auto it = map.find(id); it != map.end() && it->second.get() == this) {
        self = std::move(it->second);
        map.erase(it);
    }
    entityId_ = placedId;
    if (self) map[placedId] = std::move(self);
    // The storage becomes the part's element now that the item is placed.
    if (!inPart_) {
        if (std::shared_ptr<ZVStorage> part = PartStorage(true)) {
            if (part->FindStorage(StorageName())) (void)part->Remove(StorageName());
            if (part->AddStorage(StorageName(), storage_).ok()) inPart_ = true;
        }
    }
    StoreFields();
    (void)UpdateImage();
    doc_->SetModifiedFlag(true);
    return entity;
}

void ZVCntrItem::Discard() {
    auto& items = doc_->Record().oleItems;
    std::erase_if(items, [&](const auto& e) { return e.itemNumber == itemNumber_; });
    if (inPart_)
        if (std::shared_ptr<ZVStorage> part = PartStorage(false)) (void)part->Remove(StorageName());
    inPart_ = false;
}

std::unique_ptr<ZVOleClientItem> ZVCntrItem::CopyTo(ZVPartDoc& target) {
    if (!storage_) return nullptr;
    const bool wasModified = doc_->IsModified();
    if (!LoadItem()) return nullptr;
    auto copy = std::make_unique<ZVCntrItem>(target);
    copy->storage_ = CopyStorage(*storage_);
    copy->width_ = width_;
    copy->height_ = height_;
    copy->linked_ = linked_;
    copy->aspect_ = aspect_;
    UnloadItem();
    doc_->SetModifiedFlag(wasModified);
    (void)copy->LoadItem();  // the copy stays loaded once
    return copy;
}

void ZVCntrItem::OnChange() {
    if (content_) content_ = Decode();
    (void)UpdateImage();
    doc_->SetModifiedFlag(true);
}

ZVStatus ZVCntrItem::ReplacePackageData(const std::string& path) {
    if (!storage_) return ZVError{kZVInvalid, "the object has no storage"};
    auto native = storage_->FindStream(ZVOleObjectData::kNativeStream);
    std::optional<ZVOleObjectData::Package> old = native ? ZVOleObjectData::ReadPackage(native->bytes) : std::nullopt;
    if (!old) return ZVError{kZVInvalid, "the object holds no file"};
    auto stream = std::make_shared<ZVStream>();
    // The recorded source stays: the temporary copy's path means nothing later.
    if (ZVStatus s = ZVOleObjectData::WritePackage(*stream, path, old->label, old->sourcePath); !s.ok()) return s;
    native->bytes = std::move(stream->bytes);
    return {};
}

ZVStatus ZVCntrItem::DoVerb(int) {
    if (!LoadItem(true)) return ZVError{kZVInvalid, "the object has no storage"};
    const Kind kind = content_->kind;
    UnloadItem();
    if (kind == Kind::Link) {
        const std::optional<std::string> path = ZVOleObjectData::ReadLinkPath(storage_->FindStream(ZVOleObjectData::kOleStream)->bytes);
        // The path comes from the part: what stands there now is checked as every data file is.
        auto head = ZVRegularFile::ReadHead(*path, ZVOleEditSession::kHeadBytes);
        if (!head.ok())
            return ZVError{kZVInvalid,
                           "the linked file \"" + *path + "\" cannot be opened: " + head.error().message};
        switch (ZVOleEditSession::Classify(*path, reinterpret_cast<const std::uint8_t*>(head->data()),
                                           head->size())) {
            case ZVOleEditSession::Handling::Refuse:
                return ZVError{
                    kZVInvalid,
                    "\"" + *path + "\" is a program or a desktop entry: it is never opened from a part"};
            case ZVOleEditSession::Handling::Offer:
                return ZVError{kZVInvalid, "\"" + *path +
                                               "\" is not a document or picture that is opened from a part; "
                                               "the file is left where it lies"};
            case ZVOleEditSession::Handling::Open:
                break;
        }
        // Edited where it lies; the link follows the file, so the next load shows what was saved.
        if (!ZVOleEditSession::OpenUrl(QUrl::fromLocalFile(QString::fromStdString(*path))))
            return ZVError{kZVInvalid, "no program opens \"" + *path + "\""};
        return {};
    }
    auto started = ZVOleEditSession::Start(*this);
    if (!started.ok()) return started.error();
    edit_ = std::move(started).value();
    return {};
}
