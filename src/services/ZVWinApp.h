#pragma once
// The application's services as model code reaches them: settings, named folders, language texts,
// message boxes, the database lock, the macro recorder and the process-wide flags read at start-up.
// All static. The services belong to the host in charge (ZVHost), which start-up installs; these
// are thin calls into it. Until a host has a service, reads give their defaults, writes fail and
// boxes answer by default.
// Implemented in ZVWinApp.cpp (flags, lock, services), ZVWinAppSettings.cpp (settings, folders),
// ZVWinAppMessages.cpp and ZVWinAppRecorder.cpp.
#include "services/CKeyData.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVTextArg.h"

#include <array>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ZVLanguageCatalog;
class ZVMacroRecorder;
class ZVNamedFolders;
class ZVSettingsStore;

class ZVWinApp {
public:
    // ---- the host's services (see ZVHost); each null while the host has none
    static ZVSettingsStore* Settings();
    static ZVNamedFolders* Folders();
    static const ZVLanguageCatalog* Catalog();  // null until the language texts are loaded
    static ZVMacroRecorder* Recorder();
    // Puts the flags below back to their initial values (the host's services stay its own).
    static void Reset();

    // ---- product and version
    static const char* GetProductName() { return "ZOLVEN"; }
    static std::string GetFullProductName();  // "ZOLVEN V2.01.00 (0007)"
    static int GetMajorVersion() { return s_nVersion[0]; }
    static int GetMinorVersion() { return s_nVersion[1]; }
    static int GetPointVersion() { return s_nVersion[2]; }
    static int GetBuildNumber() { return s_nVersion[3]; }
    static int s_nVersion[4];  // -1 until start-up reads the program's version
    static constexpr bool s_bInternalBuild = false;
    static constexpr bool s_bPreReleaseBuild = false;

    // ---- settings (user copy, else machine-wide copy, else the default)
    static CKeyData GetSettingSectionKey(const std::string& section, bool create) {
        return CKeyData(section, create);
    }
    static int GetSetting(const CKey& key, const char* name, int def);
    static bool GetSetting(const CKey& key, const char* name, bool def);
    static double GetSetting(const CKey& key, const char* name, double def);
    static std::string GetSetting(const CKey& key, const char* name, const char* def);
    static std::string GetSetting(const CKey& key, const char* name, const std::string& def);
    static int GetSetting(const CKey& key, const char* name,
                          std::vector<std::string>& out);  // 1 found, 0 not
    static int GetSetting(const CKey& key, const char* name,
                          std::vector<unsigned char>& out);  // 1 found, 0 not
    // 1 only when the stored block has exactly `size` bytes (then copied); the buffer is untouched otherwise.
    static int GetSetting(const CKey& key, const char* name, unsigned char* buffer, unsigned size);
    static int PutSetting(const CKey& key, const char* name, int value, int def);
    static int PutSetting(const CKey& key, const char* name, bool value, bool def);
    static int PutSetting(const CKey& key, const char* name, double value, double def);
    static int PutSetting(const CKey& key, const char* name, const std::string& value, const std::string& def,
                          bool noCase = false);
    // A string literal must not decay to bool.
    static int PutSetting(const CKey& key, const char* name, const char* value, const char* def,
                          bool noCase = false) {
        return PutSetting(key, name, std::string(value), std::string(def), noCase);
    }
    static int PutSetting(const CKey& key, const char* name, const std::vector<std::string>& value);
    static int PutSetting(const CKey& key, const char* name, const std::vector<unsigned char>& value);
    static int DeleteSetting(const CKey& key, const char* name);

    // The same by section name.
    template <typename... A>
    static auto GetSetting(const char* section, const char* name, A&&... a) {
        return GetSetting(CKey(section), name, std::forward<A>(a)...);
    }
    template <typename... A>
    static int PutSetting(const char* section, const char* name, A&&... a) {
        return PutSetting(CKey(section, true), name, std::forward<A>(a)...);
    }
    static int DeleteSetting(const char* section, const char* name) {
        return DeleteSetting(CKey(section, true), name);
    }

    // File names relative to a base folder: read ones are joined and cleaned; written ones inside the
    // base are stored relative to it. `userData` picks the user-data folder, else the support folder.
    static std::string GetFilenameSetting(const CKey& key, const char* name, const std::string& def,
                                          const std::string& baseFolder);
    static std::string GetFilenameSetting(const CKey& key, const char* name, const std::string& def,
                                          bool userData);
    static int PutFilenameSetting(const CKey& key, const char* name, const std::string& path,
                                  const std::string& def, const std::string& baseFolder);
    static int PutFilenameSetting(const CKey& key, const char* name, const std::string& path,
                                  const std::string& def, bool userData);
    static std::string GetKeymapFilename();
    static int SetKeymapFilename(const std::string& path);

    // Clearing parts of the user's store; each returns 0.
    static int RegClearAll();
    static int RegClearRecent();
    static int RegClearSettings();
    static int RegClearToolbars();
    static int RegClearWorkspaces();
    static int RegClearSettingsSection(const std::string& section);
    static int RegClearDefault();  // the scoped defaults: "Defaults" and its unit sections
    static int RegClearDontWarn();

    // ---- named folders (see ZVNamedFolders)
    static int RegisterPath(const std::string& name, int base, unsigned displayTextId,
                            const std::string& def);
    static int RegisterPath(const std::string& name, int base, const std::string& displayText,
                            const std::string& def);
    static int UnRegisterPath(const std::string& name);
    static int GetPath(const std::string& name, std::string& out);
    static int SetPath(const std::string& name, const std::optional<std::string>& folder);
    static std::string GetPathDisplayText(const std::string& name);
    static int SetSupportPath(const std::string& path);
    static int SetUserDataPath(const std::string& path);
    static std::string GetSupportPath();
    static std::string GetUserDataPath();
    static std::string GetProgramFolder();
    static std::string GetLastUsedPath(const std::string& name);
    static void SetLastUsedPath(const std::string& name, const std::string& folder);
    static std::string GetCurrentLanguageDir();

    // ---- language texts
    static std::string LoadString(unsigned id);  // a visible stand-in when missing
    static std::string FormatString(unsigned id, std::initializer_list<ZVTextArg> values);

    // ---- message boxes
    // Every box of the program ends here. While errors are suppressed a Yes/No question answers Yes
    // and anything else is collected and answers OK.
    static int DoMessageBox(const std::string& text, unsigned type, unsigned helpId = 0);
    // A box with buttons of its own, `defaultId` the default (0: the first); while errors are
    // suppressed the text is collected and the default answers.
    static int DoMessageBox(const std::string& text, unsigned type,
                            const std::vector<ZVMessageBoxButton>& buttons, int defaultId = 0);
    static int MessageBoxFormat(unsigned type, unsigned textId, std::initializer_list<ZVTextArg> values = {});
    // A text of the program's own with placeholders %1..%9 (never a printf format).
    static int MessageBoxFormat(unsigned type, const std::string& text,
                                std::initializer_list<ZVTextArg> values);
    // A box the user can silence: the answer ticked "don't ask again" is stored under
    // "DontWarn"\<name> and returned from then on without asking.
    static int DontWarnMessageBox(const char* name, const std::string& text, unsigned type,
                                  unsigned helpId = 0);
    static int DontWarnMessageBox(const char* name, unsigned textId, unsigned type, unsigned helpId = 0);

    // ---- macro recorder (see ZVMacroRecorder); -1 when not recording
    static bool IsRecording();
    static bool IsPaused();
    static int MacroWrite(std::string_view text);
    static int MacroWriteComment(std::string_view text);
    static int MacroWriteDesc(unsigned commandId);

    // ---- driver windows: names and makes the next window of the graphics system (see
    // ZVHost::OpenDriverSegment); true when it draws through OpenGL. `name` stays empty while the
    // graphics system is not running.
    static bool OpenDriverSegment(std::string& name);

    // ---- database lock: a re-entrancy count that keeps commands and auto-save out of a transaction
    static void LockDB();
    static void UnlockDB();  // never below zero
    static bool DBLocked();

    // ---- dimension associativity: 0 must be associative, 1 attached, 2 free
    static int s_nDimAssociativity;
    static bool s_bColorNonAssocDims;
    static bool s_bUnderlineNonAssocDims;
    static void SetDimAssociativity(int mode, bool colorNonAssoc, bool underlineNonAssoc);
    static bool DimsMustBeAssociative() { return s_nDimAssociativity == 0; }
    static bool DimsMustBeAttached() { return s_nDimAssociativity != 2; }
    static bool ColorNonAssocDims() { return s_bColorNonAssocDims; }
    static bool UnderlineNonAssocDims() { return s_bUnderlineNonAssocDims; }

    // ---- the About list of further module names (no duplicates) and the colour dialogs' own colours
    static void AddOtherAboutDll(const std::string& module);
    static void RemoveOtherAboutDll(const std::string& module);
    static const std::vector<std::string>& OtherAboutDlls();
    static std::array<unsigned, 16> s_customColors;  // 0x00BBGGRR, white until the user picks

    // ---- flags read at start-up from "Misc", "DontWarn" and "PrintConfig"
    static bool s_bMaintainDefaults;
    static bool s_bRestrictDetailEntities;
    static int s_nExportPrecision;  // digits of recorded numbers
    static double s_dWindowSize;
    static double s_dCursorSize;  // inches
    static double s_dScreenSize;  // inches per pixel
    static bool s_bCustomCursor;
    static bool s_bLockControlBars;
    static bool s_bInvertPopupSelection;
    static int s_nSystemCursorWidth;
    static bool s_bWarnOnDelete;
    static bool s_bTimeStampEnabled;
    static bool IsSelListEnabled() { return s_bSelList; }
    static void EnableSelList(bool on) { s_bSelList = on; }
    static bool IsLineExtendEnabled() { return s_bLineExtend; }
    static void EnableLineExtend(bool on) { s_bLineExtend = on; }
    static bool IsQuickTrimEnabled() { return s_bQuickTrim; }
    static void EnableQuickTrim(bool on) { s_bQuickTrim = on; }

private:
    static bool s_bSelList;
    static bool s_bLineExtend;
    static bool s_bQuickTrim;
};

// Tells the user that a command ended on an error of no known kind; returns the button.
int ReportUnknownException();

// Holds the database lock for its lifetime.
class ZVDBLock {
public:
    ZVDBLock() { ZVWinApp::LockDB(); }
    ~ZVDBLock() { ZVWinApp::UnlockDB(); }
    ZVDBLock(const ZVDBLock&) = delete;
    ZVDBLock& operator=(const ZVDBLock&) = delete;
};
