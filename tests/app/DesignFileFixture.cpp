#include "DesignFileFixture.h"

#include "entities/document/ZVDatabase.h"
#include "entities/structure/ZVLevel.h"
#include "entities/curves/ZVLine.h"
#include "services/ZVWinApp.h"

#include <fstream>
#include <iterator>
#include <random>

DesignFileTest::DesignFileTest() {
    static std::mt19937_64 seed(std::random_device{}());
    dir_ = std::filesystem::temp_directory_path() / ("zv_dfdoc_" + std::to_string(seed()));
    std::filesystem::create_directories(dir_);
    auto settings = std::make_unique<ZVSettingsStore>((dir_ / "user.conf").string(), "");
    settings_ = settings.get();
    host_.SetSettings(std::move(settings));
}

DesignFileTest::~DesignFileTest() {
    ZVWinApp::Reset();
    host_.SetSettings(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

void DesignFileTest::AddLines(ZVPartDoc& part, int count, int levels, double offset) {
    ZVStore& store = part.GetGDoc(false);
    ZVDatabase* db = part.GetDatabase();
    std::vector<ZVLevel*> onLevels;
    for (int n = 1; n <= levels; ++n) {
        ZVLevel* level = nullptr;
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

std::vector<uint8_t> DesignFileTest::ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void DesignFileTest::WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
