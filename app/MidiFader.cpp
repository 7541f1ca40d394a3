#include "app/MidiFader.h"
