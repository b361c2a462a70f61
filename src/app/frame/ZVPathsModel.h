#pragma once
// What the Paths page of Tools-Options edits, without its controls: the support folder (row 0), the
// user-data folder (row 1) and every registered named folder (rows 2 on, in the order the
// application keeps them), each shown resolved. A new support or user-data folder takes effect as soon as its
// cell is edited, so that the named rows show where their relative settings now lead. Apply keeps every row
// and records what changed:
//   zv_set_support_path "folder"
//   zv_set_userdata_path "folder"
//   zv_set_path "name", "folder"
// Cancel puts back the values stored under "Paths" when the page opened, exactly as they were
// (a relative setting stays relative, an absent one absent).
#include "app/frame/ZVPageModel.h"

#include <optional>
#include <string>
#include <vector>

class ZVPathsModel : public ZVPageModel {
public:
    static constexpr unsigned kSupportLabel = 236, kUserDataLabel = 237;
    static constexpr const char* kCaption = "Paths";

    struct Row {
        std::string label;
        std::string name;     // the named folder's key; empty for rows 0 and 1
        std::string folder;   // what the row shows
        std::string opening;  // what it showed when the page opened
    };

    void Load() override;
    // A finished edit of row `row`'s folder: true when the cell keeps `text`. Named rows take any
    // text and apply it later. A new support or user-data folder is applied now, together with the
    // user-data folder shown (for a new support folder) and the named rows the user changed; the
    // other named settings stay as stored, so that relative ones follow. Refused (the cell goes
    // back), with nothing applied and the reason in `refusal`, when the application refuses the
    // folder: missing, a file, behind a loop of links, or (user data) not writable.
    bool EditFolder(std::size_t row, const std::string& text);
    // False, with nothing applied, when the support or user-data row is empty.
    bool Apply() override;
    std::vector<std::string> Record() const override { return recorded_; }
    // Puts back what "Paths" held when the page opened.
    void Cancel();

    std::vector<Row> rows;
    std::string refusal;  // why the last refused edit was refused

private:
    void RefreshNamed();

    struct Stored {
        std::string key;
        std::optional<std::string> value;
    };
    std::vector<Stored> stored_;
    std::vector<std::string> recorded_;
};
