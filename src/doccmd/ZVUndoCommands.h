#pragma once
// Undo and redo: one state back or forward (57643, 57644), several states in either direction
// chosen at a prompt (43657), and forgetting every state after a question (43656). They act on
// the part being edited in context when there is one, run without a change scope of their own
// and do nothing while the database is locked. Undo and redo record "UNDO n" and "REDO n", which
// the interpreter replays.
class ZVPartController;

class ZVUndoCommands {
public:
    static constexpr unsigned kUndo = 57643, kRedo = 57644, kPurge = 43656, kUndoList = 43657;
    // The texts: the purge question, the list's prompt, the counts shown after it and its menu
    // (Undo|Redo).
    static constexpr unsigned kPurgeQuestion = 10641, kListPrompt = 10104, kListMenu = 15005,
                              kListCounts = 10100;

    static void Install();
    static void Uninstall();

    static void Undo(ZVPartController& controller, unsigned id);
    static void Redo(ZVPartController& controller, unsigned id);
    static void Purge(ZVPartController& controller, unsigned id);
    static void UndoList(ZVPartController& controller, unsigned id);

    // The direction the list command goes and highlights: 1 undo, 2 redo. It lasts for the run of
    // the program (never saved); tests set it back.
    static int s_listMode;
};
