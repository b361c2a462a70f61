/*
 * Keeps the state behind the layout dialog and turns user actions into changes to that state or to
 * the part. Typing a value or picking a paper or scale alters only the shown values and marks them
 * pending; Apply checks them, writes them to the layout and notes an undo state. A non-null
 * current_ is the stored layout on show, while null means a new one that so far exists only as an
 * entry in names_. ChooseLayout, New, Copy and ShowLayout pass through AskSave before they go on.
 * Open has to run first, because it fills names_ and settles current_, name_ and nameEntry_
 * together.
 */
#include "dialog/options/ZVLayoutControlModel.h"

#include "core/ZVCoord.h"
#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/structure/ZVLevel.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_experiment.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVProgressCtrl.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace R = ZVLayoutControlRules;

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kInchPerMm = 0.03937007874015748;
// One limit serves the typed sizes, Apply and AddPaper, so a size refused in one place is refused
// in the others too.
constexpr double kSmallestSize = 1e-8;  // inches

// Default layout names count on for the whole run, over every dialog.
int& NameCounter() {
    static int counter = 1;
    return counter;
}

std::string Lower(std::string s) {
    // tolower is undefined for negative values other than EOF, so bytes above 0x7F must pass
    // through unsigned char first.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool BeginsWith(const std::string& text, const std::string& prefix) {
    // With a start position of 0, rfind can match only at the beginning of the text. An empty
    // prefix matches every text, which is how AddPaper and AddScale come to refuse an empty name.
    return Lower(text).rfind(Lower(prefix), 0) == 0;
}

// The second loop stops at b, so a text of blanks alone gives an empty string and never a negative
// length.
std::string Trim(const std::string& s) {
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    std::size_t b = 0, e = s.size();
    while (b < e && blank(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && blank(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

void Tell(unsigned textId, const std::string& value = std::string()) {
    (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconWarning, textId, {value});
}

// Infinity would pass the lower bound alone, hence the finite test; zero and negative sizes fail
// the bound.
bool Usable(double size) {
    return std::isfinite(size) && size >= kSmallestSize;
}

}  // namespace

ZVLayoutControlModel::ZVLayoutControlModel(ZVPartDoc& doc, AskText askText)
    : doc_(doc), askText_(std::move(askText)), papers_(R::LoadPaperSizes()), scales_(R::LoadScales()) {
    // Without a database layouts_ stays empty, and Open then starts a new layout.
    if (ZVDatabase* db = doc_.GetDatabase()) layouts_ = db->GetLayouts();
}

void ZVLayoutControlModel::Open() {
    pending_ = false;
    names_.clear();
    for (const ZVLayout* layout : layouts_) names_.push_back(layout->GetName());
    if (!names_.empty()) {
        const ZVDatabase* db = doc_.GetDatabase();
        const ZVLayout* active = db ? db->GetActiveLayout() : nullptr;
        // The first entry is the fallback when no layout is active; an active one replaces both
        // the name and the entry below.
        nameEntry_ = 0;
        name_ = names_.front();
        if (active) {
            name_ = active->GetName();
            for (std::size_t i = 0; i < names_.size(); ++i)
                if (BeginsWith(names_[i], name_)) {
                    nameEntry_ = static_cast<int>(i);
                    break;
                }
        }
        // Selection goes by name_, so the name has to be settled before this call.
        SelectLayoutByName();
        return;
    }
    current_ = nullptr;
    // This must come before the push_back: it tests each generated name against names_ and leaves
    // the free one in name_.
    NewLayoutDefaults();
    names_.push_back(name_);
    nameEntry_ = static_cast<int>(names_.size()) - 1;
    pending_ = true;
}

// True means the caller may go on: nothing was pending, the changes were applied, or the user gave
// them up.
bool ZVLayoutControlModel::AskSave() {
    if (!pending_) return true;
    const int answer =
        ZVWinApp::MessageBoxFormat(ZVMB::YesNoCancel | ZVMB::IconQuestion, kSaveQuestion, {name_});
    if (answer == ZVID::Cancel) return false;
    // A refused Apply counts like Cancel, so the action that asked stops and the user can correct
    // the value.
    if (answer == ZVID::Yes) return Apply();
    // Answering No clears only the mark. The edited values stay in the fields until the caller
    // loads others over them.
    pending_ = false;
    return true;
}

// The match is exact, case included. When no layout has the name, current_ and the shown values
// stay as they were.
void ZVLayoutControlModel::SelectLayoutByName() {
    for (ZVLayout* layout : layouts_)
        if (layout->GetName() == name_) {
            current_ = layout;
            LoadLayoutValues();
            return;
        }
}

// Reads the stored layout back into the fields, dropping whatever was typed. It leaves name_ and
// pending_ alone, so callers set those themselves.
void ZVLayoutControlModel::LoadLayoutValues() {
    if (!current_) return;
    description_ = current_->GetDescription();
    scale_ = current_->GetScale();
    // A scale that is not in the list falls back to entry 0, the free entry, which keeps the scale
    // field editable.
    scaleIndex_ = R::ScaleIndexOf(scales_, scale_, 0);
    height_ = current_->GetPaperYSize();
    width_ = current_->GetPaperXSize();
    heightMm_ = height_ * kMmPerInch;
    widthMm_ = width_ * kMmPerInch;
    paperIndex_ = R::PaperIndexOf(papers_, static_cast<int>(current_->GetPaperSize()), width_, height_);
    sizesReadOnly_ = paperIndex_ != 0;
    scaleReadOnly_ = scaleIndex_ != 0;
}

void ZVLayoutControlModel::NewLayoutDefaults() {
    // The counter moves on with each try, so a refused number is not tried again and the loop ends
    // at the first free name. The test is by prefix: if the text puts the number last, number 1 is
    // also refused while a name ending in 10 is listed.
    do {
        name_ = ZVWinApp::FormatString(kDefaultName, {NameCounter()++});
    } while (NameListHolds(name_, true));
    description_.clear();
    const CKeyData defaults = ZVWinApp::GetSettingSectionKey("Layout\\Defaults", false);
    // The stored index may be older than the present paper list, so it is clamped before it is
    // used to index papers_. With no setting, entry 1 is taken.
    paperIndex_ = R::ClampPaperIndex(ZVWinApp::GetSetting(defaults, "Paper Index", 1), papers_.size());
    SetPaperSizes(papers_[static_cast<std::size_t>(paperIndex_)].width,
                  papers_[static_cast<std::size_t>(paperIndex_)].height);
    sizesReadOnly_ = paperIndex_ != 0;
    // The fit reads width_ and height_, so the paper must be set first.
    FitScaleToModel();
    addPaper_ = paperIndex_ == 0;
}

// Inches and millimetres are stored side by side and have to change together; the layout itself is
// read and written in inches.
void ZVLayoutControlModel::SetPaperSizes(double width, double height) {
    width_ = width;
    height_ = height;
    widthMm_ = width * kMmPerInch;
    heightMm_ = height * kMmPerInch;
}

void ZVLayoutControlModel::FitScaleToModel() {
    // The progress scope shows the wait cursor while it lasts.
    ZVProgressCtrl progress(kFitProgress, 4);
    const ZVDatabase* db = doc_.GetDatabase();
    std::optional<R::ViewExtent> views[4];
    const int codes[4] = {1, 2, 5, 7};  // top, front, right, isometric
    // Each view is measured in its own orientation, where x is its width and y its height. A view
    // that can't be measured stays empty, and a single empty one makes FitScale give no result;
    // without a database all four stay empty.
    for (int i = 0; i < 4 && db; ++i) {
        ZVMatrix view;
        view.SetStandardView(codes[i]);
        ZVCoord min, max;
        if (db->GetModelExtents(min, max, &view))
            views[i] = R::ViewExtent{std::fabs(max.x() - min.x()), std::fabs(max.y() - min.y())};
        progress.Step();
    }
    double inchPerUnit = 1.0;
    // Model extents are in the part's units but paper sizes are in inches, so FitScale needs this
    // factor to compare them.
    if (db) ZVMath::UnitConversion(inchPerUnit, db->GetUnits(), 0, db->GetUnitScale());
    const std::optional<double> fit = R::FitScale(views, width_, height_, inchPerUnit);
    if (!fit) {
        // Nothing to measure: full size, as the first standard scale.
        scaleIndex_ = 1;
        scale_ = scales_[1].value;
        scaleReadOnly_ = true;
        addScale_ = false;
        return;
    }
    scale_ = *fit;
    scaleIndex_ = 0;
    // Entry 0 is skipped because it carries the value 1.0 itself; otherwise a fit of exactly 1
    // would land on the free entry instead of the standard one.
    for (std::size_t i = 1; i < scales_.size(); ++i)
        if (ZVMath::CompareDoubles(scales_[i].value, scale_) == 0) {
            scaleIndex_ = static_cast<int>(i);
            break;
        }
    scaleReadOnly_ = scaleIndex_ != 0;
    addScale_ = scaleIndex_ == 0;
}

// With prefixOnly, one listed name that begins with the text is enough; without it the whole names
// must agree. Case is ignored both ways.
bool ZVLayoutControlModel::NameListHolds(const std::string& prefix, bool prefixOnly) const {
    for (const std::string& n : names_)
        if (prefixOnly ? BeginsWith(n, prefix) : Lower(n) == Lower(prefix)) return true;
    return false;
}

bool ZVLayoutControlModel::ChooseLayout(int entry) {
    // An entry out of range or already chosen counts as success, with no question asked and
    // nothing changed.
    if (entry < 0 || entry >= static_cast<int>(names_.size()) || entry == nameEntry_) return true;
    if (!AskSave()) return false;
    // Read only after AskSave, since an Apply in there can rewrite an entry of names_. It is a
    // copy because the erase below may move the entries.
    const std::string chosen = names_[static_cast<std::size_t>(entry)];
    // A new layout left before its first apply never existed: its name leaves the list.
    if (!current_ && nameEntry_ >= 0 && nameEntry_ < static_cast<int>(names_.size()))
        names_.erase(names_.begin() + nameEntry_);
    // Erasing an earlier entry shifts the later ones down, so the index is looked up again: with
    // entry 1 erased, a choice of 3 becomes 2.
    nameEntry_ = static_cast<int>(std::find(names_.begin(), names_.end(), chosen) - names_.begin());
    name_ = chosen;
    SelectLayoutByName();
    pending_ = false;
    return true;
}

void ZVLayoutControlModel::ChoosePaper(int index) {
    if (index == paperIndex_ || index < 0 || index >= static_cast<int>(papers_.size())) return;
    pending_ = true;
    paperIndex_ = index;
    sizesReadOnly_ = index != 0;
    // Entry 0 carries no size of its own (0 by 0), so choosing it keeps the present size and only
    // opens the fields for editing.
    if (index != 0)
        SetPaperSizes(papers_[static_cast<std::size_t>(index)].width,
                      papers_[static_cast<std::size_t>(index)].height);
    // A free scale is fitted again to the new sheet, which may turn it into a standard entry; a
    // scale picked from the list stays.
    if (scaleIndex_ == 0) FitScaleToModel();
    addPaper_ = index == 0;
}

void ZVLayoutControlModel::ChooseScale(int index) {
    if (index == scaleIndex_ || index < 0 || index >= static_cast<int>(scales_.size())) return;
    pending_ = true;
    scaleIndex_ = index;
    scaleReadOnly_ = index != 0;
    // Entry 0 keeps the present scale as the starting point for typing.
    if (index != 0) scale_ = scales_[static_cast<std::size_t>(index)].value;
    addScale_ = index == 0;
}

void ZVLayoutControlModel::TypeName(const std::string& name) {
    if (name == name_) return;
    name_ = name;
    // names_ keeps the old name until Apply. A new layout needs no mark here, as it was made
    // pending when it was started.
    if (current_ && name_ != current_->GetName()) pending_ = true;
}

void ZVLayoutControlModel::TypeDescription(const std::string& text) {
    description_ = text;
    if (current_ && description_ != current_->GetDescription()) pending_ = true;
}

// A value that is not finite changes nothing. One that is finite but too small is stored and
// marked pending before the message, and Apply then refuses it until it is corrected.
bool ZVLayoutControlModel::TypeHeight(double value, bool millimetres) {
    if (!std::isfinite(value)) {
        Tell(kHeightPositive);
        return false;
    }
    const double inches = millimetres ? value * kInchPerMm : value;
    if (inches != height_) pending_ = true;
    height_ = inches;
    // The typed unit is kept as typed and only the other is converted, so 297 mm stays 297 while
    // height_ becomes about 11.693 in.
    heightMm_ = millimetres ? value : value * kMmPerInch;
    if (Usable(height_)) return true;
    Tell(kHeightPositive);
    return false;
}

// Follows the same steps as TypeHeight for the other side of the sheet.
bool ZVLayoutControlModel::TypeWidth(double value, bool millimetres) {
    if (!std::isfinite(value)) {
        Tell(kWidthPositive);
        return false;
    }
    const double inches = millimetres ? value * kInchPerMm : value;
    if (inches != width_) pending_ = true;
    width_ = inches;
    widthMm_ = millimetres ? value : value * kMmPerInch;
    if (Usable(width_)) return true;
    Tell(kWidthPositive);
    return false;
}

bool ZVLayoutControlModel::TypeScale(double value) {
    if (!std::isfinite(value) || value <= 0.0) return false;
    if (value != scale_) pending_ = true;
    scale_ = value;
    // A typed 0.5 matches standard entry 2, which makes the field read-only and disables adding.
    // An unlisted value keeps the present entry, so entry 0 stays entry 0.
    scaleIndex_ = R::ScaleIndexOf(scales_, value, scaleIndex_);
    scaleReadOnly_ = scaleIndex_ != 0;
    addScale_ = scaleIndex_ == 0;
    return true;
}

bool ZVLayoutControlModel::Apply() {
    // Every refusal below leaves the part and the pending values as they are.
    if (const int why = R::CheckLayoutName(name_); why != 0) {
        // A positive result is itself the id of the message to show; a negative one stands for a
        // refused character.
        Tell(why > 0 ? static_cast<unsigned>(why) : kBadName);
        return false;
    }
    if (!Usable(width_)) {
        Tell(kWidthPositive);
        return false;
    }
    if (!Usable(height_)) {
        Tell(kHeightPositive);
        return false;
    }
    ZVDatabase* db = doc_.GetDatabase();
    if (!db) return false;
    // Two layouts of one name could not be told apart in the layout lists.
    for (const ZVLayout* other : db->GetLayouts())
        if (other != current_ && other->GetName() == name_) {
            Tell(kNameUsed, name_);
            return false;
        }
    if (current_) {
        // SetName can still refuse the name. It comes before the other writes, so a refusal leaves
        // the stored description, size and scale untouched.
        if (name_ != current_->GetName() && current_->SetName(name_) != 0) {
            Tell(kNameUsed, name_);
            return false;
        }
        if (description_ != current_->GetDescription()) current_->SetDescription(description_);
        if (ZVMath::CompareDoubles(width_, current_->GetPaperXSize()) != 0 ||
            ZVMath::CompareDoubles(height_, current_->GetPaperYSize()) != 0)
            (void)current_->SetPaperSize(width_, height_, true);
        if (scale_ != current_->GetScale()) (void)current_->SetScale(scale_, true);
    } else {
        ZVStore& store = doc_.GetGDoc(true);
        // A new layout gets its first level, made active, before it is added to the database, so
        // it never appears there without one.
        auto* layout = store.create<ZVLayout>(scale_, name_, description_, true, width_, height_, true);
        const std::string levelName = ZVWinApp::LoadString(kFirstLevel);
        auto* level = store.create<ZVLevel>(layout, levelName.c_str(), 1, true, true, true);
        (void)layout->AddLevel(level);
        (void)layout->SetActiveLevel(level);
        db->add_layout(layout);
        layouts_.push_back(layout);
        current_ = layout;
    }
    // The fields are read back from the layout, so they show what it really holds after the
    // writes.
    LoadLayoutValues();
    name_ = current_->GetName();
    // The list entry still has the name from before the edit; ChooseLayout finds layouts through
    // this text, so it must follow the stored name.
    if (nameEntry_ >= 0 && nameEntry_ < static_cast<int>(names_.size()))
        names_[static_cast<std::size_t>(nameEntry_)] = name_;
    pending_ = false;
    // Kept in the caller's transaction first, so that the state noted holds the change: each apply
    // is one undo step, and a later Cancel takes back only what came after it.
    if (transaction_) transaction_->accept();
    doc_.NoteState(true);
    if (transaction_) transaction_->resume();
    return true;
}

bool ZVLayoutControlModel::New() {
    if (!AskSave()) return false;
    // A new layout that was given up has only its list entry to remove. If AskSave applied it,
    // current_ is set and the entry stays.
    if (!current_ && nameEntry_ >= 0 && nameEntry_ < static_cast<int>(names_.size()))
        names_.erase(names_.begin() + nameEntry_);
    current_ = nullptr;
    NewLayoutDefaults();
    names_.push_back(name_);
    nameEntry_ = static_cast<int>(names_.size()) - 1;
    pending_ = true;
    return true;
}

bool ZVLayoutControlModel::Copy() {
    // Asking first means that changes the user accepts are in the layout before it is copied.
    if (!current_ || !AskSave()) return false;
    ZVDatabase* db = doc_.GetDatabase();
    ZVLayout* copy = db ? db->CopyLayout(current_) : nullptr;
    if (!copy) return false;
    // The copy already has a name of its own; the dialog's name for it is taken when it is free.
    // The prefix is a word of its own, however the texts keep its trailing blank.
    std::string prefix = ZVWinApp::LoadString(kCopyPrefix);
    if (!prefix.empty() && !std::isspace(static_cast<unsigned char>(prefix.back()))) prefix += ' ';
    (void)copy->SetName(prefix + name_);
    layouts_.push_back(copy);
    names_.push_back(copy->GetName());
    nameEntry_ = static_cast<int>(names_.size()) - 1;
    current_ = copy;
    name_ = copy->GetName();
    LoadLayoutValues();
    return true;
}

bool ZVLayoutControlModel::Delete() {
    if (!current_) return false;
    if (ZVWinApp::MessageBoxFormat(ZVMB::YesNo | ZVMB::IconQuestion, kDeleteQuestion, {name_}) != ZVID::Yes)
        return false;
    ZVLayout* gone = current_;
    // The stored name is taken before the layout goes. The list is searched for it because name_
    // may hold an edit that was not applied.
    const std::string goneName = gone->GetName();
    // Both references to the layout are dropped before DeleteLayout, so the model keeps no pointer
    // to something deleted.
    layouts_.erase(std::remove(layouts_.begin(), layouts_.end(), gone), layouts_.end());
    current_ = nullptr;
    doc_.DeleteLayout(gone);
    // Kept, and resumed so that what the dialog does next still belongs to the caller's transaction.
    if (transaction_) transaction_->accept();
    doc_.NoteState(true);
    if (transaction_) transaction_->resume();
    auto at = std::find(names_.begin(), names_.end(), goneName);
    if (at == names_.end() && nameEntry_ >= 0 && nameEntry_ < static_cast<int>(names_.size()))
        at = names_.begin() + nameEntry_;
    std::size_t position = at == names_.end() ? names_.size() : static_cast<std::size_t>(at - names_.begin());
    if (at != names_.end()) names_.erase(at);
    pending_ = false;
    // The list never stays empty: deleting the last layout starts a new one, just as Open does for
    // a part without layouts.
    if (names_.empty()) {
        nameEntry_ = -1;
        NewLayoutDefaults();
        names_.push_back(name_);
        nameEntry_ = 0;
        pending_ = true;
        return true;
    }
    // The entry that moved into the gap is shown next. With A, B, C, deleting B shows C at 1;
    // deleting C, position 2 of the 2 left, goes back to 0.
    if (position >= names_.size()) position = 0;
    nameEntry_ = static_cast<int>(position);
    name_ = names_[position];
    SelectLayoutByName();
    return true;
}

void ZVLayoutControlModel::Rename() {
    if (!askText_) return;
    const std::optional<std::string> answer = askText_(kRenamePrompt, name_);
    if (!answer) return;
    const std::string text = Trim(*answer);
    if (text == name_) return;
    if (text.empty()) {
        Tell(kNameEmpty);
        return;
    }
    if (R::CheckLayoutName(text) != 0) {
        Tell(kBadName);
        return;
    }
    // Ignores case, unlike the check in Apply, and skips the layout's own entry so that a change
    // of case alone is allowed.
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (static_cast<int>(i) != nameEntry_ && Lower(names_[i]) == Lower(text)) {
            Tell(kNameUsed, text);
            // A clash also puts the stored name back, dropping a name typed earlier and not
            // applied.
            if (current_) {
                name_ = current_->GetName();
                if (nameEntry_ >= 0) names_[static_cast<std::size_t>(nameEntry_)] = name_;
            }
            return;
        }
    // Prompting back to the stored name undoes a typed one; Apply then writes whatever else is
    // pending.
    if (current_ && text == current_->GetName()) {
        name_ = text;
        if (nameEntry_ >= 0) names_[static_cast<std::size_t>(nameEntry_)] = name_;
        (void)Apply();
        return;
    }
    name_ = text;
    if (nameEntry_ >= 0 && nameEntry_ < static_cast<int>(names_.size()))
        names_[static_cast<std::size_t>(nameEntry_)] = text;
    // A stored layout is renamed at once, together with its other pending values. A new one only
    // changes its entry and gets the name at its first Apply.
    if (current_) {
        pending_ = true;
        (void)Apply();
    }
}

void ZVLayoutControlModel::AddPaper() {
    if (!askText_) return;
    if (!Usable(width_) || !Usable(height_)) {
        Tell(Usable(width_) ? kHeightPositive : kWidthPositive);
        return;
    }
    // One snapshot is enough for all the prompts, since papers_ changes only in the step that ends
    // the loop.
    const std::vector<std::string> names = PaperNames();
    // Taken means that a listed name begins with the text, ignoring case: with A4 listed, both a4
    // and A are refused.
    const auto taken = [&](const std::string& name) {
        return std::any_of(names.begin(), names.end(),
                           [&](const std::string& n) { return BeginsWith(n, name); });
    };
    int n = 1;
    for (;;) {
        std::string proposed;
        // n is not reset between prompts, so after a refused answer the next proposal has a higher
        // number.
        do {
            proposed = ZVWinApp::FormatString(kDefaultPaper, {n++});
        } while (taken(proposed));
        const std::optional<std::string> name = askText_(kPaperPrompt, proposed);
        if (!name) return;
        // Only refused characters stop here. An empty name gives a positive result, passes, and is
        // caught below as a prefix of every entry.
        if (R::CheckLayoutName(*name) < 0) {
            Tell(kBadName);
            continue;
        }
        if (taken(*name)) {
            Tell(kPaperExists);
            continue;
        }
        // Goes to the end of the list, so indexes already in use keep their meaning. The settings
        // are written right away, without waiting for Apply.
        papers_.push_back({*name, width_, height_});
        R::StorePaperSize(*name, width_, height_);
        return;
    }
}

void ZVLayoutControlModel::AddScale() {
    // Zero, negative and non-finite scales are left out of the list, as BuildScaleList would drop
    // them at the next load.
    if (!askText_ || !std::isfinite(scale_) || scale_ <= 0.0) return;
    const std::vector<std::string> names = ScaleNames();
    const auto taken = [&](const std::string& name) {
        return std::any_of(names.begin(), names.end(),
                           [&](const std::string& n) { return BeginsWith(n, name); });
    };
    int n = 1;
    for (;;) {
        std::string proposed;
        do {
            proposed = ZVWinApp::FormatString(kDefaultScale, {n++});
        } while (taken(proposed));
        const std::optional<std::string> name = askText_(kScalePrompt, proposed);
        if (!name) return;
        if (R::CheckLayoutName(*name) < 0) {
            Tell(kBadName);
            continue;
        }
        if (taken(*name)) {
            Tell(kScaleExists);
            continue;
        }
        scales_.push_back({*name, scale_});
        R::StoreScale(*name, scale_);
        return;
    }
}

bool ZVLayoutControlModel::ShowLayout() {
    if (!AskSave()) return false;
    // A new layout whose changes were declined has nothing stored to load, yet the call still
    // succeeds.
    if (current_) doc_.LoadLayout(current_);
    return true;
}

bool ZVLayoutControlModel::Ok() {
    // Applies without asking, as OK is already the user's consent. A refused value leaves
    // showOnClose_ unset.
    if (pending_ && !Apply()) return false;
    showOnClose_ = true;
    return true;
}

std::vector<std::string> ZVLayoutControlModel::PaperNames() const {
    std::vector<std::string> out;
    for (const R::PaperSize& p : papers_) out.push_back(p.name);
    return out;
}

std::vector<std::string> ZVLayoutControlModel::ScaleNames() const {
    std::vector<std::string> out;
    for (const R::ScaleEntry& s : scales_) out.push_back(s.name);
    return out;
}
