#pragma once
// The model frame's record in the part's frame-layout bytes, little-endian: the viewport layout
// (int32, 0-7), the tab pane's width (int32; minus the remembered width while collapsed), one
// byte per viewport position (nonzero: present), then each present viewport's record in position
// order (ZVModelViewCore::Serialize). The frame itself is a window (src/ui); the record works on
// what the frame offers through Target, so that it reads and writes the same without a window.
#include <cstdint>

class ZVArchive;
class ZVModelViewCore;

class ZVModelFrameRecord {
public:
    // Tab widths further from 0 than this are damage: reading leaves the tab pane alone.
    static constexpr std::int32_t kMaxTabWidth = 100000;

    class Target {
    public:
        virtual ~Target() = default;
        // Shows the layout with the given view numbers per position (0: the layout's default) and
        // tab width (-1: the pane is left alone).
        virtual void LayoutViewports(unsigned layout, unsigned first, unsigned second, unsigned third,
                                     unsigned fourth, int tabWidth) = 0;
        // The current layout, its viewports by position (null where there is none) and tab width.
        virtual void GetVPLayout(unsigned& layout, ZVModelViewCore* (&views)[4], int& tabWidth) const = 0;
    };

    static void Write(ZVArchive& ar, const Target& frame);
    // Shows the stored layout (each present viewport first on Top), then lets each viewport read
    // its own record. A damaged record (a layout above 7, a record that ends early) stops the
    // reading quietly, marked on the archive; what was shown before stays. A viewport whose
    // camera cannot be used keeps its own. A record for a position the layout does not have is
    // passed over.
    static void Read(ZVArchive& ar, Target& frame);

    // The viewports' render modes, a record of their own beside the frame's: per position an int32,
    // the mode of the viewport there (1 wireframe .. 9), 0 where there is none. Reading sets the
    // mode of each viewport present; an unknown mode, or a position without a viewport, is passed
    // over, and a record that ends early stops quietly.
    static void WriteRenderModes(ZVArchive& ar, const Target& frame);
    static void ReadRenderModes(ZVArchive& ar, Target& frame);
};
