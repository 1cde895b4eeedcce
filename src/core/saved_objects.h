// A loaded save's objects checked against the item table: whatever it names that the table does
// not know (a damaged or edited file) is dropped with a line in the log, so no screen ever shows
// or counts an object without a name, price or numbers.
#pragma once

#include "velk/instance.h"

namespace velk {
class Object_Interface;
}

// Empties inventory slots holding unknown objects (closing the gaps) and takes unknown weapons
// and armour off the party. Returns how many things were dropped.
int drop_unknown_objects(velk::Globals::Instance &instance, velk::Object_Interface &table);
