#include "Unit1.h"

#include "ui_Unit1.h"

#include "Exception.h"
#include "ReadWholeFile.h"
#include "StrToInt.h"
#include "TApplication.h"
#include "TMemoryStream.h"
#include "WidenConstants.h"

#include <QLocale>

#include <new>
#include <vector>

TForm1* Form1 = nullptr;

namespace {

// The converted image, held from the Open that made it until the next Open
// replaces it; none (length 0) while the window starts.
std::vector<std::uint8_t> OutBuffer;
std::size_t OutLength = 0;

const QString LuaFilter = QStringLiteral("lua files|*.lub");

// Shows one candidate's prompt and maps the box's result to an answer.
TPromptAnswer AskWithMessageBox(const std::string& prompt)
{
    const MessageBoxStyle style{MessageButtons::YesNoCancel, MessageIcon::None, true};
    switch (Application->MessageBox(QString::fromUtf8(prompt), QStringLiteral("Replace?"), style)) {
    case MessageResult::Yes: return TPromptAnswer::Yes;
    case MessageResult::Cancel: return TPromptAnswer::Cancel;
    default: return TPromptAnswer::No;
    }
}

} // namespace

TForm1::TForm1(QWidget* parent) : TForm(parent), ui(std::make_unique<Ui::TForm1>())
{
    ui->setupUi(this);
    OpenDialog1.Filter = LuaFilter;
    SaveDialog1.Filter = LuaFilter;
    SetDesignedBounds(QPoint(320, 246), QSize(200, 105), QSize(192, 78));
    // The label sizes itself to its text, so that "Off:" shows whole in
    // whichever font stands in for the designed one.
    ui->Label1->resize(ui->Label1->sizeHint().expandedTo(ui->Label1->size()));
    ui->Button1->setFocus();

    OutBuffer.clear();
    OutLength = 0;
}

TForm1::~TForm1()
{
    std::vector<std::uint8_t>().swap(OutBuffer);
    OutLength = 0;
}

// Open: choose and read a file, read the offset, ask about every candidate.
// Any failure before the scan leaves the image held before untouched.
void TForm1::Button1Click()
{
    if (!OpenDialog1.Execute(this))
        return;
    const QString fileName = OpenDialog1.FileName;
    std::vector<std::uint8_t> input = ReadWholeFile(fileName);
    const std::int32_t threshold = StrToInt(ui->Edit1->text());

    const std::string separator = QLocale::system().decimalPoint().toStdString();
    std::vector<std::uint8_t> image;
    try {
        // The input copy becomes the image, or is released once the image is made.
        image = WidenConstants(std::move(input), threshold, AskWithMessageBox, separator);
    } catch (const std::bad_alloc&) {
        throw Exception(QStringLiteral("Not enough memory to convert file %1").arg(fileName));
    }
    OutBuffer = std::move(image); // releases the image held before
    OutLength = OutBuffer.size();
}

// Save: write the image to the chosen file. The image stays held, so that a
// second Save writes the same bytes again.
void TForm1::Button2Click()
{
    if (!SaveDialog1.Execute(this))
        return;
    TMemoryStream stream;
    stream.SetPointer(OutBuffer.data(), OutLength); // no second copy of a large image
    stream.SaveToFile(SaveDialog1.FileName);
}
