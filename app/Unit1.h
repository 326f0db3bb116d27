#pragma once

#include "TFileDialog.h"
#include "TForm.h"

#include <memory>

namespace Ui {
class TForm1;
}

// The program's one window: the offset field and the Open and Save commands.
// Its controls and their wiring come from Unit1.ui.
class TForm1 : public TForm {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    TOpenDialog OpenDialog1;
    TSaveDialog SaveDialog1;

private slots:
    void Button1Click(); // Open
    void Button2Click(); // Save

private:
    std::unique_ptr<Ui::TForm1> ui;
};

extern TForm1* Form1;
