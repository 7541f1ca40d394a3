#include "app/DemoFileMessage.h"
