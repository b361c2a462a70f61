// A store written in pieces to a sink joins up to exactly the stream of a whole write, in both
// encodings and whatever the piece size, and reads back.
#include "ObjStoreTestAtoms.h"
#include "platform/objstore/ZVStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each round makes three atoms: a number, a node and the number that node owns. Nodes link back to
// the one before, so references run between rounds; the first node has none before it and links to
// its own number instead.
void Fill(ZVStore& store, int n) {
    TNode* previous = nullptr;
    for (int i = 0; i < n; ++i) {
        TNum* num = store.create<TNum>();
        num->value(i * 0.5 - 3);
        // Rounds 0, 3, 6 and so on get a name with quotes and a line break, so both encodings are
        // cut into pieces with such characters in them.
        num->name(i % 3 ? "plain" : "with \"quote\" and\nbreak");
        TNode* node = store.create<TNode>();
        node->link.set(previous ? static_cast<GAtom*>(previous) : num);
        node->owned.set(store.create<TNum>());
        node->members.insert(num);
        previous = node;
    }
}

TEST(ZVStoreWriteSink, PiecesJoinUpToTheWholeStreamInBothEncodings) {
    ZVStore store;
    Fill(store, 400);
    for (g_encoding encoding : {g_encoding::binary, g_encoding::text}) {
        const std::string whole = store.write(encoding);
        // The last size is 16 MiB, more than the whole stream takes, so the sink must be called
        // just once; 64 bytes must give over 100 calls.
        for (std::size_t chunk : {std::size_t{0}, std::size_t{64}, std::size_t{5000}, std::size_t{1} << 24}) {
            std::string joined;
            int pieces = 0;
            store.write(
                encoding,
                [&](std::string& piece) {
                    ++pieces;
                    joined += piece;
                    piece.clear();
                },
                chunk);
            EXPECT_TRUE(joined == whole) << "chunk " << chunk << (encoding == g_encoding::text ? " text" : " binary");
            if (chunk == 64) {
                EXPECT_GT(pieces, 100) << "small chunks are handed over while the store writes";
            }
            if (chunk == (std::size_t{1} << 24)) {
                EXPECT_EQ(pieces, 1);
            }
        }
        ZVStore again;
        auto atoms = again.read(whole);
        ASSERT_TRUE(atoms.ok()) << atoms.error().message;
        // 400 rounds of three atoms each.
        EXPECT_EQ(atoms->size(), 1200u);
    }
}

}  // namespace
