#pragma once
// The program's rules for graphics-layer errors. Two refusals are expected and only raise a
// flag for the code that caused them (a part reference that includes itself, a curve seen edge
// on); the rest is shown to the user when it is at least as severe as "Debug"\"HOOPSErrorLevel"
// (default 3, fatal only) and not on the list of known harmless reports. Reports reach the host
// in charge (ZVHost::ReportGraphicsError), which applies these rules through Handle.
#include "platform/graphics/ZVGError.h"

#include <string>
#include <vector>

class ZVGraphicsDB;

class ZVGraphicsErrorHandler {
public:
    enum class Action { CircularReference, ColinearPoints, Ignore, Show };

    // The decision for one report, given the configured error level.
    static Action Decide(int category, int specific, int severity, int errorLevel);
    // The message box text: the severity's title line, then every message line, each ended by a
    // line feed.
    static std::string MessageText(int severity, const std::vector<std::string>& messages);
    // The icon of a severity's box (ZVMB flags).
    static unsigned MessageIcon(int severity);

    // Handles one report: sets a flag, or shows the box, or does nothing.
    static void Handle(const ZVGErrorReport& report);
    // Sends every report of the database, of any severity, to the host in charge.
    static void RouteToHost(ZVGraphicsDB& db);

    // Raised for a part reference that would include itself; read and cleared by part references.
    static bool s_bCircularReference;
    // Raised when an arc or ellipse was refused because its points are colinear.
    static bool s_bColinearPoints;
    // Returns the colinear flag and clears it.
    static bool TakeColinearPoints();
};
