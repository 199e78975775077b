#pragma once
/// GDI: the system's own.

#include "FontQuality.h"
#include "WinTypes.h"
