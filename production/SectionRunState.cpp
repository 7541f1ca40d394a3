/*
 * The single run-wide instance that Part9 and Part11 read and change.
 */
#include "production/SectionRunState.h"

SectionRunState sectionRunState;
