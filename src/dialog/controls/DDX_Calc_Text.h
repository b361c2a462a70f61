#pragma once
// The exchange functions of the dialogs' controls: numeric fields that take calculator expressions
// (the rules are ZVCalcField's), check boxes and three-state boxes, and two stand-alone range tests.
// Each takes the exchange first and the control second, and does nothing once the exchange failed.
// The integer forms test 32-bit values; a long or unsigned long variable holds one.
#include "select/ZVCalcField.h"

class QCheckBox;
class QLineEdit;
class ZVDataExchange;

// Integer fields: no bounds; isMinimum gives [bound, no maximum], else [no minimum, bound]; min..max.
void DDX_Calc_Text(ZVDataExchange* pDX, QLineEdit* edit, unsigned char& value);  // 0..255
void DDX_Calc_Text(ZVDataExchange* pDX, QLineEdit* edit, short& value);          // -32768..32767
void DDX_Calc_Text(ZVDataExchange* pDX, QLineEdit* edit, int& value);
void DDX_Calc_Text(ZVDataExchange* pDX, QLineEdit* edit, int& value, bool isMinimum, int bound);
void DDX_Calc_Text(ZVDataExchange* pDX, QLineEdit* edit, int& value, int min, int max);
void DDX_Calc_Text(ZVDataExchange* pDX, QLineEdit* edit, long& value);
void DDX_Calc_Text(ZVDataExchange* pDX, QLineEdit* edit, long& value, bool isMinimum, long bound);
void DDX_Calc_Text(ZVDataExchange* pDX, QLineEdit* edit, long& value, long min, long max);
void DDX_Calc_Text(ZVDataExchange* pDX, QLineEdit* edit, unsigned int& value);
void DDX_Calc_Text(ZVDataExchange* pDX, QLineEdit* edit, unsigned int& value, bool isMinimum,
                   unsigned int bound);
void DDX_Calc_Text(ZVDataExchange* pDX, QLineEdit* edit, unsigned int& value, unsigned int min,
                   unsigned int max);
void DDX_Calc_Text(ZVDataExchange* pDX, QLineEdit* edit, unsigned long& value);
void DDX_Calc_Text(ZVDataExchange* pDX, QLineEdit* edit, unsigned long& value, bool isMinimum,
                   unsigned long bound);
void DDX_Calc_Text(ZVDataExchange* pDX, QLineEdit* edit, unsigned long& value, unsigned long min,
                   unsigned long max);

// Real fields shown with `digits` significant digits (-1: 12). A float goes through a double; a
// value too large for a float is refused like an unreadable text.
void DDX_Calc_Text(ZVDataExchange* pDX, QLineEdit* edit, float& value, int digits);
void DDX_Calc_Text(ZVDataExchange* pDX, QLineEdit* edit, double& value, int digits);
// One bound: kinds 1 and 2 bound below, 3 and 4 above, any other kind none.
void DDX_Calc_Text(ZVDataExchange* pDX, QLineEdit* edit, double& value, ZVS::CalcTextRange kind, double bound,
                   int digits);
// min <= value <= max.
void DDX_Calc_Text(ZVDataExchange* pDX, QLineEdit* edit, double& value, double min, double max, int digits);
void DDX_Calc_Text(ZVDataExchange* pDX, QLineEdit* edit, double& value, ZVS::CalcTextRange lowKind,
                   double low, ZVS::CalcTextRange highKind, double high, int digits);
// A real field that may be left empty: empty stands for ZVCalcField::kUndefined.
void DDX_Calc_Text_Undefined(ZVDataExchange* pDX, QLineEdit* edit, double& value, int digits);

// In either direction: below the minimum (above the maximum) shows its message and fails.
void DDV_MinDouble(ZVDataExchange* pDX, double value, double min, int digits);
void DDV_MaxDouble(ZVDataExchange* pDX, double value, double max, int digits);

// A check box bound to a bool; a three-state box to 0 unchecked, 1 checked, 2 indeterminate (a
// variable outside 0..2 is set to 2 when shown).
void DDX_Check(ZVDataExchange* pDX, QCheckBox* box, bool& value);
void DDX_Tristate_Check(ZVDataExchange* pDX, QCheckBox* box, int& value);
