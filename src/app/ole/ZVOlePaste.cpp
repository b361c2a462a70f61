/*
 * Turns clipboard or drop data into embedded-object items that belong to the caller and are not
 * yet placed. CanCreateFromData answers cheaply from the kinds of data present, while CreateItems
 * does the work and can still fail on data that passed it. PasteSpecial only maps a dialog choice
 * onto CreateItems or an error, and each error code is the number of the message to show.
 */
#include "app/ole/ZVOlePaste.h"

#include <QImage>
#include <QMimeData>
#include <QUrl>

namespace {
constexpr int kCannotCreate = 359;
constexpr int kStaticNotSupported = 362;
constexpr int kTypeNotSupported = 363;
}  // namespace

ZVOlePaste::Effect ZVOlePaste::EffectOf(Qt::KeyboardModifiers keys) {
    const bool ctrl = keys.testFlag(Qt::ControlModifier), shift = keys.testFlag(Qt::ShiftModifier);
    // Both keys are tested first, since Ctrl alone would otherwise win over the link. Shift alone
    // moves, as no key does, and None is not returned.
    return ctrl && shift ? Effect::Link : ctrl ? Effect::Copy : Effect::Move;
}

bool ZVOlePaste::CanCreateFromData(const QMimeData& data) {
    if (data.hasImage()) return true;
    // Only local files count: a web address without a picture makes no item.
    for (const QUrl& url : data.urls())
        if (url.isLocalFile()) return true;
    return false;
}

ZVResult<std::vector<std::unique_ptr<ZVCntrItem>>> ZVOlePaste::CreateItems(ZVPartDoc& doc, const QMimeData& data,
                                                                            bool link) {
    std::vector<std::unique_ptr<ZVCntrItem>> items;
    std::vector<std::string> files;
    for (const QUrl& url : data.urls())
        if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdString());
    // Files win over a picture: data offering both gives one item per file, and the image is not
    // looked at.
    if (!files.empty()) {
        for (const std::string& path : files) {
            auto item = std::make_unique<ZVCntrItem>(doc);
            ZVStatus made = link ? item->CreateLinkToFile(path) : item->CreateFromFile(path);
            // One failure gives up the whole set. If the second of three files fails, the item
            // made for the first is destroyed with the vector.
            if (!made.ok()) return ZVError{kCannotCreate, made.error().message};
            items.push_back(std::move(item));
        }
        return items;
    }
    if (data.hasImage() && !link) {
        auto item = std::make_unique<ZVCntrItem>(doc);
        const QImage image = qvariant_cast<QImage>(data.imageData());
        if (ZVStatus made = item->CreateFromImage(image, "picture.png"); !made.ok())
            return ZVError{kCannotCreate, made.error().message};
        items.push_back(std::move(item));
        return items;
    }
    // A picture cannot be linked (it has no file); other data makes no object.
    if (data.hasImage()) return ZVError{kStaticNotSupported, "a picture cannot be linked"};
    return ZVError{kTypeNotSupported, "the data makes no object"};
}

ZVResult<std::vector<std::unique_ptr<ZVCntrItem>>> ZVOlePaste::PasteSpecial(ZVPartDoc& doc, const QMimeData& data,
                                                                             int choice) {
    // Choice 1 passes true for link, choice 2 passes false.
    if (choice == 1 || choice == 2) return CreateItems(doc, data, choice == 1);
    if (choice == 3 || choice == 4) return ZVError{kStaticNotSupported, "static pictures and other formats are not pasted"};
    return ZVError{kTypeNotSupported, "the chosen type is not supported"};
}
