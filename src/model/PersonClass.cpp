/*
 * Resets a staff entry to blank, with scheduled e-mail switched off.
 */
#include "model/PersonClass.h"

void PersonClass::Init()
{
    address.clear();
    email = false;
    mailDays = QStringLiteral("23456");
    name.clear();
    mailSent = 0;
}
