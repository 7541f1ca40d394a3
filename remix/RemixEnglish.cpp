/*
 * Defines RemixEnglish's defaulted destructor out of line.
 */
#include "remix/RemixEnglish.h"

RemixEnglish::~RemixEnglish() = default;
