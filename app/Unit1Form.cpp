// The form description of TForm1: every property that differs from the
// platform's defaults, and the wiring of the two clicks to their handlers.
// Both backends build their window from it.
#include "Unit1.h"

#include <string>

const TFormDescription& Form1Description()
{
    static const TFormDescription description{
        .Name = "Form1",
        .Caption = "Tarnwick",
        .Bounds = {320, 246, 200, 105}, // outer, on the screen
        .ClientWidth = 192,             // the controls' extent, where no frame is drawn
        .ClientHeight = 78,
        .FontName = "MS Sans Serif",
        .FontPoints = 8,
        .Components = {
            {TComponentKind::Button, "Button1", {16, 48, 75, 25}, "Open", 0,
             BindField(&TForm1::Button1), BindEvent(&TForm1::Button1Click)},
            {TComponentKind::Button, "Button2", {112, 48, 75, 25}, "Save", 1,
             BindField(&TForm1::Button2), BindEvent(&TForm1::Button2Click)},
            {TComponentKind::OpenDialog, "OpenDialog1", {}, "lua files|*.lub", -1,
             BindField(&TForm1::OpenDialog1), {}},
            {TComponentKind::SaveDialog, "SaveDialog1", {}, "lua files|*.lub", -1,
             BindField(&TForm1::SaveDialog1), {}},
            {TComponentKind::Edit, "Edit1", {64, 16, 121, 21}, "0", 2,
             BindField(&TForm1::Edit1), {}},
            {TComponentKind::Label, "Label1", {37, 20, 17, 13}, "Off:", -1,
             BindField(&TForm1::Label1), {}},
        },
    };
    return description;
}
