#pragma once
// What the part tells about itself: the File Properties sheet (43663), which opens on the page it
// was last closed on, and the level report (43768), a text file of the level tree of the part, or
// of the layout shown, one line a level; and the reference tree report (41831), a text file of
// the part's references and, below each, those of the part it shows, one line a reference.
#include <functional>
#include <string>
#include <vector>

class ZVDatabase;
class ZVPartController;
class ZVPartDoc;

class ZVReportCommands {
public:
    static constexpr unsigned kProperties = 43663, kLevelReport = 43768, kRefTreeReport = 41831;
    // The level report's file filter and title.
    static constexpr unsigned kReportFilter = 139, kReportTitle = 10746;

    static void Install();
    static void Uninstall();

    static void OnProperties(ZVPartController& controller, unsigned id);
    static void OnLevelReport(ZVPartController& controller, unsigned id);
    static void OnRefTreeReport(ZVPartController& controller, unsigned id);
    // The lines of `db`'s references at `depth` (that many tabs first), each followed by those of
    // the part it shows: name, a tab, the path in user form with every "#" a tab. A part met again
    // below itself is not followed a second time.
    static std::string PartRefTreeText(const ZVDatabase* db, int depth = 0);

    // Extensions add pages of their own to the sheet: each provider names the pages it adds for a
    // part, after the program's own, in the order the providers were added.
    using PagesProvider = std::function<void(ZVPartDoc& doc, std::vector<std::string>& pages)>;
    static void AddPagesProvider(PagesProvider provider);
    static void ClearPagesProviders();
    // Shows the File Properties sheet of `doc` (the part tree does too): the program's pages, then
    // those the extensions add.
    static void ShowFileProperties(ZVPartDoc& doc);
    // The pages of the sheet, in order.
    static std::vector<std::string> PropertiesPages(ZVPartDoc& doc);
    // The page the sheet was last closed on with OK or Cancel, for this run.
    static int s_lastPropertiesPage;
};
