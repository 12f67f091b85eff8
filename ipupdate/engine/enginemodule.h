#pragma once

// The engine module: the window and the page's form, with the widgets and the browser engine,
// that the light program opens only for them (main.cpp). Its entries take the program's own
// arguments and return its exit code.
extern "C" {
// Shows the main window until it closes.
int ostrandRunWindow(int argc, char **argv);
// Runs the command line, whose update sends by the page's form.
int ostrandRunCommandLine(int argc, char **argv);
}
