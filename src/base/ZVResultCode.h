#pragma once
// The numbers the model API returns from its int functions: 0 for success, the others say why a call
// was refused. The values are part of the API (extension modules and macros compare them), so they
// never change; a new reason gets a new number.
enum ZVResultCode : int {
    kZVOk = 0,
    kZVInvalid = 29,         // an invalid argument or state; nothing changed
    kZVNotRigid = 39,        // a transform that would scale what only moves and turns
    kZVForbidden = 40,       // refused by the entity's own rules (a forbidden operation, a too-short trim)
    kZVNotSupported = 41,    // the entity has no such operation (an unknown type, the base class)
    kZVOutOfRange = 48,      // a value outside its range; nothing stored
    kZVUnknownId = 55,       // an identifier the call does not serve
    kZVBadSegment = 68,      // a segment number the entity does not have
    kZVBadParameter = 69,    // a curve parameter outside 0..1 on an open curve
    kZVBadValue = 70,        // a value the structure cannot take (a scale below 1e-8, a level inside itself)
};
