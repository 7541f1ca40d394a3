/*
 * The single run-wide instance; every flag starts false.
 */
#include "production/ShowProgress.h"

ShowProgress showProgress;
