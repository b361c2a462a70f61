// ZVMLInterpreter's run: input statements (through the program's prompts, or answered from the
// run's answers), SET statements and the document's state statement.
#include "app/commands/ZVMacroInput.h"
#include "base/ZVNumText.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/object/ZVEntity.h"
#include "entities/locations/ZVLocation.h"
#include "entities/variables/ZVMLDoubleArrayVar.h"
#include "entities/variables/ZVMLDrawInstVar.h"
#include "entities/variables/ZVMLEntityVar.h"
#include "entities/variables/ZVMLLocationVar.h"
#include "entities/variables/ZVMLSystemVars.h"
#include "entities/variables/ZVMLVars.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/settings/ZVSystemValueKeywords.h"
#include "macro/detail/ZVMLInterpreterRun.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

// The events that end a prompt (the main frame's event codes): the menu buttons, accept, escape.
constexpr int kEvMenu1 = 1, kEvMenu11 = 11, kEvAccept = 12, kEvEscape = 14;
// The type code of DOUBLE declarations (the scanner's).
constexpr int kDoubleTypeCode = 10;

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The one place SET statements reach the document: the keyword as written (its case and blanks
// do not matter) and its evaluated value; the document undoes the statement's value coding.
int ApplySetting(ZVPartDoc& doc, std::string_view keyword, const ZVSystemValueKeywords::Value& value) {
    return doc.SetByKeyword(keyword, value);
}

}  // namespace

// SET KEYWORD, value [, value ...] and the spaceless forms (SETPREFIX "text").
void ZVMLInterpreter::Run::DoSet(std::string_view text) {
    const std::size_t comma = text.find(',');
    std::string_view head = Trimmed(text.substr(0, comma));
    std::string_view values = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    // "SETPREFIX "text"": the value follows the word without a comma.
    if (comma == std::string_view::npos && !ZVSystemValueKeywords::Find(head)) {
        std::size_t n = 0;
        while (n < head.size() && head[n] != ' ' && head[n] != '\t' && head[n] != '"') ++n;
        values = head.substr(n);
        head = Trimmed(head.substr(0, n));
    }
    // The smart cursor's settings (SET POSSNAP..., SET SELTOGGLE) belong to the program, not the part.
    if (head.size() > 3) {
        std::string word(Trimmed(head.substr(3)));
        for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (ZVMacroInput::IsSelectionSetting(word)) {
            DoSelectionSetting(word, values);
            return;
        }
        if (DoCommandOption(word, values)) return;
    }
    const ZVSystemValueKeywords::Entry* entry = ZVSystemValueKeywords::Find(head);
    if (!entry) Fail("unknown setting " + std::string(head));
    ReadArgs(values, 1, 4);
    ZVSystemValueKeywords::Value value;
    const bool textual = entry->kind == ZVSystemValueKeywords::Kind::Text ||
                         entry->kind == ZVSystemValueKeywords::Kind::SymbolText;
    if (textual) {
        ReadArgs(values, 1, 1);
        value.text = Text(0);
    } else {
        for (std::size_t i = 0; i < args_.size(); ++i) value.numbers.push_back(Number(i));
    }
    if (const int rc = ApplySetting(doc_, head, value); rc != 0)
        Fail(std::string(head) + ": the value is refused (code " + std::to_string(rc) + ")");
}

// GET keyword, variable [, variable ...]: the value that "SET keyword" sets, as SET writes it (the
// colour plus one ...), into the variables or array elements; GET GRIDINC and GET SNAPINC take
// four. GET LIMIT is the program's line-extension switch (1 on, 0 off).
void ZVMLInterpreter::Run::DoGet(std::string_view text) {
    const std::size_t comma = text.find(',');
    const std::string_view head = Trimmed(text.substr(0, comma));
    if (head.empty() || comma == std::string_view::npos) Fail("GET: a keyword and a variable expected");
    const std::string_view targets = text.substr(comma + 1);
    std::string upper(head);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "LIMIT") {
        ReadArgs(targets, 1, 1);
        StoreInto(targets, 0, ZVWinApp::IsLineExtendEnabled() ? 1.0 : 0.0);
        return;
    }
    const ZVSystemValueKeywords::Entry* entry = ZVSystemValueKeywords::Find("SET " + std::string(head));
    if (!entry) Fail("GET: unknown setting " + std::string(head));
    using Kind = ZVSystemValueKeywords::Kind;
    int rc = 0;
    switch (entry->kind) {
        case Kind::Int: {
            ReadArgs(targets, 1, 1);
            int v = 0;
            rc = doc_.Get(entry->id, v, true);
            if (rc == 0) StoreInto(targets, 0, ZVSystemValueKeywords::Encode(entry->coding, v));
            break;
        }
        case Kind::Double: {
            ReadArgs(targets, 1, 1);
            double v = 0;
            rc = doc_.Get(entry->id, v, true);
            if (rc == 0) StoreInto(targets, 0, ZVSystemValueKeywords::Encode(entry->coding, v));
            break;
        }
        case Kind::FourDoubles: {
            ReadArgs(targets, 4, 4);
            double v[4] = {0, 0, 0, 0};
            rc = doc_.Get(entry->id, v[0], v[1], v[2], v[3], true);
            for (std::size_t k = 0; rc == 0 && k < 4; ++k) StoreInto(targets, k, v[k]);
            break;
        }
        case Kind::Text: {
            ReadArgs(targets, 1, 1);
            const std::string target = Name(0);
            std::string v;
            rc = doc_.Get(entry->id, v, true);
            if (rc == 0 && ZVMLVars::SetValue(target, v, &doc_, nullptr) != 0)
                Fail(Which(0) + ": cannot store into " + target);
            break;
        }
        case Kind::SymbolText:
            Fail("GET: " + std::string(head) + " holds symbols that no macro variable can hold");
    }
    if (rc != 0) Fail("GET: " + std::string(head) + " cannot be read (code " + std::to_string(rc) + ")");
}

// UNDO [count], REDO [count]: the part's last states undone or redone, one when bare, as the undo
// commands do. The statements since the last NOTESTATE are closed as a state first, so "ARC ...
// NOTESTATE ... UNDO" takes the arc back. Fewer states than asked: as many as there are.
void ZVMLInterpreter::Run::DoUndoRedo(std::string_view text) {
    ReadArgs(text, 0, 1);
    const double count = Given(0) ? Number(0) : 1.0;
    if (count != std::floor(count) || count < 1 || count > 1e6)
        Fail(Which(0) + ": a count of states from 1 up expected");
    // The run's own step closes before the undo; inside a command's change there is none to close.
    if (outerLocks_ != 0)
        Fail(std::string(keyword_) + ": the macro runs inside a command's change, which undo cannot reach");
    const int n = static_cast<int>(count);
    undoPending_ = std::string_view(keyword_) == "UNDO" ? -n : n;
}

void ZVMLInterpreter::Run::UndoRedoPending() {
    const int pending = undoPending_;
    undoPending_ = 0;
    for (int k = 0; k < -pending; ++k)
        if (!doc_.Undo()) break;
    for (int k = 0; k < pending; ++k)
        if (!doc_.Redo()) break;
}

// NOTESTATE: the statements since the last step become one undo step. The statement's own change
// scope is still open here, so the run closes the step as soon as the statement has ended.
void ZVMLInterpreter::Run::DoNoteState(std::string_view text) {
    ReadArgs(text, 0, 0);
    closeStep_ = true;
}

// The run's next answer, for a statement that takes its value from the answers rather than from a
// prompt: null after the escape step (@error becomes 14, the escape event), else the answer's
// text with @error 0.
const std::string* ZVMLInterpreter::Run::NextAnswer() {
    if (input_) {
        bool escaped = false;
        if (!input_->TakeAnswer(answerText_, escaped))
            Fail(std::string(keyword_) + " needs an answer and the next step of the answers is none");
        ZVMLSystemVars::SetErrorVal(escaped ? kEvEscape : 0);
        return escaped ? nullptr : &answerText_;
    }
    const std::vector<ZVInputStep>& steps = answers_.Steps();
    if (nextAnswer_ >= steps.size())
        Fail(std::string(keyword_) + " needs an answer and none is left (give an answers file)");
    const ZVInputStep& step = steps[nextAnswer_++];
    using Kind = ZVInputStep::Kind;
    if (step.kind == Kind::Escape) {
        ZVMLSystemVars::SetErrorVal(kEvEscape);
        return nullptr;
    }
    if (step.kind == Kind::Accept) {
        answerText_.clear();  // takes the default
    } else if (step.kind == Kind::Answer) {
        answerText_ = step.text;
    } else {
        Fail(std::string(keyword_) + ": " + answers_.Name() + ":" + std::to_string(step.line) +
             " is no answer, and only the program's prompts can play it");
    }
    ZVMLSystemVars::SetErrorVal(0);
    return &answerText_;
}

// The prompt's answers could not answer it: the run stops, naming the script's line.
void ZVMLInterpreter::Run::AnswersFailed() {
    if (!input_) return;
    const std::string why = input_->AnswersError();
    if (!why.empty()) Fail(std::string(keyword_) + ": " + why);
}

bool ZVMLInterpreter::Run::PromptTook(int rc) {
    AnswersFailed();
    ZVMLSystemVars::SetErrorVal(rc);
    return rc == 0;
}

void ZVMLInterpreter::Run::NumbersFrom(const std::string& answer, double* out, std::size_t count) {
    std::string_view rest = answer;
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t comma = rest.find(',');
        const std::string_view item = Trimmed(rest.substr(0, comma));
        const std::optional<double> v = zv::ParseDouble(item);
        if (!v || !std::isfinite(*v))
            Fail(std::string(keyword_) + ": answer " + std::to_string(nextAnswer_) + " (\"" +
                 answer.substr(0, 40) + "\") does not hold " + std::to_string(count) + " numbers");
        out[k] = *v;
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    if (!Trimmed(rest).empty())
        Fail(std::string(keyword_) + ": answer " + std::to_string(nextAnswer_) + " holds more than " +
             std::to_string(count) + " numbers");
}

// GETSTR "prompt", "default", $variable: @error 0 and @nread 1 when a text was taken, else the
// ending event; the variable keeps its value then.
void ZVMLInterpreter::Run::DoGetStr(std::string_view text) {
    ReadArgs(text, 3, 3);
    const std::string prompt = Text(0);
    std::string value = Text(1);
    const std::string target = Name(2);
    if (input_) {
        if (!PromptTook(input_->GetString(prompt, value))) return;
    } else {
        const std::string* answer = NextAnswer();
        if (!answer) return;
        if (!answer->empty()) value = *answer;
    }
    if (ZVMLVars::SetValue(target, value, &doc_, nullptr) != 0)
        Fail(Which(2) + ": cannot store into " + target);
    ZVMLSystemVars::SetNumRead(1);
}

// GETINT / GETDBL "prompt", default, variable
void ZVMLInterpreter::Run::DoGetNumber(std::string_view text) {
    ReadArgs(text, 3, 3);
    const std::string prompt = Text(0);
    double value = Number(1);
    const std::string target = Name(2);
    const bool integer = std::string_view(keyword_) == "GETINT";
    if (integer && !(value > -2147483649.0 && value < 2147483648.0))
        Fail(Which(1) + ": the number is out of range");
    if (input_) {
        int rc = 0;
        if (integer) {
            int n = static_cast<int>(value);
            rc = input_->GetInt(prompt, n);
            value = n;
        } else {
            rc = input_->GetDouble(prompt, value);
        }
        if (!PromptTook(rc)) return;
    } else {
        const std::string* answer = NextAnswer();
        if (!answer) return;
        if (!Trimmed(*answer).empty()) NumbersFrom(*answer, &value, 1);
        if (integer && !(value > -2147483649.0 && value < 2147483648.0))
            Fail(std::string(keyword_) + ": answer " + std::to_string(nextAnswer_) + " is out of range");
    }
    double stored = value;
    const int rc = integer ? ZVMLVars::SetValue(target, static_cast<int>(value), &doc_, nullptr)
                           : ZVMLVars::SetValue(target, value, stored, &doc_, nullptr);
    if (rc != 0) Fail(Which(2) + ": cannot store into " + target);
    ZVMLSystemVars::SetNumRead(1);
}

// GET3DBL "prompt": three numbers into @dbldat.
void ZVMLInterpreter::Run::DoGet3Dbl(std::string_view text) {
    ReadArgs(text, 1, 1);
    const std::string prompt = Text(0);
    double v[3] = {0, 0, 0};
    if (input_) {
        if (!PromptTook(input_->Get3Double(prompt, v[0], v[1], v[2]))) return;
    } else {
        const std::string* answer = NextAnswer();
        if (!answer) return;
        NumbersFrom(*answer, v, 3);
    }
    ZVMLSystemVars::SetDblDat(3, v);
    ZVMLSystemVars::SetNumRead(3);
}

// GETMENU "prompt", "menu", default: the chosen item in @key; @error the ending event when no item
// was chosen.
void ZVMLInterpreter::Run::DoGetMenu(std::string_view text) {
    ReadArgs(text, 3, 3);
    const std::string prompt = Text(0);
    const std::string menu = Text(1);
    double key = Number(2);
    if (!(key >= 0 && key <= 11)) Fail(Which(2) + ": the default choice must be 0 to 11");
    if (input_) {
        int choice = static_cast<int>(key);
        const int rc = input_->GetMenu(prompt, menu, choice);
        AnswersFailed();
        if (rc < kEvMenu1 || rc > kEvMenu11) {
            ZVMLSystemVars::SetErrorVal(rc == 0 ? kEvAccept : rc);
            return;
        }
        ZVMLSystemVars::SetErrorVal(0);
        key = rc;
    } else {
        const std::string* answer = NextAnswer();
        if (!answer) return;
        if (!Trimmed(*answer).empty()) NumbersFrom(*answer, &key, 1);
        if (!(key > -2147483649.0 && key < 2147483648.0))
            Fail(std::string(keyword_) + ": the answer is out of range");
    }
    ZVMLSystemVars::SetKeyVal(static_cast<int>(key));
}

// GETPOS "prompt", method [, location]: a position by the position prompt, starting with the
// method (0 to 11; values the prompt takes). The location handle, when given, refers to the
// location made; the point goes to @dbldat and to @xworld, @yworld, @zworld (and, as input
// handling flattens it, @xinput, @yinput, @zinput). @error 0 when a position was taken, else the
// prompt's result (10 and 11 its menu buttons, 13-17 the ending events). Without the program's
// prompts the answer is the point's three coordinates, and the location a plain one at it.
void ZVMLInterpreter::Run::DoGetPos(std::string_view text) {
    ReadArgs(text, 2, 3);
    const std::string prompt = Text(0);
    const double m = Number(1);
    if (m != std::floor(m) || m < 0 || m > 11)
        Fail(Which(1) + ": the position method must be a whole number 0 to 11");
    int method = static_cast<int>(m);
    ZVMLLocationVar* target = Given(2) ? HandleVar<ZVMLLocationVar>(2, "an HLOCATION") : nullptr;
    g_ptr<ZVLocation> loc(kPtrOwning);
    ZVCoord point;
    const int rc = input_ ? input_->GetPosition(doc_, prompt, method, loc) : ZVMacroInput::kNotProvided;
    if (rc == ZVMacroInput::kNotProvided) {
        const std::string* answer = NextAnswer();
        if (!answer) return;
        double v[3];
        NumbersFrom(*answer, v, 3);
        point = ZVCoord(v[0], v[1], v[2]);
        if (target) loc = doc_.GetGDoc().create<ZVLocation>(point, nullptr, nullptr);
    } else {
        AnswersFailed();
        if (rc < 1 || rc > 9 || !loc.get()) {
            ZVMLSystemVars::SetErrorVal(rc == 0 ? kEvAccept : rc);
            return;
        }
        (void)loc->GetCoord(point);
        ZVMLSystemVars::SetErrorVal(0);
    }
    ZVCoord input = point;
    doc_.Handle2D(input, true);
    ZVMLSystemVars::SetLastPosition(point, input);
    const double v[3] = {point.x(), point.y(), point.z()};
    ZVMLSystemVars::SetDblDat(3, v);
    ZVMLSystemVars::SetNumRead(3);
    if (target) {
        GiveHandle(target, loc.get());
    } else if (ZVLocation* made = loc.get(); made && made->molecule() == &doc_.GetGDoc()) {
        // Only its point was wanted: the location the prompt made goes with the run's others.
        handleLocations_.push_back(made->serial());
    }
}

// GETPLANE "prompt", variable: a plane by the program's plane input, its matrix stored as the 16
// values of a DOUBLE array (made when missing, resized when it has another size). @error 0 and
// @nread 16 when a plane was taken, else the ending event, and the variable keeps what it held.
// From the answers: one answer of 16 numbers, which must make a plane.
void ZVMLInterpreter::Run::DoGetPlane(std::string_view text) {
    ReadArgs(text, 2, 2);
    const std::string prompt = Text(0);
    const std::string target = Name(1);
    ZVMLVar* existing = nullptr;
    const bool exists = ZVMLVars::GetVariable(target, existing, &doc_, ZVMLVars::kLookUp) == 0 && existing;
    if (exists && !dynamic_cast<ZVMLDoubleArrayVar*>(existing))
        Fail(Which(1) + ": " + target + " is not a DOUBLE array");
    std::vector<double> values(16, 0.0);
    ZVMatrix plane;
    const int rc = input_ ? input_->GetPlane(doc_, prompt, plane) : ZVMacroInput::kNotProvided;
    if (rc == ZVMacroInput::kNotProvided) {
        const std::string* answer = NextAnswer();
        if (!answer) return;
        NumbersFrom(*answer, values.data(), 16);
        ZVMatrix read;
        read = values.data();
        if (!read.IsRigidTransform())
            Fail(std::string(keyword_) + ": answer " + std::to_string(nextAnswer_) +
                 " is no plane (its axes are not of unit length and perpendicular)");
    } else {
        if (!PromptTook(rc)) return;
        double m[4][4];
        plane.GetValues(m);
        for (int i = 0; i < 16; ++i) values[static_cast<std::size_t>(i)] = m[i / 4][i % 4];
    }
    if (!exists && env_.AddArrayVariable(target, kDoubleTypeCode) != 0)
        Fail(Which(1) + ": cannot make the DOUBLE array " + target);
    if (env_.DimensionArray(target, {16}, &values) != 0) Fail(Which(1) + ": cannot store into " + target);
    ZVMLSystemVars::SetNumRead(16);
}

// GETCUR "prompt", style, flag, x, y, z, place, extra, "menu", 24: a position into x, y, z (whose
// values, where they are numbers, anchor the rubber band). The last argument is the event that
// answers (a click) as recorded; it is not used.
void ZVMLInterpreter::Run::DoGetCur(std::string_view text) {
    ReadArgs(text, 6, 10);
    const std::string prompt = Text(0);
    const int style = Int(1);
    const bool flag = Number(2) != 0;
    const std::string names[3] = {Name(3), Name(4), Name(5)};
    const int place = IntOr(6, 0);
    const double extra = NumberOr(7, 0);
    const std::string menu = Given(8) ? Text(8) : std::string();
    if (Given(9)) (void)Number(9);
    double v[3] = {0, 0, 0};
    if (input_) {
        for (int k = 0; k < 3; ++k) {
            double anchor = 0;
            if (ZVMLVars::GetValue(names[k], anchor, &doc_, nullptr) == 0 && std::isfinite(anchor))
                v[k] = anchor;
        }
        if (!PromptTook(input_->GetCursor(prompt, v[0], v[1], v[2], menu, style, flag, place, extra))) return;
    } else {
        const std::string* answer = NextAnswer();
        if (!answer) return;
        NumbersFrom(*answer, v, 3);
    }
    for (int k = 0; k < 3; ++k) {
        double stored = v[k];
        if (ZVMLVars::SetValue(names[k], v[k], stored, &doc_, nullptr) != 0)
            Fail(Which(static_cast<std::size_t>(3 + k)) + ": cannot store into " + names[k]);
    }
    ZVMLSystemVars::SetDblDat(3, v);
    ZVMLSystemVars::SetNumRead(3);
}

// GETENT "prompt", entity, instance [, five numbers]: an entity by the entity prompt. The five
// numbers (each 0 or 1) give back the selection flags as recorded: 0x1 set, 0x10 set, 0x4 clear,
// 0x100 set, 0x2 clear; without them the flags are 0. On a pick: the HENTITY refers to the entity,
// the HDRAWINST to the drawing instance it was picked through (none in the model), the entity is
// the last entity and @selsnum, @selpval hold the segment and parameter of the pick; @error 0.
// Otherwise @error is the ending event and the handles keep their values. Without the program's
// prompts the answer names the entity by its ID, optionally followed by the segment and parameter
// ("12" or "12, 1, 0.5").
void ZVMLInterpreter::Run::DoGetEnt(std::string_view text) {
    ReadArgs(text, 3, 8);
    if (args_.size() != 3 && args_.size() != 8)
        Fail(std::string(keyword_) + " takes the five selection numbers or none, not " +
             std::to_string(args_.size() - 3));
    const std::string prompt = Text(0);
    ZVMLEntityVar* target = HandleVar<ZVMLEntityVar>(1, "an HENTITY");
    ZVMLDrawInstVar* instance = HandleVar<ZVMLDrawInstVar>(2, "an HDRAWINST");
    bool bit[5] = {false, false, false, false, false};
    const bool numbers = args_.size() == 8;
    for (std::size_t k = 0; numbers && k < 5; ++k) {
        const double v = Number(3 + k);
        if (v != 0 && v != 1) Fail(Which(3 + k) + ": a selection number must be 0 or 1");
        bit[k] = v == 1;
    }
    unsigned long flags = 0;
    if (numbers) {
        if (bit[0]) flags |= 0x1;
        if (bit[1]) flags |= 0x10;
        if (!bit[2]) flags |= 0x4;
        if (bit[3]) flags |= 0x100;
        if (!bit[4]) flags |= 0x2;
    }
    zv_ptr<ZVEntity> picked;
    ZVDrawInst* inst = nullptr;
    int segment = 1;
    double parameter = 0.0;
    const int rc = input_ ? input_->GetEntity(doc_, prompt, flags, picked, inst, segment, parameter)
                          : ZVMacroInput::kNotProvided;
    if (rc == ZVMacroInput::kNotProvided) {
        const std::string* answer = NextAnswer();
        if (!answer) return;
        double pick[3] = {0, 1, 0};
        const std::size_t given =
            static_cast<std::size_t>(std::count(answer->begin(), answer->end(), ',')) + 1;
        if (given != 1 && given != 3)
            Fail(std::string(keyword_) + ": answer " + std::to_string(nextAnswer_) +
                 " should be an entity ID");
        NumbersFrom(*answer, pick, given);
        ZVDatabase* db = doc_.GetDatabase();
        ZVEntity* e = db && pick[0] >= 0 && pick[0] < 4294967296.0
                          ? db->entity_lookup(static_cast<unsigned long>(pick[0]))
                          : nullptr;
        if (!e)
            Fail(std::string(keyword_) + ": the part has no entity with ID " +
                 std::string(Trimmed(*answer).substr(0, 20)));
        if (!(pick[1] > -2147483649.0 && pick[1] < 2147483648.0))
            Fail(std::string(keyword_) + ": answer " + std::to_string(nextAnswer_) +
                 ": the segment is out of range");
        picked = zv_ptr<ZVEntity>(zv_ptr_base(e, 6));
        segment = static_cast<int>(pick[1]);
        parameter = pick[2];
    } else {
        AnswersFailed();
        ZVMLSystemVars::SetErrorVal(rc);
        if (rc != 0 || !picked.get()) return;
    }
    last_ = zv_ptr<ZVEntity>(zv_ptr_base(picked.get(), 6));
    target->SetEntity(last_);
    instance->SetDrawInst(inst);  // none for a pick in the model
    ZVMLSystemVars::SetLastEntity(last_);
    ZVMLSystemVars::SetSegment(segment);
    ZVMLSystemVars::SetParameter(parameter);
}

// GENSEL "prompt", count, six numbers: the part's general selection. The numbers (each 0 or 1) give
// back the selection flags as recorded: 0x1 set, 0x10 set, 0x4 clear, (nothing), 0x100 set, 0x2
// clear. The selection becomes the run's current selection for the statements that follow and its
// size goes into the count variable; @error 0. Otherwise @error is the ending event, and the count
// and the current selection keep their values. No answer can stand for a selection in a view.
void ZVMLInterpreter::Run::DoGenSel(std::string_view text) {
    ReadArgs(text, 8, 8);
    const std::string prompt = Text(0);
    const std::string count = Name(1);
    bool bit[6] = {false, false, false, false, false, false};
    for (std::size_t k = 0; k < 6; ++k) {
        const double v = Number(2 + k);
        if (v != 0 && v != 1) Fail(Which(2 + k) + ": a selection number must be 0 or 1");
        bit[k] = v == 1;
    }
    unsigned long flags = 0;
    if (bit[0]) flags |= 0x1;
    if (bit[1]) flags |= 0x10;
    if (!bit[2]) flags |= 0x4;
    if (bit[4]) flags |= 0x100;
    if (!bit[5]) flags |= 0x2;
    zv_ptr_set<ZVEntity> selected;
    const int rc = input_ ? input_->GenSel(doc_, prompt, flags, selected) : ZVMacroInput::kNotProvided;
    if (rc == ZVMacroInput::kNotProvided)
        Fail(std::string(keyword_) +
             " selects entities in a view and cannot run without the program's selection");
    if (!PromptTook(rc)) return;
    if (ZVMLVars::SetValue(count, static_cast<int>(selected.size()), &doc_, nullptr) != 0)
        Fail(Which(1) + ": cannot store into " + count);
    owner_.selection_ = selected;
    owner_.selected_ = true;
    nextPick_ = 0;  // GETNEXT starts at the first
}

// PAUSE "text": waits for the go-ahead; @error 0 for accept, else the ending event. Without the
// program's prompts there is nobody to wait for.
void ZVMLInterpreter::Run::DoPause(std::string_view text) {
    ReadArgs(text, 0, 1);
    const std::string shown = Given(0) ? Text(0) : std::string();
    if (!input_) return;
    const int rc = input_->Pause(shown);
    AnswersFailed();
    ZVMLSystemVars::SetErrorVal(rc == kEvAccept ? 0 : rc);
}
