#pragma once
// The attribute setters all display code uses on the open segment: colour, pen, line style and
// width, each mirrored into its user index so that printing can map it again, plus the
// draw-on-top setting and the highlight callbacks. Values outside their valid range set nothing.
#include <string>

// Colour-map index 0-74 (255 and anything above 74: nothing). rgb: 0x00BBGGRR of an explicit
// colour, 0 when the colour has none. lock: the colour wins over the segment tree below.
void SetColorAttributes(unsigned char colour, bool lock, unsigned long rgb);
// Pen 1-8; the lock has no effect (pens are a printing attribute only).
void SetPenAttributes(unsigned char pen, bool lock);
// Any style but 255 is recorded; styles 0-4 also set the line and edge patterns (and the lock).
void SetStyleAttributes(unsigned char style, bool lock);
// Odd widths 1-15 set the line and edge weight; anything else sets nothing.
void SetWidthAttributes(unsigned char width, bool lock);

// Draws the open segment in front of everything else (temporary displays, markers, the grid).
void HC_Draw_On_Top();
// Installs the four highlight callbacks on the open segment.
void SetHighlightCallbacks();

// Writes a byte as two lower-case hexadecimal digits at `pos` of `name` (which must be long enough).
void PutHexByte(std::string& name, size_t pos, unsigned char value);

// The line and edge patterns of styles 0-4; null for any other style.
const char* LinePatternOfStyle(unsigned char style);
const char* EdgePatternOfStyle(unsigned char style);

// Key of the colour-and-pen subsegment "cnnpnn" of the open segment (created and set up on first
// use) when `separate` and not both values are 255; otherwise the key of the open segment itself.
long OpenColorPenSegment(bool separate, unsigned char colour, unsigned char pen);
