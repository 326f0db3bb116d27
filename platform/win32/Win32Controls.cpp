/*
 * Selects an edit control's whole text: 0 to -1 means everything.
 */
#include "Win32Controls.h"

void Win32Edit::SelectAll()
{
    SendMessageW(Handle(), EM_SETSEL, 0, -1);
}
