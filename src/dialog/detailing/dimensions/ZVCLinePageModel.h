#pragma once
// The centre-line page without its controls: one of eight styles (ZVS::CenterlineType), one of
// three kinds of extension value (percent, inches, millimetres: the names of language text 10801),
// and the axial and radial extensions. The command fills it before the sheet opens and reads it
// after OK; the labels follow the choices.
#include <string>
#include <vector>

class ZVCLinePageModel {
public:
    static constexpr int kFirstStyle = 2618, kFirstValueType = 2610, kAxial = 2613, kRadial = 2614;
    static constexpr unsigned kValueTypeNames = 10801;

    ZVCLinePageModel();

    int Style() const { return style_; }
    int ValueType() const { return valueType_; }
    double Axial() const { return axial_; }
    double Radial() const { return radial_; }
    void SetStyle(int style);  // 0..7
    void SetValueType(int type);  // 0..2
    void SetAxial(double v) { axial_ = v; }
    void SetRadial(double v) { radial_ = v; }
    // Leaving an extension field: its text through the calculator (false: refused and told).
    bool LeaveExtension(bool axial, std::string& text);

    // The style buttons' captions and the value types' names; the labels they give.
    static const std::vector<std::string>& StyleNames();
    const std::vector<std::string>& ValueTypeNames() const { return valueTypeNames_; }
    std::string StyleLabel() const;
    std::string ExtensionLabel() const;  // both extensions show it

private:
    int style_ = 0, valueType_ = 0;
    double axial_ = 10.0, radial_ = 10.0;
    std::vector<std::string> valueTypeNames_;
};
