#pragma once

#include "ByteBuffer.h"
#include "StdCtrls.h"
#include "TFileDialog.h"
#include "TForm.h"

#include <cstddef>

// The program's one window: the offset field and the Open and Save commands.
// Its components and their wiring come from its form description (Unit1Form.cpp).
class TForm1 : public TForm {
public:
    TForm1();
    ~TForm1() override;

    TButton* Button1 = nullptr;
    TButton* Button2 = nullptr;
    TOpenDialog* OpenDialog1 = nullptr;
    TSaveDialog* SaveDialog1 = nullptr;
    TEdit* Edit1 = nullptr;
    TLabel* Label1 = nullptr;

    void Button1Click(); // Open
    void Button2Click(); // Save
};

// The form description of TForm1: its properties and the wiring of its events.
[[nodiscard]] const TFormDescription& Form1Description();

extern TForm1* Form1;

// The converted image, held from the Open that made it until the next Open
// replaces it; none (length 0) while the window starts.
extern ByteBuffer OutBuffer;
extern std::size_t OutLength;
