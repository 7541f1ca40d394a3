#include "app/MidiData.h"
