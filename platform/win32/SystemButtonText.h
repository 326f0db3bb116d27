#pragma once

#include <string>

// The text of the message-box button `id` (IDYES, IDNO, IDCANCEL) as the
// system's own message boxes show it, in the user's language and with its
// & access key ("&Ja", "&Nein", "Abbrechen" on a German Windows); the
// English text where the system tells none.
[[nodiscard]] std::wstring SystemButtonText(int id);
