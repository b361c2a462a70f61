/*
 * Sorts each graphics report into one of four outcomes and carries that outcome out. Handle reads
 * the configured level, lets Decide choose, and then either raises one of the two static flags or
 * builds a box from MessageText and MessageIcon. The flags are how the code that provoked a
 * refusal learns of it, because nothing is returned through the report itself.
 */
#include "display/ZVGraphicsErrorHandler.h"

#include "platform/graphics/ZVGraphicsDB.h"
#include "services/ZVHost.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <utility>

bool ZVGraphicsErrorHandler::s_bCircularReference = false;
bool ZVGraphicsErrorHandler::s_bColinearPoints = false;

namespace {

// Reports the program provokes in normal work, or that the user cannot act on.
constexpr std::pair<int, int> kIgnored[] = {
    {8, 224}, {41, 305}, {2, 4}, {32, 386}, {30, 318}, {8, 389}, {8, 413}, {3, 316}, {58, 256},
};

}  // namespace

// The two flag cases are tested before the level and the ignore list. A high "HOOPSErrorLevel"
// therefore silences boxes but never keeps a flag from being raised.
ZVGraphicsErrorHandler::Action ZVGraphicsErrorHandler::Decide(int category, int specific, int severity,
                                                              int errorLevel)
{
    if (category == zvg::kCatInclude && specific == zvg::kCircularInclude) return Action::CircularReference;
    if (specific == zvg::kColinearPoints &&
        (category == zvg::kCatCircle || category == zvg::kCatArc || category == zvg::kCatEllipse ||
         category == zvg::kCatEllipticArc))
        return Action::ColinearPoints;
    // A report exactly at the level passes: with level 3, severity 2 is dropped and severity 3
    // goes on to the list.
    if (severity < errorLevel) return Action::Ignore;
    // Both numbers must match, so {8, 224} does not silence 224 in another category.
    for (const auto& [c, s] : kIgnored)
        if (c == category && s == specific) return Action::Ignore;
    return Action::Show;
}

std::string ZVGraphicsErrorHandler::MessageText(int severity, const std::vector<std::string>& messages)
{
    std::string text;
    switch (severity) {
    case zvg::kInfo: text = "HOOPS Informational Message\n"; break;
    case zvg::kWarning: text = "HOOPS Warning\n"; break;
    case zvg::kError: text = "HOOPS Error\n"; break;
    default: text = "HOOPS Fatal Error\n"; break;
    }
    for (const std::string& line : messages) text += line + "\n";
    return text;
}

unsigned ZVGraphicsErrorHandler::MessageIcon(int severity)
{
    if (severity <= zvg::kInfo) return ZVMB::IconInformation;
    if (severity == zvg::kWarning) return ZVMB::IconWarning;
    return ZVMB::IconError;
}

void ZVGraphicsErrorHandler::Handle(const ZVGErrorReport& report)
{
    // Read anew for each report, so a changed setting counts from the next one.
    const int level = ZVWinApp::GetSetting("Debug", "HOOPSErrorLevel", 3);
    switch (Decide(report.category, report.specific, report.severity, level)) {
    case Action::CircularReference: s_bCircularReference = true; return;
    case Action::ColinearPoints: s_bColinearPoints = true; return;
    case Action::Ignore: return;
    case Action::Show:
        ZVWinApp::DoMessageBox(MessageText(report.severity, report.messages),
                               ZVMB::OK | MessageIcon(report.severity));
        return;
    }
}

void ZVGraphicsErrorHandler::RouteToHost(ZVGraphicsDB& db)
{
    // Level 0 leaves the filtering to Decide; the flag cases need reports below the user's level
    // too.
    db.SetErrorLevel(0);
    // The host is looked up when a report arrives, not when the handler is set, so a later change
    // of host needs no new routing.
    db.SetErrorHandler([](const ZVGErrorReport& report) { ZVHost::Get().ReportGraphicsError(report); });
}

bool ZVGraphicsErrorHandler::TakeColinearPoints()
{
    // Reads and clears in one step: a second call gives false until another curve is refused.
    return std::exchange(s_bColinearPoints, false);
}
