// Solids whose bodies a design file holds as ACIS SAT data: the part opens, the solids are kept
// without bodies, one warning says how many could not be read, and the stored data survives the
// next save unchanged.
#include "tests/app/DesignFileFixture.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "entities/curves/ZVLine.h"
#include "entities/document/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/solids/ZVSolid.h"
#include "entities/structure/ZVLevel.h"
#include "platform/storage/ZVStorage.h"
#include "platform/storage/ZVStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The start of a SAT body as the solids of those files are stored.
const std::string kSat = "700 0 1 0\n@7 ZOLVEN 12 ACIS 7.0 NT 24 Mon Jan 01 00:00:00 2001\n25.4 9.99e-07 1e-10\nbody $-1 -1 $-1 $1 $-1 $-1 #\n";

std::vector<std::string> Mentioning(const std::vector<std::string>& warnings, const std::string& text) {
    std::vector<std::string> out;
    std::copy_if(warnings.begin(), warnings.end(), std::back_inserter(out),
                 [&](const std::string& w) { return w.find(text) != std::string::npos; });
    return out;
}

class ZVPartStorageSolidsTest : public DesignFileTest {
protected:
    // A part "Block" with two solids and a line, whose "Solids" storage holds a SAT stream for
    // each solid, one for the line and one for an entity that no longer exists.
    std::string FileWithSatSolids() {
        const std::string path = Path("sat solids.zvd");
        std::vector<std::uint32_t> ids;
        {
            auto file = ZVDesignFileDoc::OnNewDocument();
            auto part = file->OnOpenPart("Block", ZVDesignFileDoc::OpenOrCreate);
            EXPECT_TRUE(part.ok());
            ZVPartDoc& doc = **part;
            ZVStore& store = doc.GetGDoc(false);
            ZVLevel* level = store.create<ZVLevel>(nullptr, "Solids", 1, true, true, true);
            doc.GetDatabase()->AddLevel(level);
            for (int i = 0; i < 2; ++i) {
                ZVSolid* solid = store.create<ZVSolid>(nullptr);
                level->add_entity(solid);
                EXPECT_TRUE(solid->OnAddToDocument(&doc));
                ids.push_back(solid->GetID());
            }
            ZVLine* line = store.create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(1, 0, 0));
            level->add_entity(line);
            EXPECT_TRUE(line->OnAddToDocument(&doc));
            ids.push_back(line->GetID());
            doc.NoteState();
            EXPECT_TRUE(file->SaveAs(path).ok());
        }
        {
            // The streams are put in as the older program left them.
            auto file = OpenFile(path);
            auto solids = file->File().Root().FindStorage("Block")->OpenStorage("Solids", true);
            EXPECT_TRUE(solids.ok());
            ids.push_back(9999);
            for (std::uint32_t id : ids) {
                auto stream = std::make_shared<ZVStream>();
                stream->bytes.assign(kSat.begin(), kSat.end());
                EXPECT_TRUE((*solids)->AddStream("Sol" + std::to_string(id), stream).ok());
            }
            solidIds = {ids[0], ids[1]};
            EXPECT_TRUE(file->Save().ok());
        }
        return path;
    }

    std::vector<std::uint32_t> solidIds;
};

}  // namespace

TEST_F(ZVPartStorageSolidsTest, SatSolidsLoadWithoutBodiesAndOneMessageCountsThem) {
    const std::string path = FileWithSatSolids();
    auto file = OpenFile(path);
    ASSERT_TRUE(file);
    auto part = file->OnOpenPart("Block");
    ASSERT_TRUE(part.ok()) << part.error().message;
    for (std::uint32_t id : solidIds) {
        const ZVSolid* solid = ZVSolid::downcast((*part)->GetDatabase()->entity_lookup(id));
        ASSERT_NE(solid, nullptr) << id;
        EXPECT_TRUE(solid->GetBody().IsNull());
    }
    const std::vector<std::string> told = Mentioning(file->Warnings(), "could not be read");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("2 solids of the part \"Block\""), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("ACIS SAT"), std::string::npos) << told[0];

    // Saved again, the bodies' data is still there as it was; the stream of no solid's ID is not
    // a solid's and goes as every such stream does.
    (*part)->SetModifiedFlag(true);
    ASSERT_TRUE(file->Save().ok());
    file.reset();
    auto again = OpenFile(path, false);
    ASSERT_TRUE(again);
    auto solids = again->File().Root().FindStorage("Block")->FindStorage("Solids");
    ASSERT_TRUE(solids);
    for (std::uint32_t id : solidIds) {
        auto stream = solids->FindStream("Sol" + std::to_string(id));
        ASSERT_TRUE(stream) << id;
        EXPECT_EQ(std::string(stream->bytes.begin(), stream->bytes.end()), kSat);
    }
    EXPECT_FALSE(solids->FindStream("Sol9999"));
}
