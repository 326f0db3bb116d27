#include "Unit1.h"

#include "BuildPrompt.h"
#include "Exception.h"
#include "Locale.h"
#include "ReadWholeFile.h"
#include "StrToInt.h"
#include "TMemoryStream.h"
#include "TPromptSeries.h"
#include "WidenConstants.h"

#include <cstdint>
#include <new>
#include <string>
#include <utility>

TForm1* Form1 = nullptr;
ByteBuffer OutBuffer;
std::size_t OutLength = 0;

namespace {

// The widest prompt: the value of the largest negative single has the most
// characters. Offsets past 4 GiB take more digits than the eight shown here.
std::string WidestPrompt(const std::string& decimalSeparator)
{
    const std::uint8_t lowestSingle[] = {0x03, 0xFF, 0xFF, 0x7F, 0xFF};
    return BuildPrompt(lowestSingle, 0, decimalSeparator);
}

// The prompts of one Open: one box, as wide as the widest prompt, so that its
// buttons stay in place from one candidate to the next.
MessageBoxStyle PromptStyle(const std::string& decimalSeparator)
{
    return {.buttons = MessageButtons::YesNoCancel, .icon = MessageIcon::None, .fixedPitch = true,
            .sizingText = WidestPrompt(decimalSeparator)};
}

// Shows one candidate's prompt in the Open's box; maps the box's result to an
// answer.
AskFunction AskIn(TPromptSeries& prompts)
{
    return [&prompts](const std::string& prompt) {
        switch (prompts.Ask(prompt)) {
        case MessageResult::Yes: return TPromptAnswer::Yes;
        case MessageResult::Cancel: return TPromptAnswer::Cancel;
        default: return TPromptAnswer::No;
        }
    };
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

// Open: choose and read a file, read the offset, ask about every candidate in
// one box, which closes when the scan ends (or an error ends it, before the
// error box opens). Any failure before the scan leaves the image held before
// untouched.
void TForm1::Button1Click()
{
    if (!OpenDialog1->Execute())
        return;
    const std::string fileName = OpenDialog1->FileName;
    ByteBuffer input = ReadWholeFile(fileName);
    std::int32_t threshold = 0;
    try {
        threshold = StrToInt(Edit1->Text());
    } catch (...) {
        // The error box names the fault; the field holds the text to correct.
        Edit1->SetFocus();
        Edit1->SelectAll();
        throw;
    }

    ByteBuffer image;
    try {
        const std::string separator = DecimalSeparator();
        TPromptSeries prompts("Replace?", PromptStyle(separator));
        // The input copy becomes the image, or is released once the image is made.
        image = WidenConstants(std::move(input), threshold, AskIn(prompts), separator);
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
