/*
 * Keeps a working copy of the page's values and pushes each change into the symbol. Text and lay
 * direction changes go through Apply, which sends all seven texts and the lay direction together
 * and then updates the symbol; the choice and the leader have setters of their own. The
 * constructor fills the copy from the symbol and, when placing, replaces it with the stored
 * settings, which Store later writes back.
 */
#include "dialog/detailing/symbols/ZVSurfaceTexturePageModel.h"

#include "app/frame/ZVPageModel.h"
#include "entities/annotations/ZVSurfaceTexture.h"

namespace {

namespace K = ZVOptionKeys;
constexpr const char* kSection = "Detail";
const K::Int kType{kSection, "SurfaceType", 0, 0, 2};
const K::Int kLeader{kSection, "SurfaceLeader", 0, 0, 2};
const K::Int kLay{kSection, "SurfaceLayDirection", 0, 0, ZVSurfaceTexture::kMaxLayDirection};
const K::Bool kRepeat{kSection, "SurfaceRepeat", false};
// In the order of the symbol's texts.
const K::String kTexts[7] = {{kSection, "SurfaceMaxRough", ""},     {kSection, "SurfaceMinRough", ""},
                             {kSection, "SurfaceCutoff", ""},       {kSection, "SurfaceRoughSpacing", ""},
                             {kSection, "SurfaceWaveHt", ""},       {kSection, "SurfaceWaveSpace", ""},
                             {kSection, "SurfaceMatlRemoved", ""}};

// The symbol type written for each choice, the first of its group: choice 1 writes 3 and stands
// for types 3 to 5.
constexpr int kTypes[3] = {0, 3, 6};

// The text index of a field; -1 for the lay direction.
int TextOf(ZVSurfaceTexturePageModel::Field f) {
    using F = ZVSurfaceTexturePageModel;
    // Lay has a place in the enum but none among the texts, so the fields after it sit one lower:
    // WaveHeight is 5 in the enum and text 4 in the array. The four fields before Lay keep their
    // number.
    switch (f) {
        case F::Lay:
            return -1;
        case F::WaveHeight:
            return 4;
        case F::WaveSpacing:
            return 5;
        case F::MaterialRemoved:
            return 6;
        default:
            return static_cast<int>(f);
    }
}

}  // namespace

ZVSurfaceTexturePageModel::ZVSurfaceTexturePageModel(ZVSurfaceTexture& symbol, bool editing)
    : symbol_(symbol), editing_(editing) {
    const ZVSurfaceTexture::Texts& t = symbol.GetTexts();
    texts_ = {t.maxRoughness, t.minRoughness, t.cutoff, t.roughnessSpacing, t.waveHeight, t.waveSpacing,
              t.materialRemoved};
    lay_ = symbol.GetLayDirection();
    // A leader type above 2 has no entry on the page and shows as 0. While editing, the symbol
    // itself keeps its type until SetLeader is called.
    leader_ = symbol.GetLeaderType() <= 2 ? symbol.GetLeaderType() : 0;
    const int type = symbol.GetSymbolType();
    // Type 4, for example, shows as choice 1. The symbol's exact type is left alone until
    // SetChoice replaces it with the first of a group.
    choice_ = type <= 2 ? 0 : type <= 5 ? 1 : 2;
    if (!editing) {
        for (std::size_t k = 0; k < 7; ++k) texts_[k] = K::Read(kTexts[k]);
        lay_ = K::Read(kLay);
        leader_ = K::Read(kLeader);
        choice_ = K::Read(kType);
        repeat_ = K::Read(kRepeat);
        symbol.SetType(static_cast<unsigned char>(kTypes[choice_]));
        symbol.SetLeaderType(static_cast<unsigned char>(leader_));
    }
    Apply();
}

void ZVSurfaceTexturePageModel::Apply() {
    ZVSurfaceTexture::Texts t;
    t.maxRoughness = texts_[0];
    t.minRoughness = texts_[1];
    t.cutoff = texts_[2];
    t.roughnessSpacing = texts_[3];
    t.waveHeight = texts_[4];
    t.waveSpacing = texts_[5];
    t.materialRemoved = texts_[6];
    symbol_.SetText(t);
    symbol_.SetLayDirection(static_cast<unsigned char>(lay_));
    symbol_.OnUpdate();
}

void ZVSurfaceTexturePageModel::SetChoice(int choice) {
    if (choice < 0 || choice > 2) return;
    choice_ = choice;
    symbol_.SetType(static_cast<unsigned char>(kTypes[choice]));
    symbol_.OnUpdate();
}

const std::string& ZVSurfaceTexturePageModel::Text(Field field) const {
    // Lay has no text, and the function returns a reference, so it needs an empty string that
    // outlives the call.
    static const std::string none;
    const int k = TextOf(field);
    return k < 0 ? none : texts_[static_cast<std::size_t>(k)];
}

void ZVSurfaceTexturePageModel::SetText(Field field, const std::string& text) {
    const int k = TextOf(field);
    if (k < 0) return;
    texts_[static_cast<std::size_t>(k)] = text;
    Apply();
}

void ZVSurfaceTexturePageModel::SetLayDirection(int lay) {
    lay_ = lay >= 0 && lay <= ZVSurfaceTexture::kMaxLayDirection ? lay : 0;
    Apply();
}

void ZVSurfaceTexturePageModel::SetLeader(int leader) {
    leader_ = leader >= 0 && leader <= 2 ? leader : 0;
    symbol_.SetLeaderType(static_cast<unsigned char>(leader_));
}

std::array<bool, ZVSurfaceTexturePageModel::kFields> ZVSurfaceTexturePageModel::Enabled() const {
    // The placing choice or, editing, the symbol's own type decides.
    const int type = symbol_.GetSymbolType();
    const int kind = editing_ ? (type <= 2 ? 0 : type <= 5 ? 1 : 2) : choice_;
    std::array<bool, kFields> on{};
    switch (kind) {
        case 0:
            on.fill(true);
            on[MaterialRemoved] = false;
            break;
        case 1:
            on.fill(true);
            break;
        default:
            // Prohibited removal leaves just the two roughness fields open when placing and none
            // when editing; the lay direction is closed in both cases.
            if (!editing_) on[MaxRoughness] = on[MinRoughness] = true;
            break;
    }
    return on;
}

std::vector<std::string> ZVSurfaceTexturePageModel::RoughnessList(int standard) {
    if (standard == 1) return {"", "1", "2", "4", "8", "16", "32", "63", "125", "250", "500", "1000", "2000"};
    return {"", "0.025", "0.05", "0.1", "0.2", "0.4", "0.8", "1.6", "3.2", "6.3", "12.5", "25", "50"};
}

void ZVSurfaceTexturePageModel::Clear() {
    texts_.fill(std::string());
    // Reset before Apply, which sends the lay direction along with the emptied texts.
    lay_ = 0;
    Apply();
    SetLeader(0);
}

void ZVSurfaceTexturePageModel::Store() const {
    if (editing_) return;
    for (std::size_t k = 0; k < 7; ++k) (void)K::Write(kTexts[k], texts_[k]);
    (void)K::Write(kLay, lay_);
    (void)K::Write(kLeader, leader_);
    (void)K::Write(kType, choice_);
    (void)K::Write(kRepeat, repeat_);
}
