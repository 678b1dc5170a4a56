#pragma once

#include "results/ui/openclassview.h"

// The class view in a library of its own (olmaro-classview.so), which the window loads the first
// time the teacher opens it (app/classviewloader.cpp): Qt Charts, with Qt OpenGL and Qt
// OpenGLWidgets, is not loaded at every start.

// The name the window looks the view up by.
inline constexpr char kOpenClassResultsSymbol[] = "olmaro_open_class_results";

extern "C" {
// openClassResults of results/ui/openclassview.cpp.
__attribute__((visibility("default"))) void olmaro_open_class_results(
    const QString& folder, const olmaro::ReportPrinterFactory& printers, const olmaro::Clock& clock,
    QWidget* parent);
}
using OpenClassResults = void (*)(const QString&, const olmaro::ReportPrinterFactory&,
                                  const olmaro::Clock&, QWidget*);
