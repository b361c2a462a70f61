#pragma once
// The part record's stored fields, listed once in the order the part's "Contents" stream holds
// them after its format version; ZVPartContents writes and reads the stream through this table
// (the embedded objects and the version come first, outside it). Fields that a version brought in
// say so; the special colours, the settings records and the two values that only old versions
// hold have forms of their own.
#include "entities/document/database/ZVPartRecord.h"
#include "entities/settings/ZVSettingsRecords.h"
#include "platform/storage/ZVArchiveFields.h"

#include <tuple>

struct ZVPartRecordFields {
    using R = ZVPartRecord;

    // Settings records and the camera lights came with version 29, colour 74 with version 34.
    static constexpr int kTaggedSettings = 29;
    static constexpr int kColour74 = 34;

    // Colour 64, then 74, then 65..73; a record without colour 74 gives it colour 64's value.
    struct SpecialColours {
        void Write(ZVArchive& ar, const R& r, int version) const {
            ar.WriteDWord(r.SpecialColour(64));
            if (version >= kColour74) ar.WriteDWord(r.SpecialColour(74));
            for (int id = 65; id <= 73; ++id) ar.WriteDWord(r.SpecialColour(id));
        }
        void Read(ZVArchive& ar, R& r, int version) const {
            r.specialColours[0] = ar.ReadDWord();
            r.specialColours[10] = version >= kColour74 ? ar.ReadDWord() : r.specialColours[0];
            for (std::size_t i = 1; i <= 9; ++i) r.specialColours[i] = ar.ReadDWord();
        }
    };

    struct Settings {
        void Write(ZVArchive& ar, const R& r, int version) const {
            r.settings.Write(ar, version >= kTaggedSettings);
        }
        void Read(ZVArchive& ar, R& r, int version) const { r.settings.Read(ar, version >= kTaggedSettings); }
    };

    // Records before version 29 hold a byte and a real here that nothing reads.
    struct UnusedOfOldVersions {
        void Write(ZVArchive& ar, const R&, int version) const {
            if (version >= kTaggedSettings) return;
            ar.WriteByte(0);
            ar.WriteDouble(0.0);
        }
        void Read(ZVArchive& ar, R&, int version) const {
            if (version >= kTaggedSettings) return;
            ar.ReadByte();
            ar.ReadDouble();
        }
    };

    static constexpr auto kStored = std::tuple{
        &R::palette,
        &R::constant3D,
        &R::worldCoordDisplay,
        &R::depth,
        SpecialColours{},
        &R::layoutMode,
        &R::splineTolerance,
        &R::coincidentDist,
        &R::surfaceDev,
        &R::normalDev,
        &R::maximumEdgeLen,
        Settings{},
        &R::propertyMap,
        &R::frameLayout,
        UnusedOfOldVersions{},
        &R::activeCPlaneNumber,
        ZVSince<R, bool>{kTaggedSettings, &R::cameraLight},
        ZVSince<R, bool>{kTaggedSettings, &R::lightMarkers},
        ZVSince<R, double>{kTaggedSettings, &R::lightScaling},
    };
};
