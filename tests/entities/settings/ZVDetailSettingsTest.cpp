// The detail settings record: its stored byte layout, copies that keep markers, and the setters
// that filter what they store.
#include "display/ZVBasicAttrib.h"
#include "platform/storage/ZVArchive.h"
#include "entities/settings/ZVDetailSettings.h"
#include "tests/support/ZVStreamImage.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <limits>
#include <vector>

namespace {

// Part files hold this record inline with no tag or length of its own, so one byte out of place
// shifts everything the part's settings store after it.
TEST(ZVDetailSettings, DefaultRecordStoresTheKnownBytes) {
    // The expected size adds up as 133 bytes ahead of the symbol strings, 3 for those strings, 19
    // for the supplied value and its flags, 45 for the dimension font and 52 for the note font,
    // 252 in all. Each empty text costs one length byte, and each default font name costs four, so
    // a changed default text changes this total even when the field order stays the same.
    const std::vector<std::uint8_t> bytes = ArchiveImage(ZVDetailSettings());
    const std::vector<std::uint8_t> head = {
        0,    6,                                               // primary and angular units
        0,    0,    0,    0,    0,    0,    0x10, 0x00,        // unit scale: the not-set real (DBL_MIN)
        0,    0,    '.',  0,                                   // label shown, empty label, decimal, reference
        0,    3,    8,    0,    1,    3,    3,    0,    1, 0,  // linear and angular formats, dual shown
        3,                                                     // dual units
        0x52, 0xB8, 0x1E, 0x85, 0xEB, 0x51, 0x04, 0x40,        // 2.54
        0,    0,    '.',                                       // dual label shown, empty label, decimal
        1,                                                     // the standard stands here
        0,    0,    3,    8,    0,    0,                       // dual placement .. trailing zero
        0,    0,    0,    0,    0,    0,    0xF0, 0x3F,        // tolerance text scale 1.0
    };
    // This has to stop the test on a mismatch, because the iterator arithmetic below assumes the
    // record is long enough to hold each range it cuts out.
    ASSERT_EQ(bytes.size(), 252u);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + head.size()), head);
    // The three symbol strings (empty) sit between the leader pen and the value flags, and the
    // note font closes the record with its four alignment bytes.
    const std::size_t texts = 14 + 10 + 19 + 44 + 46;
    // The five groups end where the stored head rows and their continuation end: 14 + 10 + 19
    // bytes reach the tolerance text scale, 44 cover that scale and both tolerances, and 46 cover
    // the witness, arrow and leader settings. That makes 133, so index 132 is the last byte before
    // the texts.
    EXPECT_EQ(bytes[texts - 1], 1);  // leader pen
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + texts, bytes.begin() + texts + 3),
              (std::vector<std::uint8_t>{0, 0, 0}));
    const std::vector<std::uint8_t> tail = {3, 'B', 'o', 'x'};
    // The note font takes 4 bytes of name, 5 reals of 8 bytes, 4 flag bytes and 4 alignment bytes,
    // which is 52, so its name starts 52 bytes before the end. Counting from the end keeps this
    // check independent of the offsets used above.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.end() - 52, bytes.end() - 48), tail);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.end() - 4, bytes.end()),
              (std::vector<std::uint8_t>{0, 0, 1, 1}));
}

// Every setting takes a value of its own, in the order the stored record holds them, and the
// bytes it must store are noted beside it: a setting out of place, left out or stored twice shows
// as a byte in the wrong place.
TEST(ZVDetailSettings, EverySettingStoresInItsOwnPlace) {
    using S = ZVDetailSettings;
    // The helpers below each do two things together: they call a setter on this record and append
    // the bytes that setting must produce to the expected image. The order of the calls is
    // therefore the stored order, while the setters themselves could run in nearly any order.
    S s;
    std::vector<std::uint8_t> want;
    // One counter feeds the bytes, characters, tri-states and reals, so no two settings filled
    // through it share a value. It is used 77 times and ends at 177, which still fits a byte.
    int next = 100;  // byte values, one per setting
    auto byte = [&](void (S::*set)(std::uint8_t)) {
        const auto v = static_cast<std::uint8_t>(next++);
        (s.*set)(v);
        want.push_back(v);
    };
    // The value is passed in here because the running counter starts at 100, beyond the last
    // colour kept as given (63), and such a colour would be stored as 255. The calls below use
    // colours 41 to 43 and pens 5 to 7, so the witness, arrow and leader groups can still be told
    // apart.
    auto colourOrPen = [&](void (S::*set)(std::uint8_t), std::uint8_t v) {  // the setters filter
        (s.*set)(v);
        want.push_back(v);
    };
    auto character = [&](void (S::*set)(char)) {
        const auto v = static_cast<std::uint8_t>(next++);
        (s.*set)(static_cast<char>(v));
        want.push_back(v);
    };
    // The parameter is generic so that setters with different signatures all fit, and the cast to
    // void drops whatever a setter may return. A setter passed here must not be overloaded, since
    // a generic parameter gives the compiler nothing to choose an overload by.
    auto tri = [&](auto set) {  // any byte: a tri-state keeps its low byte
        const auto v = static_cast<std::uint8_t>(next++);
        (void)(s.*set)(static_cast<TriState>(v));
        want.push_back(v);
    };
    // Shifting takes the low byte first whatever the byte order of the host, so the expected image
    // is little-endian. For example 102.25 has the bits 0x4059900000000000 and is appended as 00
    // 00 00 00 00 90 59 40.
    auto storedReal = [&](double v) {
        const auto bits = std::bit_cast<std::uint64_t>(v);
        for (int i = 0; i < 8; ++i) want.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    };
    // The quarter is exact in binary, so the value set and the value expected have identical bits
    // and no rounding can blur the comparison.
    auto real = [&](void (S::*set)(double)) {
        const double v = next++ + 0.25;
        (s.*set)(v);
        storedReal(v);
    };
    // A text is stored as one length byte followed by its characters with no terminator, so "mm"
    // becomes 2, 'm', 'm'. One byte of length is enough for the short texts used in this test.
    auto storedText = [&](const std::string& v) {
        want.push_back(static_cast<std::uint8_t>(v.size()));
        want.insert(want.end(), v.begin(), v.end());
    };

    byte(&S::SetPrimaryUnits);
    byte(&S::SetAngularUnits);
    real(&S::SetPrimaryConversion);
    tri(&S::SetPrimaryLabelDisplay);
    s.SetPrimaryLabel("mm");
    storedText("mm");
    character(&S::SetPrimaryDecimal);
    tri(&S::SetReference);
    byte(&S::SetPrimaryLinearRep);
    byte(&S::SetPrimaryLinearPrecision);
    byte(&S::SetPrimaryLinearRounding);
    tri(&S::SetPrimaryLinearLeadZero);
    tri(&S::SetPrimaryLinearTrailZero);
    byte(&S::SetPrimaryAngularRep);
    byte(&S::SetPrimaryAngularPrecision);
    tri(&S::SetPrimaryAngularLeadZero);
    tri(&S::SetPrimaryAngularTrailZero);
    tri(&S::SetUseDualDimension);
    byte(&S::SetDualUnits);
    real(&S::SetDualConversion);
    tri(&S::SetDualLabelDisplay);
    s.SetDualLabel("in");
    storedText("in");
    character(&S::SetDualDecimal);
    byte(&S::SetStandard);
    byte(&S::SetDualPlacement);
    byte(&S::SetDualRep);
    byte(&S::SetDualPrecision);
    byte(&S::SetDualRounding);
    tri(&S::SetDualLeadZero);
    tri(&S::SetDualTrailZero);
    real(&S::SetSupSubScale);
    byte(&S::SetLinearTolMode);
    real(&S::SetLinearTolUpperValue);
    real(&S::SetLinearTolLowerValue);
    tri(&S::SetLinearTolShortZero);
    byte(&S::SetAngularTolMode);
    real(&S::SetAngularTolUpperValue);
    real(&S::SetAngularTolLowerValue);
    tri(&S::SetAngularTolShortZero);
    tri(&S::SetUseComponentAttributes);
    byte(&S::SetWitnessStyle);
    real(&S::SetWitnessGap);
    real(&S::SetWitnessShear);
    colourOrPen(&S::SetWitnessColor, 41);
    colourOrPen(&S::SetWitnessPen, 5);
    tri(&S::SetShortRadial);
    byte(&S::SetArrowDirection);
    byte(&S::SetFirstArrowStyle);
    byte(&S::SetSecondArrowStyle);
    real(&S::SetArrowGap);
    colourOrPen(&S::SetArrowColor, 42);
    colourOrPen(&S::SetArrowPen, 6);
    byte(&S::SetLeaderStyle);
    real(&S::SetLeaderGap);
    byte(&S::SetLeaderGapFlag);
    colourOrPen(&S::SetLeaderColor, 43);
    colourOrPen(&S::SetLeaderPen, 7);
    s.SetPrefix("pre");
    storedText("pre");
    s.SetSuffix("post");
    storedText("post");
    s.SetBody("body");
    storedText("body");
    // The stored order is flag, supplied value, actual value, so the two reals are appended only
    // after the flag. Setting the value later would replace the counter's byte in the flag with
    // TriYes.
    s.SetUserValue(77.25);  // before the flag: setting the value sets the flag too
    tri(&S::SetEditValue);
    storedReal(77.25);
    storedReal(0.0);  // the actual value has no setter
    tri(&S::SetUserText);
    byte(&S::SetModifier);
    s.SetDimFontName("Sans");
    storedText("Sans");
    real(&S::SetDimAspect);
    real(&S::SetDimLineSpacing);
    real(&S::SetDimCharHeight);
    real(&S::SetDimSlantAngle);
    tri(&S::SetDimFilledFont);
    tri(&S::SetDimStrikethroughFlag);
    tri(&S::SetDimUnderlineFlag);
    tri(&S::SetDimMirrorFlag);
    byte(&S::SetDimJustification);
    tri(&S::SetDimAlignedFlag);
    tri(&S::SetDimAutoCenterFlag);
    byte(&S::SetDimHorzAlign);
    byte(&S::SetDimVertAlign);
    s.SetNoteFontName("Serif");
    storedText("Serif");
    real(&S::SetNoteAspect);
    real(&S::SetNoteSpacing);
    real(&S::SetNoteCharHeight);
    real(&S::SetNoteCharSlant);
    real(&S::SetNoteAngle);
    tri(&S::SetNoteFilledFontFlag);
    tri(&S::SetNoteStrikethroughFlag);
    tri(&S::SetNoteUnderlineFlag);
    tri(&S::SetNoteMirrorFlag);
    byte(&S::SetNoteJustification);
    byte(&S::SetNotePath);
    byte(&S::SetNoteHorzAlign);
    byte(&S::SetNoteVertAlign);

    // Past 255 the cast to a byte would wrap and settings could start sharing values, which would
    // let two swapped fields go unnoticed.
    ASSERT_LT(next, 256);
    // The first comparison checks the writing order alone. The second loads the image and stores
    // it again, so a reader that takes two fields in a different order from the writer fails here
    // even though the writer is right.
    EXPECT_EQ(ArchiveImage(s), want);
    EXPECT_EQ(ArchiveImage(FromArchiveImage<ZVDetailSettings>(want)), want);
}

// Builds a record with values in every group, from units through tolerances to both fonts, for the
// round trip and the short record. Its texts are mostly longer than the default ones, so the
// fields behind them sit at other offsets than in a default record.
ZVDetailSettings Unusual() {
    ZVDetailSettings s;
    s.SetPrimaryUnits(1);
    s.SetAngularUnits(8);
    s.SetPrimaryConversion(25.4);
    s.SetPrimaryLabel("mm");
    s.SetPrimaryDecimal(',');
    s.SetReference(TriYes);
    s.SetStandard(4);
    s.SetLinearProp(16, 5, TriYes, TriNo, 2, 1);
    s.SetDualDimProp(5, 1, "m", 0.001, 2, 1, 4, 6, TriYes, TriYes);
    s.SetLinearTolerance(3, 0.02, -0.01, 0.75, 1);
    s.SetAngularTolerance(2, 0.5, -0.25, 0.75, 0);
    s.SetWitnessProp(2, 0.0625, 0.3);
    s.SetWitnessColor(12);
    s.SetArrowPen(4);
    s.SetLeaderProp(5, 0.1, 1, 1);
    s.SetPrefix("|DIA");
    s.SetSuffix("THRU");
    s.SetBody("<>");
    s.SetUserValue(42.5);
    s.SetModifier(7);
    s.SetDimFontInformation("Times New Roman", 0.8, 1.5, 0.25, 0.2);
    s.SetDimFontFlags(1, 0, 1, 0, 2, 1, 1, 0, 2);
    s.SetNoteFontInformation("Mono", 0.6, 1.2, 0.3, 0.1, 1.5, 2);
    s.SetNoteFontFlags(0, 1, 0, 1, 1, 2, 0);
    return s;
}

TEST(ZVDetailSettings, StoredRecordReadsBackEqual) {
    const ZVDetailSettings unusual = Unusual();
    // The three records cover ordinary values, the not-set markers and the mixed markers. The
    // markers matter because loading replaces unusable reals by defaults: 1e300 is rejected, yet
    // the even larger DBL_MAX that means mixed must come back unchanged, and so must DBL_MIN for
    // not set.
    ZVDetailSettings collected;
    collected.UnInitialize();
    ZVDetailSettings mixed;
    mixed.TriStateMix();
    mixed.SetPrefix("|???");
    mixed.SetDimCharHeight(ZVDetailSettings::kRealMixed);
    mixed.SetPrimaryDecimal(ZVDetailSettings::kCharMixed);
    // Pointers let the loop work on the records themselves, where a list of records would copy
    // them first and put the copy constructor into the result. The list type is spelled out
    // because one address is to a const object and the others are not, so it could not be deduced.
    for (const ZVDetailSettings* s :
         std::initializer_list<const ZVDetailSettings*>{&unusual, &collected, &mixed}) {
        const ZVDetailSettings back = FromArchiveImage<ZVDetailSettings>(ArchiveImage(*s));
        // Equality and the stored image are compared separately, so a field that one of the two
        // comparisons leaves out can still be caught by the other.
        EXPECT_TRUE(back == *s);
        EXPECT_EQ(ArchiveImage(back), ArchiveImage(*s));
    }
    // Guards the loop above against an equality operator that answers true for everything.
    EXPECT_FALSE(FromArchiveImage<ZVDetailSettings>(ArchiveImage(unusual)) == ZVDetailSettings());
}

// A stored record from a damaged or foreign file may hold reals no drawing can use; they load as
// their defaults and the rest of the record as stored.
TEST(ZVDetailSettings, UnusableStoredRealsLoadAsTheirDefaults) {
    // Three kinds of unusable real are stored: a finite value that is too large, a NaN and an
    // infinity. The ordinary 0.75 next to them must survive, which shows that the replacement is
    // made field by field and does not reset the whole font. A NaN left in place would also fail
    // the comparison below, as it equals nothing.
    ZVDetailSettings stored;
    stored.SetDimCharHeight(1e300);
    stored.SetDimAspect(std::numeric_limits<double>::quiet_NaN());
    stored.SetNoteCharHeight(-std::numeric_limits<double>::infinity());
    stored.SetNoteAspect(0.75);
    const ZVDetailSettings back = FromArchiveImage<ZVDetailSettings>(ArchiveImage(stored));
    const ZVDetailSettings defaults;
    EXPECT_EQ(back.GetDimCharHeight(), defaults.GetDimCharHeight());
    EXPECT_EQ(back.GetDimAspect(), defaults.GetDimAspect());
    EXPECT_EQ(back.GetNoteCharHeight(), defaults.GetNoteCharHeight());
    EXPECT_EQ(back.GetNoteAspect(), 0.75);
}

TEST(ZVDetailSettings, TriStatesKeepOnlyTheirLowByte) {
    ZVDetailSettings s;
    // 300 is 256 + 44, so one byte keeps 44. That is none of the named states, and loading hands
    // it back as it is instead of turning it into one of them.
    s.SetReference(static_cast<TriState>(300));
    EXPECT_EQ(FromArchiveImage<ZVDetailSettings>(ArchiveImage(s)).GetReference(), 44);
}

TEST(ZVDetailSettings, ShortRecordLeavesTheTargetAsItWas) {
    std::vector<std::uint8_t> bytes = ArchiveImage(Unusual());
    // The last 8 bytes are single flags and alignments, so cutting 10 also takes 2 bytes from the
    // note angle in front of them. Reading thus fails only after nearly the whole record has been
    // taken in, and the target must still equal a default record: values may reach it only once
    // the complete record has been read.
    bytes.resize(bytes.size() - 10);
    ZVDetailSettings s;
    ZVArchive ar(bytes);
    s.Serialize(ar);
    EXPECT_TRUE(ar.Failed());
    EXPECT_TRUE(s == ZVDetailSettings());
}

TEST(ZVDetailSettings, CopiesKeepEveryMarker) {
    ZVDetailSettings collected;
    collected.UnInitialize();
    collected.SetSuffix("|???");
    // Declared first and assigned afterwards so that the assignment operator runs; an initialiser
    // here would use the copy constructor, which the next record covers.
    ZVDetailSettings copy;
    copy = collected;
    const ZVDetailSettings constructed(collected);
    for (const ZVDetailSettings* s : std::initializer_list<const ZVDetailSettings*>{&copy, &constructed}) {
        EXPECT_TRUE(*s == collected);
        EXPECT_EQ(s->GetPrimaryUnits(), ZVDetailSettings::kByteNotSet);
        EXPECT_EQ(s->GetPrimaryDecimal(), ZVDetailSettings::kCharNotSet);
        EXPECT_EQ(s->GetDimCharHeight(), DBL_MIN);
        EXPECT_EQ(s->GetUseDualDimension(), TriNotSet);
        EXPECT_EQ(s->GetDimFontName(), std::string(1, '\x01'));
        std::string text;
        s->GetPrefix(text);
        EXPECT_EQ(text, std::string(1, '\x01'));
        s->GetSuffix(text);
        EXPECT_EQ(text, std::string(1, '\x02'));
        // Read as a symbol string, the not-set marker is one entry with its own symbol, not an
        // empty string. An empty body has no entries at all, so the two cases stay distinct.
        const zv_string body = s->GetBody();
        ASSERT_EQ(body.GetNumEntries(), 1);
        EXPECT_EQ(body.GetSymbol(0), ZVSSymbol::NotSet);
    }
}

// Symbol strings travel as their text form: a copy holds what parsing that text gives, which is not
// always the same entries (a doubled bar inside a symbol's text starts a plain entry).
TEST(ZVDetailSettings, SymbolStringsCopyThroughTheirTextForm) {
    // This prefix goes in as one entry and comes out of the copy as two: the diameter symbol with
    // "a", then a plain entry "|b". Code that keeps entry indexes across a copy cannot rely on
    // them.
    zv_string prefix;
    prefix.AddEntry(ZVSSymbol::Diameter, "a|b");
    ZVDetailSettings s;
    s.SetPrefix(prefix);
    s.SetSuffix("x|SUP2|SUP");
    const ZVDetailSettings copy(s);
    const zv_string copied = copy.GetPrefix();
    ASSERT_EQ(copied.GetNumEntries(), 2);
    EXPECT_EQ(copied.GetSymbol(0), ZVSSymbol::Diameter);
    EXPECT_STREQ(copied.GetText(0), "a");
    EXPECT_STREQ(copied.GetText(1), "|b");
    zv_string prefixBack;
    zv_string body;
    zv_string suffix;
    copy.GetTextParts(prefixBack, body, suffix);
    EXPECT_EQ(body.GetNumEntries(), 0);
    // The suffix holds two |SUP codes but only two entries, the plain "x" and the superscript. The
    // second code closes the superscript without adding an entry, and the text form read below
    // still contains it.
    ASSERT_EQ(suffix.GetNumEntries(), 2);
    EXPECT_EQ(suffix.GetSymbol(1), ZVSSymbol::Superscript);
    std::string text;
    copy.GetSuffix(text);
    EXPECT_EQ(text, "x|SUP2|SUP");
    // A marker code with text after it is a symbol entry like any other, not the marker.
    s.SetBody("|---x");
    s.GetBody(text);
    EXPECT_EQ(text, "|---x");
}

TEST(ZVDetailSettings, ColoursAndPensOutsideTheirTablesMeanTheEntitysOwn) {
    using Setter = void (ZVDetailSettings::*)(std::uint8_t);
    using Getter = void (ZVDetailSettings::*)(std::uint8_t&, std::uint8_t&) const;
    // Each case sets one colour or pen on a fresh record and reads the pair back. Colours 0 to 63
    // are kept and larger ones become 255, with 63 and 64 testing both sides of the limit. For
    // pens, 0 becomes 255, while 8 is stored unchanged.
    struct Case {
        const char* what;
        Setter set;
        Getter get;
        bool colour;
        int value;
        int stored;
    };
    // The typed pointers also pick the overload with two byte references, since the leader getter
    // has another form that fills a ZVBasicAttrib.
    const Getter witness = &ZVDetailSettings::GetWitnessAttributes;
    const Getter arrow = &ZVDetailSettings::GetArrowAttributes;
    const Getter leader = &ZVDetailSettings::GetLeaderAttributes;
    const Case cases[] = {
        {"witness colour 64", &ZVDetailSettings::SetWitnessColor, witness, true, 64, 255},
        {"leader colour 63", &ZVDetailSettings::SetLeaderColor, leader, true, 63, 63},
        {"arrow colour 200", &ZVDetailSettings::SetArrowColor, arrow, true, 200, 255},
        {"arrow pen 0", &ZVDetailSettings::SetArrowPen, arrow, false, 0, 255},
        {"witness pen 8", &ZVDetailSettings::SetWitnessPen, witness, false, 8, 8},
        {"leader pen 0", &ZVDetailSettings::SetLeaderPen, leader, false, 0, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVDetailSettings s;
        (s.*c.set)(static_cast<std::uint8_t>(c.value));
        // The getters give the pen first and the colour second. The default pen is 1 and the
        // default colour 0, so exchanged results show up in the check of the value that was not
        // set.
        std::uint8_t pen = 0;
        std::uint8_t colour = 0;
        (s.*c.get)(pen, colour);
        EXPECT_EQ(c.colour ? colour : pen, c.stored);
        EXPECT_EQ(c.colour ? pen : colour, c.colour ? 1 : 0);  // the other one keeps its default
    }
}

TEST(ZVDetailSettings, BasicAttributesTakeOnlyColourAndPen) {
    ZVDetailSettings s;
    s.SetLeaderColor(9);
    s.SetLeaderPen(3);
    ZVBasicAttrib attrib;
    // Style and width are given values beforehand because the getter writes into an existing
    // object. The caller's own style and width must still be there afterwards, so callers have to
    // fill them in themselves.
    attrib.style = 2;
    attrib.width = 5;
    s.GetLeaderAttributes(attrib);
    EXPECT_EQ(attrib.colour, 9);
    EXPECT_EQ(attrib.pen, 3);
    EXPECT_EQ(attrib.style, 2);
    EXPECT_EQ(attrib.width, 5);
}

TEST(ZVDetailSettings, ClearingTheUserValueKeepsIt) {
    ZVDetailSettings s;
    s.SetUserValue(2.5);
    EXPECT_EQ(s.GetEditValue(), TriYes);
    // Only the flag goes back to TriNo. The number stays in the record, so code must look at the
    // flag before using the supplied value.
    s.ClearUserValue();
    EXPECT_EQ(s.GetEditValue(), TriNo);
    EXPECT_EQ(s.GetUserValue(), 2.5);
}

TEST(ZVDetailSettings, MixingTriStatesSparesTheShortRadialFlag) {
    ZVDetailSettings s;
    // Only tri-states change here: the units byte stays 0 and the character height stays 0.125.
    // Bytes, reals, characters and texts have mixed markers of their own and must be set
    // separately, as the round trip test does.
    s.TriStateMix();
    EXPECT_EQ(s.GetShortRadial(), TriNo);
    EXPECT_EQ(s.GetReference(), TriMixed);
    EXPECT_EQ(s.GetNoteMirrorFlag(), TriMixed);
    EXPECT_EQ(s.GetPrimaryUnits(), 0);
    EXPECT_EQ(s.GetDimCharHeight(), 0.125);
}

// The merge steps of the drafting entities build on these rules.
class MergeProbe : public ZVDetailSettings {
public:
    using ZVDetailSettings::MergeSettings;
    using ZVDetailSettings::MergeValue;
    using ZVDetailSettings::ValueTypeFlags;
};

TEST(ZVDetailSettings, MergedValuesAgreeOrBecomeMixed) {
    // A merged value moves one way: not set takes the first value, an equal value keeps it, a
    // different one makes it mixed, and mixed is final. Here 0.125 is taken, 0.25 turns it into
    // DBL_MAX, and the second 0.125 does not bring it back. The start must be the not-set marker,
    // or the first value would be compared with whatever was there.
    double height = ZVDetailSettings::kRealNotSet;
    for (double v : {0.125, 0.25, 0.125}) MergeProbe::MergeValue(height, v);
    EXPECT_EQ(height, DBL_MAX);

    std::uint8_t units = ZVDetailSettings::kByteNotSet;
    MergeProbe::MergeValue(units, 1);
    MergeProbe::MergeValue(units, 1);
    EXPECT_EQ(units, 1);
    MergeProbe::MergeValue(units, 2);
    MergeProbe::MergeValue(units, 1);
    EXPECT_EQ(units, ZVDetailSettings::kByteMixed);

    char decimal = ZVDetailSettings::kCharNotSet;
    MergeProbe::MergeValue(decimal, ',');
    EXPECT_EQ(decimal, ',');
    MergeProbe::MergeValue(decimal, '.');
    EXPECT_EQ(decimal, ZVDetailSettings::kCharMixed);

    // A tri-state is merged from a plain bool, so true becomes TriYes, and a later false gives
    // TriMixed instead of overwriting it.
    TriState filled = TriNotSet;
    MergeProbe::MergeValue(filled, true);
    EXPECT_EQ(filled, TriYes);
    MergeProbe::MergeValue(filled, true);
    EXPECT_EQ(filled, TriYes);
    MergeProbe::MergeValue(filled, false);
    EXPECT_EQ(filled, TriMixed);

    std::string font = ZVDetailSettings::kTextNotSet;
    MergeProbe::MergeValue(font, "Box");
    EXPECT_EQ(font, "Box");
    MergeProbe::MergeValue(font, "Mono");
    EXPECT_EQ(font, ZVDetailSettings::kTextMixed);
    MergeProbe::MergeValue(font, "Box");
    EXPECT_EQ(font, ZVDetailSettings::kTextMixed);
}

TEST(ZVDetailSettings, MergedSymbolStringsCompareTheirTextForms) {
    MergeProbe s;
    s.UnInitialize();
    // The prefix of an uninitialised record carries the not-set entry, which is what lets the
    // first merge take "|DIA" over instead of comparing against it.
    zv_string prefix = s.GetPrefix();
    MergeProbe::MergeValue(prefix, zv_string("|DIA"));
    EXPECT_EQ(static_cast<std::string>(prefix), "|DIA");
    MergeProbe::MergeValue(prefix, zv_string("|dia"));  // the same text form once parsed
    EXPECT_EQ(static_cast<std::string>(prefix), "|DIA");
    // An empty string is a value like any other and not a missing one, so it disagrees with "|DIA"
    // and the result is mixed.
    MergeProbe::MergeValue(prefix, zv_string(""));
    s.SetPrefix(prefix);
    std::string text;
    s.GetPrefix(text);
    EXPECT_EQ(text, std::string(1, '\x02'));
    MergeProbe::MergeValue(prefix, zv_string("|DIA"));
    ASSERT_EQ(prefix.GetNumEntries(), 1);
    EXPECT_EQ(prefix.GetSymbol(0), ZVSSymbol::Mixed);
}

// Pictures of single entities merged into a collected record: each setting by the rule above,
// and only the settings a picture holds.
TEST(ZVDetailSettings, MergedPicturesCollectWhatTheyHold) {
    // Uninitialising first makes this a picture of only the five settings that follow. A default
    // record would count as holding every setting and would make the collected values disagree
    // with defaults no entity had.
    ZVDetailSettings first;
    first.UnInitialize();
    first.SetDimCharHeight(0.25);
    first.SetPrimaryDecimal(',');
    first.SetDimFilledFont(TriYes);
    first.SetDimFontName("Box");
    first.SetPrefix("|DIA");
    // The copy carries the not-set markers along, so this picture holds the same five settings
    // plus the note aspect added below.
    ZVDetailSettings second = first;
    second.SetDimCharHeight(0.5);
    second.SetPrefix("|dia");  // the same text form once parsed
    second.SetNoteAspect(0.7);  // the first picture does not hold it

    MergeProbe collected;
    collected.UnInitialize();
    // The first merge moves the five held values into an empty collection. The second finds 0.25
    // against 0.5 and mixes the height, keeps the equal decimal, fill flag, font and prefix, and
    // takes the note aspect 0.7, since nothing was collected for it yet.
    collected.MergeSettings(first);
    collected.MergeSettings(second);
    EXPECT_EQ(collected.GetDimCharHeight(), ZVDetailSettings::kRealMixed);
    EXPECT_EQ(collected.GetPrimaryDecimal(), ',');
    EXPECT_EQ(collected.GetDimFilledFont(), TriYes);
    EXPECT_EQ(collected.GetDimFontName(), "Box");
    EXPECT_EQ(static_cast<std::string>(collected.GetPrefix()), "|DIA");
    EXPECT_EQ(collected.GetNoteAspect(), 0.7);
    EXPECT_EQ(collected.GetPrimaryUnits(), ZVDetailSettings::kByteNotSet) << "held by no picture";

    // This picture has the first one's height of 0.25 again, which must not undo the mixed height.
    // Its empty prefix counts as held and so mixes the prefix, and its TriNo mixes the fill flag.
    ZVDetailSettings third = first;
    third.SetPrefix("");
    third.SetDimFilledFont(TriNo);
    collected.MergeSettings(third);
    std::string prefix;
    collected.GetPrefix(prefix);
    EXPECT_EQ(prefix, ZVDetailSettings::kTextMixed);
    EXPECT_EQ(collected.GetDimFilledFont(), TriMixed);
    EXPECT_EQ(collected.GetDimCharHeight(), ZVDetailSettings::kRealMixed) << "mixed stays mixed";
}

TEST(ZVDetailSettings, ValueTypesGiveTheSuppliedValueAndUserTextFlags) {
    struct Case {
        int type;
        bool known;
        TriState edit;
        TriState user;
    };
    // Types 0 to 5 are known. Types 2, 3 and 5 turn on the supplied value, type 1 alone turns on
    // the user text, and no type turns on both.
    const Case cases[] = {{0, true, TriNo, TriNo},        {1, true, TriNo, TriYes},
                          {2, true, TriYes, TriNo},       {3, true, TriYes, TriNo},
                          {4, true, TriNo, TriNo},        {5, true, TriYes, TriNo},
                          {6, false, TriMixed, TriMixed}, {-1, false, TriMixed, TriMixed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Both flags start as TriMixed, which no known type gives, so a known type that failed to
        // write one of them would be noticed. For an unknown type the result is false and both
        // flags read TriMixed.
        TriState edit = TriMixed;
        TriState user = TriMixed;
        EXPECT_EQ(MergeProbe::ValueTypeFlags(c.type, edit, user), c.known);
        EXPECT_EQ(edit, c.edit);
        EXPECT_EQ(user, c.user);
    }
}

TEST(ZVDetailSettings, StyleCodesNameTheLinesDrawn) {
    // The code counts what is left out: a missing first line adds 2 and a missing second line adds
    // 1, so 0 means both are drawn and 3 means neither.
    EXPECT_EQ(ZVDetailSettings::WitnessStyleCode(true, true), 0);
    EXPECT_EQ(ZVDetailSettings::WitnessStyleCode(true, false), 1);
    EXPECT_EQ(ZVDetailSettings::WitnessStyleCode(false, true), 2);
    EXPECT_EQ(ZVDetailSettings::WitnessStyleCode(false, false), 3);
    // 6 is the 2 that the witness code gives for the same first two flags, plus 4 with the third
    // flag true. In the second case both lines are present and the third flag is false, which
    // leaves 0.
    EXPECT_EQ(ZVDetailSettings::LeaderStyleCode(false, true, true), 6);
    EXPECT_EQ(ZVDetailSettings::LeaderStyleCode(true, true, false), 0);
}

}  // namespace
