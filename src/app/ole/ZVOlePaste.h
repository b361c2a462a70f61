#pragma once
// What the clipboard and drag and drop offer, turned into embedded objects: image data becomes an
// embedded picture, files (text/uri-list) embedded packages, and the link effect a linked item
// that stores the file's path. Other kinds of data are refused with the message that says so
// (362 for pictures of a kind not offered as data, 363 for anything else). The part view places
// what it gets.
#include "app/ole/ZVCntrItem.h"
#include "base/ZVResult.h"

#include <Qt>

#include <memory>
#include <vector>

class QMimeData;
class ZVPartDoc;

class ZVOlePaste {
public:
    enum class Effect { None, Move, Copy, Link };
    // The effect of keys held over a view: Ctrl and Shift link, Ctrl copies, none moves.
    static Effect EffectOf(Qt::KeyboardModifiers keys);
    // Whether the data can make an item (the paste-special menu state).
    static bool CanCreateFromData(const QMimeData& data);
    // The items the data makes for `doc`, not yet placed. An error's code is the message to show
    // (359 when a file cannot be read, 362 or 363 for data of no kind that makes an object).
    [[nodiscard]] static ZVResult<std::vector<std::unique_ptr<ZVCntrItem>>> CreateItems(ZVPartDoc& doc,
                                                                                       const QMimeData& data,
                                                                                       bool link);
    // The paste-special choice: 1 link and 2 embed make items; 3 and 4 (static and other
    // formats) give 362, anything else 363.
    [[nodiscard]] static ZVResult<std::vector<std::unique_ptr<ZVCntrItem>>> PasteSpecial(ZVPartDoc& doc,
                                                                                        const QMimeData& data, int choice);
};
