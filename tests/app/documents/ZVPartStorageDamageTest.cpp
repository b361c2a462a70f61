// A part file that lies about its model is refused whole, with a message that names the part and
// the object, by every program that reads it: a pointer that names an object of the wrong class,
// and parent links that run in a circle. Two entities under one ID are repaired, with a warning.
// The files are made the way damage or a hostile editor makes them: one token of a part's
// uncompressed "Database" stream is changed (the reader takes an uncompressed stream as it is).
#include "tests/support/ZVRunProgram.h"
#include "tests/app/DesignFileFixture.h"

#include "entities/document/database/ZVDatabase.h"
#include "platform/storage/ZVCompoundFile.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

// The text form of a part's object stream as lines of tokens: the header, the type table, the
// object table (type index and id per object), then one record per object in the same order.
class TextModel {
public:
    explicit TextModel(const std::string& text) {
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) lines_.push_back(line);
        // "ZVOBJ1T", format version, type count, types, object count, objects, records.
        const std::size_t typeCount = std::stoul(lines_.at(2));
        for (std::size_t i = 0; i < typeCount; ++i) types_.push_back(lines_.at(3 + i));
        objectsAt_ = 4 + typeCount;
        const std::size_t objectCount = std::stoul(lines_.at(objectsAt_ - 1));
        for (std::size_t i = 0; i < objectCount; ++i) {
            const std::vector<std::string> row = Tokens(lines_.at(objectsAt_ + i));
            objects_.push_back({types_.at(std::stoul(row.at(0))), row.at(1)});
        }
    }

    // The stored id of the nth object (from 0) whose type line names `className`.
    std::string Id(const std::string& className, std::size_t nth = 0) const {
        return objects_.at(Find(className, nth)).id;
    }
    // Sets token `token` of that object's record.
    void Set(const std::string& className, std::size_t nth, std::size_t token, const std::string& value) {
        std::string& line = lines_.at(objectsAt_ + objects_.size() + Find(className, nth));
        std::vector<std::string> tokens = Tokens(line);
        tokens.at(token) = value;
        line.clear();
        for (const std::string& t : tokens) line += (line.empty() ? "" : " ") + t;
    }
    std::string Text() const {
        std::string out;
        for (const std::string& l : lines_) out += l + "\n";
        return out;
    }

private:
    struct Object {
        std::string type;
        std::string id;
    };
    static std::vector<std::string> Tokens(const std::string& line) {
        std::vector<std::string> out;
        std::istringstream in(line);
        for (std::string t; in >> t;) out.push_back(t);
        return out;
    }
    std::size_t Find(const std::string& className, std::size_t nth) const {
        for (std::size_t i = 0; i < objects_.size(); ++i)
            if (objects_[i].type.find("\"" + className + "\"") != std::string::npos && nth-- == 0) return i;
        ADD_FAILURE() << "no " << className;
        return 0;
    }

    std::vector<std::string> lines_;
    std::vector<std::string> types_;
    std::vector<Object> objects_;
    std::size_t objectsAt_ = 0;
};

// Record tokens: every object starts with its parent's id; the database goes on with its units,
// scale, active level, then its level list (behaviours, count, the levels).
constexpr std::size_t kParent = 0;
constexpr std::size_t kEntityId = 1;  // an entity's ID follows its parent
constexpr std::size_t kActiveLevel = 3;
constexpr std::size_t kFirstLevel = 6;

class ZVPartStorageDamage : public DesignFileTest {
protected:
    // A file of two parts, "A" with lines on two levels and "B"; part "A"'s stream in text form
    // is handed to `damage` and stored uncompressed in its place.
    template <typename Damage>
    std::string MakeDamaged(const std::string& name, Damage damage) {
        const std::string path = MakeFile(name, {"A", "B"});
        std::string text;
        {
            auto file = OpenFile(path, false);
            text = file->OnOpenPart("A").value()->Save(g_encoding::text);
        }
        TextModel model(text);
        damage(model);
        auto file = ZVCompoundFile::Open(path, true);
        EXPECT_TRUE(file.ok());
        const std::string bytes = model.Text();
        (*file)->Root().FindStorage("A")->FindStream("Database")->bytes.assign(bytes.begin(), bytes.end());
        EXPECT_TRUE((*file)->Save().ok());
        return path;
    }
};

struct LyingCase {
    const char* what;
    void (*damage)(TextModel&);
    const char* says;  // what the refusal names besides the part
};

const LyingCase kLyingCases[] = {
    {"a level-list entry names a line",
     [](TextModel& m) { m.Set("ZVDatabase", 0, kFirstLevel, m.Id("ZVLine", 2)); }, "ZVLine"},
    {"the active level is a line",
     [](TextModel& m) { m.Set("ZVDatabase", 0, kActiveLevel, m.Id("ZVLine", 1)); }, "ZVLine"},
    {"a line is its own parent", [](TextModel& m) { m.Set("ZVLine", 1, kParent, m.Id("ZVLine", 1)); },
     "parent"},
    {"two lines are each other's parent",
     [](TextModel& m) {
         m.Set("ZVLine", 0, kParent, m.Id("ZVLine", 3));
         m.Set("ZVLine", 3, kParent, m.Id("ZVLine", 0));
     },
     "parent"},
    {"a level's parent is a line in it",
     [](TextModel& m) { m.Set("ZVLevel", 0, kParent, m.Id("ZVLine", 0)); }, "parent"},
};

}  // namespace

TEST_F(ZVPartStorageDamage, OpenRefusesAPartThatLiesAndKeepsTheRestOfTheFile) {
    for (const LyingCase& c : kLyingCases) {
        SCOPED_TRACE(c.what);
        const std::string path = MakeDamaged("lying.zvd", c.damage);
        auto file = OpenFile(path);
        ASSERT_TRUE(file);
        auto part = file->OnOpenPart("A");
        ASSERT_FALSE(part.ok());
        EXPECT_NE(part.error().message.find("part \"A\""), std::string::npos) << part.error().message;
        EXPECT_NE(part.error().message.find(c.says), std::string::npos) << part.error().message;
        EXPECT_EQ(file->GetPart("A"), nullptr);
        // The other part of the file is untouched by the refusal.
        auto other = file->OnOpenPart("B");
        ASSERT_TRUE(other.ok());
        EXPECT_FALSE(Describe(**other).empty());
    }
}

TEST_F(ZVPartStorageDamage, DumpRefusesAPartThatLiesWithAMessage) {
    for (const LyingCase& c : kLyingCases) {
        SCOPED_TRACE(c.what);
        const std::string path = MakeDamaged("lying.zvd", c.damage);
        const ZVProgramOutcome out = RunProgram(ZV_ZVDTOOL, "dump '" + path + "' A");
        EXPECT_EQ(out.status, 1) << out.output;
        EXPECT_NE(out.output.find("part \"A\""), std::string::npos) << out.output;
        EXPECT_NE(out.output.find(c.says), std::string::npos) << out.output;
    }
}

TEST_F(ZVPartStorageDamage, AnUncompressedTextStreamThatTellsTheTruthOpens) {
    const std::string path = MakeDamaged("honest.zvd", [](TextModel&) {});
    auto file = OpenFile(path);
    ASSERT_TRUE(file);
    auto part = file->OnOpenPart("A");
    ASSERT_TRUE(part.ok()) << part.error().message;
    EXPECT_EQ((*part)->GetDatabase()->id_table().size(), 5u);
}

TEST_F(ZVPartStorageDamage, TwoEntitiesUnderOneIdAreRepairedWithAWarning) {
    // The first line's ID (1) given to the fourth as well.
    const std::string path =
        MakeDamaged("twice.zvd", [](TextModel& m) { m.Set("ZVLine", 3, kEntityId, "1"); });
    {
        auto file = OpenFile(path);
        ASSERT_TRUE(file);
        auto part = file->OnOpenPart("A");
        ASSERT_TRUE(part.ok()) << part.error().message;
        ASSERT_EQ(file->Warnings().size(), 1u);
        EXPECT_NE(file->Warnings()[0].find("part \"A\""), std::string::npos) << file->Warnings()[0];
        EXPECT_NE(file->Warnings()[0].find("1 entity held an ID"), std::string::npos) << file->Warnings()[0];
        const ZVDatabase& db = *(*part)->GetDatabase();
        EXPECT_EQ(db.id_table().size(), 5u);
        for (unsigned long id = 1; id <= 5; ++id) EXPECT_NE(db.entity_lookup(id), nullptr) << id;
    }
    const ZVProgramOutcome out = RunProgram(ZV_ZVDTOOL, "dump '" + path + "' A");
    EXPECT_EQ(out.status, 0) << out.output;
    EXPECT_NE(out.output.find("warning: the part \"A\""), std::string::npos) << out.output;
}
