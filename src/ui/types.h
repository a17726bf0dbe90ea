// Small value types shared by the widget model and its backends.
#pragma once

#include <cstdint>
#include <string>

namespace ui {

// Colours as 0xRRGGBB; clDefault leaves the toolkit's colour.
using Color = std::int64_t;
constexpr Color clDefault = -1;
constexpr Color clBlack = 0x000000;
constexpr Color clWhite = 0xFFFFFF;
constexpr Color clRed = 0xFF0000;
constexpr Color clGreen = 0x008000;
constexpr Color clLime = 0x00FF00;
constexpr Color clBlue = 0x0000FF;
constexpr Color clYellow = 0xFFFF00;
constexpr Color clNavy = 0x000080;
constexpr Color clMaroon = 0x800000;
constexpr Color clGray = 0x808080;
constexpr Color clSilver = 0xC0C0C0;

struct Font {
    std::string Name;  // empty: the toolkit's default face
    int Size = 0;      // points; 0: the toolkit's default size
    bool Bold = false;
    Color Colour = clDefault;
    bool operator==(const Font&) const = default;
};

// Shift state bits, as the classic widget sets pass them to key and mouse events.
using ShiftState = unsigned;
constexpr ShiftState ssShift = 1;
constexpr ShiftState ssAlt = 2;
constexpr ShiftState ssCtrl = 4;
constexpr ShiftState ssLeft = 8;
constexpr ShiftState ssRight = 16;
constexpr ShiftState ssMiddle = 32;
constexpr ShiftState ssDouble = 64;

enum class MouseButton { Left, Right, Middle };

// Virtual key codes (the values the classic widget sets use).
using Key = unsigned;
constexpr Key VK_BACK = 8;
constexpr Key VK_TAB = 9;
constexpr Key VK_RETURN = 13;
constexpr Key VK_SHIFT = 16;
constexpr Key VK_CONTROL = 17;
constexpr Key VK_MENU = 18;
constexpr Key VK_ESCAPE = 27;
constexpr Key VK_SPACE = 32;
constexpr Key VK_PRIOR = 33;
constexpr Key VK_NEXT = 34;
constexpr Key VK_END = 35;
constexpr Key VK_HOME = 36;
constexpr Key VK_LEFT = 37;
constexpr Key VK_UP = 38;
constexpr Key VK_RIGHT = 39;
constexpr Key VK_DOWN = 40;
constexpr Key VK_INSERT = 45;
constexpr Key VK_DELETE = 46;
constexpr Key VK_F1 = 112;  // VK_F1 + n - 1 is Fn, up to F12
constexpr Key VK_F12 = 123;
// Letters and digits are their upper-case ASCII codes ('A' .. 'Z', '0' .. '9').

enum class ModalResult {
    None = 0,
    Ok = 1,
    Cancel = 2,
    Abort = 3,
    Retry = 4,
    Ignore = 5,
    Yes = 6,
    No = 7
};

enum class MsgType { Warning, Error, Information, Confirmation, Custom };

// Buttons of a message box, as bits.
using MsgButtons = unsigned;
constexpr MsgButtons mbOK = 1;
constexpr MsgButtons mbCancel = 2;
constexpr MsgButtons mbYes = 4;
constexpr MsgButtons mbNo = 8;
constexpr MsgButtons mbYesNo = mbYes | mbNo;
constexpr MsgButtons mbOKCancel = mbOK | mbCancel;
constexpr MsgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;
// Not a button: No is the answer Enter gives (a question whose Yes destroys
// something).
constexpr MsgButtons mbDefaultNo = 16;

struct Rect {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool operator==(const Rect&) const = default;
};

}  // namespace ui
