#pragma once
// The File Properties sheet of a part: the design file's summary and user properties, then the
// part's, as the document command lists them by page name. A page name the sheet does not know
// is left out. A design file by itself gets its own two pages. OK applies every page that was
// opened, in tab order; a refusal keeps the sheet open on that page.
#include "dialog/framework/ZVStickySheet.h"
#include "doccmd/ZVDocDialogs.h"

#include <string>
#include <vector>

class ZVDesignFileDoc;
class ZVPartDoc;

class ZVFilePropertiesSheet : public ZVStickySheet {
public:
    ZVFilePropertiesSheet(ZVPartDoc& doc, const ZVDocDialogs::Sheet& request, QWidget* parent = nullptr);
    // The design file's own summary and user pages (the part tree's Properties of a file row).
    explicit ZVFilePropertiesSheet(ZVDesignFileDoc& file, QWidget* parent = nullptr);

    // The page made for a name, null for a name this program has no page for.
    static QWidget* MakePage(ZVPartDoc& doc, const std::string& name);
    // The request's page index of the current tab.
    int ActiveRequestPage() const;

    void accept() override;

    // The document command's runner (command 43663).
    static std::optional<ZVDocDialogs::SheetAnswer> Run(ZVPartDoc& doc, unsigned id, const ZVDocDialogs::Sheet& sheet);
    // The part tree's command: true when OK closed the sheet.
    static bool RunForFile(ZVDesignFileDoc& file);

private:
    std::vector<int> requestIndex_;  // per tab, its page's index in the request
};
