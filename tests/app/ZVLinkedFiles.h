#pragma once
// Design files whose part links to files that a test names: one linked item a target, all on the
// active level of a part "P1". The targets need not exist, nor be regular
// files: the link records the path, and the test then puts a FIFO, a device or a folder there.
#include "app/documents/ZVDesignFileDoc.h"
#include "app/ole/ZVCntrItem.h"
#include "app/ole/ZVOleObjectData.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/references/ZVOleEntity.h"
#include "entities/document/ZVPartDoc.h"
#include "platform/storage/ZVStorage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

// Saves the design file at `path`; `scratch` is a regular file the items link to while they are
// made. Returns the entity IDs of the items, in the order of `targets`.
inline std::vector<std::uint32_t> SaveFileLinkingTo(const std::string& path, const std::string& scratch,
                                                    const std::vector<std::string>& targets) {
    std::ofstream(scratch) << "a file to link to\n";
    std::vector<std::uint32_t> ids;
    auto file = ZVDesignFileDoc::OnNewDocument();
    auto part = file->OnOpenPart("P1", ZVDesignFileDoc::OpenOrCreate);
    EXPECT_TRUE(part.ok());
    if (!part.ok()) return ids;
    ZVPartDoc& doc = **part;
    for (const std::string& target : targets) {
        auto item = std::make_unique<ZVCntrItem>(doc);
        EXPECT_TRUE(item->CreateLinkToFile(scratch).ok());
        item->Storage()->FindStream(ZVOleObjectData::kOleStream)->bytes = ZVOleObjectData::LinkStream(target);
        const auto id = static_cast<std::uint32_t>(doc.GetDatabase()->GetNewID());
        ZVCntrItem* raw = item.get();
        doc.OleItems()[id] = std::move(item);
        ZVOleEntity* entity = raw->CreateOleEntity(2, 2, nullptr, nullptr, 1, 1, nullptr, ZVEntityAttrib(),
                                                   ZVMatrix(), doc.GetActiveLevel(true), id);
        EXPECT_NE(entity, nullptr);
        ids.push_back(entity ? entity->GetID() : 0);
    }
    doc.NoteState();
    EXPECT_TRUE(file->SaveAs(path).ok());
    return ids;
}
