#pragma once
// A symbol placing command's sheet as the command sees it: made once for a run on the run's
// template symbol, which its pages change directly. The dialog layer registers each command's
// sheet (tests set their own); without one the command leaves as after Cancel.
class ZVLevel;

class ZVSymbolSheetPort {
public:
    virtual ~ZVSymbolSheetPort() = default;
    // 1 OK, 2 Cancel, 1023 Edit, 1024 Move.
    virtual int Show() = 0;
    virtual bool Repeat() const = 0;
    // The level chosen on the sheet's attribute page, or null for the active level.
    virtual ZVLevel* Level() = 0;
};
