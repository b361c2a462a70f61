/*
 * Keeps one table of sheet runners, filled through Register and read through Get, and wraps each
 * run in a transaction on the entity's document.
 */
#include "entities/text/ZVTextEdit.h"

#include "entities/object/ZVEntity.h"
#include "entities/object/zv_experiment.h"

#include <array>

namespace {

// Built on first use, so registering during static initialisation works; the empty braces start
// every slot as null.
std::array<ZVTextEdit::Runner, static_cast<std::size_t>(ZVTextEdit::Sheet::Count)>& Runners() {
    static std::array<ZVTextEdit::Runner, static_cast<std::size_t>(ZVTextEdit::Sheet::Count)> runners{};
    return runners;
}

}  // namespace

void ZVTextEdit::Register(Sheet sheet, Runner runner) {
    // Count or above is ignored; registering again replaces the earlier runner.
    if (sheet < Sheet::Count) Runners()[static_cast<std::size_t>(sheet)] = runner;
}

ZVTextEdit::Runner ZVTextEdit::Get(Sheet sheet) {
    return sheet < Sheet::Count ? Runners()[static_cast<std::size_t>(sheet)] : nullptr;
}

Events ZVTextEdit::Run(Sheet sheet, ZVEntity& entity, Events okAnswer) {
    const Runner runner = Get(sheet);
    ZVDocumentContext* doc = entity.GetDocumentContext();
    // Tested before the transaction is constructed, which needs the document.
    if (!runner || !doc) return static_cast<Events>(13);
    // Cancel leaves the transaction unkept: its end takes back what the sheet changed.
    zv_experiment step(doc);
    if (!runner(entity)) return static_cast<Events>(13);
    step.note_state();
    return okAnswer;
}
