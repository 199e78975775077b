#pragma once
/// The window program's start: the application object prepared and titled "Inkcast",
/// its icon and version, then the main window and the output folder picker created, in
/// that order. The program, and the tool that takes the README's pictures, start so.

/// Prepares the application object (made before) and creates Form1 and Form2.
void StartInkcast();
