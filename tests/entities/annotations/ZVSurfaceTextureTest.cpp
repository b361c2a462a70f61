// Surface-texture symbols: the shape the type, lay and texts give, the symbol's lines and circle,
// which texts each shape shows, the extension line that grows with long texts, the shelf, the
// SURFACETEXTURE and SURFTEXTADDARROW statements, the sheet and the stream.
#include "entities/annotations/ZVSurfaceTexture.h"

#include "display/ZVFontManager.h"
#include "entities/structure/ZVLevel.h"
#include "entities/text/ZVTextEdit.h"
#include "platform/objstore/g_stream.h"
#include "services/ZVMacroText.h"
#include "services/ZVStdioFile.h"
#include "tests/support/ZVPartFixture.h"
#include "tests/support/ZVScratchFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Two rather than one, so a length that misses its scaling by the height no longer matches the
// expected values, which are given in character heights.
constexpr double kTextureH = 2.0;

class ZVSurfaceTextureTest : public ZVPartTestFixture {
protected:
    static ZVNoteAttrib Attrib() {
        ZVNoteAttrib a;
        a.height = kTextureH;
        a.aspect = 1.0;
        a.font = "Box";
        a.leaderSide = 0;
        return a;
    }
    // Leader type 0 and symbol angle 0.0 are fixed here; the stream test builds its symbol
    // directly because it needs other values for both.
    ZVSurfaceTexture* Symbol(unsigned char type, unsigned char lay, const ZVSurfaceTexture::Texts& texts,
                             const ZVMatrix& m = ZVMatrix()) {
        return Add(store().create<ZVSurfaceTexture>(Attrib(), m, type, lay, 0, 0.0, texts, nullptr, nullptr,
                                                    nullptr));
    }
    // The symbol's lines as "x1 y1 x2 y2" in character heights.
    static std::vector<std::string> Lines(const ZVSurfaceTexture& s, std::vector<bool>* shown = nullptr,
                                          int* arcs = nullptr) {
        // GetExportSymbolGeometry fills all of these in one call. Positions and letter are asked
        // for but dropped; the tests look only at the lines, the number of circles and the eight
        // flags.
        g_array<ZVWitness> lines;
        g_array<ZVWitnessArc> circles;
        g_array<ZVCoord> positions;
        std::array<bool, 8> flags{};
        std::string letter;
        (void)s.GetExportSymbolGeometry(lines, circles, &positions, &flags, &letter);
        std::vector<std::string> out;
        // Three decimals let exact strings stand in for a tolerance: 0.8660254 and 0.866 both
        // print as "0.866". A tiny negative value would print as "-0.000" and fail to match
        // "0.000".
        const auto f = [](double v) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.3f", v / kTextureH);
            return std::string(buf);
        };
        for (const ZVWitness& w : lines)
            out.push_back(f(w.GetPoint(0).x()) + " " + f(w.GetPoint(0).y()) + " " + f(w.GetPoint(1).x()) +
                          " " + f(w.GetPoint(1).y()));
        // The flags tell which texts the shape shows. As the tests below use them, 0 and 1 are the
        // roughness values, 4 is the lay sign and 7 is the material removed.
        if (shown) shown->assign(flags.begin(), flags.end());
        if (arcs) *arcs = static_cast<int>(circles.size());
        return out;
    }
};

// Both legs meet at the origin and stand at 60 degrees, since 1.5 / 0.866 and 3 / 1.732 are both
// about 1.732. The long leg is twice the short one, and its upper end is where the extension line
// starts.
const std::string kShortLeg = "-0.866 1.500 0.000 0.000", kLongLeg = "0.000 0.000 1.732 3.000";

TEST_F(ZVSurfaceTextureTest, TheShapeFollowsTheTypeTheLayAndTheTexts) {
    ZVSurfaceTexture::Texts none, cutoff, waveSpacing, removed;
    cutoff.cutoff = "0.8";
    waveSpacing.waveSpacing = "5";
    removed.materialRemoved = "2";
    // For types 0 and 3 the shape is the type itself when bare, one more with only a lay sign, and
    // two more as soon as a cut-off, wave spacing or removal text is there, whatever the lay. So
    // type 3 gives 3, 4 or 5. Type 6 stays 6 even with a lay and a cut-off, and type 5 with a lay
    // gives 1, just as type 0 does.
    struct Case {
        unsigned char type, lay;
        ZVSurfaceTexture::Texts texts;
        unsigned char shape;
    } cases[] = {
        {0, 0, none, 0}, {0, 1, none, 1},   {0, 1, cutoff, 2},  {0, 0, waveSpacing, 2}, {3, 0, none, 3},
        {3, 1, none, 4}, {3, 0, cutoff, 5}, {3, 2, removed, 5}, {6, 1, cutoff, 6},      {5, 1, none, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " lay " + std::to_string(c.lay));
        EXPECT_EQ(Symbol(c.type, c.lay, c.texts)->GetType(), c.shape);
    }
    // The setters must bring the shape up to date as well. Lay 3 on the bare symbol turns shape 0
    // into 1, then type 3 keeps that lay and gives 4. GetType returns this derived shape, while
    // GetSymbolType returns the type that was set.
    ZVSurfaceTexture* s = Symbol(0, 0, none);
    s->SetLayDirection(3);
    EXPECT_EQ(s->GetType(), 1);
    s->SetType(3);
    EXPECT_EQ(s->GetType(), 4);
    EXPECT_EQ(s->GetSymbolType(), 3);
}

TEST_F(ZVSurfaceTextureTest, EachShapeDrawsItsBarsCircleAndTexts) {
    // Every text is filled in, so a flag that is false further down comes from the shape and not
    // from an empty text.
    ZVSurfaceTexture::Texts all;
    all.maxRoughness = "3.2";
    all.minRoughness = "1.6";
    all.cutoff = "0.8";
    all.roughnessSpacing = "0.1";
    all.waveHeight = "0.05";
    all.waveSpacing = "5";
    all.materialRemoved = "2";
    ZVSurfaceTexture::Texts layOnly;

    std::vector<bool> shown;
    int arcs = 0;
    // A lay sign alone on the basic symbol: the short bar.
    EXPECT_EQ(Lines(*Symbol(0, 1, layOnly), &shown, &arcs),
              (std::vector<std::string>{kShortLeg, kLongLeg, "1.732 3.000 2.232 3.000"}));
    // The short bar ends at 2.232, half a height past the long leg's end at 1.732. The full
    // extension line in the next case ends at 4.732, three heights past it.
    EXPECT_EQ(arcs, 0);
    // Removal required with a lay sign alone: the closing bar and the full extension line.
    EXPECT_EQ(Lines(*Symbol(3, 1, layOnly)),
              (std::vector<std::string>{kShortLeg, kLongLeg, "-0.866 1.500 0.866 1.500",
                                        "1.732 3.000 4.732 3.000"}));
    // The perpendicular lay sign is drawn, not written.
    EXPECT_EQ(Lines(*Symbol(0, 2, layOnly), &shown),
              (std::vector<std::string>{kShortLeg, kLongLeg, "1.732 3.000 2.232 3.000",
                                        "1.450 0.500 1.450 1.500", "1.200 0.500 1.700 0.500"}));
    // Flag 4 is off because the two strokes centred on x = 1.450 already draw the sign; a written
    // letter would double it. Lay 4 in the next cases is written, so there the flag is on.
    EXPECT_FALSE(shown[4]);

    // Every text on a closed symbol shows; material removed only there.
    (void)Lines(*Symbol(3, 4, all), &shown);
    EXPECT_EQ(shown, std::vector<bool>(8, true));
    (void)Lines(*Symbol(0, 4, all), &shown);
    EXPECT_EQ(shown, (std::vector<bool>{true, true, true, true, true, true, true, false}));
    // Removal prohibited: the circle, and only the roughness values.
    EXPECT_EQ(Lines(*Symbol(6, 4, all), &shown, &arcs), (std::vector<std::string>{kShortLeg, kLongLeg}));
    // The cut-off is set here too, yet no extension line follows the two legs: shape 6 has neither
    // bar nor extension.
    EXPECT_EQ(arcs, 1);
    EXPECT_EQ(shown, (std::vector<bool>{true, true, false, false, false, false, false, false}));
}

// Measured with the stroked font, a cut-off longer than three character heights lengthens the
// extension line to its width.
TEST_F(ZVSurfaceTextureTest, ALongCutoffLengthensTheExtensionLine) {
    // The font must be loaded before ExtendedLine runs, because the line's length depends on the
    // measured width of the cut-off.
    ZVFontManager::InitFont(ZV_TEST_SUPPORT_DIR);
    ZVSurfaceTexture::Texts texts;
    texts.cutoff = "0.8";
    ZVSurfaceTexture* shortText = Symbol(0, 0, texts);
    texts.cutoff = "0.0000008 mm";
    ZVSurfaceTexture* longText = Symbol(0, 0, texts);
    g_array<ZVCoord> a, b;
    shortText->ExtendedLine(a, kTextureH);
    longText->ExtendedLine(b, kTextureH);
    ZVFontManager fm;
    // Measured at unit size, so w comes out in character heights and is multiplied by kTextureH
    // below.
    ASSERT_TRUE(fm.SetAttrib("Box", 1, 1, 0, 1, 0, 0, 0, false, false, false, false, 0, 2, 0.5));
    double w = 0, h = 0;
    ASSERT_TRUE(fm.GetTextExtent(texts.cutoff.c_str(), &w, &h));
    ZVFontManager::Terminate();
    ASSERT_GT(w, 3.0) << "the text must be wider than three heights for this test";
    // "0.8" is narrow, so the minimum of three heights applies: (3 + 1.732) * 2 = 9.464. With a
    // tolerance of 1e-12 the offset has to be 1.732 itself; the full square root of three would be
    // off by about 1e-4.
    EXPECT_NEAR(a[1].x(), (3 + 1.732) * kTextureH, 1e-12);
    // Above three heights the width replaces the minimum. A width of 5, for example, would end the
    // line at 13.464.
    EXPECT_NEAR(b[1].x(), (w + 1.732) * kTextureH, 1e-9);
}

TEST_F(ZVSurfaceTextureTest, TheShelfSpansFromThreeHeightsInsideToTwoOutside) {
    ZVSurfaceTexture* s = Symbol(0, 0, {});
    ZVCoord ul, ur, ll, lr;
    s->GetTextBox(ul, ur, ll, lr);
    const ZVWitness& shelf = s->GetWitness();
    ASSERT_EQ(shelf.GetNumPoints(), 2u);
    // The shelf is measured from the right edge of the text box and lies half a height below its
    // top. It is five heights long, 10 units here.
    EXPECT_EQ(shelf.GetPoint(0), ZVCoord(lr.x() - 3 * kTextureH, ul.y() - kTextureH / 2, 0));
    EXPECT_EQ(shelf.GetPoint(1), ZVCoord(lr.x() + 2 * kTextureH, ul.y() - kTextureH / 2, 0));
    // Both points coincide, so the leader brings no end of its own. AddLeader keeps point 0 and
    // puts the last point on the shelf's right end.
    ZVLeader leader(g_array<ZVCoord>{{20, -8, 0}, {20, -8, 0}}, ZVArrowhead());
    s->AddLeader(leader, nullptr);
    ASSERT_EQ(s->GetNumLeaders(), 1u);
    EXPECT_EQ(s->GetLeader(0).GetPoint(0), ZVCoord(20, -8, 0));
    EXPECT_EQ(s->GetLeader(0).GetPoint(s->GetLeader(0).GetNumPoints() - 1), shelf.GetPoint(1));
}

TEST_F(ZVSurfaceTextureTest, TheStatementsAreFixedTextWithEscapedTexts) {
    ZVSurfaceTexture::Texts texts;
    // The quotes and the line break would end a string or a statement early, so the expected text
    // has them as backslash sequences.
    texts.maxRoughness = "3.2 \"Ra\"";
    texts.cutoff = "0.8\n";
    ZVMatrix at;
    // The shift shows that positions are written in world coordinates: the symbol at (5, 6), and
    // the leader's point (4, -2) as (9, 4).
    at.Translate(ZVCoord(5, 6, 0));
    ZVSurfaceTexture* s = Symbol(3, 1, texts, at);
    ZVLeader leader(g_array<ZVCoord>{{4, -2, 0}, {4, -2, 0}}, ZVArrowhead());
    s->AddLeader(leader, nullptr);
    const std::string path = dir / "st.zml";
    {
        // The inner block ends the file object's life before the path is read back.
        ZVStdioFile file;
        ASSERT_TRUE(file.Open(path).ok());
        // Here -1 goes with a complete export, as the comparison of the whole text below shows.
        EXPECT_EQ(s->Export(&file, 0, 0), -1);
    }
    const std::string out = ZVScratchFolder::ReadFile(path);
    const std::string want =
        "SURFACETEXTURE 3, 1, 0, 0.0000000000, \"3.2 \\\"Ra\\\"\", \"\", \"0.8\\n\", \"\", \"\", \"\", \"\", "
        ", "
        "5.0000000000, 6.0000000000, 0.0000000000, 9, " +
        level->GetZVMLLevelName() +
        ", \"Box\", adTextAtt, anEntAtt\n\n"
        "CLEAR hText\nHENTITY hText\nLASTENT hText\nTEXTEXTRA hText, 0, 2.0000000000, 0.5000000000, 0\n\n"
        "CLEAR hSurfText\nHENTITY hSurfText\nLASTENT hSurfText\nSURFTEXTADDARROW hSurfText, , 9.0000000000, "
        "4.0000000000, 0.0000000000\n";
    // What comes before the statement is not compared, but everything after it is, so extra output
    // behind the arrow would fail. The assertion must stop the test first, since substr throws
    // when given npos.
    const std::size_t from = out.find("SURFACETEXTURE");
    ASSERT_NE(from, std::string::npos) << out;
    EXPECT_EQ(out.substr(from), want);
}

TEST_F(ZVSurfaceTextureTest, TheSheetKeepsWhatItChangedOnlyAfterOK) {
    ZVSurfaceTexture* s = Symbol(0, 0, {});
    // Marks the state that the single Undo at the end must return to.
    doc.NoteState();
    EXPECT_EQ(s->Edit(ZVCoord()), static_cast<Events>(13)) << "no sheet registered";
    // Static, so the lambda can read it without a capture and each Edit sees its current value.
    static bool ok = false;
    ZVTextEdit::Register(ZVTextEdit::Sheet::SurfaceTexture, [](ZVEntity& e) {
        // The type is changed before the answer is given, so a cancelled sheet leaves a real
        // change for Edit to take back.
        static_cast<ZVSurfaceTexture&>(e).SetType(3);
        return ok;
    });
    ok = false;
    EXPECT_EQ(s->Edit(ZVCoord()), static_cast<Events>(13));
    EXPECT_EQ(s->GetType(), 0) << "cancelled: taken back";
    ok = true;
    EXPECT_EQ(s->Edit(ZVCoord()), static_cast<Events>(0));
    // The registration is not tied to this test's symbol, so it is cleared before the next
    // assertion that could leave the test early.
    ZVTextEdit::Register(ZVTextEdit::Sheet::SurfaceTexture, nullptr);
    EXPECT_EQ(s->GetType(), 3);
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(s->GetType(), 0) << "one undo step";
}

TEST_F(ZVSurfaceTextureTest, TheStreamKeepsEveryField) {
    // Seven different letters, so two texts swapped between writing and reading would show.
    ZVSurfaceTexture::Texts texts{"a", "b", "c", "d", "e", "f", "g"};
    ZVSurfaceTexture* s = Add(store().create<ZVSurfaceTexture>(Attrib(), ZVMatrix(), 3, 5, 2, 0.25, texts,
                                                               nullptr, nullptr, nullptr));
    g_stream out(g_stream::file, g_encoding::binary, &store());
    s->stream(out);
    // The same stream method writes and reads, depending on the stream it gets. Starting from a
    // default symbol means each value checked below has to come from the stream.
    ZVSurfaceTexture back;
    g_stream in(g_stream::file, g_encoding::binary, &store(),
                reinterpret_cast<const std::uint8_t*>(out.buffer().data()), out.buffer().size());
    back.stream(in);
    ASSERT_TRUE(in.ok()) << in.error();
    EXPECT_EQ(back.GetType(), s->GetType());
    EXPECT_EQ(back.GetSymbolType(), 3);
    EXPECT_EQ(back.GetLayDirection(), 5);
    EXPECT_EQ(back.GetLeaderType(), 2);
    EXPECT_EQ(back.GetSymbolAngle(), 0.25);
    const ZVSurfaceTexture::Texts& t = back.GetTexts();
    EXPECT_EQ(std::vector<std::string>({t.maxRoughness, t.minRoughness, t.cutoff, t.roughnessSpacing,
                                        t.waveHeight, t.waveSpacing, t.materialRemoved}),
              std::vector<std::string>({"a", "b", "c", "d", "e", "f", "g"}));
}

}  // namespace
