#include "model/RegimenClass.h"

// Placeholder until the stream layout is built.
void RegimenClass::Write(QDataStream &) const {}
void RegimenClass::Read(QDataStream &) {}
