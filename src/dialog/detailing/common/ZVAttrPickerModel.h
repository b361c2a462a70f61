#pragma once
// The active-attribute pickers without their windows: colour, line style, line width, leader style
// and witness style. Each starts from the part's active value (nothing chosen without a part),
// offers its buttons (64 colour cells, 4 styles, 8 widths, 8 leader styles, 4 witness styles), and
// on OK answers the chosen value. A number typed beside the buttons wins over them; it counts
// colours, leader and witness styles from 1, line styles and widths by their own values.
#include <string>

class ZVPartDoc;

class ZVAttrPickerModel {
public:
    enum Kind { kColour, kStyle, kWidth, kLeader, kWitness };

    ZVAttrPickerModel(Kind kind, ZVPartDoc* doc);

    Kind GetKind() const { return kind_; }
    int Buttons() const;
    // The button (or colour cell) chosen; -1 none.
    int Chosen() const { return chosen_; }
    void Choose(int index);
    // The typed number field: at most this many characters, digits only.
    int MaxTypedChars() const;
    void SetTyped(const std::string& text);
    const std::string& Typed() const { return typed_; }
    // Only the colour picker of a part can take its colour from an entity.
    bool HasSetFromEntity() const { return kind_ == kColour && doc_ != nullptr; }
    // The value OK gives; -1 when nothing is chosen or typed.
    int Value() const;
    // The command's part after OK: the value becomes the part's active attribute (whose setter
    // refuses values outside its range and records what it takes).
    void ApplyTo(ZVPartDoc& doc) const;

private:
    Kind kind_;
    ZVPartDoc* doc_;
    int chosen_ = -1;
    std::string typed_;
};
