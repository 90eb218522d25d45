/*
 * Gives a holiday entry blank date fields and the closed status.
 */
#include "model/MyDateClass.h"

void MyDateClass::Init()
{
    year = 0;
    month = 0;
    day = 0;
    enabled = kHolidayClosed;
}
