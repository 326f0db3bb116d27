#include "Unit1.h"

#include "Exception.h"
#include "Locale.h"
#include "ReadWholeFile.h"
#include "StrToInt.h"
#include "TApplication.h"
#include "TMemoryStream.h"
#include "WidenConstants.h"

#include <new>
#include <string>
#include <utility>

TForm1* Form1 = nullptr;
ByteBuffer OutBuffer;
std::size_t OutLength = 0;

namespace {

// Shows one candidate's prompt and maps the box's result to an answer.
TPromptAnswer AskWithMessageBox(const std::string& prompt)
{
    const MessageBoxStyle style{MessageButtons::YesNoCancel, MessageIcon::None, true};
    switch (Application->MessageBox(prompt, "Replace?", style)) {
    case MessageResult::Yes: return TPromptAnswer::Yes;
    case MessageResult::Cancel: return TPromptAnswer::Cancel;
    default: return TPromptAnswer::No;
    }
}

} // namespace

TForm1::TForm1()
{
    CreateComponents(Form1Description());
    OutBuffer.clear();
    OutLength = 0;
}

TForm1::~TForm1()
{
    ByteBuffer().swap(OutBuffer);
    OutLength = 0;
}

// Open: choose and read a file, read the offset, ask about every candidate.
// Any failure before the scan leaves the image held before untouched.
void TForm1::Button1Click()
{
    if (!OpenDialog1->Execute())
        return;
    const std::string fileName = OpenDialog1->FileName;
    ByteBuffer input = ReadWholeFile(fileName);
    const std::int32_t threshold = StrToInt(Edit1->Text());

    ByteBuffer image;
    try {
        // The input copy becomes the image, or is released once the image is made.
        image = WidenConstants(std::move(input), threshold, AskWithMessageBox, DecimalSeparator());
    } catch (const std::bad_alloc&) {
        throw Exception("Not enough memory to convert file " + fileName);
    }
    OutBuffer = std::move(image); // releases the image held before
    OutLength = OutBuffer.size();
}

// Save: write the image to the chosen file. The image stays held, so that a
// second Save writes the same bytes again.
void TForm1::Button2Click()
{
    if (!SaveDialog1->Execute())
        return;
    TMemoryStream stream;
    stream.SetPointer(OutBuffer.data(), OutLength); // no second copy of a large image
    stream.SaveToFile(SaveDialog1->FileName);
}
