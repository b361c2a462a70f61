#pragma once
// Puts a program transform on a segment of the graphics database as its modelling matrix. The
// transform type lives in core, which knows nothing of the display; this is its display output.
// The identity clears the segment's matrix, an offset becomes a translation, any other form is
// set from its sixteen values (narrowed to floats, as the segment tree keeps them).
#include "platform/graphics/ZVGMatrix.h"

class ZVMatrix;

// The segment tree's matrix of a program transform. The program maps row vectors (p * M, shift
// in the last row); the tree maps column vectors, so the values go in transposed.
ZVGMatrix ToGraphicsMatrix(const ZVMatrix& m);

// On the open segment.
void AddToHDB(const ZVMatrix& m);
// On the segment with that key, or the named segment (created when missing); it is closed again.
void AddToHDB(const ZVMatrix& m, long key);
void AddToHDB(const ZVMatrix& m, const char* name);
