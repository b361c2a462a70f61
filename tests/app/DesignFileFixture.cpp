/*
 * Builds, saves and reopens small design files for tests. MakeFile opens each named part in a new
 * document, has AddLines fill it and saves the result in the scratch folder. OpenFile reads such a
 * file back and turns a failed open into a null pointer and a test failure.
 */
#include "DesignFileFixture.h"

#include "entities/document/database/ZVDatabase.h"
#include "entities/structure/ZVLevel.h"
#include "entities/curves/ZVLine.h"

void DesignFileTest::AddLines(ZVPartDoc& part, int count, int levels, double offset) {
    ZVStore& store = part.GetGDoc(false);
    ZVDatabase* db = part.GetDatabase();
    std::vector<ZVLevel*> onLevels;
    for (int n = 1; n <= levels; ++n) {
        ZVLevel* level = nullptr;
        // A level already in the database is reused, so a second call on the same part adds lines
        // without duplicating levels.
        for (ZVLevel* l : db->query_level(nullptr))
            if (l->GetLevelNumber() == n) level = l;
        if (!level) {
            level = store.create<ZVLevel>(nullptr, ("L" + std::to_string(n)).c_str(), n, true, true, true);
            db->AddLevel(level);
        }
        onLevels.push_back(level);
    }
    for (int i = 0; i < count; ++i) {
        ZVEntityAttrib attrib;
        attrib.basic.colour = static_cast<unsigned char>(i % 16);
        const double x = offset + i;
        ZVLine* line = store.create<ZVLine>(nullptr, attrib, ZVCoord(x, 0.5 * i, 0), ZVCoord(x + 1, -i, 2.0));
        onLevels[static_cast<size_t>(i % levels)]->add_entity(line);
    }
    part.NoteState();
    part.SetModifiedFlag(true);
}

std::string DesignFileTest::MakeFile(const std::string& name, const std::vector<std::string>& names) {
    auto file = ZVDesignFileDoc::OnNewDocument();
    int n = 0;
    for (const std::string& partName : names) {
        auto part = file->OnOpenPart(partName, ZVDesignFileDoc::OpenOrCreate);
        EXPECT_TRUE(part.ok());
        // The parts differ in size and place: the second one gets 6 lines starting at x = 100.
        AddLines(**part, 5 + n, 2, 100.0 * n);
        ++n;
    }
    const std::string path = Path(name);
    EXPECT_TRUE(file->SaveAs(path).ok());
    return path;
}

std::unique_ptr<ZVDesignFileDoc> DesignFileTest::OpenFile(const std::string& path, bool writable) {
    auto file = ZVDesignFileDoc::OnOpenDocument(path, writable);
    if (!file.ok()) {
        ADD_FAILURE() << file.error().message;
        return nullptr;
    }
    return std::move(file).value();
}
