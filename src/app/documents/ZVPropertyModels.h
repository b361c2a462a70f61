#pragma once
// What the file-properties pages edit, without their controls: the nine summary texts and the
// user-defined name/value pairs of a part (mode Part) or of the design file that holds it (mode
// File). Applying writes them to the property sets and gives the statement that replays it:
//   SETSTDPROPPART "title", "subject", "author", "keywords", "last saved by", "revision",
//       "material", "vendor", "comments"      (SETSTDPROPFILE for the design file)
//   SETUSERPROPPART "name", "value", "name", "value" ...   (SETUSERPROPFILE)
// Every text is written escaped. The interpreter applies those statements through the same models.
#include "app/frame/ZVPageModel.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ZVDesignFileDoc;
class ZVPartDoc;
class ZVPartRef;

namespace ZVPropertyModels {
// Reference: the overrides of a part reference, against the referenced part's own values.
enum class Mode { Part = 0, File = 1, Reference = 2 };
constexpr unsigned kRepeatedName = 10883;
constexpr unsigned kControlCharacter = 10877;
constexpr unsigned kDamagedSet = 10878;
// Whether a property text may be stored: no control character but tab and line break.
bool AcceptableText(const std::string& text);
}  // namespace ZVPropertyModels

class ZVStandardPropertiesModel : public ZVPageModel {
public:
    using Mode = ZVPropertyModels::Mode;
    // The part's texts, or (mode File) those of the design file that holds it.
    ZVStandardPropertiesModel(ZVPartDoc& doc, Mode mode);
    explicit ZVStandardPropertiesModel(ZVDesignFileDoc& file);
    // The reference's overrides (mode Reference): the referenced part's own texts while it is
    // loaded, else empty, are the baseline both ways, and only slots that differ are stored. The
    // two times are the referenced part's. Not recorded.
    explicit ZVStandardPropertiesModel(ZVPartRef& ref);
    // The overrides references about to be placed start with (mode Reference): the texts start as
    // `shown`'s own, and Apply writes all nine into `placed` instead of storing anything.
    using Placed = std::optional<std::vector<std::string>>;
    ZVStandardPropertiesModel(ZVPartDoc& shown, Placed& placed);

    // The nine texts, and the two times shown beside them (never written). A set that cannot be
    // read is reported and the page starts empty.
    void Load() override;
    // False, with the text refused, when one holds a control character; false when the writer
    // failed. The values are grown to nine.
    bool Apply() override;
    std::vector<std::string> Record() const override;

    Mode GetMode() const { return mode_; }
    std::vector<std::string> values;
    std::string created, saved;

private:
    ZVPartDoc* doc_;
    ZVDesignFileDoc* file_;
    ZVPartRef* ref_ = nullptr;
    Placed* placed_ = nullptr;
    Mode mode_;
    bool Baseline(std::vector<std::string>& texts, std::string& createdAt, std::string& savedAt) const;
};

class ZVUserPropertiesModel : public ZVPageModel {
public:
    using Mode = ZVPropertyModels::Mode;
    using Row = std::pair<std::string, std::string>;
    ZVUserPropertiesModel(ZVPartDoc& doc, Mode mode);
    explicit ZVUserPropertiesModel(ZVDesignFileDoc& file);
    // The reference's overrides (mode Reference). The baseline both ways is the referenced part's
    // own set while it is loaded, else empty: only values that differ from it are stored. Not
    // recorded (the reference records its own commands).
    explicit ZVUserPropertiesModel(ZVPartRef& ref);
    // The overrides references about to be placed start with (mode Reference): the rows start as
    // `shown`'s own set, and Apply writes every row into `placed` instead of storing anything.
    using Placed = std::optional<std::map<std::string, std::string>>;
    ZVUserPropertiesModel(ZVPartDoc& shown, Placed& placed);

    // One row per stored pair, in name order.
    void Load() override;
    // The rows from top to bottom make the set; a name given again warns once (message 10883) and
    // its last value is kept. Refused as the standard texts are.
    bool Apply() override;
    // Every row's pair as given, repeated names too.
    std::vector<std::string> Record() const override;

    Mode GetMode() const { return mode_; }
    std::vector<Row> rows;

private:
    ZVPartDoc* doc_;
    ZVDesignFileDoc* file_;
    ZVPartRef* ref_ = nullptr;
    Placed* placed_ = nullptr;
    Mode mode_;
    bool Baseline(std::map<std::string, std::string>& map) const;
};
