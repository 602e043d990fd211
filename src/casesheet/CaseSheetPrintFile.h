#pragma once

// The print file is shared by every printed document.
#include "views/PrintFile.h"
