#pragma once
/// The Windows types and constants the program is written against: the system's own.

#include <windows.h>
