#pragma once

#include "model/PersonClass.h"
#include "model/PersonsListClass.h"

#include <QStringList>

// A staff list of people known by name only, in the order given.
inline PersonsListClass staffListOf(const QStringList &names)
{
    PersonsListClass list;
    list.Init();
    for (const QString &n : names) {
        PersonClass p;
        p.name = n;
        list.persons.append(p);
    }
    list.numPersons = qint32(list.persons.size());
    return list;
}
