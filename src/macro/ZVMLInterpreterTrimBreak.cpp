// ZVMLInterpreter's run: TRIMBREAK and BREAKOPTIONS, the cuts that the trim and break commands
// record.
#include "macro/ZVMLTrimBreak.h"
#include "macro/detail/ZVMLInterpreterRun.h"

#include "base/ZVNumText.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/object/ZVEntity.h"

#include <cmath>

// TRIMBREAK variant, trim, picks[, position]: variant 0 entity, 1 both, 2 double, 3 multiple,
// 4 position, 5 divide; trim 1 trims, 0 breaks. picks is a DOUBLE array of 7 values per pick
// (entity ID, drawing view ID or 0, the point picked, segment, parameter): the entity first, then
// its boundaries (one, or two for double and divide; none for position, which takes the 3 values
// of the position instead).
void ZVMLInterpreter::Run::DoTrimBreak(std::string_view text) {
    ReadArgs(text, 3, 4);
    const int variant = IntIn(0, 0, 5, "a trim variant");
    const bool trim = IntIn(1, 0, 1, "trim (1) or break (0)") == 1;
    const std::vector<double> values = Doubles(2);
    const std::size_t needed = variant == 4 ? 1 : (variant == 2 || variant == 5 ? 3 : 2);
    if (values.size() != 7 * needed)
        Fail(Which(2) + ": " + std::to_string(7 * needed) + " values expected (7 per pick), not " +
             std::to_string(values.size()));
    ZVDatabase* db = doc_.GetDatabase();
    auto entity = [&](double id, bool optional) -> ZVEntity* {
        if (id != std::floor(id) || id < 0 || id >= 4294967296.0) Fail(Which(2) + ": an entity ID expected");
        if (optional && id == 0) return nullptr;
        ZVEntity* e = db ? db->entity_lookup(static_cast<unsigned long>(id)) : nullptr;
        if (!e) Fail(Which(2) + ": the part has no entity with ID " + zv::FormatShortest(id));
        return e;
    };
    std::vector<ZVMLTrimPick> picks;
    for (std::size_t i = 0; i < values.size(); i += 7) {
        for (std::size_t k = 2; k < 7; ++k)
            if (!std::isfinite(values[i + k])) Fail(Which(2) + ": the pick values must be finite");
        ZVMLTrimPick p;
        p.entity = entity(values[i], false);
        p.view = entity(values[i + 1], true);
        p.at = ZVCoord(values[i + 2], values[i + 3], values[i + 4]);
        if (values[i + 5] != std::floor(values[i + 5]) || values[i + 5] < 1 || values[i + 5] > 1e9)
            Fail(Which(2) + ": a segment number expected");
        p.segment = static_cast<int>(values[i + 5]);
        p.t = values[i + 6];
        picks.push_back(p);
    }
    ZVCoord position;
    if (variant == 4) {
        if (!Given(3)) Fail(std::string(keyword_) + ": a position cut needs its position");
        const std::vector<double> at = Doubles(3);
        if (at.size() != 3 || !std::isfinite(at[0]) || !std::isfinite(at[1]) || !std::isfinite(at[2]))
            Fail(Which(3) + ": 3 finite values expected");
        position = ZVCoord(at[0], at[1], at[2]);
    } else if (Given(3)) {
        Fail(Which(3) + ": only a position cut takes a position");
    }
    ZVMLTrimBreak* cut = ZVMLTrimBreak::Get();
    if (!cut) Fail(std::string(keyword_) + " cannot run without the program's trim and break commands");
    const std::string failed = cut->Apply(doc_, variant, trim, picks, variant == 4 ? &position : nullptr);
    if (!failed.empty()) Fail(std::string(keyword_) + ": " + failed);
}

// BREAKOPTIONS useActiveLevel, attributes, groupOption, "name": the break settings of the next
// TRIMBREAK only.
void ZVMLInterpreter::Run::DoBreakOptions(std::string_view text) {
    ReadArgs(text, 4, 4);
    const int level = IntIn(0, 0, 1, "UseActiveLevel");
    const int attributes = IntIn(1, 0, 1, "Attributes");
    const int group = IntIn(2, 0, 2, "GroupOption");
    const std::string name = Text(3);
    ZVMLTrimBreak* cut = ZVMLTrimBreak::Get();
    if (!cut) Fail(std::string(keyword_) + " cannot run without the program's trim and break commands");
    cut->SetNextOptions(level, attributes, group, name);
}
