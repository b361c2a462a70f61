#pragma once
// The layout control dialog without its window: the layouts of one part, the values shown for the
// chosen one (name, description, paper, scale), and what each button and field does to them and to
// the part. The window (ZVLayoutControlDlg) shows this state and hands every user action here;
// tests drive it directly. Questions go through the message boxes, text prompts through `AskText`.
#include "dialog/options/ZVLayoutControlRules.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class ZVLayout;
class ZVPartDoc;
class g_experiment;

class ZVLayoutControlModel {
public:
    // The one-line text prompt (string `promptId`, starting at `start`): nothing on Cancel.
    using AskText = std::function<std::optional<std::string>(unsigned promptId, const std::string& start)>;

    // Texts: the refused-characters message, the first level's name and the questions.
    static constexpr unsigned kBadName = 836, kScalePositive = 829, kFirstLevel = 221, kDeleteQuestion = 827,
                              kCopyPrefix = 828, kHeightPositive = 830, kWidthPositive = 831, kNameUsed = 832,
                              kSaveQuestion = 833, kDefaultName = 835, kPaperPrompt = 837, kScalePrompt = 838,
                              kRenamePrompt = 10701, kNameEmpty = 10702, kDefaultPaper = 10802,
                              kPaperExists = 10803, kDefaultScale = 10804, kScaleExists = 10805,
                              kFitProgress = 11099;

    // `doc` outlives the model. The lists are read from the settings here.
    ZVLayoutControlModel(ZVPartDoc& doc, AskText askText);
    // The caller's transaction, or null: applied changes are accepted in it (and it is resumed).
    void SetTransaction(g_experiment* transaction) { transaction_ = transaction; }

    // Opening: the active layout (else the first) is shown; without layouts a new one is started.
    void Open();

    // ---- what the window shows
    const std::vector<std::string>& Names() const { return names_; }  // the layout name list
    int NameEntry() const { return nameEntry_; }                      // its chosen entry, -1 none
    const std::string& Name() const { return name_; }
    const std::string& Description() const { return description_; }
    const std::vector<ZVLayoutControlRules::PaperSize>& Papers() const { return papers_; }
    const std::vector<ZVLayoutControlRules::ScaleEntry>& Scales() const { return scales_; }
    int PaperIndex() const { return paperIndex_; }
    int ScaleIndex() const { return scaleIndex_; }
    double Scale() const { return scale_; }
    double WidthInches() const { return width_; }
    double HeightInches() const { return height_; }
    double WidthMillimetres() const { return widthMm_; }
    double HeightMillimetres() const { return heightMm_; }
    bool Pending() const { return pending_; }  // Apply is enabled
    bool SizesReadOnly() const { return sizesReadOnly_; }
    bool ScaleReadOnly() const { return scaleReadOnly_; }
    bool AddPaperEnabled() const { return addPaper_; }
    bool AddScaleEnabled() const { return addScale_; }
    // Copy and Delete work on a stored layout: not while a new one waits for its first apply.
    bool CopyDeleteEnabled() const { return current_ != nullptr; }
    ZVLayout* Current() const { return current_; }
    bool ShowOnClose() const { return showOnClose_; }

    // ---- the user's actions. Those that may ask first answer false when the user cancelled.
    bool ChooseLayout(int entry);
    void ChoosePaper(int index);
    void ChooseScale(int index);
    // The name box's text as typed (it is applied with the other values).
    void TypeName(const std::string& name);
    void TypeDescription(const std::string& text);
    // A size typed in inches or millimetres; false (message 830 or 831 shown, the value kept) for
    // one below 1e-8 in.
    bool TypeHeight(double value, bool millimetres);
    bool TypeWidth(double value, bool millimetres);
    // A typed scale; false (nothing changes) for one that is not a finite number above 0.
    bool TypeScale(double value);
    // False when the values could not be applied (a name refused with its message).
    bool Apply();
    bool New();
    bool Copy();
    bool Delete();
    void Rename();
    void AddPaper();
    void AddScale();
    bool ShowLayout();
    // OK: applies what is pending and asks for the layout to be shown; false keeps the dialog open
    // (the pending values could not be applied).
    bool Ok();

private:
    // "Apply the changes?" while something is pending: false on Cancel.
    bool AskSave();
    void SelectLayoutByName();
    void LoadLayoutValues();
    void NewLayoutDefaults();
    void FitScaleToModel();
    void SetPaperSizes(double width, double height);
    bool NameListHolds(const std::string& prefix, bool prefixOnly) const;
    std::vector<std::string> PaperNames() const;
    std::vector<std::string> ScaleNames() const;

    ZVPartDoc& doc_;
    AskText askText_;
    g_experiment* transaction_ = nullptr;
    std::vector<ZVLayout*> layouts_;
    ZVLayout* current_ = nullptr;
    std::vector<ZVLayoutControlRules::PaperSize> papers_;
    std::vector<ZVLayoutControlRules::ScaleEntry> scales_;
    std::vector<std::string> names_;
    int nameEntry_ = -1;
    std::string name_, description_;
    int paperIndex_ = -1, scaleIndex_ = -1;
    double scale_ = 0.0, width_ = 0.0, height_ = 0.0, widthMm_ = 0.0, heightMm_ = 0.0;
    bool pending_ = false, sizesReadOnly_ = false, scaleReadOnly_ = false, addPaper_ = false,
         addScale_ = false, showOnClose_ = false;
};
