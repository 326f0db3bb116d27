/*
 * Asks the system's locale, not the program's default one, as UTF-8.
 */
#include "Locale.h"

#include <QLocale>

std::string DecimalSeparator()
{
    return QLocale::system().decimalPoint().toStdString();
}
