#pragma once
// The attribute records with which texts and notes are made and edited: the entity attributes and
// every text setting (font, height, aspect, angle, spacing, slant, alignment, path, display flags)
// and the attributes of the drawn components (arrowheads, leaders, witness lines). The part
// document fills them from its active settings and detail settings; the texts copy them in and
// out. Plain values.
#include "display/ZVBasicAttrib.h"
#include "entities/object/ZVEntityAttrib.h"

#include <string>

struct ZVTextAttrib {
    ZVTextAttrib() = default;
    // The four bytes of the entity attributes; everything else as a new record.
    ZVTextAttrib(unsigned char colour, unsigned char style, unsigned char width, unsigned char pen) {
        entity.basic.colour = colour;
        entity.basic.style = style;
        entity.basic.width = width;
        entity.basic.pen = pen;
    }

    ZVEntityAttrib entity;
    double height = 1.0;       // character height, part units
    double aspect = 1.0;       // width to height
    double angle = 0.0;        // radians
    double lineSpacing = 1.0;
    unsigned char justification = 0;  // 0..2
    unsigned char path = 0;            // 0..3
    unsigned char horzAlign = 0;       // 0 left, 1 centre, 2 right
    unsigned char vertAlign = 0;       // 0 top, 1 middle, 2 bottom
    unsigned char leaderSide = 2;      // labels: 0 right, 1 left, 2 automatic
    double slant = 0.0;                // radians
    double supSubScale = 0.5;          // size of superscripts and subscripts
    bool mirrored = false;
    bool filled = false;
    bool underlined = false;
    bool strikeThrough = false;
    std::string font;
    // True: arrows, leaders and witness lines take their own colour and pen.
    bool useComponentAttributes = false;
    ZVBasicAttrib witness;
    ZVBasicAttrib arrow;
    ZVBasicAttrib leader;
    unsigned char arrowStyle = 0;        // 0..8
    unsigned char secondArrowStyle = 0;  // a dimension's second arrowhead; texts do not keep it
    double arrowHeight = 1.0;
    double secondArrowHeight = 1.0;
};

// Notes and labels: a text record and whether the note's text names a file whose content it shows.
struct ZVNoteAttrib : ZVTextAttrib {
    using ZVTextAttrib::ZVTextAttrib;

    bool fileNote = false;
};
